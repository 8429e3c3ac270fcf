/*
 * Implements the base worker: run() calls Execute on the worker thread, logs any exception and
 * always closes the connection. Log lines and owner-thread procedures are queued to the owner
 * thread, and the worker waits on a shared state that either side may settle. There are two ways
 * to talk to a server. One is sequential through IdTCP_Cliente (Conectar or Conectar_Direccion,
 * then Enviar_Peticion, then Recibir_Respuesta). The other is a distributed request that runs a
 * local event loop over up to two addresses. A process-wide map, guarded by a mutex, records the
 * last address per port that answered well, and that address is tried first next time.
 */
#include "Hilo_Servidor.h"

#include "Cifrar_Descifrar.h"
#include "Convertir_Stream_a_Texto_Alertas.h"
#include "Formulario_Configuracion.h"
#include "Registro_Diagnostico.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMap>
#include <QMetaObject>
#include <QMutex>
#include <QNetworkProxy>
#include <QTcpSocket>
#include <QTimer>
#include <QWaitCondition>
#include <QtEndian>

#include <algorithm>
#include <exception>

namespace {

// Una entrega al hilo del dueño y su estado, compartido entre los dos hilos.
struct tipo_entrega {
    // Pendiente until the owner picks the call up; Ejecutando while it runs; Hecha afterwards;
    // Descartada when the worker gives up or the queued functor dies unrun. Every change happens
    // under mutex.
    enum class tipo_estado { Pendiente, Ejecutando, Hecha, Descartada };
    QMutex mutex;
    QWaitCondition cambio;
    tipo_estado estado = tipo_estado::Pendiente;

    // Setting and waking under the lock guarantees that the worker waiting in Entregar sees the
    // new state.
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
    // Exactly one instance exists, owned through shared_ptr by the queued functor, so the
    // destructor runs once, when that functor is destroyed.
    tipo_aviso_descartada(const tipo_aviso_descartada &) = delete;
    tipo_aviso_descartada &operator=(const tipo_aviso_descartada &) = delete;
    const std::shared_ptr<tipo_entrega> entrega;
    // Acts only on Pendiente. If the functor already ran, the state is Ejecutando or Hecha before
    // the functor is destroyed, so nothing changes.
    ~tipo_aviso_descartada()
    {
        QMutexLocker bloqueo(&entrega->mutex);
        if (entrega->estado == tipo_entrega::tipo_estado::Pendiente) {
            entrega->estado = tipo_entrega::tipo_estado::Descartada;
            entrega->cambio.wakeAll();
        }
    }
};

// Polling period. It is used by Entregar's wait, by the deadline timer of a distributed request,
// and, times five (100 ms), by Conectar_Direccion.
constexpr int _MILISEGUNDOS_ENTRE_MIRADAS = 20;

// Una conexión directa con el servidor, sin el proxy del sistema: Qt preguntaría por él en cada
// conexión (libproxy tarda decenas de milisegundos, y más la primera vez), y un proxy de
// navegación del escritorio desviaría la alerta por un túnel que casi ninguno abre a estos
// puertos.
std::unique_ptr<QTcpSocket> Socket_Directo()
{
    auto socket = std::make_unique<QTcpSocket>();
    socket->setProxy(QNetworkProxy::NoProxy);
    return socket;
}

// La última dirección que respondió bien, por puerto. La escriben los trabajadores.
QMutex mutex_preferidas;
// Port to host, shared by every worker in the process and read and written only under
// mutex_preferidas.
QMap<quint16, QString> direcciones_preferidas;

} // namespace

// True as soon as any address ended valid, whichever it was.
bool tipo_resultado_peticion::Valida() const
{
    return std::find(direcciones.begin(), direcciones.end(), tipo_estado_direccion::valida) !=
           direcciones.end();
}

// Returns a default-constructed QString when nothing is recorded for the port.
QString Direccion_Preferida(quint16 puerto)
{
    QMutexLocker bloqueo(&mutex_preferidas);
    return direcciones_preferidas.value(puerto);
}

void Fijar_Direccion_Preferida(quint16 puerto, const QString &host)
{
    QMutexLocker bloqueo(&mutex_preferidas);
    direcciones_preferidas.insert(puerto, host);
}

