// Captura del histórico de alertas (programa, no prueba): una instalación de ejemplo con
// alertas en cada estado y la ventana guardada como imagen.
//   xvfb-run -a captura_historico docs/historico.png
#include "Datos_Historico.h"
#include "Historico_de_Alertas.h"
#include "NXA_Alerta_PC_Servidor_Alerta.h"

#include <QApplication>
#include <QTimer>

// Builds a sample database with five alerts, opens the alert history window over it and saves the
// window's image to the file named by the first argument. It exits with 2 when no file is given
// and with 1 when the database, an alert or the image fails.
int main(int argc, char **argv)
{
    QApplication aplicacion(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "uso: captura_historico FICHERO.png\n");
        return 2;
    }
    tipo_base_prueba base;
    // Any failure to start the test database ends the program with code 1 before anything is
    // written.
    if (!Arrancar_Base(base))
        return 1;
    TF_Consultas_BD &bd = *base.bd;
    const QString nombre = QStringLiteral("Farmacia Núñez");
    const QString direccion = QStringLiteral("C/ Mayor 1, Valencia");
    // 16/12/2026, de la más antigua a la más reciente.
    const std::int64_t dia = 1797379200;
    // One sample delivery per delivery state, so the last alert, which takes all of them, fills
    // the detail grid with every state at once.
    const std::vector<tipo_entrega_ejemplo> todas{
        {QStringLiteral("Ana López"), QStringLiteral("600111222"), _ESTADO_LDALERTA__AVISADO, 40},
        {QStringLiteral("Luis Pérez"), QStringLiteral("600333444"), _ESTADO_LDALERTA__AVISADO_TARDE, 185},
        {QStringLiteral("Marta Gil"), QStringLiteral("611222333"), _ESTADO_LDALERTA__AVISANDO, 0},
        {QStringLiteral("Jorge Ruiz"), QStringLiteral("622333444"), _ESTADO_LDALERTA__INTENTANDO_AVISAR, 0},
        {QStringLiteral("Policía Local"), QStringLiteral("092000000"), _ESTADO_LDALERTA__PENDIENTE_AVISO, 0},
        {QStringLiteral("Carmen Vidal"), QStringLiteral("633444555"), _ESTADO_LDALERTA__MOVIL_NO_REGISTRADO,
         0},
        {QStringLiteral("Pedro Sanz"), QStringLiteral("644555666"),
         _ESTADO_LDALERTA__MOVIL_NO_HA_DADO_PERMISO, 0},
        {QStringLiteral("Lucía Mora"), QStringLiteral("655666777"),
         _ESTADO_LDALERTA__ALERTA_RECHAZADA_POR_DESTINO, 0},
        {QStringLiteral("Raúl Ortega"), QStringLiteral("666777888"), _ESTADO_LDALERTA__RECHAZADA_POR_TIMEOUT,
         0},
        {QStringLiteral("Elena Ríos"), QStringLiteral("677888999"),
         _ESTADO_LDALERTA__FIN_TIEMPO_ALERTA_EN_SERVIDOR, 0},
    };
    // Each entry gives the alert's state, its seconds after `dia` and its deliveries; the alerts
    // with state -1 and 7 reuse the first person and number with delivery states -1 and -100 and
    // no delay.
    const struct {
        std::int16_t estado;
        std::int64_t segundos;
        std::vector<tipo_entrega_ejemplo> entregas;
    } alertas[] = {
        {1, 9 * 3600 + 12 * 60 + 5, {todas[0], todas[1]}},
        {-1, 11 * 3600 + 40 * 60 + 51, {{todas[0].propietario, todas[0].movil, -1, 0}}},
        {1, 13 * 3600 + 2 * 60 + 30, {todas[2], todas[3], todas[5]}},
        {7, 15 * 3600 + 20 * 60 + 3, {{todas[0].propietario, todas[0].movil, -100, 0}}},
        {1, 17 * 3600 + 45 * 60 + 17, todas},
    };
    // The first alert that fails to save ends the program with 1, so no image is written over a
    // partial history.
    for (const auto &alerta : alertas)
        if (!Guardar_Alerta_Ejemplo(bd, nombre, direccion, alerta.estado, dia + alerta.segundos,
                                    alerta.entregas))
            return 1;
    // The commit comes before the window is built so that its reads find the inserted rows.
    bd.Conexion().Commit();

    TF_Historico_de_Alertas ventana(bd);
    ventana.show();
    // Starts as a failure, so an event loop that ends before the timer fires still returns 1.
    int codigo = 1;
    // The 500 ms wait lets the shown window lay out and paint before it is grabbed; quitting
    // afterwards makes exec return.
    QTimer::singleShot(500, &ventana, [&] {
        codigo = ventana.grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
        QApplication::quit();
    });
    QApplication::exec();
    return codigo;
}
