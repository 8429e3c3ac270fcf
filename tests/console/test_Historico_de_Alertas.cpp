// Ventana del histórico sin pantalla: controles por nombre, relleno al mostrarse, la pulsación
// en una alerta, el refresco con la ventana oculta, la salida y las exportaciones.
#include "Historico_de_Alertas.h"

#include "Base_de_Pruebas.h"
#include "Mensajes_Usuario.h"
#include "Panel_Botones_SG.h"
#include "Qt_en_Pruebas.h"
#include "SGridAvanzado.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Epoch seconds used as the moment of the sample alerts; tests shift it by offsets such as +60 to
// order them.
constexpr std::int64_t _MOMENTO = 1797411903; // 16/12/2026 09:05:03 UTC

// Each test gets a fresh database from tipo_prueba_con_base, a history window built on it with the
// Spanish locale, a counter of returns to the main window and a record of user messages.
class Ventana_Historico : public tipo_prueba_con_base {
protected:
    void SetUp() override
    {
        // The base setup has to run first, so that bd() exists when the window is constructed.
        tipo_prueba_con_base::SetUp();
        // The date format is set before the window is constructed, because the configuration is
        // passed to the constructor.
        configuracion.formato_fecha_hora = QStringLiteral("ddddd tt");
        ventana = std::make_unique<TF_Historico_de_Alertas>(bd(), configuracion,
                                                            QLocale(QLocale::Spanish, QLocale::Spain));
        ventana->Mostrar_Main = [this] { ++mostrar_main; };
        // User messages are recorded instead of shown, each answered with true, so export failures
        // can be checked without a dialog.
        Fijar_Contestador_Mensajes([this](const QString &texto, bool) {
            mensajes.append(texto);
            return true;
        });
    }
    // Restores the default message responder so later tests do not write into this fixture's list
    // after it is destroyed.
    void TearDown() override { Fijar_Contestador_Mensajes(); }

    // Inserts an alert whose name holds <, > and & so HTML escaping can be checked, with the given
    // state and its third moment 2 s after `momento`, plus one delivery per mobile at `momento`+40
    // with `estado_entrega`. The id it returns is what the alert grid shows in column 0.
    std::int32_t Alerta(std::int16_t estado, std::int64_t momento, const QStringList &moviles,
                        std::int16_t estado_entrega)
    {
        tipo_al_alertas alerta{0,
                               QStringLiteral("Kiosco <Sol> & Luna"),
                               QStringLiteral("Plaza 2"),
                               momento,
                               momento,
                               0,
                               momento + 2,
                               estado,
                               0,
                               0};
        EXPECT_TRUE(bd().Insertar_T_AL_Alertas(alerta, true));
        for (const QString &movil : moviles) {
            tipo_al_ldalertas ldalerta{
                0, alerta.id_alerta, QStringLiteral("Dueño"), movil, momento + 40, estado_entrega, 0};
            EXPECT_TRUE(bd().Insertar_T_AL_LDAlertas(ldalerta, true));
        }
        return alerta.id_alerta;
    }
    TStringGridAvanzado *Rejilla(const char *nombre)
    {
        // Looks the grid up by object name; a missing control gives nullptr, which the first test
        // checks.
        return ventana->findChild<TStringGridAvanzado *>(QString::fromLatin1(nombre));
    }

    tipo_configuracion_alarma_pc configuracion;
    std::unique_ptr<TF_Historico_de_Alertas> ventana;
    int mostrar_main = 0;
    QStringList mensajes;
};

