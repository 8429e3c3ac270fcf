#pragma once
// Cálculos de tamaño de imágenes que comparten la rejilla y las miniaturas.

#include <QSize>

// Redondeo al entero más cercano, con los empates al par.
int Redondear_al_Par(double valor);

// Imagen w × h ajustada dentro de W × H sin deformarla: si w/h ≥ W/H ocupa el ancho, si no
// el alto. Devuelve 0 × 0 cuando algún lado no es positivo.
QSize Ajustar_Proporcional(QSize imagen, QSize area);

// Tamaño de la miniatura de una imagen w × h para una caja ancho × alto: las verticales
// siguen el alto y las demás el ancho, aunque el otro lado se salga de la caja.
QSize Tamaño_Miniatura(QSize imagen, int ancho, int alto);
