// Panel de botones de la rejilla, teclado de letras y botón de color, sin toolkit.

#include "Logica_Boton_Color.h"
#include "Logica_Panel_Botones.h"
#include "Logica_Panel_Letras.h"
#include "Rejilla_Pruebas.h"

#include <gtest/gtest.h>

namespace {
// One height per button, in the order listed above the tops check in the first test.
const tipo_valores_botones alturas_35{35, 35, 35, 35, 35, 35, 35};

TEST(Panel_Botones, DisposicionConTodosLosGrupos)
{
    const tipo_disposicion_botones d = Disponer_Botones(321, {true, true, true, true}, alturas_35);
    EXPECT_EQ(d.visibles, (tipo_estados_botones{true, true, true, true, true, true, true}));
    // Subir1, SubirVarios, IzquierdaVarios, Letras, DerechaVarios, BajarVarios, Bajar1
    EXPECT_EQ(d.tops, (tipo_valores_botones{4, 49, 105, 143, 181, 236, 281}));
    // With only the left/right group shown, just indices 2 and 4 are visible. The right button
    // sits 8 px above the bottom edge: 100 - 8 - 35 = 57.
    const tipo_disposicion_botones solo_izq_der =
        Disponer_Botones(100, {false, false, true, false}, alturas_35);
    EXPECT_EQ(solo_izq_der.visibles, (tipo_estados_botones{false, false, true, false, true, false, false}));
    EXPECT_EQ(solo_izq_der.tops[2], 25 - 17);
    EXPECT_EQ(solo_izq_der.tops[4], 100 - 8 - 35);
}

TEST(Panel_Botones, AlturaMinima)
{
    struct caso {
        tipo_grupos_botones grupos;
        int minima;
    };
    // The expected minimums read as a base of 8, then 82 when the first group is shown alone, with
    // each further group adding 78. All four groups give 82 + 3 × 78 = 316.
    for (const caso &c :
         {caso{{false, false, false, false}, 8}, caso{{true, false, false, false}, 82},
          caso{{false, true, false, true}, 8 + 78 + 78}, caso{{true, true, true, true}, 82 + 3 * 78}})
        EXPECT_EQ(Altura_Minima_Panel(c.grupos, alturas_35), c.minima);
}

// Rejilla de 1 fila fija y `filas` - 1 de datos que deja ver `visibles` filas de datos.
std::unique_ptr<tipo_rejilla> Rejilla_Alta(int filas, int visibles, int columnas = 3)
{
    auto rejilla = std::make_unique<tipo_rejilla>(columnas, filas);
    // 2 px of border, 19 for the horizontal bar, and 25 per row (24 plus the grid line) for the
    // fixed row plus `visibles` data rows.
    rejilla->Set_Height(2 + 19 + 25 * (visibles + 1));
    // 2 px of border, 17 for the vertical bar, and four columns of 65.
    rejilla->Set_Width(2 + 17 + 65 * 4); // columna fija y tres más
    return rejilla;
}

TEST(Panel_Botones, HabilitadosSegunElDesplazamiento)
{
    const tipo_estados_botones todos{true, true, true, true, true, true, true};
    // Three data rows fit in five visible rows, so no button is enabled.
    auto cabe = Rejilla_Alta(4, 5);
    EXPECT_EQ(Botones_Habilitados(*cabe, todos), (tipo_estados_botones{}));

    auto larga = Rejilla_Alta(30, 5, 10);
    // At the top-left of a long, wide grid, only the buttons that move down or right, plus
    // letters, are enabled.
    EXPECT_EQ(Botones_Habilitados(*larga, todos),
              (tipo_estados_botones{false, false, false, true, true, true, true}));
    larga->Set_TopRow(25);
    larga->Set_LeftCol(7);
    // At row 25 and column 7 the grid is at its far end, so the set flips: up, left and letters
    // are enabled.
    EXPECT_EQ(Botones_Habilitados(*larga, todos),
              (tipo_estados_botones{true, true, true, true, false, false, false}));
    // Las letras dependen solo de los botones verticales visibles.
    const tipo_estados_botones sin_verticales{false, false, true, true, true, false, false};
    EXPECT_FALSE(Botones_Habilitados(*larga, sin_verticales)[3]);
}

TEST(Panel_Botones, AjusteAlSaltoMinimoVertical)
{
    auto rejilla = Rejilla_Alta(100, 4);
    // With a vertical step of 3, TopRow ends on the values noted beside each press, after the move
    // of one row or one page of four.
    rejilla->SaltoMinimoArrAba = 3;
    rejilla->Set_TopRow(7);
    Desplazar_con_Boton(*rejilla, B_Bajar1); // 8, ajustada a 9
    EXPECT_EQ(rejilla->TopRow(), 9);
    rejilla->Set_TopRow(9); // una página (4) arriba deja 5, ajustada a 3
    Desplazar_con_Boton(*rejilla, B_SubirVarios);
    EXPECT_EQ(rejilla->TopRow(), 3);
    rejilla->Set_TopRow(5); // deja 1, que se queda
    Desplazar_con_Boton(*rejilla, B_SubirVarios);
    EXPECT_EQ(rejilla->TopRow(), 1);
    rejilla->Set_TopRow(10);
    Desplazar_con_Boton(*rejilla, B_Subir1); // 9 ya es múltiplo
    EXPECT_EQ(rejilla->TopRow(), 9);
    Desplazar_con_Boton(*rejilla, B_BajarVarios); // 13, ajustada a 12
    EXPECT_EQ(rejilla->TopRow(), 12);
}

TEST(Panel_Botones, SaltoCeroNoDivide)
{
    auto rejilla = Rejilla_Alta(100, 4);
    // A zero step must leave the raw moves of one page (4 rows) untouched. Right then left returns
    // the grid to column 1.
    rejilla->SaltoMinimoArrAba = 0;
    rejilla->SaltoMinimoIzqDer = 0;
    rejilla->Set_TopRow(10);
    Desplazar_con_Boton(*rejilla, B_BajarVarios);
    EXPECT_EQ(rejilla->TopRow(), 14);
    Desplazar_con_Boton(*rejilla, B_SubirVarios);
    EXPECT_EQ(rejilla->TopRow(), 10);
    Desplazar_con_Boton(*rejilla, B_DerechaVarios);
    Desplazar_con_Boton(*rejilla, B_IzquierdaVarios);
    EXPECT_EQ(rejilla->LeftCol(), 1);
}

TEST(Panel_Botones, AjusteAlSaltoMinimoHorizontal)
{
    auto rejilla = Rejilla_Alta(10, 4, 20); // tres columnas visibles
    // Horizontal step of 4, with three columns visible per page.
    rejilla->SaltoMinimoIzqDer = 4;
    Desplazar_con_Boton(*rejilla, B_DerechaVarios); // 1 → 4; corto: 8 → 4 × 2 + 1
    EXPECT_EQ(rejilla->LeftCol(), 9);
    Desplazar_con_Boton(*rejilla, B_IzquierdaVarios); // 6 → 4 × 1 + 1
    EXPECT_EQ(rejilla->LeftCol(), 5);
    rejilla->Set_TopRow(3);
    Desplazar_con_Boton(*rejilla, B_Bajar1); // los verticales no mueven la columna
    EXPECT_EQ(rejilla->LeftCol(), 5);
}

// ---------------------------------------------------------------- teclado de letras

TEST(Panel_Letras, PosicionDeLasTeclas)
{
    struct caso {
        int posicion;
        QPoint esquina;
    };
    // The expected top-left corners of keys at positions 0, 10, 28 and 30.
    for (const caso &c : {caso{0, {3, 33}}, caso{10, {23, 73}}, caso{28, {363, 113}}, caso{30, {63, 153}}})
        EXPECT_EQ(Posicion_Tecla(c.posicion), c.esquina) << c.posicion;
    // Upper-case letters and digits have keys; '@' and lower-case letters do not.
    EXPECT_TRUE(Hay_Tecla(QLatin1Char('Q')));
    EXPECT_TRUE(Hay_Tecla(QLatin1Char('0')));
    EXPECT_FALSE(Hay_Tecla(QLatin1Char('@')));
    EXPECT_FALSE(Hay_Tecla(QLatin1Char('a')));
}

std::unique_ptr<tipo_rejilla> Rejilla_Orden(const QStringList &valores)
{
    // A header row "Valor" followed by one value per data row. The 5000 height keeps every row
    // visible.
    std::vector<QStringList> filas{{QStringLiteral("Valor")}};
    for (const QString &v : valores)
        filas.push_back({v});
    auto rejilla = Rejilla_de(filas);
    rejilla->Set_Height(5000);
    return rejilla;
}

TEST(Panel_Letras, ArbolYArco)
{
    auto rejilla = Rejilla_Orden({"ÁRBOL", "ARCO"});
    tipo_teclado_letras teclado;
    ASSERT_TRUE(teclado.Preparar(*rejilla));
    // 'A' is enabled as a first letter, but 'R' is not.
    EXPECT_TRUE(teclado.Habilitada(QLatin1Char('A')));
    EXPECT_FALSE(teclado.Habilitada(QLatin1Char('R')));
    EXPECT_TRUE(teclado.Añadir(*rejilla, QLatin1Char('A'))); // solo queda ARCO: se busca ya
    EXPECT_EQ(teclado.Preparar_Columna(*rejilla, 2), 1);
    // After the 'A' has been typed, only the letter that follows it, 'R', is enabled.
    EXPECT_TRUE(teclado.Habilitada(QLatin1Char('R')));
    EXPECT_FALSE(teclado.Habilitada(QLatin1Char('A')));
}

TEST(Panel_Letras, EnterAvisaYBusca)
{
    auto rejilla = Rejilla_Orden({"ÁRBOL", "ARCO", "BOTE"});
    tipo_teclado_letras teclado;
    teclado.Preparar(*rejilla);
    EXPECT_TRUE(teclado.Añadir(*rejilla, QLatin1Char('B')));
    QChar letra = QLatin1Char('x');
    QObject *emisor = nullptr;
    QObject enter;
    rejilla->OnClickLetra = [&](QObject *sender, QChar l) {
        emisor = sender;
        letra = l;
    };
    // Confirmar calls OnClickLetra with the given sender and QChar(0), and moves to BOTE, grid row
    // 3 counting the header.
    teclado.Confirmar(*rejilla, &enter);
    EXPECT_EQ(emisor, &enter);
    EXPECT_EQ(letra, QChar(0));
    EXPECT_EQ(rejilla->Row(), 3);
}

TEST(Panel_Letras, CuantosCandidatosQuedan)
{
    struct caso {
        const char *nombre;
        QStringList valores;
        QString tecleado;
        bool buscar;
        const char *habilitadas;
    };
    // Each case checks whether typing triggers an immediate search and which next letters are
    // enabled. Five distinct candidates search at once while six wait, repeated values count once,
    // and "B" alone, having no next letter, leaves only C enabled.
    for (const caso &c :
         {caso{"cinco_buscan", {"BA", "BB", "BC", "BD", "BE"}, "B", true, "ABCDE"},
          caso{"seis_esperan", {"BA", "BB", "BC", "BD", "BE", "BF"}, "B", false, "ABCDEF"},
          caso{"repetidos_cuentan_una_vez",
               {"BA", "BA", "BA", "BB", "BC", "BD", "BE", "BF"},
               "B",
               false,
               "ABCDEF"},
          caso{"cifras_y_espacio", {"1 A", "12", "1X", "1_", "1", "1ñ", "1Ñ"}, "1", true, "2NX"},
          caso{"cortas_fuera", {"B", "BC"}, "B", true, "C"}}) {
        auto rejilla = Rejilla_Orden(c.valores);
        tipo_teclado_letras teclado;
        teclado.Preparar(*rejilla);
        bool buscar = false;
        for (const QChar l : c.tecleado)
            buscar = teclado.Añadir(*rejilla, l);
        EXPECT_EQ(buscar, c.buscar) << c.nombre;
        QString habilitadas;
        // Only space through 'Z' is scanned, so lower case and '_' never appear in the result.
        for (char16_t k = u' '; k <= u'Z'; ++k)
            if (teclado.Habilitada(QChar(k)))
                habilitadas += QChar(k);
        // Spaces are removed from the expected text before comparing.
        EXPECT_EQ(habilitadas, QString::fromUtf8(c.habilitadas).remove(QLatin1Char(' '))) << c.nombre;
    }
}

// ---------------------------------------------------------------- botón de color

class Boton_Color : public ::testing::Test {
protected:
    tipo_datos_pintado_boton Datos()
    {
        // With the fixed meter, "Aceptar" measures 7 × 7 = 49 px wide and 13 high inside a 100 ×
        // 40 client area.
        tipo_datos_pintado_boton d;
        d.cliente = {0, 0, 100, 40};
        d.caption = QStringLiteral("Aceptar");
        d.MargenTexto = {1, 0, 1, 1};
        return d;
    }
    tipo_medidor_fijo medidor;
};

TEST_F(Boton_Color, PasosDelPintado)
{
    tipo_datos_pintado_boton d = Datos();
    const tipo_plan_pintado_boton normal = Planificar_Pintado_Boton(d, medidor);
    EXPECT_FALSE(normal.contorno_foco);
    // Unfocused: the frame is the whole client area and the fill is inset by 1.
    EXPECT_EQ(normal.rect_marco, (tipo_rectangulo{0, 0, 100, 40}));
    EXPECT_EQ(normal.rect_relleno, (tipo_rectangulo{1, 1, 99, 39}));
    // Contenido: el interior agrandado 1 = 0..100 × 0..40; texto de 13 de alto centrado.
    EXPECT_EQ(normal.rect_texto, (tipo_rectangulo{1, (39 - 13) / 2, 98, 39}));

    // The images are plain QSize values, which the fixed meter reads back as their sizes.
    d.glyph = QSize(10, 10);
    d.glyph_2 = QSize(4, 4);
    d.MargenGlyph_2 = {5, 6, 0, 0};
    const tipo_plan_pintado_boton suelto = Planificar_Pintado_Boton(d, medidor);
    d.pulsado = true;
    const tipo_plan_pintado_boton pulsado = Planificar_Pintado_Boton(d, medidor);
    EXPECT_TRUE(pulsado.pulsado);
    // Pressing does not change the fill; only the content moves.
    EXPECT_EQ(pulsado.rect_relleno, (tipo_rectangulo{1, 1, 99, 39}));
    EXPECT_EQ(suelto.rect_glyph, (tipo_rectangulo{0, 0, 10, 10}));
    EXPECT_EQ(suelto.pos_glyph_2, QPoint(5, 6));
    // Texto e imágenes del pulsado, un píxel a la derecha y abajo.
    EXPECT_EQ(pulsado.rect_glyph, suelto.rect_glyph->Desplazado(1, 1));
    EXPECT_EQ(pulsado.pos_glyph_2, QPoint(6, 7));
    EXPECT_EQ(pulsado.rect_texto, suelto.rect_texto.Desplazado(1, 1));

    d.pulsado = false;
    d.IsFocused = true;
    d.GlyphStretch = true;
    const tipo_plan_pintado_boton por_defecto = Planificar_Pintado_Boton(d, medidor);
    // Focused: the focus outline takes the whole client area and the fill shrinks to an inset of
    // 2. A stretched glyph then fills 1..97 × 1..37.
    EXPECT_EQ(por_defecto.contorno_foco, (tipo_rectangulo{0, 0, 100, 40}));
    EXPECT_EQ(por_defecto.rect_relleno, (tipo_rectangulo{2, 2, 98, 38}));
    EXPECT_EQ(por_defecto.rect_glyph, (tipo_rectangulo{1, 1, 97, 37}));
}

TEST_F(Boton_Color, AlineacionVerticalDelTexto)
{
    struct caso {
        tipo_alineacion_vertical v;
        bool wordwrap;
        int ancho_boton;
        int top;
    };
    // Texto de 7 letras (49 px). Rectángulo de texto: 0 .. 40 - 1 => alto 39.
    for (const caso &c :
         {caso{vTop, false, 100, 0}, caso{vMiddle, false, 100, 13}, caso{vBottom, false, 100, 39 - 13},
          // Con 14 px de ancho caben 2 letras por línea: 4 líneas = 52 > 39.
          caso{vMiddle, true, 17, (39 - 52) / 2}}) {
        tipo_datos_pintado_boton d = Datos();
        d.cliente = {0, 0, c.ancho_boton, 40};
        d.AlineacionVertical = c.v;
        d.wordwrap = c.wordwrap;
        EXPECT_EQ(Planificar_Pintado_Boton(d, medidor).rect_texto.top, c.top) << int(c.v);
    }
}

TEST(Boton_Color_Tamano, AutomaticoSegunLaImagen)
{
    struct caso {
        QSize habilitada, deshabilitada, esperado;
    };
    // A 20 × 10 image gives 24 × 14, adding 4 each way. A zero-width enabled image falls back to
    // the 50 × 50 disabled one, giving 54 × 54. With neither image usable, the 75 × 25 default is
    // kept.
    for (const caso &c : {caso{{20, 10}, {50, 50}, {24, 14}}, caso{{0, 10}, {50, 50}, {54, 54}},
                          caso{{}, {}, {75, 25}}, caso{{20, 0}, {0, 0}, {75, 25}}})
        EXPECT_EQ(Tamaño_Automatico_Boton(c.habilitada, c.deshabilitada, QSize(75, 25)), c.esperado);
}
} // namespace
