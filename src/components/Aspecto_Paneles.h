#pragma once
// Aspecto común del panel de botones de la rejilla y del teclado de letras.

#include "Tipos_Componentes.h"

#include <QSize>
#include <QString>

class QFrame;
class TBoton_Color;

inline constexpr tipo_color _COLOR_BOTON_HABILITADO = Color_RGB(220, 220, 255);
inline constexpr tipo_color _COLOR_BOTON_DESHABILITADO = Color_RGB(240, 240, 240);

// Aspecto común de los botones del panel y de las teclas del teclado de letras.
void Preparar_Boton_Teclado(TBoton_Color *boton, const QString &texto, int tamaño_letra);
// Aspecto común del panel y del teclado: plateados, con bisel interior hundido.
void Preparar_Panel(QFrame *panel, QSize tamaño);
