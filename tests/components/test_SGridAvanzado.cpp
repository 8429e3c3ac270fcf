// La rejilla avanzada como widget: pintado con los eventos de color, portapapeles, ratón,
// teclado, ajuste de tamaño y el panel de botones con su teclado de letras.

#include "Boton_Color.h"
#include "Lienzo_Qt.h"
#include "Panel_Botones_SG.h"
#include "Panel_Letras.h"
#include "Qt_en_Pruebas.h"
#include "SGridAvanzado.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {
// Three separate background colors for the title row, the selected row and normal cells, so each
// can be told apart in the grab.
constexpr tipo_color _TITULO = 0x2040A0;
constexpr tipo_color _SELECCION = 0x10C010;
constexpr tipo_color _NORMAL = 0xFFFFE0;

// A grid of 3 columns and 6 rows at (10, 10), 300×200, inside a 600×400 window. Row 0 holds titles
// and column 0 the row numbers 1–5. seleccion_fila makes a selection cover the whole row, as the
// painting test checks.
class Rejilla_Widget : public ::testing::Test {
protected:
    Rejilla_Widget()
    {
        ventana.resize(600, 400);
        rejilla = new TStringGridAvanzado(&ventana, 3, 6);
        rejilla->setObjectName(QStringLiteral("SG_Prueba"));
        rejilla->setGeometry(10, 10, 300, 200);
        const QStringList titulos{"", "Nombre", "Teléfono"};
        for (int c = 0; c < 3; ++c)
            rejilla->Set_Cells(c, 0, titulos[c]);
        const QStringList nombres{"Ana", "Beto", "Carla", "Dani", "Eva"};
        for (int f = 1; f < 6; ++f) {
            rejilla->Set_Cells(0, f, QString::number(f));
            rejilla->Set_Cells(1, f, nombres[f - 1]);
            rejilla->Set_Cells(2, f, QStringLiteral("6000000%1").arg(f));
        }
        rejilla->opciones.seleccion_fila = true;
    }

    QImage Imagen() { return rejilla->grab().toImage(); }
    // Un punto dentro de la celda, lejos del texto (arriba a la derecha) y del borde de 2 px.
    tipo_color Color_en(const QImage &imagen, int columna, int fila)
    {
        // The sample is 4 px in from the right and 3 px down from the top.
        const QRect r = rejilla->Rect_Celda_Widget(columna, fila);
        return Color_de_Qt(imagen.pixelColor(r.right() - 4, r.top() + 3));
    }

    QWidget ventana;
    TStringGridAvanzado *rejilla = nullptr;
};

TEST_F(Rejilla_Widget, PintaTituloYSeleccionConLosColoresDeLosEventos)
{
    // Each color event receives the grid as sender and writes the background by reference. The
    // fixed-cell handler recolors only row 0, so fixed cells in column 0 keep FixedColor.
    rejilla->OnGetColorCeldaFija = [this](QObject *sender, int fila, int, tipo_estado_celda estado,
                                          tipo_color &fondo, tipo_fuente &) {
        EXPECT_EQ(sender, rejilla);
        EXPECT_TRUE(estado.fija);
        if (fila == 0)
            fondo = _TITULO;
    };
    rejilla->OnGetColorCeldaSelect = [](QObject *, int, int, tipo_estado_celda, tipo_color &fondo,
                                        tipo_fuente &) { fondo = _SELECCION; };
    rejilla->OnGetColorCelda = [](QObject *, int, int, tipo_estado_celda, tipo_color &fondo, tipo_fuente &) {
        fondo = _NORMAL;
    };
    // Focusing (1, 2) with whole-row selection makes both data cells of row 2 show _SELECCION.
    rejilla->FocusCell(1, 2);
    ventana.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ventana));
    const QImage imagen = Imagen();
    EXPECT_EQ(Color_en(imagen, 1, 0), _TITULO);
    EXPECT_EQ(Color_en(imagen, 2, 0), _TITULO);
    EXPECT_EQ(Color_en(imagen, 1, 2), _SELECCION);
    EXPECT_EQ(Color_en(imagen, 2, 2), _SELECCION);
    EXPECT_EQ(Color_en(imagen, 1, 3), _NORMAL);
    EXPECT_EQ(Color_en(imagen, 0, 2), rejilla->FixedColor);
    // Un solo contorno alrededor de la fila seleccionada: a la izquierda de la columna 1 sí,
    // entre la 1 y la 2 no.
    const QRect primera = rejilla->Rect_Celda_Widget(1, 2), segunda = rejilla->Rect_Celda_Widget(2, 2);
    const int medio = primera.center().y() - 4;
    // The row outline is _COLOR_AZUL at the left of column 1, the right of column 2 and the cell's
    // top edge. The right edge of column 1 shows the selection background instead.
    EXPECT_EQ(Color_de_Qt(imagen.pixelColor(primera.left(), medio)), _COLOR_AZUL);
    EXPECT_EQ(Color_de_Qt(imagen.pixelColor(primera.right(), medio)), _SELECCION);
    EXPECT_EQ(Color_de_Qt(imagen.pixelColor(segunda.right(), medio)), _COLOR_AZUL);
    EXPECT_EQ(Color_de_Qt(imagen.pixelColor(primera.right() - 4, primera.top())), _COLOR_AZUL);
}