// After this, requests try addresses in list order again until one answers validly.
void Olvidar_Direcciones_Preferidas()
{
    QMutexLocker bloqueo(&mutex_preferidas);
    direcciones_preferidas.clear();
}

// Una petición repartida entre las direcciones del servicio, con su bucle de eventos en el
// hilo del trabajador: cada dirección es un intento con su conexión; los sucesos de las
// conexiones y una mirada periódica (plazos, petición de terminar) hacen avanzar el reparto.
struct tipo_hilo_servidor::tipo_reparto_en_curso {
    // Conectando → Conectado → Enviado. Acabado can be reached from any of them and is final.
    enum class tipo_fase { Conectando, Conectado, Enviado, Acabado };
    // Held by unique_ptr so that the raw pointer captured by the socket lambdas stays valid while
    // the intentos vector grows.
    struct tipo_intento {
        int direccion = 0;
        QString destino; // host:puerto
        std::unique_ptr<QTcpSocket> socket;
        tipo_fase fase = tipo_fase::Conectando;
        QElapsedTimer reloj; // desde que empezó a conectar y, tras el envío, desde el envío
        QByteArray recibido;
    };

    // These references point at the caller's arguments and objects, which outlive this object
    // because it exists only inside Peticion_Repartida.
    tipo_hilo_servidor &hilo;
    const tipo_direcciones_servidor &direcciones;
    const quint16 puerto;
    const QString &texto_error_envio;
    const QString &texto_sin_respuesta;
    const tipo_comprobar_respuesta &comprobar;
    const tipo_reparto_peticion &reparto;
    // The encrypted, framed request, built once and written unchanged to each attempt.
    QByteArray trama;
    // Readable form of the request, filled only when the log is visible. When it is empty, Enviar
    // logs no "Enviando:".
    QString traza;
    // Address indices in trial order. Entry k is started as the k-th attempt.
    std::array<int, _NUMERO_DE_DIRECCIONES_SERVIDOR> orden{0, 1};
    // Dos direcciones iguales son un solo servidor: no se le repite la petición.
    const std::size_t distintas;
    std::vector<std::unique_ptr<tipo_intento>> intentos;
    tipo_resultado_peticion resultado;
    QEventLoop bucle;
    // Set by Terminar. It stops Avanzar and lets Ejecutar skip exec when everything ended
    // synchronously.
    bool acabado = false;

    // Example: addresses A and B with B recorded as preferred for this port gives orden {1, 0}. If
    // both entries are A, there is no swap and distintas is 1.
    tipo_reparto_en_curso(tipo_hilo_servidor &hilo, const tipo_direcciones_servidor &direcciones,
                          quint16 puerto, const QString &texto_error_envio,
                          const QString &texto_sin_respuesta, const tipo_comprobar_respuesta &comprobar,
                          const tipo_reparto_peticion &reparto)
        : hilo(hilo), direcciones(direcciones), puerto(puerto), texto_error_envio(texto_error_envio),
          texto_sin_respuesta(texto_sin_respuesta), comprobar(comprobar), reparto(reparto),
          distintas(direcciones[0] == direcciones[1] ? 1 : 2)
    {
        // Primero la que respondió la última vez.
        if (direcciones[1] == Direccion_Preferida(puerto) && direcciones[0] != direcciones[1])
            orden = {1, 0};
    }

    // Signals are detached before abort so that anything abort emits no longer reaches lambdas
    // that point into this object.
    ~tipo_reparto_en_curso()
    {
        for (const auto &intento : intentos) {
            intento->socket->disconnect();
            intento->socket->abort();
        }
    }

