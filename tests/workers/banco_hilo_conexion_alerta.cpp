// Banco de medida del trabajador de alertas en el bucle local (127.0.0.79:33200):
//   Alerta_Trabajador: desde arrancar el trabajador hasta que el servidor tiene la trama 2301
//                      entera, con el registro de la ventana visible y oculto.
//   Conexion_Desnuda:  conectar, enviar la misma trama y recibir la respuesta, sin trabajador.
// Cada repetición es una vuelta; el informe da la mediana y el percentil 99.
#include "Ayudas_Hilos.h"
#include "Hilo_Conexion_Alerta.h"
#include "NXA_Alerta_PC_Servidor_Alerta.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>

namespace {

using tipo_reloj = std::chrono::steady_clock;
const QString _DIRECCION = QStringLiteral("127.0.0.79");

// Servidor mínimo: anota cuándo llega cada petición entera y contesta 3201.
class tipo_servidor_banco {
public:
    // Blocks until the server thread reports whether listen succeeded, so listo is final when the
    // constructor returns.
    tipo_servidor_banco()
    {
        std::promise<bool> escuchando;
        std::future<bool> escucha = escuchando.get_future();
        hilo = std::thread([this, escuchando = std::move(escuchando)]() mutable {
            QTcpServer servidor;
            escuchando.set_value(
                servidor.listen(QHostAddress(_DIRECCION), _PUERTO_EXTERNO__SERVIDOR_ALERTAS));
            while (!parar) {
                // The 100 ms timeout lets the loop see parar within about that long, so the
                // destructor's join does not hang when no client connects.
                if (!servidor.waitForNewConnection(100))
                    continue;
                std::unique_ptr<QTcpSocket> socket(servidor.nextPendingConnection());
                tipo_memory_stream peticion;
                // A request that fails to arrive whole is skipped without stamping a time or
                // counting it.
                if (!Recibir(*socket, peticion))
                    continue;
                // The arrival time is stamped only after the whole request is read, so a measured
                // lap ends when the frame is complete on the server.
                llegada = tipo_reloj::now().time_since_epoch().count();
                ++recibidas;
                // Despierta al dueño, que espera eventos como la consola.
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
                tipo_memory_stream respuesta;
                Construir_Fecha_Recepcion(
                    respuesta, Cabecera_PC(_MENSAJE_DE_SERVIDOR_ALERTA_A_CLIENTE_ALERTA_PC__ALERTA_RECIBIDA),
                    1700000000);
                Enviar(*socket, respuesta);
                // Waits up to 1 s for the client to close before the socket is destroyed at the
                // end of the loop body and the next connection is taken.
                socket->waitForDisconnected(1000);
            }
        });
        listo = escucha.get();
    }
    ~tipo_servidor_banco()
    {
        parar = true;
        hilo.join();
    }

    bool listo = false;
    std::atomic<int> recibidas{0};
    std::atomic<tipo_reloj::rep> llegada{0};

private:
    std::atomic<bool> parar{false};
    std::thread hilo;
};

// Set in main before any benchmark runs; the benchmarks read it without checking for null.
tipo_servidor_banco *servidor = nullptr;

double Segundos_Desde(tipo_reloj::time_point inicio)
{
    // Rebuilds a steady_clock time point from the stored count, which is valid because both
    // threads use the same clock.
    return std::chrono::duration<double>(
               tipo_reloj::time_point(tipo_reloj::duration(servidor->llegada.load())) - inicio)
        .count();
}

tipo_datos_conexion_alerta Datos_Alerta()
{
    tipo_datos_conexion_alerta datos;
    datos.tipo_de_solicitud = _TIPO_DE_SOLICITUD__ALERTA_REAL;
    datos.id_alerta_en_PC = 1;
    datos.numero_de_numeros = 3;
    for (int i = 0; i < 3; ++i)
        datos.numeros[i].numero = QStringLiteral("60011122%1").arg(i);
    return datos;
}

// Con el registro visible el trabajador entrega cada línea al hilo del dueño y espera.
void Alerta_Trabajador(benchmark::State &estado, bool registro_visible)
{
    tipo_memo_prueba memo;
    memo.Fijar_Visible(registro_visible);
    for (auto _ : estado) {
        tipo_datos_conexion_alerta datos = Datos_Alerta();
        datos.MemoInfo = &memo;
        // Snapshot of the counter, so the wait below ends on this lap's request and not on an
        // earlier one.
        const int antes = servidor->recibidas;
        tipo_hilo_conexion_alerta hilo(datos);
        const tipo_reloj::time_point inicio = tipo_reloj::now();
        hilo.start();
        while (servidor->recibidas == antes)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // The lap ends at the server's arrival stamp, so the worker's handling of the reply and
        // its shutdown are not counted.
        estado.SetIterationTime(Segundos_Desde(inicio));
        // Lets the worker finish before the next lap so two workers never overlap; the lines are
        // then cleared so the record does not grow over 1000 laps.
        Esperar_Fin(hilo);
        memo.lineas.clear();
    }
}

void Conexion_Desnuda(benchmark::State &estado)
{
    for (auto _ : estado) {
        tipo_memory_stream mensaje;
        Construir_Alerta(mensaje, _IDENTIDAD_PC, {});
        // The clock starts before the socket is created, so connecting is part of each lap.
        const tipo_reloj::time_point inicio = tipo_reloj::now();
        QTcpSocket socket;
        socket.connectToHost(_DIRECCION, _PUERTO_EXTERNO__SERVIDOR_ALERTAS);
        socket.waitForConnected(5000);
        Enviar(socket, mensaje);
        tipo_memory_stream respuesta;
        Recibir(socket, respuesta);
        estado.SetIterationTime(std::chrono::duration<double>(tipo_reloj::now() - inicio).count());
    }
}

double Percentil_99(const std::vector<double> &valores)
{
    std::vector<double> ordenados = valores;
    std::sort(ordenados.begin(), ordenados.end());
    // With 1000 laps the index is 990, the 991st smallest time; min keeps the index in range for
    // small sizes, e.g. one value gives index 0.
    return ordenados.empty() ? 0 : ordenados[std::min(ordenados.size() - 1, ordenados.size() * 99 / 100)];
}

void Configurar(benchmark::internal::Benchmark *banco)
{
    // Each repetition is one manually timed iteration, so 1000 repetitions give 1000 laps and only
    // the aggregates are reported.
    banco->UseManualTime()
        ->Iterations(1)
        ->Repetitions(1000)
        ->ComputeStatistics("p99", Percentil_99)
        ->ReportAggregatesOnly(true)
        ->Unit(benchmark::kMicrosecond);
}

BENCHMARK_CAPTURE(Alerta_Trabajador, registro_visible, true)->Apply(Configurar);
BENCHMARK_CAPTURE(Alerta_Trabajador, registro_oculto, false)->Apply(Configurar);
BENCHMARK(Conexion_Desnuda)->Apply(Configurar);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication aplicacion(argc, argv);
    Fijar_Identidad_PC();
    Fijar_Direcciones(_DIRECCION, _DIRECCION);
    // The server starts before benchmark::Initialize, and a failed listen exits with 1 before any
    // lap runs.
    tipo_servidor_banco en_marcha;
    if (!en_marcha.listo)
        return 1;
    servidor = &en_marcha;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
