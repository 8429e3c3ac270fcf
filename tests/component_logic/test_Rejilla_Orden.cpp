// Ordenación de la rejilla por una columna como enteros, decimales o textos.

#include "Rejilla_Pruebas.h"

#include <gtest/gtest.h>

namespace {
// One sort scenario: the texts of column 0 in row order, and the order expected after sorting.
struct caso_orden {
    const char *nombre;
    TDatosOrden tipo;
    TDireccionOrden direccion;
    QStringList celdas;
    QStringList esperado;
};

std::unique_ptr<tipo_rejilla> Rejilla_Columna(const QStringList &celdas)
{
    // Column 1 keeps each row's original index, so the test can check that rows move whole.
    std::vector<QStringList> filas{{QStringLiteral("Título"), QStringLiteral("Fila")}};
    for (int i = 0; i < celdas.size(); ++i)
        filas.push_back({celdas[i], QString::number(i)});
    return Rejilla_de(filas);
}

class Orden : public ::testing::TestWithParam<caso_orden> {};

TEST_P(Orden, ColocaLasFilasDeDatosPorLaColumna)
{
    const caso_orden &caso = GetParam();
    auto rejilla = Rejilla_Columna(caso.celdas);
    rejilla->TipoDatoOrden = caso.tipo;
    rejilla->DireccionOrden = caso.direccion;
    // Setting the sort column is what sorts, using the type and direction set just before.
    rejilla->Set_ColumnaOrden(0);
    EXPECT_EQ(Columna_Datos(*rejilla, 0), caso.esperado);
    // La fila fija no se mueve y cada fila se lleva sus otras celdas.
    EXPECT_EQ(rejilla->Cells(0, 0), QStringLiteral("Título"));
    // Column 1 gives each row's original index, so its column 0 must still hold the text that row
    // started with.
    for (int f = 1; f < rejilla->RowCount(); ++f)
        EXPECT_EQ(caso.celdas[rejilla->Cells(1, f).toInt()], rejilla->Cells(0, f));
}

// Long inputs: ten thousand a characters, and a 1 followed by 400 zeros, which is beyond the range
// of a double.
const QString diez_mil_a(10000, QLatin1Char('a'));
const QString numero_enorme = QStringLiteral("1") + QString(400, QLatin1Char('0'));

// Values that don't parse as the chosen type go last in both directions: abc and x, the empty
// text, - and 3000000000 past the 32-bit limit, and 10^400 as a decimal. Decimals use a comma,
// with a dot for thousands, so 1.234,5 sorts after 99,9, and 1.000 € sorts after 12-3. Text
// ignores case and accents (Nadie, Ñu, nube), while text starting with - sorts reversed, putting
// -b before -a.
INSTANTIATE_TEST_SUITE_P(
    Casos, Orden,
    ::testing::Values(
        caso_orden{"enteros_ascendente",
                   tinteger,
                   tascendente,
                   {"10", "9", "-3", "abc", "-12"},
                   {"-12", "-3", "9", "10", "abc"}},
        caso_orden{"enteros_descendente",
                   tinteger,
                   tdescendente,
                   {"10", "9", "-3", "abc", "-12"},
                   {"10", "9", "-3", "-12", "abc"}},
        caso_orden{"enteros_fuera_de_rango_al_final",
                   tinteger,
                   tascendente,
                   {"3000000000", "5", "-", "", "-2147483648", "2147483647"},
                   {"-2147483648", "5", "2147483647", "", "-", "3000000000"}},
        caso_orden{"enteros_limpiados",
                   tinteger,
                   tascendente,
                   {"1.000 €", "12-3", "-5 kg"},
                   {"-5 kg", "12-3", "1.000 €"}},
        caso_orden{"decimales_punto_de_miles", treal, tascendente, {"1.234,5", "99,9"}, {"99,9", "1.234,5"}},
        caso_orden{"decimales_negativos",
                   treal,
                   tascendente,
                   {"3", "-1,5", "-12,25", "-12,5", "0"},
                   {"-12,5", "-12,25", "-1,5", "0", "3"}},
        caso_orden{"decimales_descendente", treal, tdescendente, {"x", "2,5", "-1"}, {"2,5", "-1", "x"}},
        caso_orden{"decimales_grandes",
                   treal,
                   tascendente,
                   {"2000000000000000", "999", "-30000000000000000"},
                   {"-30000000000000000", "999", "2000000000000000"}},
        caso_orden{
            "decimal_desbordado_al_final", treal, tascendente, {numero_enorme, "1"}, {"1", numero_enorme}},
        caso_orden{
            "textos_sin_diacriticos", tstring, tascendente, {"nube", "Ñu", "Nadie"}, {"Nadie", "Ñu", "nube"}},
        caso_orden{
            "textos_descendente", tstring, tdescendente, {"nube", "Ñu", "Nadie"}, {"nube", "Ñu", "Nadie"}},
        caso_orden{"texto_largo", tstring, tascendente, {diez_mil_a, "b", ""}, {"", diez_mil_a, "b"}},
        caso_orden{
            "textos_con_guion_invertidos", tstring, tascendente, {"-a", "-b", "c"}, {"-b", "-a", "c"}}),
    [](const auto &info) { return std::string(info.param.nombre); });

TEST(Orden, UnTextoConElSeparadorNoSeParte)
{
    // The text holds the grid's own separator, yet after sorting it is still one cell, now on row
    // 2, and a sorts ahead of it.
    const QString con_separador = QStringLiteral("b") + tipo_rejilla::_SEPARADOR + QStringLiteral("x");
    auto rejilla = Rejilla_de({{"A", "B"}, {con_separador, "1"}, {"a", "2"}});
    rejilla->TipoDatoOrden = tstring;
    rejilla->Set_ColumnaOrden(0);
    EXPECT_EQ(rejilla->Fila(1), QStringList({"a", "2"}));
    EXPECT_EQ(rejilla->Fila(2), QStringList({con_separador, "1"}));
}

TEST(Orden, RejillasSinDatosOConUnaFilaQuedanIgual)
{
    // One data row, only a header, and no rows at all: sorting must leave each row as it was.
    for (const auto &filas : {std::vector<QStringList>{{"T"}, {"x"}}, std::vector<QStringList>{{"T"}},
                              std::vector<QStringList>{}}) {
        auto rejilla = Rejilla_de(filas);
        rejilla->TipoDatoOrden = tinteger;
        rejilla->Set_ColumnaOrden(0);
        for (int f = 0; f < int(filas.size()); ++f)
            EXPECT_EQ(rejilla->Fila(f), filas[size_t(f)]);
    }
}

TEST(Orden, LaColumnaFueraDeRangoEsLaUltimaYSinTipoNoSeOrdena)
{
    auto rejilla = Rejilla_de({{"T", "U"}, {"b", "2"}, {"a", "1"}});
    // No TipoDatoOrden is set yet, so this leaves b before a.
    rejilla->Set_ColumnaOrden(0);
    EXPECT_EQ(Columna_Datos(*rejilla, 0), QStringList({"b", "a"}));
    rejilla->TipoDatoOrden = tinteger;
    // A column past the end becomes the last column, so the rows sort by 1 and 2 and a comes
    // first.
    rejilla->Set_ColumnaOrden(7);
    EXPECT_EQ(rejilla->ColumnaOrden(), 1);
    EXPECT_EQ(Columna_Datos(*rejilla, 0), QStringList({"a", "b"}));
    // -1 leaves the sort column at 1.
    rejilla->Set_ColumnaOrden(-1);
    EXPECT_EQ(rejilla->ColumnaOrden(), 1);
}

TEST(ComparaUnicode, OrdinalConLosNegativosInvertidos)
{
    struct caso {
        QString a, b;
        int signo;
    };
    // Plain code-unit order, so B (66) is below a (97) and Ñ is above O. The exception is two
    // texts that both start with -, which compare reversed, putting -…012 below -…003.
    for (const caso &c : {caso{"abc", "abc", 0}, caso{"a", "b", -1}, caso{"B", "a", -1},
                          caso{"-000000000000012", "-000000000000003", -1}, caso{"-1", "0", -1},
                          caso{"0", "-1", 1}, caso{"Z", " ", 1}, caso{"\u00D1", "O", 1}}) {
        // Only the sign of the result is checked.
        const int r = ComparaUnicode(c.a, c.b);
        EXPECT_EQ((r > 0) - (r < 0), c.signo) << c.a.toStdString() << " / " << c.b.toStdString();
    }
}
} // namespace
