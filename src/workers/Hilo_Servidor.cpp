#include "Hilo_Servidor.h"

#include "Convertir_Stream_a_Texto_Alertas.h"
#include "Formulario_Configuracion.h"
#include "Registro_Diagnostico.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QMetaObject>
#include <QMutex>
#include <QTcpSocket>
#include <QTimer>
#include <QWaitCondition>

#include <exception>

namespace {

// Una entrega al hilo del dueño y su estado, compartido entre los dos hilos.
struct tipo_entrega {
    enum class tipo_estado { Pendiente, Ejecutando, Hecha, Descartada };
    QMutex mutex;
    QWaitCondition cambio;
    tipo_estado estado = tipo_estado::Pendiente;

    void Fijar(tipo_estado nuevo)
    {
        QMutexLocker bloqueo(&mutex);
        estado = nuevo;
        cambio.wakeAll();
    }
};

// Marca la entrega como descartada si la función se destruye sin haberse ejecutado (el
// destinatario desapareció antes de atenderla).
struct tipo_aviso_descartada {
    explicit tipo_aviso_descartada(std::shared_ptr<tipo_entrega> entrega) : entrega(std::move(entrega)) {}
    tipo_aviso_descartada(const tipo_aviso_descartada &) = delete;
    tipo_aviso_descartada &operator=(const tipo_aviso_descartada &) = delete;
    const std::shared_ptr<tipo_entrega> entrega;
    ~tipo_aviso_descartada()
    {
        QMutexLocker bloqueo(&entrega->mutex);
        if (entrega->estado == tipo_entrega::tipo_estado::Pendiente) {
            entrega->estado = tipo_entrega::tipo_estado::Descartada;
            entrega->cambio.wakeAll();
        }
    }
};

constexpr int _MILISEGUNDOS_ENTRE_MIRADAS = 20;

} // namespace

tipo_identidad_cabecera Identidad_Cabecera_PC(const tipo_vg_datos_movil &datos_movil,
                                              const tipo_vg_datos_cliente &datos_cliente)
{
    return {datos_movil.numero_de_movil.numero_nacional, datos_movil.numero_de_movil.numero_completo,
            datos_cliente.id_cliente};
}

tipo_hilo_servidor::tipo_hilo_servidor(tipo_memo_info *memo, tipo_shape_led *led, tipo_hora_registro hora,
                                       QObject *padre)
    : QThread(padre), formatos_sistema(QLocale::system()), datos_movil(vg_datos_movil),
      datos_cliente(vg_datos_cliente), identidad_pc(Identidad_Cabecera_PC(datos_movil, datos_cliente)),
      memo(memo), led(led), hora_registro(hora)
{}

tipo_hilo_servidor::~tipo_hilo_servidor()
{
    if (isRunning())
        qCCritical(log_hilos, "Un trabajador en marcha se destruye sin haberlo parado su propio destructor");
    Parar();
}

void tipo_hilo_servidor::Parar()
{
    Terminate();
    wait();
    for (const auto &cambio : cambios_pendientes)
        cambio();
    cambios_pendientes.clear();
}

void tipo_hilo_servidor::run()
{
    try {
        Execute();
    } catch (const std::exception &error) {
        qCCritical(log_hilos, "La conversación ha terminado por un error: %s", error.what());
    } catch (...) {
        qCCritical(log_hilos, "La conversación ha terminado por un error desconocido");
    }
    Cerrar_Conexion();
}

tipo_peticion_terminar tipo_hilo_servidor::Peticion_Terminar() const
{
    return [this] { return Terminated(); };
}

void tipo_hilo_servidor::Añadir_a_Memo(const QString &texto)
{
    if (!Registro_Visible() || Terminated())
        return;
    // La hora local se escribe como la lectura del reloj local contada desde 1970.
    const QDateTime ahora = QDateTime::currentDateTime();
    const qint64 segundos =
        ahora.toSecsSinceEpoch() + (hora_registro == tipo_hora_registro::Local ? ahora.offsetFromUtc() : 0);
    const QString linea =
        texto.isEmpty() ? QString()
                        : Texto_Momento_Regional(segundos, formatos_sistema) + QStringLiteral("=> ") + texto;
    tipo_memo_info *destino = memo;
    Entregar(destino, [destino, linea] {
        if (destino->Visible())
            destino->Añadir_Linea(linea);
    });
}

void tipo_hilo_servidor::Colorear_Led(tipo_color_led color)
{
    if (led == nullptr)
        return;
    tipo_shape_led *destino = led;
    QMetaObject::invokeMethod(
        destino, [destino, color] { destino->Colorear(color); }, Qt::QueuedConnection);
}

bool tipo_hilo_servidor::Ejecutar_en_Hilo_Principal(const std::function<void()> &procedimiento)
{
    return Entregar(this, procedimiento);
}

void tipo_hilo_servidor::Aplicar_en_Hilo_Principal(std::function<void()> cambio)
{
    if (!Ejecutar_en_Hilo_Principal(cambio))
        cambios_pendientes.push_back(std::move(cambio));
}

