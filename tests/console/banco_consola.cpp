// Banco de medida de la alerta: desde la tecla de alerta hasta que un servidor de bucle local
// ha recibido el 2301 entero, sobre el motor embebido con escrituras forzadas y diez móviles.
// Al lado, en la misma ejecución, el suelo: una confirmación durable sola más una conexión de
// bucle local con una trama de ida y vuelta. Se salta el minuto entre alertas. Después, la
// misma medida con carga: un proceso que escribe sin parar en el mismo sistema de ficheros con
// escrituras síncronas y dos que ocupan los dos núcleos; paran solos al acabar la medida, si
// el banco muere y, como mucho, al cabo de unos minutos. Después, la misma medida mientras
// otro hilo hace copias de seguridad de la base una tras otra, como la copia diaria del
// programa. El motor embebido corre con el firebird.conf que deja la instalación, como en el
// programa. Por último, la primera dirección del servicio estropeada (acepta y calla; descarta
// cada paquete) y la segunda sana: la tecla hasta el 2301 en la sana, en proporción a la misma
// medida con las dos sanas.
//   banco_consola [alertas] [alertas con una dirección estropeada]      (200 y 20 por defecto)

#include "Base_de_Pruebas.h"
#include "Copias_BD.h"
#include "Intercambio_de_Tramas.h"
#include "Logica_Main.h"
#include "NXA_Alerta_PC_Servidor_Alerta.h"
#include "NXA_Servidores_de_Alerta.h"
#include "Servidores_de_Prueba.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern const char *const _CONFIGURACION_MOTOR; // firebird.conf de la instalación

namespace {

using tipo_reloj = std::chrono::steady_clock;
constexpr char _DIRECCION[] = "127.0.0.114";
constexpr char _DIRECCION_ESTROPEADA[] = "127.0.0.234";

// Servidor de alertas mínimo: cada conexión, una trama leída (se anota cuándo) y un 3201.
class tipo_servidor_banco {
public:
    tipo_servidor_banco()
    {
        hilo = std::thread([this] {
            QTcpServer servidor;
            listo = servidor.listen(QHostAddress(QString::fromLatin1(_DIRECCION)),
                                    _PUERTO_EXTERNO__SERVIDOR_ALERTAS);
            escuchando.store(true);
            while (listo && !parar.load()) {
                if (!servidor.waitForNewConnection(100))
                    continue;
                std::unique_ptr<QTcpSocket> socket(servidor.nextPendingConnection());
                tipo_memory_stream peticion;
                if (!Recibir(*socket, peticion))
                    continue;
                {
                    std::lock_guard cerrojo(mutex);
                    recibidas.push_back(tipo_reloj::now());
                }
                const tipo_cabecera_peticion cabecera = Leer_Cabecera_Peticion(peticion);
                tipo_memory_stream respuesta;
                Construir_Fecha_Recepcion(
                    respuesta,
                    {_MENSAJE_DE_SERVIDOR_ALERTA_A_CLIENTE_ALERTA_PC__ALERTA_RECIBIDA,
                     Version_Requerida(_MENSAJE_DE_SERVIDOR_ALERTA_A_CLIENTE_ALERTA_PC__ALERTA_RECIBIDA),
                     cabecera.identidad},
                    QDateTime::currentSecsSinceEpoch());
                Enviar(*socket, respuesta);
                socket->waitForDisconnected(2000);
            }
        });
        while (!escuchando.load())
            std::this_thread::yield();
    }
    ~tipo_servidor_banco()
    {
        parar.store(true);
        hilo.join();
    }
    // Espera la recepción número `n` (desde 1) y devuelve cuándo fue.
    tipo_reloj::time_point Recepcion(std::size_t n)
    {
        for (;;) {
            {
                std::lock_guard cerrojo(mutex);
                if (recibidas.size() >= n)
                    return recibidas[n - 1];
            }
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    }

    bool listo = false;

private:
    std::thread hilo;
    std::atomic<bool> escuchando{false}, parar{false};
    std::mutex mutex;
    std::vector<tipo_reloj::time_point> recibidas;
};

class tipo_efectos_banco : public tipo_efectos_main {
public:
    void Añadir_Log(const QString &) override {}
    void Abrir_Cajon(const QString &) override {}
    bool Editando_Moviles() const override { return false; }
    void Refrescar_Moviles() override {}
    bool En_Bandeja() const override { return false; }
    void Trabajador_Terminado() override {}
    void Avisar_Usuario(const QString &) override {}
};

double Microsegundos(tipo_reloj::duration d)
{
    return std::chrono::duration<double, std::micro>(d).count();
}

double Percentil(std::vector<double> valores, double p)
{
    std::sort(valores.begin(), valores.end());
    const std::size_t i =
        std::min(valores.size() - 1, std::size_t(std::lround(p * double(valores.size() - 1))));
    return valores[i];
}

// Procesos de carga: cada uno muere con el banco (señal al morir el padre) o, como mucho, a
// los `limite_s` segundos; el destructor los mata y los espera.
class tipo_carga {
public:
    tipo_carga(const QString &carpeta, unsigned limite_s)
    {
        // El fichero de la escritura síncrona, en el sistema de ficheros de la base.
        const QByteArray fichero = QDir(carpeta).filePath(QStringLiteral("carga.bin")).toLocal8Bit();
        Lanzar(limite_s, [&fichero] {
            const int fd = ::open(fichero.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_DSYNC, 0600);
            if (fd < 0)
                _exit(1);
            static char bloque[64 * 1024];
            for (int n = 0;; n = (n + 1) % 256) // como dd bs=64k count=256 oflag=dsync, una y otra vez
                if (::pwrite(fd, bloque, sizeof bloque, off_t(n) * off_t(sizeof bloque)) < 0)
                    _exit(1);
        });
        for (int i = 0; i < 2; ++i)
            Lanzar(limite_s, [] {
                volatile unsigned long n = 0;
                for (;;)
                    n = n + 1;
            });
    }
    ~tipo_carga()
    {
        for (const pid_t pid : hijos) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
    tipo_carga(const tipo_carga &) = delete;
    tipo_carga &operator=(const tipo_carga &) = delete;

private:
    template <class F> void Lanzar(unsigned limite_s, F cuerpo)
    {
        const pid_t padre = ::getpid();
        const pid_t pid = ::fork();
        if (pid == 0) {
            // Solo llamadas seguras tras fork en un proceso con hilos.
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != padre)
                _exit(0);
            ::alarm(limite_s);
            cuerpo();
            _exit(0);
        }
        if (pid > 0)
            hijos.push_back(pid);
    }