    // If encryption fails, the result goes back with conectado false and every address sin_probar.
    tipo_resultado_peticion Ejecutar(const tipo_memory_stream &peticion)
    {
        tipo_memory_stream mensaje = peticion;
        if (hilo.Registro_Visible())
            traza = Pasa_Datos_de_Stream_a_Texto_Alertas(mensaje, hilo.formatos_sistema);
        // Resetting from peticion means encryption starts from the untouched request, whatever
        // reading the trace did to the copy.
        mensaje = peticion;
        if (!Cifrar(mensaje, 0)) {
            hilo.Añadir_a_Memo(texto_error_envio);
            return resultado;
        }
        trama = Trama_de_Mensaje(mensaje.datos);
        QTimer mirada;
        QObject::connect(&mirada, &QTimer::timeout, &bucle, [this] { Mirar_Plazos(); });
        mirada.start(_MILISEGUNDOS_ENTRE_MIRADAS);
        // The first Avanzar starts the first address. If that already finished everything (for
        // instance, termination requested), exec is skipped.
        Avanzar();
        if (!acabado)
            bucle.exec();
        // Las que siguen sin respuesta cuando otra ya ha respondido (o al pedir terminar) han
        // fallado: no han respondido a tiempo.
        for (const auto &intento : intentos)
            Acabar(*intento, tipo_estado_direccion::fallida, QString());
        // Example: both addresses equal and the single attempt valid gives {valida, valida}.
        if (distintas == 1)
            resultado.direcciones[1] = resultado.direcciones[0];
        return resultado;
    }

    bool Vivo(const tipo_intento &intento) const { return intento.fase != tipo_fase::Acabado; }

    // Signals use bucle as their context, so they are handled in this thread while exec runs.
    void Empezar(int direccion)
    {
        auto intento = std::make_unique<tipo_intento>();
        tipo_intento *const i = intento.get();
        i->direccion = direccion;
        i->destino =
            direcciones[static_cast<std::size_t>(direccion)] + QLatin1Char(':') + QString::number(puerto);
        i->socket = Socket_Directo();
        QTcpSocket *const socket = i->socket.get();
        QObject::connect(socket, &QTcpSocket::connected, &bucle, [this, i] { Conectado(*i); });
        QObject::connect(socket, &QTcpSocket::readyRead, &bucle, [this, i] { Llegan_Datos(*i); });
        // "Envío correcto" is logged only when the whole frame has left the socket buffer, checked
        // on every bytesWritten.
        QObject::connect(socket, &QTcpSocket::bytesWritten, &bucle, [this, i] {
            if (i->fase == tipo_fase::Enviado && i->socket->bytesToWrite() == 0)
                hilo.Añadir_a_Memo(QStringLiteral("Envío correcto"));
        });
        QObject::connect(socket, &QTcpSocket::errorOccurred, &bucle, [this, i] { Cortada(*i); });
        QObject::connect(socket, &QTcpSocket::disconnected, &bucle, [this, i] { Cortada(*i); });
        i->reloj.start();
        // Pushed before connectToHost so that any reaction to the socket already finds the attempt
        // counted in intentos.
        intentos.push_back(std::move(intento));
        socket->connectToHost(direcciones[static_cast<std::size_t>(direccion)], puerto);
    }

    // Idempotent: the first call fixes the address's state. An empty texto logs nothing, as in
    // Ejecutar's final sweep.
    void Acabar(tipo_intento &intento, tipo_estado_direccion estado, const QString &texto)
    {
        if (!Vivo(intento))
            return;
        intento.fase = tipo_fase::Acabado;
        resultado.direcciones[static_cast<std::size_t>(intento.direccion)] = estado;
        intento.socket->disconnect();
        intento.socket->abort();
        if (!texto.isEmpty())
            hilo.Añadir_a_Memo(texto);
    }

    // The first connection of any attempt sets conectado. Avanzar then decides whether to send now
    // or hold back.
    void Conectado(tipo_intento &intento)
    {
        if (intento.fase != tipo_fase::Conectando)
            return;
        intento.fase = tipo_fase::Conectado;
        resultado.conectado = true;
        hilo.Añadir_a_Memo(QStringLiteral("Conectado a ") + intento.destino);
        hilo.Colorear_Led(tipo_color_led::Verde_Lima);
        Avanzar();
    }

    // Restarting the clock makes the response deadline and the head-start count from the send, not
    // from the connection start.
    void Enviar(tipo_intento &intento)
    {
        if (!traza.isEmpty())
            hilo.Añadir_a_Memo(QStringLiteral("Enviando: ") + traza);
        intento.fase = tipo_fase::Enviado;
        intento.reloj.restart();
        if (intento.socket->write(trama) == trama.size()) {
            // La trama sale ya, sin esperar a la próxima vuelta del bucle de eventos; lo que no
            // quepa ahora sale después, con el bucle.
            intento.socket->flush();
            return;
        }
        qCInfo(log_hilos, "No se puede enviar a %s: %s", qPrintable(intento.destino),
               qPrintable(intento.socket->errorString()));
        Acabar(intento, tipo_estado_direccion::fallida, texto_error_envio);
    }

