#pragma once
// Las letras de una ventana crecen con la de la aplicación. Los .ui están dibujados con la letra
// de la aplicación a `_PUNTOS_DISEÑO` puntos; un control con la propiedad dinámica
// `puntos_letra` (en el .ui) lleva entonces una letra de esos puntos y, con otra letra de la
// aplicación, la misma proporción (con 13 puntos, una de 26 pasa a 26 × 13/9). Los demás
// controles heredan la letra de la aplicación tal cual. Las posiciones, los tamaños mínimos y
// máximos de los controles y el tamaño de la ventana crecen en la misma proporción (nunca
// menguan), para que lo que cabía siga cabiendo. Se aplica al llamarla y otra vez cada vez que
// cambia la letra de la aplicación (QEvent::ApplicationFontChange).

#include <QWidget>

// Tamaño de la letra de la aplicación con que se dibujaron los .ui.
constexpr double _PUNTOS_DISEÑO = 9.0;

// Llamarla tras setupUi(): toma como diseño las geometrías de ese momento.
void Seguir_Letra_Aplicacion(QWidget &ventana);
