/*
 * Reduces text typed by a user to a number string: digits, an optional leading minus and, for
 * reals, one decimal separator written as ",". The integer variants share Extraer_Cifras, and the
 * real variant has its own loop because it must count decimals after the separator.
 */
#include "Gestion_de_Numeros.h"

namespace {

bool Es_Cifra(QChar caracter)
{
    return caracter >= QLatin1Char('0') && caracter <= QLatin1Char('9');
}

QString Extraer_Cifras(const QString &cadena, bool con_signo)
{
    QString resultado;
    for (const QChar caracter : cadena) {
        // A minus is kept only while nothing has been kept yet, so "1-2" gives "12" and "--5"
        // gives "-5".
        if (Es_Cifra(caracter) || (con_signo && caracter == QLatin1Char('-') && resultado.isEmpty()))
            resultado.append(caracter);
    }
    return resultado;
}

} // namespace

QString Convertir_Numero_Real(const QString &cadena, const QList<QChar> &separadores_decimales,
                              qint16 numero_de_decimales)
{
    QString resultado;
    qint32 decimales_restantes = numero_de_decimales;
    bool con_separador = false;
    // The loop stops once the decimal budget is used up; "3.14159" with separators {'.'} and 2
    // decimals gives "3,14", and a second separator is dropped, so "1.2.3" with 3 decimals gives
    // "1,23".
    for (qsizetype i = 0; i < cadena.size() && decimales_restantes > 0; ++i) {
        const QChar caracter = cadena.at(i);
        if (Es_Cifra(caracter)) {
            resultado.append(caracter);
            if (con_separador)
                --decimales_restantes;
        } else if (caracter == QLatin1Char('-') && resultado.isEmpty()) {
            resultado.append(caracter);
        } else if (!con_separador && separadores_decimales.contains(caracter)) {
            resultado.append(QLatin1Char(','));
            con_separador = true;
        }
    }
    return resultado;
}

QString Convertir_Numero_Entero(const QString &cadena)
{
    return Extraer_Cifras(cadena, true);
}

QString Convertir_Numero_Entero_Positivo(const QString &cadena)
{
    return Extraer_Cifras(cadena, false);
}
