#pragma once
// Textos de duración y paso de la hora local a UTC.

#include <QDateTime>
#include <QString>

inline constexpr qint32 _SEGUNDOS_DE_UN_DIA = 86400;
inline constexpr qint32 _MINUTOS_DE_UN_DIA = 1440;
// Número de día del 1 de enero de 1970 en la fecha-hora serial (días desde el 30 de
// diciembre de 1899; la fracción es la hora del día).
inline constexpr qint32 _DIA_1_ENERO_1970 = 25569;

// Duración en texto: 0 -> "0 segundos", 61 -> "1 minuto 1 segundo", 3600 -> "1 hora ".
// Las horas no se pasan a días; un total negativo da un texto vacío.
QString Convertir_Segundos_a_Cadena_Hora_Minutos_Segundos_con_Texto(qint32 segundos_totales);

// El mismo instante en UTC (en Qt::UTC). La fecha y hora se restan con el
// desfase de la zona local que rige en ese momento local; una hora local que cae en el salto
// de primavera sigue la regla de la plataforma. Una entrada no válida da una fecha no válida.
QDateTime Fecha_Hora_UTC(const QDateTime &fecha_hora);