    // A frame is a 4-byte big-endian length followed by the body. Example: header 00 00 00 10
    // waits until 20 bytes have arrived, then takes bytes 4..19. Bytes beyond the frame are
    // ignored.
    void Llegan_Datos(tipo_intento &intento)
    {
        if (intento.fase != tipo_fase::Enviado)
            return;
        intento.recibido.append(intento.socket->readAll());
        if (intento.recibido.size() < 4)
            return;
        const quint32 longitud = qFromBigEndian<quint32>(intento.recibido.constData());
        // An unacceptable length fails the attempt at once, without waiting for more data.
        if (!Longitud_Trama_Admitida(longitud)) {
            Acabar(intento, tipo_estado_direccion::fallida, texto_sin_respuesta);
            Avanzar();
            return;
        }
        if (intento.recibido.size() < 4 + static_cast<qint64>(longitud))
            return;
        tipo_memory_stream respuesta;
        respuesta.datos = intento.recibido.mid(4, static_cast<qsizetype>(longitud));
        if (!Descifrar(respuesta)) {
            qCInfo(log_hilos, "La respuesta de %s no se puede descifrar", qPrintable(intento.destino));
            Acabar(intento, tipo_estado_direccion::fallida, texto_sin_respuesta);
            Avanzar();
            return;
        }
        if (hilo.Registro_Visible()) {
            hilo.Añadir_a_Memo(QStringLiteral("Responde: ") +
                               Pasa_Datos_de_Stream_a_Texto_Alertas(respuesta, hilo.formatos_sistema));
            // The trace read the stream, so the position is rewound before comprobar reads it.
            respuesta.posicion = 0;
        }
        const bool valida = comprobar(respuesta);
        if (!valida)
            qCInfo(log_hilos, "La respuesta de %s no es válida", qPrintable(intento.destino));
        // La primera que responde bien es la que se probará primero la próxima vez.
        else if (!resultado.Valida())
            Fijar_Direccion_Preferida(puerto, direcciones[static_cast<std::size_t>(intento.direccion)]);
        // Acabar comes before Avanzar so that Avanzar sees this attempt as settled.
        Acabar(intento, valida ? tipo_estado_direccion::valida : tipo_estado_direccion::fallida, QString());
        Avanzar();
    }

    // Reached from both errorOccurred and disconnected. Once Acabar detaches the signals, later
    // ones no longer arrive.
    void Cortada(tipo_intento &intento)
    {
        switch (intento.fase) {
        case tipo_fase::Conectando:
            qCInfo(log_hilos, "No se ha podido conectar con %s: %s", qPrintable(intento.destino),
                   qPrintable(intento.socket->errorString()));
            Acabar(intento, tipo_estado_direccion::fallida,
                   QStringLiteral("Error al conectar con ") + intento.destino);
            break;
        case tipo_fase::Conectado:
            Acabar(intento, tipo_estado_direccion::fallida, texto_error_envio);
            break;
        case tipo_fase::Enviado:
            // Lo que llegó junto con el cierre cuenta.
            Llegan_Datos(intento);
            if (Vivo(intento)) {
                qCInfo(log_hilos, "%s ha cortado sin una respuesta entera: %s", qPrintable(intento.destino),
                       qPrintable(intento.socket->errorString()));
                Acabar(intento, tipo_estado_direccion::fallida, texto_sin_respuesta);
            }
            break;
        case tipo_fase::Acabado:
            return;
        }
        Avanzar();
    }

