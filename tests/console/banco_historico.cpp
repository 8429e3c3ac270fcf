// Banco de medida del histórico (programa, no prueba): 10 000 alertas con 10 entregas cada una.
// Mide el tiempo de mostrar la ventana (rejilla de alertas llena y entregas de la primera) frente
// a la misma lectura en bruto por el mismo controlador, y el refresco de 10 s con 10 entregas.
//   QT_QPA_PLATFORM=offscreen banco_historico [repeticiones [alertas]]
#include "Datos_Historico.h"
#include "Historico_de_Alertas.h"
#include "Panel_Botones_SG.h"
#include "SGridAvanzado.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlRecord>

#include <algorithm>
#include <functional>

namespace {

// Each sample alert gets ten deliveries; the row check after showing the window expects the
// deliveries grid to hold this many plus one.
constexpr int _ENTREGAS_POR_ALERTA = 10;
// Alert number a is stored at this moment plus 60·a seconds, so consecutive alerts are one minute
// apart.
constexpr std::int64_t _MOMENTO = 1797411903;

// Mediana en microsegundos de `veces` ejecuciones.
double Mediana_us(int veces, const std::function<void()> &medir)
{
    // Sorts the times and takes the element at size/2: with 7 runs that is the fourth, and with an
    // even count the upper of the two middle ones. Callers always pass at least 1, so the vector
    // is never empty.
    std::vector<double> tiempos;
    for (int i = 0; i < veces; ++i) {
        QElapsedTimer reloj;
        reloj.start();
        medir();
        tiempos.push_back(double(reloj.nsecsElapsed()) / 1000.0);
    }
    std::sort(tiempos.begin(), tiempos.end());
    return tiempos[tiempos.size() / 2];
}

// Lectura en bruto: ejecutar y recorrer leyendo cada columna de cada fila.
int Leer_en_Bruto(tipo_consulta_bd &consulta, const QString &sql, const QVariantList &valores)
{
    // Counts the valid cells read, so the values are really fetched. Finish and commit run even
    // when the statement fails, so each run closes its read transaction and the measured time
    // includes that confirmation.
    int leidos = 0;
    if (Ejecutar_Sentencia(consulta, sql, valores)) {
        const int columnas = consulta.consulta.record().count();
        while (consulta.consulta.next())
            for (int c = 0; c < columnas; ++c)
                leidos += consulta.consulta.value(c).isValid() ? 1 : 0;
    }
    consulta.consulta.finish();
    consulta.conexion.Commit();
    return leidos;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication aplicacion(argc, argv);
    // Both arguments are clamped to at least 1; a non-numeric argument gives 0 from toInt and so
    // becomes 1.
    const int repeticiones = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 7;
    const int _ALERTAS = argc > 2 ? std::max(1, QString::fromLocal8Bit(argv[2]).toInt()) : 10000;
    tipo_base_prueba base;
    if (!Arrancar_Base(base))
        return 1;
    TF_Consultas_BD &bd = *base.bd;

    QElapsedTimer carga;
    carga.start();
    // Even deliveries get state 2 with no moment. Odd ones get state 99, delivered 40 s after
    // server reception. The alert state is -1 when a is a multiple of 3 and 1 otherwise, e.g. a=0
    // → -1 and a=1 → 1.
    for (int a = 0; a < _ALERTAS; ++a) {
        std::vector<tipo_entrega_ejemplo> entregas;
        entregas.reserve(_ENTREGAS_POR_ALERTA);
        for (int e = 0; e < _ENTREGAS_POR_ALERTA; ++e)
            entregas.push_back({QStringLiteral("Propietario %1").arg(e),
                                QStringLiteral("6000000%1").arg(e, 2, 10, QLatin1Char('0')),
                                std::int16_t(e % 2 ? 99 : 2), e % 2 ? 40 : 0});
        if (!Guardar_Alerta_Ejemplo(bd, QStringLiteral("Ferretería El Clavo"),
                                    QStringLiteral("Calle Mayor 10"), std::int16_t(a % 3 ? 1 : -1),
                                    _MOMENTO + 60 * a, entregas))
            return 1;
        // Commits every 500 alerts (a = 499, 999, …) to keep each transaction bounded; the commit
        // after the loop covers a count that is not a multiple of 500.
        if (a % 500 == 499)
            bd.Conexion().Commit();
    }
    bd.Conexion().Commit();
    std::printf("carga de %d alertas y %d entregas: %.1f s\n", _ALERTAS, _ALERTAS * _ENTREGAS_POR_ALERTA,
                double(carga.elapsed()) / 1000.0);

    tipo_configuracion_alarma_pc configuracion;
    configuracion.formato_fecha_hora = QStringLiteral("ddddd tt");
    TF_Historico_de_Alertas ventana(bd, configuracion);
    // Stops the window's own refresh timer so it cannot fire during the measurements; the refresh
    // is timed by calling its handler directly below.
    ventana.T_Actualiza_Datos.stop();
    auto *alertas = ventana.findChild<TStringGridAvanzado *>(QStringLiteral("SG_Historico_Alertas"));
    auto *avisos = ventana.findChild<TStringGridAvanzado *>(QStringLiteral("SG_Avisos_a_Moviles"));
    ventana.show();
    QCoreApplication::processEvents();
    // Each grid has one row more than its data rows, so this confirms all alerts and the first
    // alert's deliveries were loaded.
    if (alertas->RowCount() != _ALERTAS + 1 || avisos->RowCount() != _ENTREGAS_POR_ALERTA + 1) {
        std::fprintf(stderr, "filas inesperadas: %d alertas, %d entregas\n", alertas->RowCount(),
                     avisos->RowCount());
        return 1;
    }

    tipo_consulta_bd bruto(bd.Conexion());
    // The id in the grid's first data row is the parameter for the raw delivery reads, so they
    // fetch the same rows the window shows.
    const QString id_primera = alertas->Cells(0, 1);
    const double mostrar = Mediana_us(repeticiones, [&] { ventana.Logica().FormShow(); });
    const double en_bruto = Mediana_us(repeticiones, [&] {
        Leer_en_Bruto(bruto, QStringLiteral("SELECT * FROM AL_Alertas ORDER BY id_alerta DESC"), {});
        Leer_en_Bruto(bruto,
                      QStringLiteral("SELECT * FROM AL_LDalertas WHERE id_alerta=? ORDER BY id_ldalerta"),
                      {id_primera.toInt()});
    });
    // Painting is timed apart from FormShow, so the comparison with the raw read covers only the
    // data work.
    const double pintar = Mediana_us(repeticiones, [&] { (void)ventana.grab(); });
    // Short operations run ten times as often so the median rests on more samples.
    const double refresco = Mediana_us(repeticiones * 10, [&] { ventana.T_Actualiza_DatosTimer(); });
    const double refresco_bruto = Mediana_us(repeticiones * 10, [&] {
        Leer_en_Bruto(bruto,
                      QStringLiteral("SELECT * FROM AL_LDalertas WHERE id_alerta=? ORDER BY id_ldalerta"),
                      {id_primera.toInt()});
    });
    // The same query without the commit; its gap to refresco_bruto is the cost of confirming the
    // read.
    const double sin_confirmar = Mediana_us(repeticiones * 10, [&] {
        if (Ejecutar_Sentencia(
                bruto, QStringLiteral("SELECT * FROM AL_LDalertas WHERE id_alerta=? ORDER BY id_ldalerta"),
                {id_primera.toInt()}))
            while (bruto.consulta.next()) {
            }
        bruto.consulta.finish();
    });
    // The loop above leaves its read transaction open, so it is closed here before commits are
    // timed.
    bd.Conexion().Commit();
    const double confirmar = Mediana_us(repeticiones * 10, [&] {
        bd.Conexion().Iniciar_Transaccion();
        bd.Conexion().Commit();
    });
    const double pintar_avisos = Mediana_us(repeticiones * 10, [&] { (void)avisos->grab(); });

    std::printf("mostrar el histórico (alertas + entregas de la primera): %.1f ms\n", mostrar / 1000.0);
    std::printf("SELECT en bruto de las mismas filas:                       %.1f ms\n", en_bruto / 1000.0);
    // Above 1 means showing the window costs more than reading the same rows directly.
    std::printf("proporción:                                               %.2f\n", mostrar / en_bruto);
    std::printf("pintar la ventana entera (aparte):                        %.1f ms\n", pintar / 1000.0);
    std::printf("refresco de 10 entregas (T_Actualiza_DatosTimer):          %.2f ms\n", refresco / 1000.0);
    std::printf("  la misma lectura en bruto:                              %.2f ms\n",
                refresco_bruto / 1000.0);
    std::printf("  de ella, sin la confirmación de la lectura:             %.2f ms\n",
                sin_confirmar / 1000.0);
    std::printf("  empezar y confirmar una transacción vacía:              %.2f ms\n", confirmar / 1000.0);
    std::printf("  pintar la rejilla de entregas tras el refresco:         %.2f ms\n",
                pintar_avisos / 1000.0);
    return 0;
}
