/*
 * The cleaning functions return their input unchanged, ignoring any character list. The
 * Windows-1252 and symbol conversions return empty values.
 */
#include "Gestion_de_Textos.h"

QString Quitar_Caracteres_Seguidos_Duplicados(const QList<QChar> &, const QString &cadena)
{
    return cadena;
}
QString Limpiar_Texto(const QString &texto)
{
    return texto;
}
QByteArray Convertir_a_Windows_1252(const QString &)
{
    return {};
}
QString Convertir_de_Windows_1252(const QByteArray &)
{
    return {};
}
QChar Extraer_Simbolo_de_MultiByteChar(quint8)
{
    return {};
}
QString Limpiar_MultiByteChar(const QString &texto)
{
    return texto;
}