    // Runs every 20 ms. It ends attempts that are still connecting past milisegundos_conexion, or
    // sent past milisegundos_respuesta. Avanzar then rechecks termination and the head-start.
    void Mirar_Plazos()
    {
        for (const auto &intento : intentos) {
            if (intento->fase == tipo_fase::Conectando &&
                intento->reloj.hasExpired(reparto.milisegundos_conexion)) {
                qCInfo(log_hilos, "No se ha podido conectar con %s: tiempo agotado",
                       qPrintable(intento->destino));
                Acabar(*intento, tipo_estado_direccion::fallida,
                       QStringLiteral("Error al conectar con ") + intento->destino);
            } else if (intento->fase == tipo_fase::Enviado &&
                       intento->reloj.hasExpired(reparto.milisegundos_respuesta)) {
                qCInfo(log_hilos, "%s no ha dado una respuesta entera en %d ms", qPrintable(intento->destino),
                       reparto.milisegundos_respuesta);
                Acabar(*intento, tipo_estado_direccion::fallida, texto_sin_respuesta);
            }
        }
        Avanzar();
    }

    // Un intento enviado que aún está dentro de su adelanto hace esperar a los demás.
    bool Alguno_Enviado_En_Plazo() const
    {
        return std::any_of(intentos.begin(), intentos.end(), [this](const auto &i) {
            return i->fase == tipo_fase::Enviado && !i->reloj.hasExpired(reparto.milisegundos_adelanto);
        });
    }

    // True when nothing is alive, which is the sequential case after a failure. With a head-start,
    // it is also true when every live attempt's clock exceeds it. Example: the first address still
    // connecting after 1000 ms starts the second, while the first keeps going.
    bool Toca_Otra_Direccion() const
    {
        const auto vivos =
            std::count_if(intentos.begin(), intentos.end(), [this](const auto &i) { return Vivo(*i); });
        if (vivos == 0)
            return true;
        return reparto.milisegundos_adelanto > 0 &&
               std::all_of(intentos.begin(), intentos.end(), [this](const auto &i) {
                   return !Vivo(*i) || i->reloj.hasExpired(reparto.milisegundos_adelanto);
               });
    }

    // Order matters: stop on a valid answer (unless todas) or on termination; then send on
    // connected attempts; then maybe start the next address; finally end when nothing is alive.
    // With todas, both addresses are tried, and the loop ends only when neither is alive.
    void Avanzar()
    {
        if (acabado)
            return;
        if ((resultado.Valida() && !reparto.todas) || hilo.Terminated()) {
            Terminar();
            return;
        }
        // Por índice: un suceso de una conexión puede empezar otro intento mientras tanto.
        for (std::size_t k = 0; k < intentos.size(); ++k)
            if (intentos[k]->fase == tipo_fase::Conectado && !Alguno_Enviado_En_Plazo())
                Enviar(*intentos[k]);
        // Number of addresses begun so far, never more than distintas.
        const std::size_t siguiente = intentos.size();
        if (siguiente < distintas && Toca_Otra_Direccion()) {
            // Returns because the new attempt is alive, so there is nothing left to end.
            Empezar(orden[siguiente]);
            return;
        }
        if (std::none_of(intentos.begin(), intentos.end(), [this](const auto &i) { return Vivo(*i); }))
            Terminar();
    }

    // quit makes exec in Ejecutar return. acabado blocks any further Avanzar from the same pass.
    void Terminar()
    {
        acabado = true;
        bucle.quit();
    }
};

tipo_identidad_cabecera Identidad_Cabecera_PC(const tipo_vg_datos_movil &datos_movil,
                                              const tipo_vg_datos_cliente &datos_cliente)
{
    return {datos_movil.numero_de_movil.numero_nacional, datos_movil.numero_de_movil.numero_completo,
            datos_cliente.id_cliente};
}

// Runs in the owner thread, copying the process records. identidad_pc is built from the copies,
// which the header declares before it.
tipo_hilo_servidor::tipo_hilo_servidor(tipo_memo_info *memo, tipo_shape_led *led, tipo_hora_registro hora,
                                       QObject *padre)
    : QThread(padre), formatos_sistema(QLocale::system()), datos_movil(vg_datos_movil),
      datos_cliente(vg_datos_cliente), identidad_pc(Identidad_Cabecera_PC(datos_movil, datos_cliente)),
      memo(memo), led(led), hora_registro(hora)
{}

// The base destructor runs after the derived members are gone, so a running thread here means the
// derived destructor did not stop it. It still stops it.
tipo_hilo_servidor::~tipo_hilo_servidor()
{
    if (isRunning())
        qCCritical(log_hilos, "Un trabajador en marcha se destruye sin haberlo parado su propio destructor");
    Parar();
}

