/*
 * A button widget whose look is set through properties, each with a getter and a `Set_` method.
 * Most properties come in enabled and disabled pairs (colour, font, main image, second image and
 * caption), and painting picks one of each pair from the widget's current state. The enabled
 * caption is the button's own `text()`.
 */
#pragma once
// Botón que se pinta con sus propios colores, fuentes, textos e imágenes para el estado
// habilitado y el deshabilitado. Sus letras crecen con la de la aplicación (Letra_Ventanas.h).

#include "Logica_Boton_Color.h"

#include <QImage>
#include <QPushButton>

class TBoton_Color : public QPushButton {
    Q_OBJECT
public:
    explicit TBoton_Color(QWidget *propietario = nullptr);

    tipo_color ColorEnabled() const { return color_enabled; }
    tipo_color ColorDisabled() const { return color_disabled; }
    const tipo_fuente &Font() const { return fuente; } // fuente del texto habilitado
    const tipo_fuente &FontDisabled() const { return fuente_disabled; }
    const QImage &GlyphEnabled() const { return glyph_enabled; }
    const QImage &Glyph_2Enabled() const { return glyph_2_enabled; }
    const QImage &GlyphDisabled() const { return glyph_disabled; }
    const QImage &Glyph_2Disabled() const { return glyph_2_disabled; }
    // Shown instead of `text()` while disabled. It is empty by default, so a disabled button shows
    // no text unless it is set.
    const QString &CaptionDisabled() const { return caption_disabled; }
    bool GlyphStretch() const { return glyph_stretch; }
    bool Glyph_2Transparente() const { return glyph_2_transparente; }
    // When on, the button has been sized from its images by `Set_ButtonAutoSize`.
    bool ButtonAutoSize() const { return button_auto_size; }
    tipo_alineacion_vertical AlineacionVertical() const { return alineacion_vertical; }
    tipo_alineacion_horizontal AlineacionHorizontal() const { return alineacion_horizontal; }
    const tipo_margenes &MargenTexto() const { return margen_texto; }
    const tipo_margenes &MargenGlyph_2() const { return margen_glyph_2; }
    bool WordWrap() const { return word_wrap; }

    void Set_ColorEnabled(tipo_color valor);
    void Set_ColorDisabled(tipo_color valor);
    void Set_Font(const tipo_fuente &valor);
    void Set_FontDisabled(const tipo_fuente &valor);
    void Set_GlyphEnabled(const QImage &valor);
    void Set_Glyph_2Enabled(const QImage &valor);
    void Set_GlyphDisabled(const QImage &valor);
    void Set_Glyph_2Disabled(const QImage &valor);
    void Set_CaptionDisabled(const QString &valor);
    void Set_GlyphStretch(bool valor);
    void Set_Glyph_2Transparente(bool valor);
    void Set_ButtonAutoSize(bool valor);
    void Set_AlineacionVertical(tipo_alineacion_vertical valor);
    void Set_AlineacionHorizontal(tipo_alineacion_horizontal valor);
    void Set_MargenTexto(const tipo_margenes &valor);
    void Set_MargenGlyph_2(const tipo_margenes &valor);
    void Set_WordWrap(bool valor);

protected:
    bool event(QEvent *evento) override;
    void paintEvent(QPaintEvent *evento) override;
    void mouseDoubleClickEvent(QMouseEvent *evento) override;

private:
    // Stores a value and repaints only when it differs from the current one.
    template <typename T> void Cambiar(T &destino, const T &valor);

    // Both are replaced in the constructor by the palette's button colour.
    tipo_color color_enabled = _COLOR_CARA_BOTON;
    tipo_color color_disabled = _COLOR_CARA_BOTON;
    // Both fonts are bold Arial 10. The disabled one is silver.
    tipo_fuente fuente{QStringLiteral("Arial"), 10, _COLOR_NEGRO, true, false};
    tipo_fuente fuente_disabled{QStringLiteral("Arial"), 10, _COLOR_PLATA, true, false};
    // The main and second image for each state. All are empty until set.
    QImage glyph_enabled, glyph_2_enabled, glyph_disabled, glyph_2_disabled;
    QString caption_disabled;
    bool glyph_stretch = false;
    // On by default: the second image's bottom-left colour is drawn as transparent.
    bool glyph_2_transparente = true;
    bool button_auto_size = false;
    tipo_alineacion_vertical alineacion_vertical = vMiddle;
    tipo_alineacion_horizontal alineacion_horizontal = taCenter;
    tipo_margenes margen_texto;
    tipo_margenes margen_glyph_2;
    bool word_wrap = false;
};
