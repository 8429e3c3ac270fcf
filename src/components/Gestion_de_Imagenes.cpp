/*
 * Builds a white-backed RGB32 thumbnail sized by Tamaño_Miniatura, optionally on a fixed box-sized
 * canvas with the thumbnail centred. It then pushes that thumbnail into every QLabel whose object
 * name starts with a given prefix, recursing into the children Es_Contenedor accepts.
 */
#include "Gestion_de_Imagenes.h"

#include "Geometria_Componentes.h"
#include "Gestion_de_Controles2.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

QImage Make_Thumb(const QImage &bitmap_origen, int ancho, int alto,
                  bool hacer_halftone_si_ancho_o_alto_distinto, bool crear_con_fondo)
{
    if (bitmap_origen.isNull() || bitmap_origen.width() <= 0 || bitmap_origen.height() <= 0)
        return {};
    const QSize nuevo = Tamaño_Miniatura(bitmap_origen.size(), ancho, alto);
    const QSize final = crear_con_fondo ? QSize(ancho, alto) : nuevo;
    // A null image results when the box or the computed thumbnail has no area, for example a label
    // of width 0.
    if (final.width() <= 0 || final.height() <= 0 || nuevo.width() <= 0 || nuevo.height() <= 0)
        return {};
    QImage miniatura(final, QImage::Format_RGB32);
    miniatura.fill(Qt::white);
    QRect destino(QPoint(0, 0), nuevo);
    // For example, a 100x80 box and a 100x60 thumbnail give a destination rectangle at (0,10) of
    // 100x60.
    if (crear_con_fondo) {
        // Un lado que no es menor que la caja la llena en esa dirección.
        const int w = std::min(nuevo.width(), ancho), h = std::min(nuevo.height(), alto);
        destino = QRect((ancho - w) / 2, (alto - h) / 2, w, h);
    }
    QPainter pintor(&miniatura);
    // Smoothing is used only when requested and the size actually changes.
    pintor.setRenderHint(QPainter::SmoothPixmapTransform,
                         hacer_halftone_si_ancho_o_alto_distinto && nuevo != bitmap_origen.size());
    pintor.drawImage(destino, bitmap_origen);
    return miniatura;
}

void Asignar_Imagen_a_TImages(QWidget *control_raiz, const QString &inicio_nombre_control,
                              const QImage &imagen)
{
    if (!control_raiz)
        return;
    // Only direct children are scanned; deeper ones are reached through recursion into containers,
    // so labels inside non-container widgets are skipped.
    for (QWidget *hijo : control_raiz->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (auto *caja = qobject_cast<QLabel *>(hijo)) {
            if (!caja->objectName().startsWith(inicio_nombre_control))
                continue;
            // The thumbnail is built without a background, sized to the label's current width and
            // height.
            const QImage miniatura = Make_Thumb(imagen, caja->width(), caja->height(), true, false);
            // Centrada y sin deformar, reducida si un lado se sale de la caja.
            caja->setAlignment(Qt::AlignCenter);
            caja->setScaledContents(false);
            QPixmap dibujo = QPixmap::fromImage(miniatura);
            if (!dibujo.isNull() && (dibujo.width() > caja->width() || dibujo.height() > caja->height()))
                dibujo = dibujo.scaled(caja->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
            caja->setPixmap(dibujo);
        } else if (Es_Contenedor(hijo)) {
            Asignar_Imagen_a_TImages(hijo, inicio_nombre_control, imagen);
        }
    }
}
