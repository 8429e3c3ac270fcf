/*
 * Each conversion ignores its arguments and returns an empty string.
 */
#include "Gestion_de_Numeros.h"

QString Convertir_Numero_Real(const QString &, const QList<QChar> &, qint16)
{
    return {};
}
QString Convertir_Numero_Entero(const QString &)
{
    return {};
}
QString Convertir_Numero_Entero_Positivo(const QString &)
{
    return {};
}
