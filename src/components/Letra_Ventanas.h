#pragma once
// Las letras de una ventana crecen con la de la aplicación. Los .ui están dibujados con la letra
// de la aplicación a `_PUNTOS_DISEÑO` puntos; un control con la propiedad dinámica
// `puntos_letra` (en el .ui) lleva entonces una letra de esos puntos y, con otra letra de la
// aplicación, la misma proporción (con 13 puntos, una de 26 pasa a 26 × 13/9). Los demás
// controles heredan la letra de la aplicación tal cual. Las posiciones, los tamaños mínimos y
// máximos de los controles y el tamaño de la ventana crecen en la misma proporción (nunca
// menguan), para que lo que cabía siga cabiendo. Se aplica al llamarla y otra vez cada vez que
// cambia la letra de la aplicación (QEvent::ApplicationFontChange).
// Lo que se pinta en código (la rejilla, el botón de color) lleva sus letras en puntos de diseño
// y las multiplica por Proporcion_Letra_Aplicacion(); sus medidas, por Escala_Medidas_Letra().
// Qt no da el aviso del cambio a los controles con hoja de estilo; el seguidor de la ventana se lo
// pasa, para que ellos también rehagan su letra y sus medidas.

#include <QWidget>

// Tamaño de la letra de la aplicación con que se dibujaron los .ui.
constexpr double _PUNTOS_DISEÑO = 9.0;

// Los puntos de una letra, también de una dada en píxeles.
double Puntos_de_Letra(const QFont &letra);
// Letra de la aplicación frente a la de diseño (con 13 puntos, 13/9).
double Proporcion_Letra_Aplicacion();
// La misma proporción para las medidas, que nunca bajan del diseño.
double Escala_Medidas_Letra();

// Llamarla tras setupUi(): toma como diseño las geometrías de ese momento.
void Seguir_Letra_Aplicacion(QWidget &ventana);
