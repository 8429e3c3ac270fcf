/*
 * Turns the state of a colour button into a paint plan. It starts from the client rectangle and
 * shrinks it step by step, for the focus outline, then the frame, then the fill. The glyph
 * positions and the text rectangle are derived from what remains. The measurer is only consulted
 * for vertical text alignment. Tamaño_Automatico_Boton separately picks the auto-size from the
 * glyph sizes.
 */
#include "Logica_Boton_Color.h"

tipo_plan_pintado_boton Planificar_Pintado_Boton(const tipo_datos_pintado_boton &datos,
                                                 const tipo_medidor &medidor)
{
    tipo_plan_pintado_boton plan;
    tipo_rectangulo r = datos.cliente;
    // 1. Contorno del botón por defecto o con el foco.
    if (datos.IsFocused || datos.enfocado) {
        plan.contorno_foco = r;
        r = r.Reducido(1);
    }
    // 2. Contorno de pulsado o marco estándar.
    plan.pulsado = datos.pulsado;
    plan.rect_marco = r;
    plan.marco_inactivo = !datos.habilitado;
    // A pressed button loses only its 1-pixel outline, and a released one loses
    // _GROSOR_MARCO_BOTON.
    r = r.Reducido(datos.pulsado ? 1 : _GROSOR_MARCO_BOTON);
    // 3. Fondo.
    plan.rect_relleno = r;
    plan.relleno = datos.color;
    // 4. Zona del contenido.
    r = datos.IsFocused ? datos.cliente.Reducido(1) : r.Reducido(-1);
    // The pressed offset moves the glyphs. It is undone before the text rectangle is built, so
    // margins and alignment use the unshifted area, and is then applied to the text.
    if (datos.pulsado)
        r = r.Desplazado(1, 1);
    // 5. Imágenes.
    if (!datos.glyph.isEmpty()) {
        plan.glyph_estirado = datos.GlyphStretch;
        // A stretched glyph fills the content area less 2 pixels at the right and bottom.
        // Otherwise it keeps its own size at the top-left corner.
        plan.rect_glyph = datos.GlyphStretch ? tipo_rectangulo{r.left, r.top, r.right - 2, r.bottom - 2}
                                             : tipo_rectangulo{r.left, r.top, r.left + datos.glyph.width(),
                                                               r.top + datos.glyph.height()};
    }
    if (!datos.glyph_2.isEmpty())
        plan.pos_glyph_2 = QPoint(r.left + datos.MargenGlyph_2.left, r.top + datos.MargenGlyph_2.top);
    // 6. Texto.
    plan.caption = datos.caption;
    plan.fuente = datos.fuente;
    if (datos.pulsado)
        r = r.Desplazado(-1, -1);
    tipo_rectangulo t{r.left + datos.MargenTexto.left, r.top + datos.MargenTexto.top,
                      r.right - datos.MargenTexto.right - 1, r.bottom - datos.MargenTexto.bottom};
    // vTop keeps the top margin. Otherwise the wrapped text height is measured at the text width
    // and the text is centred or bottom-aligned.
    if (datos.AlineacionVertical != vTop) {
        const int alto = medidor.Alto_Texto_en_Ancho(datos.fuente, datos.caption, t.Ancho(), datos.wordwrap);
        if (datos.AlineacionVertical == vMiddle)
            t.top += (t.Alto() - alto) / 2;
        else
            t.top = t.bottom - alto;
    }
    if (datos.pulsado)
        t = t.Desplazado(1, 1);
    plan.rect_texto = t;
    return plan;
}

QSize Tamaño_Automatico_Boton(QSize glyph_enabled, QSize glyph_disabled, QSize actual)
{
    // An enabled glyph counts only with both sides positive, which is the same test QSize::isEmpty
    // negates for the disabled one.
    if (glyph_enabled.width() > 0 && glyph_enabled.height() > 0)
        return glyph_enabled + QSize(4, 4);
    if (!glyph_disabled.isEmpty())
        return glyph_disabled + QSize(4, 4);
    return actual;
}
