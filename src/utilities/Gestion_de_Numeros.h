#pragma once
// Extracción de los números que escribe el usuario.

#include <QChar>
#include <QList>
#include <QString>

// Número real con "," como separador decimal y como mucho `numero_de_decimales` decimales;
// el primer carácter de `separadores_decimales` que aparece hace de separador, los demás
// caracteres se descartan. Con `numero_de_decimales` <= 0 el resultado es vacío.
QString Convertir_Numero_Real(const QString &cadena, const QList<QChar> &separadores_decimales,
                              qint16 numero_de_decimales);

// Las cifras 0-9 en orden y un "-" solo si va antes de cualquier cifra.
QString Convertir_Numero_Entero(const QString &cadena);

// Solo las cifras 0-9.
QString Convertir_Numero_Entero_Positivo(const QString &cadena);
