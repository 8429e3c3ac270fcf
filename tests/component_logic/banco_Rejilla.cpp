// Banco de medida de la rejilla: ordenación de 10 000 filas × 6 columnas por una columna de
// texto y por una de enteros, y la exportación HTML de la misma rejilla.

#include "Logica_Rejilla.h"

#include <QCoreApplication>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

namespace {
// 10 000 data rows of 6 columns; row 0 of the grid is left for the header.
constexpr int _FILAS = 10000;
constexpr int _COLUMNAS = 6;

// Filas de datos con nombres, enteros, decimales, fechas y textos de largo variable.
std::vector<QStringList> Datos()
{
    // A fixed seed makes every run build the same rows, so timings can be compared between runs.
    QRandomGenerator azar(20261216);
    // The names mix accented, lower-case and dash-led entries so that text sorting meets non-ASCII
    // and case differences.
    static const char *const nombres[] = {"Álvaro", "Beatriz", "Ñuño",  "carmen",
                                          "Óscar",  "Zoe",     "-raro", "eva"};
    std::vector<QStringList> filas;
    filas.reserve(_FILAS);
    for (int f = 0; f < _FILAS; ++f) {
        // Gives values from -1000000 to 999999, so the integer column has both signs.
        const int numero = int(azar.bounded(2000000)) - 1000000;
        filas.push_back(
            {QString::fromUtf8(nombres[azar.bounded(8)]) + QString::number(azar.bounded(100000)),
             QString::number(numero), QStringLiteral("%1,%2").arg(numero / 7).arg(azar.bounded(100)),
             QStringLiteral("2026-%1-%2").arg(azar.bounded(1, 13)).arg(azar.bounded(1, 29)),
             QString(int(azar.bounded(1, 40)), QLatin1Char('x')), QStringLiteral("Calle Mayor 1")});
    }
    return filas;
}

std::unique_ptr<tipo_rejilla> Rejilla()
{
    // Built with _FILAS + 1 rows; the data fills rows 1 to _FILAS.
    auto rejilla = std::make_unique<tipo_rejilla>(_COLUMNAS, _FILAS + 1);
    rejilla->Set_FixedCols(0);
    const std::vector<QStringList> filas = Datos();
    for (int f = 0; f < _FILAS; ++f)
        rejilla->Set_Fila(f + 1, filas[size_t(f)]);
    return rejilla;
}

void Ordenar(benchmark::State &estado, TDatosOrden tipo, int columna)
{
    const std::vector<QStringList> filas = Datos();
    auto rejilla = Rejilla();
    rejilla->TipoDatoOrden = tipo;
    for (auto _ : estado) {
        // Sorting reorders the rows, so they are reloaded before each iteration while timing is
        // paused. Every timed sort then starts from the same unsorted data, and the reload stays
        // out of the measurement.
        estado.PauseTiming();
        for (int f = 0; f < _FILAS; ++f)
            rejilla->Set_Fila(f + 1, filas[size_t(f)]);
        estado.ResumeTiming();
        // This is the only timed call.
        rejilla->Set_ColumnaOrden(columna);
    }
}

void Ordenar_Texto(benchmark::State &estado)
{
    // Column 0 holds the name-plus-number text.
    Ordenar(estado, tstring, 0);
}
void Ordenar_Entero(benchmark::State &estado)
{
    // Column 1 holds the plain integers.
    Ordenar(estado, tinteger, 1);
}

void Exportar_HTML(benchmark::State &estado)
{
    auto rejilla = Rejilla();
    QString estilos;
    for (auto _ : estado)
        benchmark::DoNotOptimize(rejilla->Codigo_HTML(1, estilos, 0));
}
} // namespace

BENCHMARK(Ordenar_Texto)->Unit(benchmark::kMillisecond);
BENCHMARK(Ordenar_Entero)->Unit(benchmark::kMillisecond);
BENCHMARK(Exportar_HTML)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // The application object is created before any benchmark runs and lives until main returns.
    QCoreApplication aplicacion(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
