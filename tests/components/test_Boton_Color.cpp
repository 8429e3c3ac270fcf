// El botón de color pintado en pantalla: colores por estado, texto deshabilitado, pulsado
// desplazado un píxel, tamaño automático y doble pulsación.

#include "Boton_Color.h"
#include "Lienzo_Qt.h"
#include "Qt_en_Pruebas.h"

#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace {
constexpr tipo_color _FONDO = 0x3070E0;
constexpr tipo_color _FONDO_DESHABILITADO = 0x909090;
constexpr tipo_color _TEXTO = 0xFF0000;

// Caja que encierra los píxeles del color dado.
QRect Caja_de_Color(const QImage &imagen, tipo_color color)
{
    // A default QRect is null and invalid. Uniting it with each matching 1×1 pixel grows it into
    // the bounding box. A color that never appears leaves it invalid, which the tests read as
    // nothing drawn in that color.
    QRect caja;
    for (int y = 0; y < imagen.height(); ++y)
        for (int x = 0; x < imagen.width(); ++x)
            if (Color_de_Qt(imagen.pixelColor(x, y)) == color)
                caja |= QRect(x, y, 1, 1);
    return caja;
}

// Each test starts from a 120×40 button with known enabled and disabled backgrounds, a 12-point
// caption font in _TEXTO and the caption "Aceptar".
class Boton : public ::testing::Test {
protected:
    Boton()
    {
        boton.resize(120, 40);
        boton.Set_ColorEnabled(_FONDO);
        boton.Set_ColorDisabled(_FONDO_DESHABILITADO);
        boton.Set_Font({QStringLiteral("Arial"), 12, _TEXTO, true, false});
        boton.setText(QStringLiteral("Aceptar"));
    }
    // grab() renders the widget into a pixmap without showing a window, so the tests read the
    // pixels the button actually paints.
    QImage Imagen() { return boton.grab().toImage(); }
    TBoton_Color boton;
};

// Builds a separate fresh button instead of using the fixture's, so the fixture's colors, font and
// caption do not mask the defaults being checked.
TEST_F(Boton, ValoresAlCrearse)
{
    TBoton_Color nuevo;
    EXPECT_EQ(nuevo.Font(), (tipo_fuente{QStringLiteral("Arial"), 10, _COLOR_NEGRO, true, false}));
    EXPECT_EQ(nuevo.FontDisabled().color, _COLOR_PLATA);
    EXPECT_EQ(nuevo.AlineacionVertical(), vMiddle);
    EXPECT_EQ(nuevo.AlineacionHorizontal(), taCenter);
    EXPECT_TRUE(nuevo.Glyph_2Transparente());
    EXPECT_FALSE(nuevo.ButtonAutoSize());
    EXPECT_TRUE(nuevo.CaptionDisabled().isEmpty());
}

TEST_F(Boton, ColoresYTextoSegunElEstado)
{
    const QImage habilitado = Imagen();
    // Pixel (6, 6), near the top-left corner, is sampled as background.
    EXPECT_EQ(Color_de_Qt(habilitado.pixelColor(6, 6)), _FONDO);
    EXPECT_TRUE(Caja_de_Color(habilitado, _TEXTO).isValid());

    // Deshabilitado sin CaptionDisabled: no hay texto.
    boton.setEnabled(false);
    const QImage deshabilitado = Imagen();
    EXPECT_EQ(Color_de_Qt(deshabilitado.pixelColor(6, 6)), _FONDO_DESHABILITADO);
    EXPECT_FALSE(Caja_de_Color(deshabilitado, _TEXTO).isValid());
    // Text appears only after both a disabled font and a disabled caption are set. It is drawn in
    // the disabled font's color, not in _TEXTO.
    boton.Set_FontDisabled({QStringLiteral("Arial"), 12, 0x00FF00, true, false});
    boton.Set_CaptionDisabled(QStringLiteral("No"));
    EXPECT_TRUE(Caja_de_Color(Imagen(), 0x00FF00).isValid());
}

