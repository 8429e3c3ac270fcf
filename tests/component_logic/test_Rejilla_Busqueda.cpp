// Búsqueda al teclear y Buscar.

#include "Rejilla_Pruebas.h"

#include <gtest/gtest.h>

namespace {
// Rejilla de nombres con selección de fila, alta para que se vean todas las filas.
std::unique_ptr<tipo_rejilla> Rejilla_Nombres(const QStringList &nombres)
{
    // The header row is row 0, so the name at index i lands on row i + 1; that is why ALBA is row
    // 1 and CARLOS row 4 in the cases below.
    std::vector<QStringList> filas{{QStringLiteral("Nombre"), QStringLiteral("N")}};
    for (const QString &nombre : nombres)
        filas.push_back({nombre, QString()});
    auto rejilla = Rejilla_de(filas);
    rejilla->opciones.seleccion_fila = true;
    rejilla->Set_Height(2000);
    rejilla->Set_ColumnaBusqueda(0);
    return rejilla;
}

// One key press for Tecla_Pulsada. When mayusculas is false the cases expect the search text to
// restart from this key, and when true they expect the key to be appended to it.
struct tecla {
    QChar caracter;
    bool mayusculas;
};

struct caso_tecleo {
    const char *nombre;
    std::vector<tecla> teclas;
    int fila_esperada;
    const char *cadena_esperada;
};

class Tecleo : public ::testing::TestWithParam<caso_tecleo> {};

TEST_P(Tecleo, LlevaALaFilaDelTextoTecleado)
{
    auto rejilla = Rejilla_Nombres({"ALBA", "BETO", "BRUNO", "CARLOS"});
    for (const tecla &t : GetParam().teclas)
        rejilla->Tecla_Pulsada(t.caracter, t.mayusculas);
    EXPECT_EQ(rejilla->Row(), GetParam().fila_esperada);
    EXPECT_EQ(rejilla->cadena_global_a_buscar, QString::fromUtf8(GetParam().cadena_esperada));
}

// The expected row is the first name not below the typed text, ignoring case, or the last row when
// every name is below it. For example, b reaches BETO (2), bR reaches BRUNO (3), and r or z go
// past CARLOS to row 4.
INSTANTIATE_TEST_SUITE_P(
    Casos, Tecleo,
    ::testing::Values(caso_tecleo{"una_letra", {{'b', false}}, 2, "b"},
                      caso_tecleo{"sin_mayusculas_empieza_de_nuevo", {{'b', false}, {'r', false}}, 4, "r"},
                      caso_tecleo{"con_mayusculas_acumula", {{'b', false}, {'R', true}}, 3, "bR"},
                      caso_tecleo{
                          "igual_exacto", {{'A', false}, {'L', true}, {'B', true}, {'A', true}}, 1, "ALBA"},
                      caso_tecleo{"detras_de_todas_va_a_la_ultima", {{'z', false}}, 4, "z"}),
    [](const auto &info) { return std::string(info.param.nombre); });

TEST(Tecleo, SoloBuscaEnLaColumnaDeBusqueda)
{
    auto rejilla = Rejilla_Nombres({"ALBA", "BETO"});
    rejilla->opciones.seleccion_fila = false;
    // With row selection off, the focused cell's column counts. A key typed while column 1 has
    // focus leaves the row at 1; only after column 0 is focused does b move to BETO.
    rejilla->FocusCell(1, 1);
    rejilla->Tecla_Pulsada(QLatin1Char('b'), false);
    EXPECT_EQ(rejilla->Row(), 1);
    rejilla->FocusCell(0, 1);
    rejilla->Tecla_Pulsada(QLatin1Char('b'), false);
    EXPECT_EQ(rejilla->Row(), 2);
    // A search column of -1 turns key search off, so a leaves the row on BETO.
    rejilla->Set_ColumnaBusqueda(-1);
    rejilla->Tecla_Pulsada(QLatin1Char('a'), false);
    EXPECT_EQ(rejilla->Row(), 2);
}

TEST(Tecleo, LaFilaLejanaSeDesplazaYLaActualVuelveAPulsarse)
{
    QStringList nombres;
    // Three-digit names such as N080 keep text order equal to row order, with N080 on row 81.
    for (int i = 0; i < 100; ++i)
        nombres << QStringLiteral("N%1").arg(i, 3, 10, QLatin1Char('0'));
    auto rejilla = Rejilla_Nombres(nombres);
    rejilla->Set_Height(2 + 19 + 25 * 5); // cabecera y cuatro filas de datos
    int pulsaciones = 0;
    rejilla->OnClick = [&pulsaciones](QObject *) { ++pulsaciones; };
    // Only the first key starts a new search and the rest extend it, so the whole word is
    // searched.
    auto teclear = [&rejilla](const QString &texto) {
        for (int i = 0; i < texto.size(); ++i)
            rejilla->Tecla_Pulsada(texto[i], i > 0);
    };
    teclear(QStringLiteral("N080"));
    EXPECT_EQ(rejilla->Row(), 81);
    // The found row, far below the four visible ones, is scrolled to the top.
    EXPECT_EQ(rejilla->TopRow(), 81);
    // Counted after the first pass, so only the repeat on the current row is measured.
    const int antes = pulsaciones;
    teclear(QStringLiteral("N080"));
    EXPECT_EQ(rejilla->Row(), 81);
    EXPECT_EQ(pulsaciones, antes + 4); // cada tecla encuentra la fila actual o se mueve a ella
}

TEST(Buscar, SinDiacriticosNiMayusculas)
{
    auto rejilla = Rejilla_Nombres({"Álvaro", "Beatriz", "Óscar"});
    int pulsaciones = 0;
    rejilla->OnClick = [&pulsaciones](QObject *) { ++pulsaciones; };
    struct caso {
        int desde;
        const char *texto;
        bool ejecutar;
        int fila;
        int pulsaciones;
    };
    // Cada caso parte de la fila en que dejó la anterior.
    for (const caso &c : {caso{1, "oscar", false, 3, 0}, caso{1, "ALVARO", true, 1, 1},
                          caso{1, "alvaro", true, 1, 2}, caso{1, "b", false, 2, 2},
                          caso{1, "zzz", false, 3, 2}, caso{50, "a", true, 3, 3}, caso{3, "a", true, 3, 4}}) {
        // The arguments are column, starting row, text and whether OnClick fires. ALVARO and
        // alvaro each count a click even though the row stays put, and starting from row 3, a
        // stays on Óscar instead of going back to Álvaro.
        rejilla->Buscar(0, c.desde, QString::fromUtf8(c.texto), c.ejecutar);
        EXPECT_EQ(rejilla->Row(), c.fila) << c.texto;
        EXPECT_EQ(pulsaciones, c.pulsaciones) << c.texto;
    }
}

TEST(Buscar, RejillaSinFilasDeDatos)
{
    auto rejilla = Rejilla_de({{"T"}});
    rejilla->Buscar(0, 1, QStringLiteral("a"), true);
    rejilla->Set_ColumnaBusqueda(0);
    rejilla->Tecla_Pulsada(QLatin1Char('a'), false);
    auto vacia = Rejilla_de({});
    vacia->Buscar(3, -4, QStringLiteral("a"), true);
    // Only checks that searches and key presses return, both on a grid with no data rows and on an
    // empty grid given an out-of-range column and row.
    SUCCEED();
}
} // namespace