    std::vector<pid_t> hijos;
};

struct tipo_medidas {
    std::vector<double> alerta, suelo, pulsacion;
};

void Informar(const char *titulo, const tipo_medidas &m)
{
    const double mediana_suelo = Percentil(m.suelo, 0.5);
    const double mediana = Percentil(m.alerta, 0.5), p99 = Percentil(m.alerta, 0.99);
    std::printf("%s (%zu alertas)\n", titulo, m.alerta.size());
    // La primera tras arrancar, que es la que suele importar: una consola lanza pocas alertas.
    std::printf("  primera alerta: %.0f µs (%.2f× el suelo)\n", m.alerta.front(),
                m.alerta.front() / mediana_suelo);
    std::printf("  suelo (confirmación + conexión + trama): mediana %.0f µs, p99 %.0f µs\n", mediana_suelo,
                Percentil(m.suelo, 0.99));
    std::printf("  tecla → 2301 recibido: mediana %.0f µs (%.2f× el suelo), p99 %.0f µs (%.2f× el suelo)\n",
                mediana, mediana / mediana_suelo, p99, p99 / mediana_suelo);
    // Lo que tarda en volver la pulsación: leer los móviles y guardar la alerta con sus entregas.
    std::printf(
        "  L_AlertaClick (lectura y guardado hasta arrancar el trabajador): mediana %.0f µs, p99 %.0f "
        "µs\n",
        Percentil(m.pulsacion, 0.5), Percentil(m.pulsacion, 0.99));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication aplicacion(argc, argv);
    const int alertas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    const int alertas_estropeada = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;

    tipo_base_prueba base;
    QString error;
    QFile configuracion(base.carpeta.filePath(QString::fromLatin1(_FICHERO_CONFIGURACION_MOTOR)));
    if (!configuracion.open(QIODevice::WriteOnly) || configuracion.write(_CONFIGURACION_MOTOR) < 0) {
        std::fprintf(stderr, "no se puede escribir %s\n", qPrintable(configuracion.fileName()));
        return 1;
    }
    configuracion.close();
    Usar_Configuracion_Motor(base.carpeta.path());
    if (!base.Instalar(error) || !base.Arrancar(error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    std::printf("escrituras forzadas: %s, caché de páginas: %d\n",
                base.Valor(QStringLiteral("SELECT MON$FORCED_WRITES FROM MON$DATABASE")).toInt() == 1 ? "sí"
                                                                                                      : "NO",
                base.Valor(QStringLiteral("SELECT MON$PAGE_BUFFERS FROM MON$DATABASE")).toInt());
    vg_datos_cliente.nombre = QStringLiteral("Farmacia Núñez");
    vg_datos_cliente.direccion = QStringLiteral("C/ Mayor 1");
    vg_datos_movil.numero_de_movil = {QStringLiteral("+34600000001"), QStringLiteral("600000001")};
    vg_configuracion_alerta_pc.nombre_impresora_POS = QString::fromLatin1(_SIN_IMPRESORA_POS);
    vg_direccion_IP_externa__servidor_alertas = {QString::fromLatin1(_DIRECCION),
                                                 QString::fromLatin1(_DIRECCION)};
    for (int i = 0; i < 10; ++i) {
        tipo_al_moviles_a_llamar movil;
        movil.id_movil_a_llamar = 0;
        movil.propietario = QStringLiteral("Dueño %1").arg(i);
        movil.movil = QStringLiteral("6000000%1").arg(i, 2, 10, QLatin1Char('0'));
        movil.activado = 1;
        base.bd->Insertar_T_AL_Moviles_a_Llamar(movil, true);
    }

    tipo_servidor_banco servidor;
    if (!servidor.listo) {
        std::fprintf(stderr, "no se puede escuchar en %s:%d\n", _DIRECCION,
                     _PUERTO_EXTERNO__SERVIDOR_ALERTAS);
        return 1;
    }
    tipo_efectos_banco efectos;
    Logica_Main logica(*base.bd, efectos, nullptr, nullptr);
    logica.FormCreate();

    std::size_t recibidas = 0;
    // Una tanda de alertas, cada una con su suelo al lado. Cada alerta empieza sin saber qué
    // dirección respondió la última vez: por la primera.
    const auto medir = [&](int cuantas) -> std::optional<tipo_medidas> {
        tipo_medidas m;
        for (int n = 0; n < cuantas; ++n) {
            Olvidar_Direcciones_Preferidas();
            // La alerta.
            const tipo_reloj::time_point inicio = tipo_reloj::now();
            logica.L_AlertaClick();
            m.pulsacion.push_back(Microsegundos(tipo_reloj::now() - inicio));
            m.alerta.push_back(Microsegundos(servidor.Recepcion(++recibidas) - inicio));
            while (logica.Temporizador(tipo_temporizador_main::T_Fin_Hilo_Alerta).activo) {
                logica.T_Fin_Hilo_AlertaTimer();
                QThread::usleep(200);
            }
            logica.T_Permitir_Nueva_AlertaTimer();

            // El suelo: una confirmación durable sola, una conexión y una trama de ida y vuelta.
            const tipo_reloj::time_point suelo_inicio = tipo_reloj::now();
            base.SQL(QStringLiteral("UPDATE Configuraciones SET valor = valor WHERE id_configuracion = 1"));
            QTcpSocket socket;
            socket.connectToHost(QString::fromLatin1(_DIRECCION), _PUERTO_EXTERNO__SERVIDOR_ALERTAS);
            if (!socket.waitForConnected(5000))
                return std::nullopt;
            tipo_memory_stream mensaje;
            tipo_mensaje_alerta mensaje_alerta;
            mensaje_alerta.nombre = vg_datos_cliente.nombre;
            mensaje_alerta.direccion = vg_datos_cliente.direccion;
            for (int i = 0; i < 10; ++i)
                mensaje_alerta.alerta.numeros.append(
                    QStringLiteral("6000000%1").arg(i, 2, 10, QLatin1Char('0')));
            Construir_Alerta(mensaje, {QStringLiteral("600000001"), QStringLiteral("+34600000001"), 0},
                             mensaje_alerta);
            Enviar(socket, mensaje);
            tipo_memory_stream respuesta;
            Recibir(socket, respuesta);
            m.suelo.push_back(Microsegundos(tipo_reloj::now() - suelo_inicio));
            ++recibidas;
            socket.disconnectFromHost();
        }
        return m;
    };

    const std::optional<tipo_medidas> tranquila = medir(alertas);
    if (!tranquila)
        return 1;
    std::optional<tipo_medidas> cargada;
    {
        tipo_carga carga(base.carpeta.path(), 600);
        QThread::msleep(500); // que la carga esté en marcha
        cargada = medir(alertas);
    }
    if (!cargada)
        return 1;
    std::optional<tipo_medidas> con_copias;
    std::atomic<int> copias_hechas{0};
    {
        std::atomic<bool> parar{false};
        const std::jthread copias([&] {
            const tipo_base_a_copiar a_copiar{base.Fichero(), base.ajustes.usuario_base_datos,
                                              base.ajustes.contrasena_base_datos};
            QString error_copia;
            // Cada copia con su propio nombre (el momento va en él, al segundo).
            for (int n = 0; !parar.load(); ++n)
                if (Hacer_Copia_BD(a_copiar, QDateTime::currentDateTimeUtc().addSecs(n), error_copia))
                    ++copias_hechas;
        });
        con_copias = medir(alertas);
        parar.store(true);
    }
    if (!con_copias)
        return 1;

    // La primera dirección estropeada, un servidor de prueba en otra dirección.
    struct tipo_estropeada {
        const char *titulo;
        tipo_clase_fallo fallo;
        std::optional<tipo_medidas> medidas;
    } estropeadas[] = {
        {"La primera dirección acepta y no contesta", tipo_clase_fallo::sin_respuesta, {}},
        {"La primera dirección descarta cada paquete", tipo_clase_fallo::descarte, {}},
    };
    vg_direccion_IP_externa__servidor_alertas = {QString::fromLatin1(_DIRECCION_ESTROPEADA),
                                                 QString::fromLatin1(_DIRECCION)};
    for (tipo_estropeada &estropeada : estropeadas) {
        tipo_escenario escenario;
        tipo_fallo_escenario fallo;
        fallo.servicio = QStringLiteral("alertas");
        fallo.clase = estropeada.fallo;
        escenario.fallos = {fallo};
        tipo_servidores_prueba servidores(escenario, QString());
        if (!servidores.Escuchar(QHostAddress(QString::fromLatin1(_DIRECCION_ESTROPEADA)), error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        estropeada.medidas = medir(alertas_estropeada);
        if (!estropeada.medidas)
            return 1;
    }
    logica.Cerrar();

    Informar("Sin carga", *tranquila);
    Informar("Con carga (escritura síncrona continua en el mismo disco y dos procesos de cálculo)", *cargada);
    Informar("Durante copias de seguridad seguidas de la base", *con_copias);
    std::printf("copias hechas y comprobadas durante la medida: %d; mediana tecla → 2301 durante las "
                "copias / sin ellas: %.2f×\n",
                copias_hechas.load(), Percentil(con_copias->alerta, 0.5) / Percentil(tranquila->alerta, 0.5));
    const double mediana_sanas = Percentil(tranquila->alerta, 0.5),
                 p99_sanas = Percentil(tranquila->alerta, 0.99);
    for (const tipo_estropeada &estropeada : estropeadas) {
        const double mediana = Percentil(estropeada.medidas->alerta, 0.5);
        const double p99 = Percentil(estropeada.medidas->alerta, 0.99);
        std::printf("%s, la segunda sana (%zu alertas)\n", estropeada.titulo,
                    estropeada.medidas->alerta.size());
        std::printf(
            "  tecla → 2301 en la sana: mediana %.0f µs (%.1f× las dos sanas), p99 %.0f µs (%.1f× las "
            "dos sanas)\n",
            mediana, mediana / mediana_sanas, p99, p99 / p99_sanas);
    }
    return 0;
}
