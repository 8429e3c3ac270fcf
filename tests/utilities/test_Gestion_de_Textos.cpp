/*
 * Tests the text routines: collapsing runs of chosen characters, trimming, conversion to and from
 * the Windows-1252 code page, and stripping diacritics. The cases fix how characters the page
 * lacks are handled: the base of their decomposition when the page has it, otherwise '?'. The
 * final test runs every routine over the odd strings from Textos_Raros and requires that none
 * grows, and that Limpiar_MultiByteChar yields exactly as many characters as the code-page
 * conversion yields bytes.
 */
#include "Gestion_de_Textos.h"

#include "Qt_en_Pruebas.h"
#include "Textos_Raros.h"

#include <gtest/gtest.h>

namespace {

struct caso_duplicados {
    QList<QChar> caracteres;
    QString cadena;
    QString esperado;
};

// Only runs of the listed characters shrink to one: "aabb" keeps its doubled letters, a single
// space stays, and an empty list leaves "  " untouched. With space and hyphen listed, "a--b  c-"
// becomes "a-b c-", each run collapsing to its own character.
TEST(Quitar_Caracteres_Seguidos_Duplicados, Reduce_Solo_Las_Rachas_de_Los_Caracteres_Dados)
{
    const QList<QChar> espacio{QLatin1Char(' ')};
    const caso_duplicados casos[] = {
        {espacio, QString(), QString()},
        {espacio, QStringLiteral(" "), QStringLiteral(" ")},
        {espacio, QStringLiteral("a"), QStringLiteral("a")},
        {espacio, QStringLiteral("   "), QStringLiteral(" ")},
        {espacio, QStringLiteral("a  b   c "), QStringLiteral("a b c ")},
        {espacio, QStringLiteral("aabb"), QStringLiteral("aabb")},
        {{QLatin1Char(' '), QLatin1Char('-')}, QStringLiteral("a--b  c-"), QStringLiteral("a-b c-")},
        {{}, QStringLiteral("  "), QStringLiteral("  ")},
    };
    for (const auto &caso : casos)
        EXPECT_EQ(Quitar_Caracteres_Seguidos_Duplicados(caso.caracteres, caso.cadena), caso.esperado)
            << caso.cadena.toStdString();
}

// At both ends any whitespace or control character goes, including \x01, \x1f and NUL, and text
// made only of spaces becomes empty; inside the text only runs of plain spaces merge.
TEST(Limpiar_Texto, Recorta_Extremos_y_Junta_Espacios)
{
    const std::pair<QString, QString> casos[] = {
        {QStringLiteral("  Calle  10  "), QStringLiteral("Calle 10")},
        {QString(), QString()},
        {QStringLiteral("   "), QString()},
        {QStringLiteral("\t\r\nCalle\x01\x1f"), QStringLiteral("Calle")},
        {QStringLiteral("Calle") + QChar(0), QStringLiteral("Calle")},
        // Dentro del texto solo se juntan los espacios; el tabulador y el espacio duro quedan.
        {QStringLiteral("a \t  b"), QStringLiteral("a \t b")},
        {QStringLiteral("a\u00A0\u00A0b\u00A0"), QStringLiteral("a\u00A0\u00A0b\u00A0")},
    };
    for (const auto &[texto, esperado] : casos)
        EXPECT_EQ(Limpiar_Texto(texto), esperado) << texto.toStdString();
}

// Every byte value 0-255 appears once, so decoding must give exactly one character per byte and
// encoding must give the same bytes back. The spot checks cover the 0x80-0x9F range, where the
// page differs from Latin-1, a byte the page leaves undefined (0x81, which must come back as
// U+0081 for the round trip to hold) and a Latin-1 letter (0xF1).
TEST(Windows_1252, Cada_Byte_Va_y_Vuelve_Igual)
{
    QByteArray todos(256, Qt::Uninitialized);
    for (int byte = 0; byte < 256; ++byte)
        todos[byte] = char(byte);
    const QString unicode = Convertir_de_Windows_1252(todos);
    ASSERT_EQ(unicode.size(), 256);
    EXPECT_EQ(Convertir_a_Windows_1252(unicode), todos);
    EXPECT_EQ(unicode.at(0x80), QChar(0x20AC));
    EXPECT_EQ(unicode.at(0x8A), QChar(0x0160));
    EXPECT_EQ(unicode.at(0x9F), QChar(0x0178));
    EXPECT_EQ(unicode.at(0x81), QChar(0x0081));
    EXPECT_EQ(unicode.at(0xF1), QChar(0x00F1));
}

// For a character the page lacks, the base of its decomposition is used when that base is in the
// page, so ǘ gives ü rather than u and the ångström sign gives Å; otherwise the result is '?'.
// U+0080 also gives '?' because byte 0x80 is the euro sign. A valid surrogate pair yields a single
// '?', while an unpaired or reversed surrogate yields one '?' each.
TEST(Windows_1252, Lo_Que_No_Tiene_Pasa_Al_Mas_Parecido_o_a_Interrogacion)
{
    const std::pair<QString, QByteArray> casos[] = {
        {QStringLiteral("ā"), QByteArray("a")},       // base de la descomposición
        {QStringLiteral("ǘ"), QByteArray("\xFC")},    // ü está en la página
        {QString(QChar(0x212B)), QByteArray("\xC5")}, // signo de ángstrom -> Å
        {QStringLiteral("Łł"), QByteArray("??")},     // sin descomposición
        {QStringLiteral("中"), QByteArray("?")},
        {QString(QChar(0xAC00)), QByteArray("?")}, // sílaba coreana
        {QString(QChar(0x0080)), QByteArray("?")}, // 0x80 es el euro, no U+0080
        {QStringLiteral("😀a"), QByteArray("?a")},  // un par de sustitutos es un carácter
        {QString(QChar(0xD800)) + QLatin1Char('a'), QByteArray("?a")},
        {QLatin1Char('a') + QString(QChar(0xDC00)), QByteArray("a?")},
        {QString(QChar(0xDC00)) + QChar(0xD800), QByteArray("??")}, // orden invertido: dos sueltos
    };
    for (const auto &[texto, esperado] : casos)
        EXPECT_EQ(Convertir_a_Windows_1252(texto), esperado) << texto.toStdString();
}

// Decodes one byte and returns the first character of its decomposition: 0xE1 gives 'a' and 0x8A
// gives 'S'. Characters without a decomposition, such as ß, æ, ø, the euro sign from 0x80, digits,
// punctuation and NUL, come back as they are.
TEST(Extraer_Simbolo_de_MultiByteChar, Primer_Caracter_de_La_Descomposicion)
{
    const std::pair<quint8, QChar> casos[] = {
        {0xE1, QLatin1Char('a')}, {0xD1, QLatin1Char('N')}, {0xFC, QLatin1Char('u')},
        {0xC7, QLatin1Char('C')}, {0x8A, QLatin1Char('S')}, {0x9F, QLatin1Char('Y')},
        {0xFF, QLatin1Char('y')}, {0xDF, QChar(0xDF)},      {0xE6, QChar(0xE6)},
        {0xF8, QChar(0xF8)},      {'5', QLatin1Char('5')},  {',', QLatin1Char(',')},
        {0x80, QChar(0x20AC)},    {0x00, QChar(0)},
    };
    for (const auto &[byte, esperado] : casos)
        EXPECT_EQ(Extraer_Simbolo_de_MultiByteChar(byte), esperado) << int(byte);
}

// Unlike the code-page conversion, diacritics go even from letters the page holds (Ñ to N, ü to
// u), and ǘ falls all the way to u. What has no base in the page becomes '?', as Ł does, and an
// emoji's surrogate pair turns into one '?', so the output can be shorter than the input.
TEST(Limpiar_MultiByteChar, Quita_Diacriticos)
{
    const std::pair<QString, QString> casos[] = {
        {QStringLiteral("Ñandú Müller Çà"), QStringLiteral("Nandu Muller Ca")},
        {QStringLiteral("ß æ ø 1,5!"), QStringLiteral("ß æ ø 1,5!")},
        {QStringLiteral("Łódź"), QStringLiteral("?odz")},
        {QStringLiteral("ǘ"), QStringLiteral("u")},
        {QStringLiteral("😀"), QStringLiteral("?")},
        {QLatin1Char('a') + QString(QChar(0xD800)) + QLatin1Char('b'), QStringLiteral("a?b")},
        {QString(QChar(0)), QString(QChar(0))},
        {QString(), QString()},
    };
    for (const auto &[texto, esperado] : casos)
        EXPECT_EQ(Limpiar_MultiByteChar(texto), esperado) << texto.toStdString();
}

// Size invariants over odd inputs: cleaning and collapsing, even with a lone high surrogate in the
// list, never lengthen the text; encoding gives at most one byte per UTF-16 unit; decoding gives
// one character per byte; and Limpiar_MultiByteChar gives as many characters as the encoding gives
// bytes.
TEST(Rutinas_de_Texto, Aguantan_Textos_Raros)
{
    for (const QString &texto : Textos_Raros()) {
        const QString limpio = Limpiar_Texto(texto);
        EXPECT_LE(limpio.size(), texto.size());
        EXPECT_LE(Quitar_Caracteres_Seguidos_Duplicados({QChar(0xD83D), QLatin1Char(' ')}, texto).size(),
                  texto.size());
        const QByteArray bytes = Convertir_a_Windows_1252(texto);
        EXPECT_LE(bytes.size(), texto.size());
        EXPECT_EQ(Convertir_de_Windows_1252(bytes).size(), bytes.size());
        EXPECT_EQ(Limpiar_MultiByteChar(texto).size(), bytes.size());
    }
}

} // namespace
