/*
 * Each function here ignores its arguments and returns a fixed result: nothing, false or an empty
 * string.
 */
#include "Gestion_de_Ficheros.h"

void Borrar_Ficheros(const QString &, const QString &, bool) {}
bool Wipe_Fichero(const QString &, quint8)
{
    return false;
}
QString Camino_Inicio()
{
    return {};
}
bool Crear_Acceso_Directo(const QString &, const QString &, const QString &, const QString &, const QString &)
{
    return false;
}