TEST_F(Rejilla_Widget, ColumnaOcultaNoOcupaSitio)
{
    // A width of -1 hides column 1. Its rectangle is empty, and column 2 begins two pixels past
    // column 0's right edge.
    rejilla->Set_ColWidths(1, -1);
    ventana.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ventana));
    EXPECT_TRUE(rejilla->Rect_Celda_Widget(1, 1).isEmpty());
    EXPECT_EQ(rejilla->Rect_Celda_Widget(2, 1).left(), rejilla->Rect_Celda_Widget(0, 1).right() + 2);
}

TEST_F(Rejilla_Widget, PortapapelesConTabuladores)
{
    // The expected text covers columns 1–2 of rows 1–2. Each cell is prefixed with an apostrophe
    // and followed by a tab, and each row ends in CR LF.
    rejilla->Copiar_a_Portapapeles(1, 2, 1, 2, true);
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("'Ana\t'60000001\t\r\n'Beto\t'60000002\t\r\n"));
}

TEST_F(Rejilla_Widget, RatonYTecladoMuevenLaFilaYDanElFoco)
{
    auto *edicion = new QLineEdit(&ventana);
    edicion->setGeometry(10, 300, 100, 24);
    rejilla->ControlaEnfocar = edicion;
    int pulsaciones = 0;
    rejilla->OnClick = [&pulsaciones](QObject *) { ++pulsaciones; };
    ventana.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&ventana));
    // One click on row 4 selects it, fires OnClick exactly once and hands focus to
    // ControlaEnfocar.
    QTest::mouseClick(rejilla, Qt::LeftButton, {}, rejilla->Rect_Celda_Widget(1, 4).center());
    EXPECT_EQ(rejilla->Row(), 4);
    EXPECT_EQ(pulsaciones, 1);
    EXPECT_TRUE(edicion->hasFocus());

    rejilla->setFocus();
    rejilla->Set_ColumnaBusqueda(1);
    // With search column 1, typing C jumps to row 3, the row holding "Carla". The following Up key
    // moves to row 2.
    QTest::keyClick(rejilla, Qt::Key_C);
    EXPECT_EQ(rejilla->Row(), 3);
    rejilla->setFocus();
    QTest::keyClick(rejilla, Qt::Key_Up);
    EXPECT_EQ(rejilla->Row(), 2);
}

TEST_F(Rejilla_Widget, AjustarTamanoCambiaElWidget)
{
    rejilla->ScrollBars = ssNone;
    rejilla->Set_AjustarTamaño(true);
    // Without scroll bars the grid takes its content size: 2 + 3×65 = 197 wide and 2 + 6×25 = 152
    // high.
    EXPECT_EQ(rejilla->geometry(), QRect(10, 10, 2 + 3 * 65, 2 + 6 * 25));
    rejilla->setGeometry(10, 10, 300, 400);
    rejilla->Set_AjustarTamañoAbajo(true);
    // Resizing toward the bottom keeps the bottom edge at 10+400 = 410 and moves the top up to
    // 410-152 = 258.
    EXPECT_EQ(rejilla->geometry(), QRect(10, 410 - 152, 197, 152));
}

