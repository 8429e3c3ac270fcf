#pragma once
// Colocación de controles: dentro de la pantalla, junto a otro control y centrados.

class QWidget;

enum tipo_posicion_vertical { pvArriba, pvAbajo, pvCentro };
enum tipo_posicion_horizontal { phIzquierda, phDerecha };

// Mete el control entre los límites dados (en coordenadas de su padre); con los cuatro a 0,
// los límites son el padre recortado a la pantalla.
void Meter_en_Pantalla(QWidget *control, int izquierda, int arriba, int derecha, int abajo);

// Pone el control encima, debajo o centrado en vertical respecto a la referencia, alineado
// por la izquierda o por la derecha, y luego lo mete en pantalla.
void Posicionar_Control(QWidget *control_a_posicionar, const QWidget *control_referencia,
                        tipo_posicion_vertical posicion_vertical,
                        tipo_posicion_horizontal posicion_horizontal);

// Centra el control en su padre.
void Centrar_Control(QWidget *control);

// Contenedores que se recorren por dentro: marcos y paneles, cuadros de grupo, pestañas y sus
// páginas.
bool Es_Contenedor(const QWidget *control);
