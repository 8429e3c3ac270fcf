// Banco de medida de la alerta: desde la tecla de alerta hasta que un servidor de bucle local
// ha recibido el 2301 entero, sobre el motor embebido con escrituras forzadas y diez móviles.
// Al lado, en la misma ejecución, el suelo: una confirmación durable sola más una conexión de
// bucle local con una trama de ida y vuelta. Se salta el minuto entre alertas.
//   banco_consola [alertas]      (200 por defecto)

#include "Base_de_Pruebas.h"
#include "Intercambio_de_Tramas.h"
#include "Logica_Main.h"
#include "NXA_Alerta_PC_Servidor_Alerta.h"
#include "NXA_Servidores_de_Alerta.h"

#include <QCoreApplication>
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
#include <thread>
#include <vector>

namespace {

using tipo_reloj = std::chrono::steady_clock;
constexpr char _DIRECCION[] = "127.0.0.114";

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

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication aplicacion(argc, argv);
    const int alertas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;

    tipo_base_prueba base;
    QString error;
    if (!base.Instalar(error) || !base.Arrancar(error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    std::printf("escrituras forzadas: %s\n",
                base.Valor(QStringLiteral("SELECT MON$FORCED_WRITES FROM MON$DATABASE")).toInt() == 1 ? "sí"
                                                                                                      : "NO");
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

    std::vector<double> alerta, suelo, pulsacion;
    std::size_t recibidas = 0;
    for (int n = 0; n < alertas; ++n) {
        // La alerta.
        const tipo_reloj::time_point inicio = tipo_reloj::now();
        logica.L_AlertaClick();
        pulsacion.push_back(Microsegundos(tipo_reloj::now() - inicio));
        alerta.push_back(Microsegundos(servidor.Recepcion(++recibidas) - inicio));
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
            return 1;
        tipo_memory_stream mensaje;
        tipo_mensaje_alerta mensaje_alerta;
        mensaje_alerta.nombre = vg_datos_cliente.nombre;
        mensaje_alerta.direccion = vg_datos_cliente.direccion;
        for (int i = 0; i < 10; ++i)
            mensaje_alerta.alerta.numeros.append(QStringLiteral("6000000%1").arg(i, 2, 10, QLatin1Char('0')));
        Construir_Alerta(mensaje, {QStringLiteral("600000001"), QStringLiteral("+34600000001"), 0},
                         mensaje_alerta);
        Enviar(socket, mensaje);
        tipo_memory_stream respuesta;
        Recibir(socket, respuesta);
        suelo.push_back(Microsegundos(tipo_reloj::now() - suelo_inicio));
        ++recibidas;
        socket.disconnectFromHost();
    }
    logica.Cerrar();

    const double mediana_suelo = Percentil(suelo, 0.5);
    const double mediana = Percentil(alerta, 0.5), p99 = Percentil(alerta, 0.99);
    std::printf("alertas: %d\n", alertas);
    std::printf("suelo (confirmación + conexión + trama): mediana %.0f µs, p99 %.0f µs\n", mediana_suelo,
                Percentil(suelo, 0.99));
    std::printf("tecla → 2301 recibido: mediana %.0f µs (%.2f× el suelo), p99 %.0f µs (%.2f× el suelo)\n",
                mediana, mediana / mediana_suelo, p99, p99 / mediana_suelo);
    // Lo que tarda en volver la pulsación: leer los móviles y guardar la alerta con sus entregas.
    std::printf("L_AlertaClick (lectura y guardado hasta arrancar el trabajador): mediana %.0f µs\n",
                Percentil(pulsacion, 0.5));
    return 0;
}
