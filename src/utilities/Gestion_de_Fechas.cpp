/*
 * Formats durations as Spanish text and converts local date-times to UTC. It falls back to mktime
 * for local times in a spring-forward gap.
 */
#include "Gestion_de_Fechas.h"

#include <QTimeZone>

#include <ctime>

namespace {

QString Con_Unidad(qint32 cantidad, const char *singular, const char *plural)
{
    // The singular is used only for exactly 1; the minute and hour unit strings carry their own
    // trailing space.
    return cantidad == 1 ? QStringLiteral("1 ") + QLatin1String(singular)
                         : QString::number(cantidad) + QLatin1Char(' ') + QLatin1String(plural);
}

// Hora local que no existe (salto de primavera): la regla de la biblioteca C, mktime() sin
// saber si rige el horario de verano.
QDateTime Hora_Local_en_Salto_a_UTC(const QDateTime &fecha_hora)
{
    const QDate fecha = fecha_hora.date();
    const QTime hora = fecha_hora.time();
    std::tm partes{};
    partes.tm_year = fecha.year() - 1900;
    partes.tm_mon = fecha.month() - 1;
    partes.tm_mday = fecha.day();
    partes.tm_hour = hora.hour();
    partes.tm_min = hora.minute();
    partes.tm_sec = hora.second();
    // With tm_isdst = -1, mktime decides whether daylight saving applies; milliseconds are added
    // back afterwards because std::tm holds whole seconds.
    partes.tm_isdst = -1;
    const std::time_t segundos = std::mktime(&partes);
    if (segundos == std::time_t(-1))
        return {};
    return QDateTime::fromSecsSinceEpoch(segundos, Qt::UTC).addMSecs(hora.msec());
}

} // namespace

QString Convertir_Segundos_a_Cadena_Hora_Minutos_Segundos_con_Texto(qint32 segundos_totales)
{
    if (segundos_totales == 0)
        return QStringLiteral("0 segundos");
    // For 3661: 1 s, 1 min and 1 h give "1 hora 1 minuto 1 segundo"; for 120 the result is "2
    // minutos " with a trailing space.
    const qint32 segundos = segundos_totales % 60;
    const qint32 minutos = (segundos_totales / 60) % 60;
    const qint32 horas = segundos_totales / 3600;

    QString resultado;
    if (segundos > 0)
        resultado = Con_Unidad(segundos, "segundo", "segundos");
    if (segundos_totales / 60 > 0) {
        if (minutos > 0)
            resultado.prepend(Con_Unidad(minutos, "minuto ", "minutos "));
        if (horas > 0)
            resultado.prepend(Con_Unidad(horas, "hora ", "horas "));
    }
    return resultado;
}

QDateTime Fecha_Hora_UTC(const QDateTime &fecha_hora)
{
    if (fecha_hora.isValid())
        return fecha_hora.toUTC();
    // Only an invalid value whose date and time are each valid in the system zone is treated as a
    // gap time.
    if (fecha_hora.date().isValid() && fecha_hora.time().isValid() &&
        fecha_hora.timeZone() == QTimeZone::systemTimeZone())
        return Hora_Local_en_Salto_a_UTC(fecha_hora);
    return {};
}