// Termination is requested first so that pending Entregar calls return false instead of waiting on
// an owner blocked in wait(). The saved changes then run in queue order in the owner thread.
// Clearing them keeps a second Parar from repeating them.
void tipo_hilo_servidor::Parar()
{
    Terminate();
    wait();
    for (const auto &cambio : cambios_pendientes)
        cambio();
    cambios_pendientes.clear();
}

// Exceptions from Execute are logged and not propagated. The connection is closed on the worker
// thread in every case.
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

// The functor captures this, so it must not outlive the worker.
tipo_peticion_terminar tipo_hilo_servidor::Peticion_Terminar() const
{
    return [this] { return Terminated(); };
}

// In Local mode, the UTC offset is added so the formatted seconds read as the local clock.
// Example: 12:00 UTC with offset 3600 shows 13:00. An empty texto produces an empty line with no
// timestamp. Visibility is checked again on the owner thread, because the memo may be hidden
// meanwhile.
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

// Queued without waiting, unlike Añadir_a_Memo.
void tipo_hilo_servidor::Colorear_Led(tipo_color_led color)
{
    if (led == nullptr)
        return;
    tipo_shape_led *destino = led;
    QMetaObject::invokeMethod(
        destino, [destino, color] { destino->Colorear(color); }, Qt::QueuedConnection);
}

// False when termination was requested before the procedure started, or when its queued call was
// discarded.
bool tipo_hilo_servidor::Ejecutar_en_Hilo_Principal(const std::function<void()> &procedimiento)
{
    return Entregar(this, procedimiento);
}

// The change is copied into the call before being moved into the pending list, so neither path
// loses it.
void tipo_hilo_servidor::Aplicar_en_Hilo_Principal(std::function<void()> cambio)
{
    if (!Ejecutar_en_Hilo_Principal(cambio))
        cambios_pendientes.push_back(std::move(cambio));
}

// Handshake: the owner and the worker race on Pendiente under the mutex, and exactly one of
// Ejecutando or Descartada wins. The worker returns true only on Hecha.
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
            // Hecha is set even after an exception, so the worker never waits forever.
            entrega->Fijar(tipo_estado::Hecha);
        },
        Qt::QueuedConnection);
    // Dropping the worker's copy leaves the queued functor as the only owner. Otherwise the
    // discard notice could never fire.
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
        // The timed wait notices a termination request even without a wakeup.
        entrega->cambio.wait(&entrega->mutex, _MILISEGUNDOS_ENTRE_MIRADAS);
    }
}

// Tries addresses one after another and stops early once termination is requested. On success,
// IdTCP_Cliente is open.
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

tipo_resultado_peticion tipo_hilo_servidor::Peticion_Repartida(
    const tipo_direcciones_servidor &direcciones, quint16 puerto, const tipo_memory_stream &peticion,
    const QString &texto_error_envio, const QString &texto_sin_respuesta,
    const tipo_comprobar_respuesta &comprobar, const tipo_reparto_peticion &reparto)
{
    // The distributed request uses its own sockets. Afterwards IdTCP_Cliente is empty.
    Cerrar_Conexion();
    tipo_reparto_en_curso en_curso(*this, direcciones, puerto, texto_error_envio, texto_sin_respuesta,
                                   comprobar, reparto);
    return en_curso.Ejecutar(peticion);
}

// The loop quits on connected or error, or when the 100 ms check finds termination or the 5000 ms
// deadline. exec is skipped if connectToHost already settled synchronously. The logged reason has
// priority: termination, then deadline, then the socket error. On failure the socket is released.
bool tipo_hilo_servidor::Conectar_Direccion(const QString &host, quint16 puerto)
{
    Cerrar_Conexion();
    IdTCP_Cliente = Socket_Directo();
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

// Failure closes the connection, so a following Recibir_Respuesta returns false at once.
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

// Returns false without logging when termination was requested or there is no socket.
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
        // abort closes at once and discards anything still unsent.
        IdTCP_Cliente->abort();
        IdTCP_Cliente.reset();
    }
}

bool tipo_hilo_servidor::Conexion_Abierta() const
{
    return IdTCP_Cliente && IdTCP_Cliente->state() == QAbstractSocket::ConnectedState;
}
