#include "Gestion_de_Fechas.h"

#include "Entorno_Temporal.h"
#include "Qt_en_Pruebas.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(Convertir_Segundos_a_Cadena_Hora_Minutos_Segundos_con_Texto, Texto_de_Cada_Duracion)
{
    const std::pair<qint32, QString> casos[] = {
        {0, QStringLiteral("0 segundos")},
        {1, QStringLiteral("1 segundo")},
        {59, QStringLiteral("59 segundos")},
        {60, QStringLiteral("1 minuto ")},
        {61, QStringLiteral("1 minuto 1 segundo")},
        {120, QStringLiteral("2 minutos ")},
        {3600, QStringLiteral("1 hora ")},
        {3601, QStringLiteral("1 hora 1 segundo")},
        {3725, QStringLiteral("1 hora 2 minutos 5 segundos")},
        {7200, QStringLiteral("2 horas ")},
        {86400, QStringLiteral("24 horas ")},
        {INT_MAX, QStringLiteral("596523 horas 14 minutos 7 segundos")},
        {-1, QString()},
        {-61, QString()},
        {-3600, QString()},
        {INT_MIN, QString()},
    };
    for (const auto &[segundos, esperado] : casos)
        EXPECT_EQ(Convertir_Segundos_a_Cadena_Hora_Minutos_Segundos_con_Texto(segundos), esperado)
            << segundos;
}

// Las pruebas con hora local corren en Madrid y devuelven después la zona del proceso.
class Fecha_Hora_UTC_en_Madrid : public ::testing::Test {
protected:
    void SetUp() override { entorno.Poner("TZ", QByteArray("Europe/Madrid")); }
    Entorno_Temporal entorno;
};

QDateTime Local(int mes, int dia, int hora, int minuto, int segundo = 0, int milisegundo = 0)
{
    return QDateTime(QDate(2026, mes, dia), QTime(hora, minuto, segundo, milisegundo), Qt::LocalTime);
}

QDateTime Utc(int mes, int dia, int hora, int minuto, int segundo = 0, int milisegundo = 0)
{
    return QDateTime(QDate(2026, mes, dia), QTime(hora, minuto, segundo, milisegundo), Qt::UTC);
}

TEST_F(Fecha_Hora_UTC_en_Madrid, Resta_El_Desfase_Que_Rige_en_Cada_Momento)
{
    // En 2026 el horario de verano empieza el 29 de marzo a las 02:00 y acaba el 25 de octubre a las 03:00.
    const std::pair<QDateTime, QDateTime> casos[] = {
        {Local(1, 15, 12, 0, 0, 250), Utc(1, 15, 11, 0, 0, 250)},
        {Local(3, 29, 1, 59, 59, 999), Utc(3, 29, 0, 59, 59, 999)},
        {Local(3, 29, 3, 0), Utc(3, 29, 1, 0)},
        {Local(7, 15, 12, 0), Utc(7, 15, 10, 0)},
        {Local(10, 25, 1, 59, 59), Utc(10, 24, 23, 59, 59)},
        {Local(10, 25, 3, 0), Utc(10, 25, 2, 0)},
        {Local(12, 31, 23, 59, 59), Utc(12, 31, 22, 59, 59)},
    };
    for (const auto &[local, utc] : casos) {
        const QDateTime resultado = Fecha_Hora_UTC(local);
        EXPECT_EQ(resultado, utc) << local.toString(Qt::ISODateWithMs).toStdString();
        EXPECT_TRUE(resultado.timeZone() == QTimeZone::utc());
        EXPECT_EQ(resultado.time(), utc.time());
    }
}

TEST_F(Fecha_Hora_UTC_en_Madrid, Hora_Que_No_Existe_o_Que_Se_Repite)
{
    // 02:30 del 29 de marzo no existe: la plataforma la toma con uno de los dos desfases, nunca
    // como si fuera ya UTC.
    const QDateTime en_salto = Fecha_Hora_UTC(Local(3, 29, 2, 30, 0, 500));
    ASSERT_TRUE(en_salto.isValid());
    EXPECT_TRUE(en_salto.timeZone() == QTimeZone::utc());
    EXPECT_TRUE(en_salto == Utc(3, 29, 1, 30, 0, 500) || en_salto == Utc(3, 29, 0, 30, 0, 500))
        << en_salto.toString(Qt::ISODateWithMs).toStdString();

    // 02:30 del 25 de octubre ocurre dos veces: vale cualquiera de las dos, y vuelve a ser las 02:30.
    const QDateTime repetida = Fecha_Hora_UTC(Local(10, 25, 2, 30));
    EXPECT_TRUE(repetida == Utc(10, 25, 0, 30) || repetida == Utc(10, 25, 1, 30))
        << repetida.toString(Qt::ISODate).toStdString();
    EXPECT_EQ(repetida.toLocalTime().time(), QTime(2, 30));
}

TEST_F(Fecha_Hora_UTC_en_Madrid, Fechas_Que_Ya_Llevan_Su_Desfase_o_No_Valen)
{
    EXPECT_EQ(Fecha_Hora_UTC(Utc(7, 15, 12, 0)), Utc(7, 15, 12, 0));
    const QDateTime con_desfase(QDate(2026, 7, 15), QTime(12, 0), Qt::OffsetFromUTC, 5 * 3600);
    EXPECT_EQ(Fecha_Hora_UTC(con_desfase), Utc(7, 15, 7, 0));
    EXPECT_FALSE(Fecha_Hora_UTC(QDateTime()).isValid());
    EXPECT_FALSE(Fecha_Hora_UTC(QDateTime(QDate(2026, 2, 30), QTime(1, 0))).isValid());
    // En los extremos del calendario la hora local no vale.
    for (const qint64 dia_juliano : {Q_INT64_C(-784350574879), Q_INT64_C(784354017364)})
        EXPECT_FALSE(Fecha_Hora_UTC(QDateTime(QDate::fromJulianDay(dia_juliano), QTime(0, 0))).isValid());
}

TEST(Fecha_Hora_UTC, Sigue_El_Cambio_de_Zona_del_Proceso)
{
    // El desfase se pregunta en cada llamada: no queda fijado por la primera zona vista.
    Entorno_Temporal entorno;
    const QDateTime local(QDate(2026, 1, 15), QTime(12, 0), Qt::LocalTime);
    const std::pair<const char *, int> zonas[] = {
        {"UTC", 12}, {"Europe/Madrid", 11}, {"America/New_York", 17}};
    for (const auto &[zona, hora_utc] : zonas) {
        entorno.Poner("TZ", QByteArray(zona));
        EXPECT_EQ(Fecha_Hora_UTC(local).time().hour(), hora_utc) << zona;
    }
}

} // namespace
