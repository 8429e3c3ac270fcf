/*
 * A push button that paints itself. Each setter stores a property through `Cambiar`, which
 * repaints only when the value changes. `paintEvent` gathers the state and image sizes into
 * `tipo_datos_pintado_boton`, and `Planificar_Pintado_Boton` with a Qt measurer turns them into a
 * plan. The painter then draws, in order, the focus outline, the frame, the fill, both images and
 * the text. Each enabled or disabled property pair is chosen per paint from `isEnabled()`.
 */
#include "Boton_Color.h"

#include "Lienzo_Qt.h"

#include <QEvent>
#include <QPainter>
#include <qdrawutil.h>

// Both face colours start as the palette's active button colour rather than the
// `_COLOR_CARA_BOTON` member defaults.
TBoton_Color::TBoton_Color(QWidget *propietario) : QPushButton(propietario)
{
    // La cara de botón del sistema es la de la paleta.
    color_enabled = color_disabled = Color_de_Qt(palette().color(QPalette::Active, QPalette::Button));
}

// Needs `==` on T. Setting an equal value schedules no repaint.
template <typename T> void TBoton_Color::Cambiar(T &destino, const T &valor)
{
    if (destino == valor)
        return;
    destino = valor;
    update();
}

void TBoton_Color::Set_ColorEnabled(tipo_color valor)
{
    Cambiar(color_enabled, valor);
}
void TBoton_Color::Set_ColorDisabled(tipo_color valor)
{
    Cambiar(color_disabled, valor);
}
void TBoton_Color::Set_Font(const tipo_fuente &valor)
{
    Cambiar(fuente, valor);
}
void TBoton_Color::Set_FontDisabled(const tipo_fuente &valor)
{
    Cambiar(fuente_disabled, valor);
}
void TBoton_Color::Set_GlyphEnabled(const QImage &valor)
{
    Cambiar(glyph_enabled, valor);
}
void TBoton_Color::Set_Glyph_2Enabled(const QImage &valor)
{
    Cambiar(glyph_2_enabled, valor);
}
void TBoton_Color::Set_GlyphDisabled(const QImage &valor)
{
    Cambiar(glyph_disabled, valor);
}
void TBoton_Color::Set_Glyph_2Disabled(const QImage &valor)
{
    Cambiar(glyph_2_disabled, valor);
}
void TBoton_Color::Set_CaptionDisabled(const QString &valor)
{
    Cambiar(caption_disabled, valor);
}
void TBoton_Color::Set_GlyphStretch(bool valor)
{
    Cambiar(glyph_stretch, valor);
}
void TBoton_Color::Set_Glyph_2Transparente(bool valor)
{
    Cambiar(glyph_2_transparente, valor);
}
void TBoton_Color::Set_AlineacionVertical(tipo_alineacion_vertical valor)
{
    Cambiar(alineacion_vertical, valor);
}
void TBoton_Color::Set_AlineacionHorizontal(tipo_alineacion_horizontal valor)
{
    Cambiar(alineacion_horizontal, valor);
}
void TBoton_Color::Set_MargenTexto(const tipo_margenes &valor)
{
    Cambiar(margen_texto, valor);
}
void TBoton_Color::Set_MargenGlyph_2(const tipo_margenes &valor)
{
    Cambiar(margen_glyph_2, valor);
}
void TBoton_Color::Set_WordWrap(bool valor)
{
    Cambiar(word_wrap, valor);
}

void TBoton_Color::Set_ButtonAutoSize(bool valor)
{
    // Resizes only when switching from off to on, using both main images and the current size.
    // Switching off keeps the current size.
    if (valor && !button_auto_size)
        resize(Tamaño_Automatico_Boton(glyph_enabled.size(), glyph_disabled.size(), size()));
    button_auto_size = valor;
    update();
}

bool TBoton_Color::event(QEvent *evento)
{
    if (evento->type() == QEvent::ApplicationFontChange)
        update(); // la letra se escala al pintar
    return QPushButton::event(evento);
}

// Una doble pulsación cuenta como otra pulsación.
void TBoton_Color::mouseDoubleClickEvent(QMouseEvent *evento)
{
    mousePressEvent(evento);
}

