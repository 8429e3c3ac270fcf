/*
 * Draws the program icon and the "received" mark in code instead of loading images. Icono_Programa
 * paints the same design at 16, 32 and 64 pixels. All coordinates are given on a 16-unit grid,
 * scaled by u. The circle is red when armed, and grey with a yellow warning triangle when not.
 * Pintar_Marca draws the optional mark in a square it is given. Both the icon and Marcar_Recibida
 * use it; Marcar_Recibida stamps the mark in the top-right corner of a copy of a logo.
 */
#include "Icono_Programa.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// La marca de "recibida" dentro del cuadrado `zona`: un punto blanco con borde gris y una
// señal de visto gris oscura. Sin colores vivos: se ve si se busca.
void Pintar_Marca(QPainter &pintor, const QRectF &zona)
{
    // Mark coordinates use a 10-unit grid across the zone. At a 16-pixel icon the zone is 6 px, so
    // u is 0.6 and 0.7*u would be 0.42; qMax keeps the outline at 0.8 px and the tick at 1 px.
    const double u = zona.width() / 10.0;
    // save/restore leaves the caller's pen, brush and hints as they were.
    pintor.save();
    pintor.setRenderHint(QPainter::Antialiasing);
    pintor.setPen(QPen(QColor(90, 90, 90), qMax(0.8, 0.7 * u)));
    pintor.setBrush(Qt::white);
    pintor.drawEllipse(zona.adjusted(0.5 * u, 0.5 * u, -0.5 * u, -0.5 * u));
    QPen visto(QColor(40, 40, 40), qMax(1.0, 1.3 * u));
    visto.setCapStyle(Qt::RoundCap);
    visto.setJoinStyle(Qt::RoundJoin);
    pintor.setPen(visto);
    pintor.setBrush(Qt::NoBrush);
    const QPointF o = zona.topLeft();
    QPainterPath señal;
    señal.moveTo(o + QPointF(2.8 * u, 5.2 * u));
    señal.lineTo(o + QPointF(4.4 * u, 6.8 * u));
    señal.lineTo(o + QPointF(7.3 * u, 3.6 * u));
    pintor.drawPath(señal);
    pintor.restore();
}

} // namespace

QIcon Icono_Programa(bool armada, bool recibida)
{
    QIcon icono;
    // u is 1 at 16 px, 2 at 32 px and 4 at 64 px, so each size is the same drawing scaled.
    for (const int lado : {16, 32, 64}) {
        QPixmap dibujo(lado, lado);
        dibujo.fill(Qt::transparent);
        QPainter pintor(&dibujo);
        pintor.setRenderHint(QPainter::Antialiasing);
        pintor.setPen(Qt::NoPen);
        pintor.setBrush(armada ? QColor(205, 20, 30) : QColor(110, 110, 110));
        // Inset by half a pixel so the antialiased edge is not clipped by the pixmap border.
        pintor.drawEllipse(QRectF(0.5, 0.5, lado - 1.0, lado - 1.0));
        pintor.setBrush(Qt::white);
        const double u = lado / 16.0;
        QPainterPath campana;
        campana.moveTo(4 * u, 11 * u);
        campana.cubicTo(5 * u, 10 * u, 5 * u, 9 * u, 5 * u, 7 * u);
        campana.cubicTo(5 * u, 4.5 * u, 6.5 * u, 3.5 * u, 8 * u, 3.5 * u);
        campana.cubicTo(9.5 * u, 3.5 * u, 11 * u, 4.5 * u, 11 * u, 7 * u);
        campana.cubicTo(11 * u, 9 * u, 11 * u, 10 * u, 12 * u, 11 * u);
        campana.closeSubpath();
        pintor.drawPath(campana);
        pintor.drawEllipse(QPointF(8 * u, 12.3 * u), 1.3 * u, 1.3 * u);
        // The warning triangle reaches the bottom edge from the bell's right side; a line and a
        // point inside it form the exclamation mark.
        if (!armada) {
            QPainterPath aviso;
            aviso.moveTo(11.5 * u, 7.5 * u);
            aviso.lineTo(16 * u, 16 * u);
            aviso.lineTo(7 * u, 16 * u);
            aviso.closeSubpath();
            pintor.setBrush(QColor(255, 200, 0));
            pintor.setPen(QPen(QColor(60, 60, 60), qMax(1.0, 0.6 * u)));
            pintor.drawPath(aviso);
            pintor.setPen(QPen(Qt::black, qMax(1.0, 1.2 * u)));
            pintor.drawLine(QPointF(11.5 * u, 10.5 * u), QPointF(11.5 * u, 13.3 * u));
            pintor.drawPoint(QPointF(11.5 * u, 14.8 * u));
        }
        if (recibida)
            Pintar_Marca(pintor, QRectF(10 * u, 0, 6 * u, 6 * u));
        pintor.end();
        icono.addPixmap(dibujo);
    }
    return icono;
}

QImage Marcar_Recibida(const QImage &logo)
{
    if (logo.isNull())
        return logo;
    // A null logo is returned unchanged. Converting to premultiplied ARGB gives QPainter a format
    // it can paint on with alpha, whatever the logo's own format was.
    QImage marcado = logo.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The mark is 28% of the shorter side but at least 10 px. A 200x100 logo gets 28 px; a 20x20
    // logo would get 5.6, raised to 10. It is placed 1 px from the top and right edges.
    const double lado = qMax(10.0, qMin(marcado.width(), marcado.height()) * 0.28);
    QPainter pintor(&marcado);
    Pintar_Marca(pintor, QRectF(marcado.width() - lado - 1, 1, lado, lado));
    pintor.end();
    return marcado;
}
