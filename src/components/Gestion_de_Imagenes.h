#pragma once
// Miniaturas de imágenes y su reparto en las cajas de imagen de una ventana.

#include <QImage>
#include <QString>

class QWidget;

// Imagen nueva con la miniatura de `bitmap_origen` para una caja ancho × alto: las verticales
// toman el alto y las demás el ancho. Con fondo, la imagen es ancho × alto en blanco con la
// miniatura centrada. Una imagen nula o sin tamaño da una imagen vacía.
QImage Make_Thumb(const QImage &bitmap_origen, int ancho, int alto,
                  bool hacer_halftone_si_ancho_o_alto_distinto, bool crear_con_fondo);

// Pone la miniatura de `imagen` en cada caja de imagen (QLabel) cuyo nombre empieza por
// `inicio_nombre_control`, buscando dentro de paneles y pestañas.
void Asignar_Imagen_a_TImages(QWidget *control_raiz, const QString &inicio_nombre_control,
                              const QImage &imagen);