TEST_F(Rejilla_Widget, PanelDeBotonesSigueALaRejilla)
{
    ventana.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ventana));
    // A title row plus 3 data rows of 25 px and the 2 px frame.
    rejilla->setGeometry(10, 10, 300, 2 + 25 * 4); // 3 filas de datos a la vista
    rejilla->Botones_Barra.Set_Subir_Bajar1(true);
    // Enabling the one-step buttons creates a panel in the grid's parent, named after the grid. It
    // switches the grid's scroll bars off and overlaps the grid's right edge by one pixel.
    TPanel_Botones_SG *panel = rejilla->PBotonesSGAsociado();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->objectName(), QStringLiteral("PBSG_SG_Prueba"));
    EXPECT_EQ(panel->parentWidget(), &ventana);
    EXPECT_EQ(rejilla->ScrollBars, ssNone);
    EXPECT_EQ(panel->x(), 10 + 300 - 1);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(panel->Boton(B_Subir1)->isVisible());
    EXPECT_FALSE(panel->Boton(B_SubirVarios)->isVisible());
    // The up button is disabled while the top row is already showing.
    EXPECT_FALSE(panel->Boton(B_Subir1)->isEnabled());
    EXPECT_TRUE(panel->Boton(B_Bajar1)->isEnabled());
    EXPECT_EQ(panel->height(), rejilla->height());

    QTest::mouseClick(panel->Boton(B_Bajar1), Qt::LeftButton);
    // Down scrolls TopRow to 2 and enables up. Updates must be enabled again afterwards.
    EXPECT_EQ(rejilla->TopRow(), 2);
    EXPECT_TRUE(panel->Boton(B_Subir1)->isEnabled());
    EXPECT_TRUE(rejilla->updatesEnabled());

    // Sigue a la rejilla, sin bajar de su alto mínimo.
    rejilla->setGeometry(20, 30, 250, 50);
    // The panel follows the grid's new place, at x = 20+250-1 and the same top. Its height stays
    // 12 + 2×35 = 82 instead of the grid's 50.
    EXPECT_EQ(panel->geometry(), QRect(20 + 250 - 1, 30, 45, 12 + 2 * 35));

    rejilla->Botones_Barra.Set_Subir_Bajar1(false);
    // Turning the option off leaves the grid with no associated panel.
    EXPECT_EQ(rejilla->PBotonesSGAsociado(), nullptr);
}