bool tipo_hilo_servidor::Entregar(QObject *contexto, std::function<void()> procedimiento)
{
    if (Terminated())
        return false;
    using tipo_estado = tipo_entrega::tipo_estado;
    auto entrega = std::make_shared<tipo_entrega>();
    auto aviso = std::make_shared<tipo_aviso_descartada>(entrega);
    QMetaObject::invokeMethod(
        contexto,
        [entrega, aviso, procedimiento = std::move(procedimiento)] {
            {
                QMutexLocker bloqueo(&entrega->mutex);
                if (entrega->estado != tipo_estado::Pendiente)
                    return;
                entrega->estado = tipo_estado::Ejecutando;
            }
            try {
                procedimiento();
            } catch (const std::exception &error) {
                qCCritical(log_hilos, "Un procedimiento entregado al hilo principal ha fallado: %s",
                           error.what());
            } catch (...) {
                qCCritical(log_hilos, "Un procedimiento entregado al hilo principal ha fallado");
            }
            entrega->Fijar(tipo_estado::Hecha);
        },
        Qt::QueuedConnection);
    aviso.reset();

    QMutexLocker bloqueo(&entrega->mutex);
    for (;;) {
        switch (entrega->estado) {
        case tipo_estado::Hecha:
            return true;
        case tipo_estado::Descartada:
            return false;
        case tipo_estado::Pendiente:
            if (Terminated()) {
                entrega->estado = tipo_estado::Descartada;
                return false;
            }
            break;
        case tipo_estado::Ejecutando:
            break; // el dueño lo está haciendo: no está esperando al hilo
        }
        entrega->cambio.wait(&entrega->mutex, _MILISEGUNDOS_ENTRE_MIRADAS);
    }
}

bool tipo_hilo_servidor::Conectar(const tipo_direcciones_servidor &direcciones, quint16 puerto)
{
    for (const QString &host : direcciones) {
        const QString destino = host + QLatin1Char(':') + QString::number(puerto);
        if (Conectar_Direccion(host, puerto)) {
            Añadir_a_Memo(QStringLiteral("Conectado a ") + destino);
            Colorear_Led(tipo_color_led::Verde_Lima);
            return true;
        }
        Añadir_a_Memo(QStringLiteral("Error al conectar con ") + destino);
        if (Terminated())
            break;
    }
    return false;
}

bool tipo_hilo_servidor::Conectar_Direccion(const QString &host, quint16 puerto)
{
    Cerrar_Conexion();
    IdTCP_Cliente = std::make_unique<QTcpSocket>();
    QTcpSocket &socket = *IdTCP_Cliente;
    QEventLoop bucle;
    QObject::connect(&socket, &QTcpSocket::connected, &bucle, &QEventLoop::quit);
    QObject::connect(&socket, &QTcpSocket::errorOccurred, &bucle, &QEventLoop::quit);
    // La petición de terminar y el plazo se miran a menudo.
    const QDeadlineTimer plazo(_TIEMPO_MAXIMO_CONEXION);
    QTimer mirada;
    QObject::connect(&mirada, &QTimer::timeout, &bucle, [&] {
        if (Terminated() || plazo.hasExpired())
            bucle.quit();
    });
    mirada.start(_MILISEGUNDOS_ENTRE_MIRADAS * 5);
    socket.connectToHost(host, puerto);
    if (socket.state() != QAbstractSocket::ConnectedState &&
        socket.state() != QAbstractSocket::UnconnectedState)
        bucle.exec();
    if (socket.state() == QAbstractSocket::ConnectedState)
        return true;
    qCInfo(log_hilos, "No se ha podido conectar con %s:%u: %s", qPrintable(host), puerto,
           Terminated()         ? "se ha pedido terminar"
           : plazo.hasExpired() ? "tiempo agotado"
                                : qPrintable(socket.errorString()));
    Cerrar_Conexion();
    return false;
}

bool tipo_hilo_servidor::Enviar_Peticion(tipo_memory_stream &mensaje, const QString &texto_error)
{
    if (Registro_Visible())
        Añadir_a_Memo(QStringLiteral("Enviando: ") +
                      Pasa_Datos_de_Stream_a_Texto_Alertas(mensaje, formatos_sistema));
    if (!Conexion_Abierta() || !Enviar(*IdTCP_Cliente, mensaje, Peticion_Terminar())) {
        Añadir_a_Memo(texto_error);
        Cerrar_Conexion();
        return false;
    }
    Añadir_a_Memo(QStringLiteral("Envío correcto"));
    return true;
}

bool tipo_hilo_servidor::Recibir_Respuesta(tipo_memory_stream &mensaje, const QString &texto_sin_respuesta,
                                           const QString &prefijo)
{
    if (Terminated() || !IdTCP_Cliente)
        return false;
    if (!Recibir(*IdTCP_Cliente, mensaje, Peticion_Terminar())) {
        if (!texto_sin_respuesta.isEmpty())
            Añadir_a_Memo(texto_sin_respuesta);
        return false;
    }
    if (Registro_Visible())
        Añadir_a_Memo(prefijo + Pasa_Datos_de_Stream_a_Texto_Alertas(mensaje, formatos_sistema));
    return true;
}

void tipo_hilo_servidor::Cerrar_Conexion()
{
    if (IdTCP_Cliente) {
        IdTCP_Cliente->abort();
        IdTCP_Cliente.reset();
    }
}

bool tipo_hilo_servidor::Conexion_Abierta() const
{
    return IdTCP_Cliente && IdTCP_Cliente->state() == QAbstractSocket::ConnectedState;
}