// Runs without showing the window: the controls, size, flags and a 10 s refresh timer must all
// exist from construction.
TEST_F(Ventana_Historico, Controles_Tamano_Y_Temporizador_Desde_La_Creacion)
{
    for (const char *nombre : {"SG_Historico_Alertas", "SG_Avisos_a_Moviles"})
        EXPECT_NE(Rejilla(nombre), nullptr) << nombre;
    for (const char *nombre : {"I_Logo01_01", "L_Cabecera"})
        EXPECT_NE(ventana->findChild<QLabel *>(QString::fromLatin1(nombre)), nullptr) << nombre;
    QPushButton *salir = ventana->findChild<QPushButton *>("B_Salir");
    ASSERT_NE(salir, nullptr);
    EXPECT_EQ(salir->toolTip(), QStringLiteral("SALIR"));
    EXPECT_EQ(ventana->findChild<QLabel *>("L_Cabecera")->text(), QStringLiteral("Histórico de alertas"));
    EXPECT_EQ(ventana->size(), QSize(905, 705));
    EXPECT_TRUE(ventana->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(ventana->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(ventana->T_Actualiza_Datos.isActive()) << "corre también con la ventana oculta";
    EXPECT_EQ(ventana->T_Actualiza_Datos.interval(), 10000);
    EXPECT_EQ(Rejilla("SG_Historico_Alertas")->PBotonesSGAsociado(), nullptr);
}

TEST_F(Ventana_Historico, Al_Mostrarse_Rellena_Y_Una_Pulsacion_Cambia_Las_Entregas)
{
    const std::int32_t antigua = Alerta(1, _MOMENTO, {"600111222", "600333444"}, 199);
    Alerta(-1, _MOMENTO + 60, {"600555666"}, -1);
    ventana->show();
    TStringGridAvanzado *alertas = Rejilla("SG_Historico_Alertas");
    TStringGridAvanzado *avisos = Rejilla("SG_Avisos_a_Moviles");
    // A header row plus the two alerts; row 1 holds the later alert (state -1), so the newest is
    // listed first and its one delivery fills the detail grid.
    ASSERT_EQ(alertas->RowCount(), 3);
    EXPECT_EQ(alertas->Cells(3, 1), QStringLiteral("NO enviada"));
    ASSERT_EQ(avisos->RowCount(), 2);
    EXPECT_EQ(avisos->Cells(2, 1), QStringLiteral("600555666"));
    // Las columnas visibles llenan el ancho de cada rejilla.
    for (TStringGridAvanzado *rejilla : {alertas, avisos}) {
        int ancho = 0;
        for (int c = 0; c < rejilla->ColCount(); ++c)
            ancho += rejilla->Extension_Columna(c);
        EXPECT_LE(ancho, rejilla->Ancho_Cliente());
        EXPECT_GE(ancho, rejilla->Ancho_Cliente() - 2);
    }

    // Clicking column 1 of row 2 selects the older alert, whose two deliveries replace the detail
    // rows.
    const QRect celda = alertas->Rect_Celda_Widget(1, 2);
    ASSERT_FALSE(celda.isEmpty());
    QTest::mouseClick(alertas, Qt::LeftButton, {}, celda.center());
    EXPECT_EQ(alertas->Cells(0, alertas->Row()), QString::number(antigua));
    ASSERT_EQ(avisos->RowCount(), 3);
    EXPECT_EQ(avisos->Cells(3, 1), QStringLiteral("Avisado"));
    // The delay is the delivery moment minus the alert's third moment: (`_MOMENTO`+40) -
    // (`_MOMENTO`+2) = 38 s.
    EXPECT_EQ(avisos->Cells(5, 2), QStringLiteral("38 segundos"));
}

TEST_F(Ventana_Historico, El_Refresco_Cambia_Las_Entregas_A_La_Vista_Y_Salir_Vuelve_A_La_Principal)
{
    const std::int32_t id = Alerta(1, _MOMENTO, {"600111222"}, 1);
    ventana->show();
    TStringGridAvanzado *avisos = Rejilla("SG_Avisos_a_Moviles");
    EXPECT_EQ(avisos->Cells(3, 1), QStringLiteral("Avisando"));

    // Deletes before inserting so the alert always keeps exactly one delivery row.
    auto entregar = [&](std::int16_t estado, std::int64_t segundos) {
        ASSERT_TRUE(base.SQL(QStringLiteral("DELETE FROM AL_LDAlertas WHERE id_alerta=?"), {id}));
        tipo_al_ldalertas ldalerta{
            0, id, QStringLiteral("Dueño"), QStringLiteral("600111222"), _MOMENTO + segundos, estado, 0};
        ASSERT_TRUE(bd().Insertar_T_AL_LDAlertas(ldalerta, true));
    };
    entregar(99, 42);
    // Calls the timer slot directly instead of waiting the 10 s interval; 42 - 2 gives "40
    // segundos".
    ventana->T_Actualiza_DatosTimer();
    EXPECT_EQ(avisos->Cells(3, 1), QStringLiteral("Avisado"));
    EXPECT_EQ(avisos->Cells(5, 1), QStringLiteral("40 segundos"));

    // Leaving calls Mostrar_Main once and hides the window, while the refresh timer keeps running.
    QTest::mouseClick(ventana->findChild<QPushButton *>("B_Salir"), Qt::LeftButton);
    EXPECT_EQ(mostrar_main, 1);
    EXPECT_FALSE(ventana->isVisible());
    EXPECT_TRUE(ventana->T_Actualiza_Datos.isActive());

    // Oculta no lee; al volver a mostrarse enseña lo último.
    entregar(199, 70);
    ventana->T_Actualiza_DatosTimer();
    // Hidden, the refresh does not reread, so the old 40 s delay stays until the window is shown
    // again; then 70 - 2 = 68 s reads "1 minuto 8 segundos".
    EXPECT_EQ(avisos->Cells(5, 1), QStringLiteral("40 segundos"));
    ventana->show();
    EXPECT_EQ(avisos->Cells(5, 1), QStringLiteral("1 minuto 8 segundos"));
}

TEST_F(Ventana_Historico, Menu_De_Las_Rejillas_Copia_Y_Exporta_A_HTML)
{
    Alerta(1, _MOMENTO, {"600111222"}, 99);
    ventana->show();
    TStringGridAvanzado *alertas = Rejilla("SG_Historico_Alertas");
    TStringGridAvanzado *avisos = Rejilla("SG_Avisos_a_Moviles");
    for (TStringGridAvanzado *rejilla : {alertas, avisos}) {
        EXPECT_EQ(rejilla->contextMenuPolicy(), Qt::CustomContextMenu);
        QStringList textos;
        // Both grids must offer the same two actions, in this order.
        for (const QAction *accion : ventana->Menu_Rejilla(rejilla)->actions())
            textos.append(accion->text());
        EXPECT_EQ(textos, (QStringList{"Copiar al portapapeles", "Exportar a HTML..."}));
    }

    // The copy is tab-separated text beginning with the header row, which here includes the id
    // column.
    ventana->Copiar_Rejilla(avisos);
    const QString copiado = QGuiApplication::clipboard()->text();
    EXPECT_TRUE(copiado.startsWith(QStringLiteral("Id_ldalerta\tNombre\tNúmero\t"))) << copiado.toStdString();
    EXPECT_TRUE(copiado.contains(QStringLiteral("\tDueño\t600111222\tAvisado\t"))) << copiado.toStdString();

    // The temporary folder and the exported file are removed when the test ends.
    QTemporaryDir carpeta;
    const QString fichero = carpeta.filePath(QStringLiteral("historico.html"));
    QString elegido = fichero;
    // Replaces the file dialog; `elegido` is captured by reference, so each later change to it
    // drives the next export.
    ventana->Elegir_Fichero_HTML = [&elegido](QWidget *) { return elegido; };
    ASSERT_TRUE(ventana->Exportar_HTML(alertas));
    QFile html(fichero);
    ASSERT_TRUE(html.open(QIODevice::ReadOnly));
    const QString pagina = QString::fromUtf8(html.readAll());
    EXPECT_TRUE(pagina.contains(QStringLiteral("<meta charset=\"utf-8\">")));
    EXPECT_TRUE(pagina.contains(QStringLiteral("<title>Alertas generadas</title>")));
    // The alert name must be HTML-escaped, with its spaces turned into &nbsp;.
    EXPECT_TRUE(pagina.contains(QStringLiteral("Kiosco&nbsp;&lt;Sol&gt;")));
    EXPECT_TRUE(pagina.contains(QStringLiteral(">Enviada</th>")));
    EXPECT_FALSE(pagina.contains(QStringLiteral("Id_historico"))) << "las columnas ocultas no se exportan";
    EXPECT_TRUE(mensajes.isEmpty());

    // Sin fichero elegido no se hace nada; un fichero que no se puede escribir se dice.
    elegido.clear();
    // An empty choice counts as a cancel: it returns false and shows no message.
    EXPECT_FALSE(ventana->Exportar_HTML(avisos));
    EXPECT_TRUE(mensajes.isEmpty());
    // A path inside folders that do not exist cannot be written, so the export fails with exactly
    // one message.
    elegido = carpeta.filePath(QStringLiteral("no/existe/historico.html"));
    EXPECT_FALSE(ventana->Exportar_HTML(avisos));
    ASSERT_EQ(mensajes.size(), 1);
    EXPECT_TRUE(mensajes[0].startsWith(QStringLiteral("No se ha podido escribir el fichero ")))
        << mensajes[0].toStdString();
}

} // namespace
