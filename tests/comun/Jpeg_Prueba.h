#pragma once
// Una imagen JPEG de un color, del tamaño pedido, para los anuncios de las pruebas.

#include <QBuffer>
#include <QByteArray>
#include <QImage>

inline QByteArray Jpeg_Prueba(QSize tamano = {16, 8})
{
    QImage imagen(tamano, QImage::Format_RGB32);
    imagen.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    imagen.save(&buffer, "JPEG");
    return bytes;
}
