/*
 * Checks the routines that pull numbers out of free text, first against fixed cases and then
 * against the odd strings from Textos_Raros. Only the ASCII digits 0-9 survive. A minus is kept at
 * most once and only when it comes before any digit. A decimal separator is kept only once and is
 * written as a comma. The last test asserts size and sign rules that must hold for any input, not
 * exact results.
 */
#include "Gestion_de_Numeros.h"

#include "Qt_en_Pruebas.h"
#include "Textos_Raros.h"

#include <gtest/gtest.h>

namespace {

struct caso_real {
    QString cadena;
    QList<QChar> separadores;
    qint16 decimales;
    QString esperado;
};

// Traced: "$ 1.234,567" with only the comma and 2 decimals drops $, the space and the point, keeps
// the comma and cuts to "1234,56", truncating rather than rounding, as "1,999" to "1,9" also
// shows. Zero or negative decimals give an empty result even with no separator. A separator not in
// the list is dropped ("1.5" to "15"), and with both listed the first one found becomes the comma
// and later ones vanish ("1.5,3" to "1,53").
TEST(Convertir_Numero_Real, Coma_Decimal_y_Decimales_Limitados)
{
    const QList<QChar> coma{QLatin1Char(',')};
    const QList<QChar> punto_o_coma{QLatin1Char('.'), QLatin1Char(',')};
    const caso_real casos[] = {
        {QStringLiteral("$ 1.234,567"), coma, 2, QStringLiteral("1234,56")},
        {QStringLiteral("3,14,15"), coma, 5, QStringLiteral("3,1415")},
        {QStringLiteral("1,999"), coma, 1, QStringLiteral("1,9")},
        {QStringLiteral("12"), coma, 0, QString()},
        {QStringLiteral("12"), coma, -3, QString()},
        {QStringLiteral("-1,5"), coma, 2, QStringLiteral("-1,5")},
        {QStringLiteral("1-2"), coma, 2, QStringLiteral("12")},
        {QStringLiteral("--1"), coma, 2, QStringLiteral("-1")},
        {QStringLiteral("1.5"), coma, 2, QStringLiteral("15")},
        {QStringLiteral("1.5"), punto_o_coma, 2, QStringLiteral("1,5")},
        {QStringLiteral("1.5,3"), punto_o_coma, 3, QStringLiteral("1,53")},
        {QStringLiteral(",5"), coma, 2, QStringLiteral(",5")},
        {QStringLiteral("1234567"), coma, 1, QStringLiteral("1234567")},
        {QStringLiteral("1,5"), {}, 2, QStringLiteral("15")},
        {QStringLiteral("abc"), coma, 2, QString()},
        {QString(), coma, 2, QString()},
        {QStringLiteral("١٢"), coma, 2, QString()}, // solo cuentan las cifras 0-9
    };
    for (const auto &caso : casos)
        EXPECT_EQ(Convertir_Numero_Real(caso.cadena, caso.separadores, caso.decimales), caso.esperado)
            << caso.cadena.toStdString() << " con " << caso.decimales << " decimales";
}

// Each row gives the input, the signed result and the unsigned result; a lone "-" survives in the
// signed form but not in the unsigned one, '+' and spaces are dropped, and fullwidth digits count
// as no digits at all.
TEST(Convertir_Numero_Entero, Cifras_y_Signo_Inicial)
{
    const std::tuple<QString, QString, QString> casos[] = {
        // cadena, entero, entero positivo
        {QStringLiteral("12-3"), QStringLiteral("123"), QStringLiteral("123")},
        {QStringLiteral("-12"), QStringLiteral("-12"), QStringLiteral("12")},
        {QStringLiteral("abc"), QString(), QString()},
        {QStringLiteral("a-5"), QStringLiteral("-5"), QStringLiteral("5")},
        {QStringLiteral("--5"), QStringLiteral("-5"), QStringLiteral("5")},
        {QStringLiteral("-"), QStringLiteral("-"), QString()},
        {QStringLiteral("+34 600 11 22 33"), QStringLiteral("34600112233"), QStringLiteral("34600112233")},
        {QStringLiteral("１２"), QString(), QString()},
        {QString(), QString(), QString()},
    };
    for (const auto &[cadena, entero, positivo] : casos) {
        EXPECT_EQ(Convertir_Numero_Entero(cadena), entero) << cadena.toStdString();
        EXPECT_EQ(Convertir_Numero_Entero_Positivo(cadena), positivo) << cadena.toStdString();
    }
}

// Properties for arbitrary input: the result is never longer than the input, the signed form holds
// at most one minus and only at the start, the unsigned form none, and even 32767 decimals, the
// qint16 maximum, never lengthen a real number.
TEST(Rutinas_de_Numeros, Aguantan_Textos_Raros)
{
    for (const QString &texto : Textos_Raros()) {
        const QString entero = Convertir_Numero_Entero(texto);
        EXPECT_LE(entero.size(), texto.size());
        EXPECT_EQ(entero.count(QLatin1Char('-')), entero.startsWith(QLatin1Char('-')) ? 1 : 0);
        EXPECT_EQ(Convertir_Numero_Entero_Positivo(texto).count(QLatin1Char('-')), 0);
        EXPECT_LE(Convertir_Numero_Real(texto, {QLatin1Char(',')}, 32767).size(), texto.size());
    }
}

} // namespace
