#pragma once
// Lo que el botón de color decide antes de pintar, sin toolkit: rectángulos de cada paso,
// colores, posición de las imágenes y del texto, y el tamaño automático.

#include "Tipos_Componentes.h"

#include <QPoint>
#include <QSize>
#include <QString>

#include <optional>

enum tipo_alineacion_vertical { vTop, vMiddle, vBottom };

struct tipo_margenes {
    int left = 3;
    int top = 3;
    int right = 3;
    int bottom = 3;
    bool operator==(const tipo_margenes &) const = default;
};

// Marco estándar de botón: lo que se come del rectángulo (así el pulsado, que solo lleva un
// contorno de 1 píxel, queda desplazado un píxel respecto al suelto).
inline constexpr int _GROSOR_MARCO_BOTON = 1;

struct tipo_datos_pintado_boton {
    tipo_rectangulo cliente;
    bool habilitado = true;
    bool pulsado = false;  // estado del elemento: seleccionado
    bool enfocado = false; // estado del elemento: con el foco
    bool IsFocused = false;
    tipo_color color = _COLOR_CARA_BOTON; // ColorEnabled o ColorDisabled según el estado
    QSize glyph;                          // tamaños de las imágenes del estado
    QSize glyph_2;
    bool GlyphStretch = false;
    tipo_margenes MargenGlyph_2;
    QString caption; // el texto del estado
    tipo_fuente fuente;
    tipo_alineacion_horizontal AlineacionHorizontal = taCenter;
    tipo_alineacion_vertical AlineacionVertical = vMiddle;
    tipo_margenes MargenTexto;
    bool wordwrap = false;
};

struct tipo_plan_pintado_boton {
    std::optional<tipo_rectangulo> contorno_foco; // 1 píxel en el color de marco de ventana
    bool pulsado = false;       // contorno de 1 píxel en color de sombra en vez del marco estándar
    tipo_rectangulo rect_marco; // donde va el contorno o el marco
    bool marco_inactivo = false;
    tipo_rectangulo rect_relleno;
    tipo_color relleno = _COLOR_CARA_BOTON;
    std::optional<tipo_rectangulo> rect_glyph; // destino de la imagen principal
    bool glyph_estirado = false;
    std::optional<QPoint> pos_glyph_2;
    tipo_rectangulo rect_texto;
    QString caption;
    tipo_fuente fuente;
};

tipo_plan_pintado_boton Planificar_Pintado_Boton(const tipo_datos_pintado_boton &datos,
                                                 const tipo_medidor &medidor);

// Tamaño con ButtonAutoSize: la imagen habilitada + 4 por lado, si no la deshabilitada, si no
// el tamaño actual.
QSize Tamaño_Automatico_Boton(QSize glyph_enabled, QSize glyph_disabled, QSize actual);
