/*
 * Builds SQL literal forms of text, numbers and dates for display or logging, and cuts a text to a
 * column length counted in code points, not UTF-16 units.
 */
#include "Gestion_de_Cadenas_BBDD.h"

QString Convertir_Cadena_DB(const QString &texto)
{
    return QString(texto).replace(QLatin1Char('\''), QLatin1String("''"));
}

// Example: "1.234,5" keeps the digits, drops the dot and turns the comma into a point, giving
// "1234.5".
QString Convertir_Numero_DB(const QString &texto)
{
    QString resultado;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto[i];
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            resultado += c;
        else if (c == QLatin1Char(','))
            resultado += QLatin1Char('.');
        else if (c == QLatin1Char('-') && i == 0)
            resultado += c;
    }
    if (resultado.isEmpty() || resultado == QLatin1String("-"))
        return QStringLiteral("0");
    return resultado;
}

QString Convertir_Fecha_DB(const QString &texto)
{
    return QLatin1Char('\'') + QString(texto).replace(QLatin1Char('/'), QLatin1Char('.')) + QLatin1Char('\'');
}

QString Convertir_Fecha_Hora_DB(const QString &texto)
{
    return QLatin1String("CAST('") + QString(texto).replace(QLatin1Char('/'), QLatin1Char('.')) +
           QLatin1String("' AS TIMESTAMP)");
}

QString Cortar_a_Caracteres(const QString &texto, int longitud)
{
    // A surrogate pair counts as one step: for "a", a pair and "b" with longitud 2, fin ends at 3
    // and both units of the pair are kept.
    qsizetype fin = 0;
    for (int n = 0; n < longitud && fin < texto.size(); ++n)
        fin += (texto[fin].isHighSurrogate() && fin + 1 < texto.size() && texto[fin + 1].isLowSurrogate())
                   ? 2
                   : 1;
    return texto.left(fin);
}
