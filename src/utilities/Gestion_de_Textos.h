#pragma once
// Limpieza de textos y paso por la página de códigos de 8 bits del sistema (Windows-1252).

#include <QByteArray>
#include <QChar>
#include <QList>
#include <QString>

// Quita de `cadena` las repeticiones seguidas de los caracteres de `caracteres_a_quitar`:
// cada racha de uno de ellos queda en uno solo. Un texto vacío sigue vacío.
QString Quitar_Caracteres_Seguidos_Duplicados(const QList<QChar> &caracteres_a_quitar, const QString &cadena);

// Quita espacios y caracteres de control al principio y al final y deja cada racha de
// espacios en uno solo.
QString Limpiar_Texto(const QString &texto);

// Texto en Windows-1252. Un carácter que la página no tiene se cambia por la letra base de su
// descomposición canónica si la página la tiene y si no por '?'; un par de sustitutos válido
// cuenta como un carácter y un sustituto suelto da '?'.
QByteArray Convertir_a_Windows_1252(const QString &texto);

// Texto Windows-1252 a Unicode; los cinco bytes sin asignar (0x81, 0x8D, 0x8F, 0x90, 0x9D)
// pasan al carácter de control C1 del mismo número.
QString Convertir_de_Windows_1252(const QByteArray &texto);

// El carácter Unicode de un byte Windows-1252, sin su diacrítico: el primero de su
// descomposición canónica. El byte 0 da U+0000.
QChar Extraer_Simbolo_de_MultiByteChar(quint8 texto);

// Quita los diacríticos: cada carácter pasa por Windows-1252 y se queda el primero de su
// descomposición (á -> a, Ñ -> N). Un par de sustitutos da un solo carácter.
QString Limpiar_MultiByteChar(const QString &texto);