namespace {
// La segunda imagen transparente toma como transparente el color de su esquina inferior izquierda.
QImage Con_Transparencia(const QImage &imagen)
{
    // ARGB32 gives the copy an alpha channel. Every pixel exactly equal to the key becomes fully
    // transparent. This runs on a copy at each paint, so the stored image keeps its colours.
    QImage resultado = imagen.convertToFormat(QImage::Format_ARGB32);
    const QRgb clave = resultado.pixel(0, resultado.height() - 1);
    for (int y = 0; y < resultado.height(); ++y)
        for (int x = 0; x < resultado.width(); ++x)
            if (resultado.pixel(x, y) == clave)
                resultado.setPixel(x, y, qRgba(0, 0, 0, 0));
    return resultado;
}

int Flags_Horizontales(tipo_alineacion_horizontal alineacion)
{
    // Indexed by the enum value, whose order is left, right, center.
    static const int flags[] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter};
    return flags[alineacion];
}
} // namespace

void TBoton_Color::paintEvent(QPaintEvent *)
{
    const bool habilitado = isEnabled();
    tipo_datos_pintado_boton datos;
    datos.cliente = {0, 0, width(), height()};
    datos.habilitado = habilitado;
    datos.pulsado = isDown();
    datos.enfocado = hasFocus();
    datos.IsFocused = isDefault();
    datos.color = habilitado ? color_enabled : color_disabled;
    // The same images are used for the plan's sizes and for drawing, so the rectangles in the plan
    // fit them.
    const QImage &glyph = habilitado ? glyph_enabled : glyph_disabled;
    const QImage &glyph_2 = habilitado ? glyph_2_enabled : glyph_2_disabled;
    datos.glyph = glyph.size();
    datos.glyph_2 = glyph_2.size();
    datos.GlyphStretch = glyph_stretch;
    datos.MargenGlyph_2 = margen_glyph_2;
    datos.caption = habilitado ? text() : caption_disabled;
    datos.fuente = habilitado ? fuente : fuente_disabled;
    datos.AlineacionHorizontal = alineacion_horizontal;
    datos.AlineacionVertical = alineacion_vertical;
    datos.MargenTexto = margen_texto;
    datos.wordwrap = word_wrap;
    const tipo_plan_pintado_boton plan = Planificar_Pintado_Boton(datos, tipo_medidor_qt());

    QPainter pintor(this);
    if (plan.contorno_foco) {
        pintor.setPen(palette().color(QPalette::WindowText));
        pintor.setBrush(Qt::NoBrush);
        // Qt strokes a rectangle one pixel past its size, so shrinking it by one keeps the outline
        // inside the rectangle.
        pintor.drawRect(Rect_Qt(*plan.contorno_foco).adjusted(0, 0, -1, -1));
    }
    if (plan.pulsado) {
        pintor.setPen(palette().color(QPalette::Dark));
        pintor.setBrush(Qt::NoBrush);
        pintor.drawRect(Rect_Qt(plan.rect_marco).adjusted(0, 0, -1, -1));
    } else {
        // A raised shaded frame with no fill, `nullptr` being the brush. A pressed button gets the
        // flat dark outline instead.
        qDrawShadePanel(&pintor, Rect_Qt(plan.rect_marco), palette(), false, _GROSOR_MARCO_BOTON, nullptr);
    }
    pintor.fillRect(Rect_Qt(plan.rect_relleno), Color_Qt(plan.relleno));
    if (plan.rect_glyph) {
        // Smoothing is used only when the plan stretches the image.
        pintor.setRenderHint(QPainter::SmoothPixmapTransform, plan.glyph_estirado);
        pintor.drawImage(Rect_Qt(*plan.rect_glyph), glyph);
    }
    if (plan.pos_glyph_2)
        pintor.drawImage(*plan.pos_glyph_2, glyph_2_transparente ? Con_Transparencia(glyph_2) : glyph_2);
    pintor.setFont(Fuente_Qt(plan.fuente));
    pintor.setPen(Color_Qt(plan.fuente.color));
    // Vertical alignment goes only into the plan, so the text is drawn from the top of
    // `rect_texto`.
    pintor.drawText(Rect_Qt(plan.rect_texto),
                    Flags_Horizontales(alineacion_horizontal) | Qt::AlignTop |
                        (word_wrap ? Qt::TextWordWrap : 0),
                    plan.caption);
}
