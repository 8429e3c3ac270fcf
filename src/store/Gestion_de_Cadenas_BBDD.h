#pragma once
// Formas literales SQL de textos, números y fechas, y el corte de un texto a la longitud
// de su columna. Las sentencias del programa llevan los valores como parámetros; estas
// formas sirven para mostrar o registrar una sentencia, nunca para componerla.

#include <QString>

// Duplica cada comilla simple; no añade comillas alrededor.
QString Convertir_Cadena_DB(const QString &texto);
// Solo dígitos, "," como ".", y "-" solo en primera posición; "-" o nada dan "0".
QString Convertir_Numero_DB(const QString &texto);
// "/" por "." y entre comillas simples.
QString Convertir_Fecha_DB(const QString &texto);
// "/" por "." dentro de CAST('...' AS TIMESTAMP).
QString Convertir_Fecha_Hora_DB(const QString &texto);

// Los primeros `longitud` caracteres (puntos de código, como los cuenta la columna UTF8).
QString Cortar_a_Caracteres(const QString &texto, int longitud);
