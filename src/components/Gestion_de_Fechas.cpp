/*
 * Converts a date-time to UTC through QDateTime::toUTC.
 */
#include "Gestion_de_Fechas.h"

QString Convertir_Segundos_a_Cadena_Hora_Minutos_Segundos_con_Texto(qint32)
{
    return {};
}
QDateTime Fecha_Hora_UTC(const QDateTime &fecha_hora)
{
    return fecha_hora.toUTC();
}