TEST_F(Rejilla_Widget, TecladoDeLetrasBuscaAlQuedarPocos)
{
    ventana.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ventana));
    // Only a title row and 2 data rows fit.
    rejilla->setGeometry(10, 10, 300, 2 + 25 * 3);
    rejilla->Set_ColumnaOrden(1);
    rejilla->Set_Cells(1, 1, QStringLiteral("ÁRBOL"));
    rejilla->Set_Cells(1, 2, QStringLiteral("ARCO"));
    rejilla->Botones_Barra.Set_Subir_Bajarn(true);
    rejilla->Botones_Barra.Set_Letras(true);
    TPanel_Botones_SG *panel = rejilla->PBotonesSGAsociado();
    ASSERT_NE(panel, nullptr);
    TPanel_Letras *letras = panel->PLetrasAsociado();
    ASSERT_NE(letras, nullptr);
    // The letter keyboard is named "PLA_" plus the panel's name and stays hidden until its button
    // is clicked.
    EXPECT_EQ(letras->objectName(), QStringLiteral("PLA_PBSG_SG_Prueba"));
    EXPECT_FALSE(letras->isVisible());
    EXPECT_EQ(letras->Tecla(QLatin1Char('Q'))->geometry(), QRect(23, 73, 35, 35));
    ASSERT_TRUE(panel->Boton(B_Letras)->isEnabled());

    QObject *emisor_letras = nullptr;
    rejilla->OnClickLetras = [&emisor_letras](QObject *sender) { emisor_letras = sender; };
    int letras_confirmadas = 0;
    rejilla->OnClickLetra = [&letras_confirmadas](QObject *, QChar) { ++letras_confirmadas; };
    QTest::mouseClick(panel->Boton(B_Letras), Qt::LeftButton);
    EXPECT_EQ(emisor_letras, panel->Boton(B_Letras));
    EXPECT_TRUE(letras->isVisible());
    EXPECT_TRUE(letras->Tecla(QLatin1Char('A'))->isEnabled());
    // Only letters that start some value in the order column are enabled. A is enabled because of
    // "ARCO", and Q is disabled because no name starts with Q.
    EXPECT_FALSE(letras->Tecla(QLatin1Char('Q'))->isEnabled());
    EXPECT_TRUE(letras->boton_espacio->isEnabled());
    // El teclado queda centrado en vertical sobre la rejilla y dentro de la ventana.
    EXPECT_GE(letras->x(), 0);
    EXPECT_LE(letras->x() + letras->width(), ventana.width());

    // Quedan 5 o menos candidatos con "A": se pulsa ENTER solo y se busca.
    QTest::mouseClick(letras->Tecla(QLatin1Char('A')), Qt::LeftButton);
    // Typing A leaves five or fewer candidates, so the keyboard confirms by itself. It hides,
    // OnClickLetra fires once and the typed label shows "A".
    EXPECT_FALSE(letras->isVisible());
    EXPECT_EQ(letras_confirmadas, 1);
    EXPECT_EQ(letras->L_Tecleado->text(), QStringLiteral("A"));

    rejilla->Botones_Barra.Set_Letras(false);
    EXPECT_EQ(panel->PLetrasAsociado(), nullptr);
}
TEST(Rejilla_Limites, PintaRejillasRarasSinRomperse)
{
    struct caso {
        const char *nombre;
        int columnas, filas, fijas;
        QSize tamaño;
    };
    const QString largo(10000, QLatin1Char('W'));
    // Odd shapes: no cells, only a fixed row, a 10000-character cell, zero size and a size smaller
    // than the scroll bars.
    for (const caso &c : {caso{"vacia", 0, 0, 0, {200, 100}}, caso{"solo_fijas", 3, 1, 1, {200, 100}},
                          caso{"texto_largo", 2, 3, 1, {200, 100}}, caso{"tamano_cero", 3, 3, 1, {0, 0}},
                          caso{"mas_estrecha_que_las_barras", 3, 3, 1, {5, 5}}}) {
        TStringGridAvanzado rejilla(nullptr, c.columnas, c.filas);
        rejilla.Set_FixedRows(c.fijas);
        rejilla.resize(c.tamaño);
        rejilla.Set_Cells(1, 1, largo);
        // Each case also sets column 0 to width 0 and returns null and 0×0 photos. It uses
        // multiple selection and focuses (1, 1) even where that cell does not exist. Then it turns
        // auto size on and sends End and A.
        rejilla.Set_ColWidths(0, 0);
        rejilla.OnGetFotoCelda = [](QObject *, int fila, int, tipo_foto &foto, TMejor_Calidad &, QString &) {
            if (fila == 2)
                foto = QImage();
            else if (fila == 1)
                foto = QImage(0, 0, QImage::Format_RGB32);
        };
        rejilla.Set_TipoSeleccion(tmultiple);
        rejilla.FocusCell(1, 1);
        rejilla.Set_AjustarTamaño(true);
        QTest::keyClick(&rejilla, Qt::Key_End);
        QTest::keyClick(&rejilla, Qt::Key_A);
        // The grab must not be null whenever the requested width is positive, and the HTML must
        // still end with the closing table line.
        EXPECT_FALSE(rejilla.grab().isNull() && c.tamaño.width() > 0) << c.nombre;
        QString estilos;
        EXPECT_TRUE(rejilla.Codigo_HTML(1, estilos, 0).endsWith(QStringLiteral("  </table>\r\n")));
    }
}

TEST(Rejilla_Limites, ImagenEnCelda)
{
    TStringGridAvanzado rejilla(nullptr, 2, 2);
    rejilla.resize(200, 100);
    rejilla.Set_ColWidths(1, 102);
    rejilla.Set_RowHeights(1, 52);
    // Column 1 is 102 wide and row 1 is 52 high, and the selection border is switched off.
    rejilla.Set_UsarBordeSelectCell(false);
    QImage roja(40, 20, QImage::Format_RGB32);
    roja.fill(Qt::red);
    rejilla.OnGetFotoCelda = [&roja](QObject *, int fila, int columna, tipo_foto &foto, TMejor_Calidad &,
                                     QString &) {
        if (fila == 1 && columna == 1)
            foto = roja;
    };
    const QImage imagen = rejilla.grab().toImage();
    const QRect celda = rejilla.Rect_Celda_Widget(1, 1);
    // 40 × 20 en un área de 100 × 51: 100 × 50, centrada a partir de (1, 1).
    EXPECT_EQ(imagen.pixelColor(celda.center()), QColor(Qt::red));
    EXPECT_EQ(imagen.pixelColor(celda.left() + 1, celda.top() + 1), QColor(Qt::red));
    // The cell's bottom row stays uncovered because the scaled image is 50 rows tall in a 51-row
    // area.
    EXPECT_NE(imagen.pixelColor(celda.left() + 1, celda.bottom() - 0), QColor(Qt::red));
}
} // namespace