TEST_F(Boton, PulsadoSeDesplazaUnPixel)
{
    QImage glyph(8, 8, QImage::Format_RGB32);
    glyph.fill(QColor(0x00, 0xFF, 0xFF));
    boton.Set_GlyphEnabled(glyph);
    const QImage suelto = Imagen();
    boton.setDown(true);
    const QImage pulsado = Imagen();
    // Pressing shifts caption and glyph by exactly (1, 1). The glyph box (0, 0, 8, 8) when
    // released must be (1, 1, 8, 8) when pressed.
    EXPECT_EQ(Caja_de_Color(pulsado, _TEXTO), Caja_de_Color(suelto, _TEXTO).translated(1, 1));
    EXPECT_EQ(Caja_de_Color(pulsado, 0x00FFFF), Caja_de_Color(suelto, 0x00FFFF).translated(1, 1));
    // Released, the glyph sits at the very corner at its natural 8×8 size.
    EXPECT_EQ(Caja_de_Color(suelto, 0x00FFFF), QRect(0, 0, 8, 8));
}

TEST_F(Boton, TextoAbajoYMargenes)
{
    boton.Set_AlineacionVertical(vTop);
    const int arriba = Caja_de_Color(Imagen(), _TEXTO).top();
    boton.Set_AlineacionVertical(vBottom);
    const int abajo = Caja_de_Color(Imagen(), _TEXTO).bottom();
    // In the 40 px-high button, top alignment must start the caption above y 12 and bottom
    // alignment must end it below y 28.
    EXPECT_LT(arriba, 12);
    EXPECT_GT(abajo, 28);
    boton.Set_AlineacionHorizontal(taLeftJustify);
    boton.Set_MargenTexto({20, 3, 3, 3});
    // A left text margin of 20 must push left-justified text to x 21 or beyond.
    EXPECT_GE(Caja_de_Color(Imagen(), _TEXTO).left(), 21);
}

// Auto size acts only when the flag is switched on. Each size is the glyph plus 4 px each way, so
// 30×20 gives 34×24. With both glyphs set, the enabled 50×10 one decides and gives 54×14. That
// size is only picked up after switching off and on again.
TEST_F(Boton, TamanoAutomatico)
{
    boton.Set_ButtonAutoSize(true); // sin imágenes: no cambia
    EXPECT_EQ(boton.size(), QSize(120, 40));
    boton.Set_ButtonAutoSize(false);
    boton.Set_GlyphDisabled(QImage(30, 20, QImage::Format_RGB32));
    boton.Set_ButtonAutoSize(true);
    EXPECT_EQ(boton.size(), QSize(34, 24));
    boton.Set_GlyphEnabled(QImage(50, 10, QImage::Format_RGB32));
    boton.Set_ButtonAutoSize(true); // ya estaba activo: no cambia
    EXPECT_EQ(boton.size(), QSize(34, 24));
    boton.Set_ButtonAutoSize(false);
    boton.Set_ButtonAutoSize(true);
    EXPECT_EQ(boton.size(), QSize(54, 14));
}

TEST_F(Boton, DoblePulsacionCuentaDosVeces)
{
    int pulsaciones = 0;
    QObject::connect(&boton, &QPushButton::clicked, [&pulsaciones] { ++pulsaciones; });
    const QPointF centro(60, 20);
    // Releases report no buttons held, while press and double-click report the left button held,
    // as a real mouse does.
    auto enviar = [this, &centro](QEvent::Type tipo) {
        QMouseEvent evento(tipo, centro, boton.mapToGlobal(centro), Qt::LeftButton,
                           tipo == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                           Qt::NoModifier);
        // sendEvent delivers synchronously, so the count is final as soon as each call returns.
        QCoreApplication::sendEvent(&boton, &evento);
    };
    enviar(QEvent::MouseButtonPress);
    enviar(QEvent::MouseButtonRelease);
    enviar(QEvent::MouseButtonDblClick);
    enviar(QEvent::MouseButtonRelease);
    // The raw press, release, double-click, release sequence must emit clicked twice, so the
    // double-click event has to count as a second press.
    EXPECT_EQ(pulsaciones, 2);
}
} // namespace
