// Lógica de la rejilla avanzada: tabla de selección, valores marcados, borrado de filas y
// columnas, ajustes de tamaño y desplazamiento, y decisiones de dibujo.

#include "Rejilla_Pruebas.h"

#include <gtest/gtest.h>

#include <set>

namespace {
using tipo_celdas = std::set<std::pair<int, int>>; // (columna, fila)

tipo_celdas Seleccionadas(const tipo_rejilla &rejilla)
{
    // Scans every cell through Celda_Seleccionada, so each test compares the whole selection table
    // at once.
    tipo_celdas celdas;
    for (int c = 0; c < rejilla.ColCount(); ++c)
        for (int f = 0; f < rejilla.RowCount(); ++f)
            if (rejilla.Celda_Seleccionada(c, f))
                celdas.insert({c, f});
    return celdas;
}

tipo_celdas Fila_Entera(int fila, int columnas, int desde = 1)
{
    tipo_celdas celdas;
    // Columns start at `desde`, which is 1 by default and skips fixed column 0.
    for (int c = desde; c < columnas; ++c)
        celdas.insert({c, fila});
    return celdas;
}

TEST(Seleccion, AlCrearseLaCeldaActualEstaSeleccionada)
{
    tipo_rejilla rejilla;
    // A new grid has (1,1) current and selected.
    EXPECT_EQ(Seleccionadas(rejilla), (tipo_celdas{{1, 1}}));
    EXPECT_EQ(tipo_rejilla::Version(), QStringLiteral("1.01"));
}

TEST(Seleccion, UnicaSigueALaCeldaOALaFila)
{
    tipo_rejilla rejilla(4, 6);
    rejilla.FocusCell(2, 3);
    EXPECT_EQ(Seleccionadas(rejilla), (tipo_celdas{{2, 3}}));
    rejilla.opciones.seleccion_fila = true;
    rejilla.FocusCell(1, 4);
    // In row mode, every non-fixed column of the focused row is selected.
    EXPECT_EQ(Seleccionadas(rejilla), Fila_Entera(4, 4));
    EXPECT_FALSE(rejilla.SelectCell(0, 2)); // columna fija
    EXPECT_FALSE(rejilla.SelectCell(2, 0)); // fila fija
    // Selecting a fixed cell fails and leaves the current row at 4.
    EXPECT_EQ(rejilla.Row(), 4);
}

TEST(Seleccion, MultipleSinFilaAlternaSalvoLaUltima)
{
    tipo_rejilla rejilla(4, 6);
    rejilla.Set_TipoSeleccion(tmultiple);
    rejilla.FocusCell(2, 2);
    rejilla.FocusCell(3, 4);
    // In multiple mode the starting cell (1,1) stays selected, and each focus toggles its cell.
    EXPECT_EQ(Seleccionadas(rejilla), (tipo_celdas{{1, 1}, {2, 2}, {3, 4}}));
    rejilla.FocusCell(2, 2); // una de varias: se quita
    rejilla.FocusCell(1, 1);
    EXPECT_EQ(Seleccionadas(rejilla), (tipo_celdas{{3, 4}}));
    rejilla.FocusCell(3, 4); // la única: se queda
    EXPECT_EQ(Seleccionadas(rejilla), (tipo_celdas{{3, 4}}));
    rejilla.Set_TipoSeleccion(tunica); // vuelve a la celda actual
    EXPECT_EQ(Seleccionadas(rejilla), (tipo_celdas{{3, 4}}));
}

TEST(Seleccion, MultipleConFilaAlternaSalvoLaUltima)
{
    tipo_rejilla rejilla(3, 6);
    rejilla.opciones.seleccion_fila = true;
    rejilla.Set_TipoSeleccion(tmultiple);
    // The starting row is cleared first so that row 2 begins as the only selection.
    rejilla.Borrar_Tabla_Seleccion();
    rejilla.FocusCell(1, 2);
    rejilla.FocusCell(1, 2); // la única fila: se queda
    EXPECT_EQ(Seleccionadas(rejilla), Fila_Entera(2, 3));
    rejilla.FocusCell(2, 5);
    tipo_celdas dos = Fila_Entera(2, 3);
    dos.merge(Fila_Entera(5, 3));
    EXPECT_EQ(Seleccionadas(rejilla), dos);
    rejilla.FocusCell(1, 2); // una de dos: se quita
    EXPECT_EQ(Seleccionadas(rejilla), Fila_Entera(5, 3));
}

TEST(Seleccion, ArrastreYRango)
{
    tipo_rejilla rejilla(5, 8);
    rejilla.FocusCell(1, 2);
    rejilla.Arrastrar_Seleccion(2, 3);
    EXPECT_EQ(Seleccionadas(rejilla), (tipo_celdas{{1, 2}, {2, 2}, {1, 3}, {2, 3}}));
    // Selection returns left, top, right, bottom: columns 1–2 by rows 2–3.
    EXPECT_EQ(rejilla.Selection(), (tipo_rango_celdas{1, 2, 2, 3}));
    rejilla.Seleccionar_Rango({3, 6, 40, 90}); // recortado a la tabla
    // {3, 6, 40, 90} is cut to the 5 × 8 grid, leaving columns 3–4 by rows 6–7.
    EXPECT_EQ(Seleccionadas(rejilla), (tipo_celdas{{3, 6}, {4, 6}, {3, 7}, {4, 7}}));
    EXPECT_FALSE(rejilla.Celda_Seleccionada(30, 60));
    EXPECT_FALSE(rejilla.Celda_Seleccionada(-1, 6));
    rejilla.Borrar_Tabla_Seleccion();
    EXPECT_TRUE(Seleccionadas(rejilla).empty());
}

TEST(Seleccion, LaTablaCreceConLaRejilla)
{
    tipo_rejilla rejilla(2, 2);
    rejilla.Set_RowCount(40);
    rejilla.Set_ColCount(30);
    // Cells added by Set_RowCount and Set_ColCount can be selected too.
    rejilla.Seleccionar_Rango({29, 39, 29, 39});
    EXPECT_TRUE(rejilla.Celda_Seleccionada(29, 39));
}

TEST(Filas, EliminarMueveTextosYSeleccion)
{
    auto rejilla = Rejilla_de({{"T", "U"}, {"a", "1"}, {"b", "2"}, {"c", "3"}});
    rejilla->Set_TipoSeleccion(tmultiple);
    rejilla->FocusCell(1, 3);
    rejilla->Eliminar_Fila(1);
    EXPECT_EQ(Columna_Datos(*rejilla, 0), QStringList({"b", "c"}));
    // Deleting row 1 moves the later rows up, and the selection of "c" moves from row 3 to row 2.
    EXPECT_TRUE(rejilla->Celda_Seleccionada(1, 2)); // la de "c" subió con su fila
    EXPECT_FALSE(rejilla->Celda_Seleccionada(1, 3));
    rejilla->Eliminar_Fila(2);
    // The last data row is cleared instead of removed, so one fixed and one data row remain.
    rejilla->Eliminar_Fila(1); // la última fila de datos se vacía
    EXPECT_EQ(rejilla->RowCount(), 2);
    EXPECT_EQ(rejilla->Fila(1), QStringList({"", ""}));
    EXPECT_EQ(rejilla->Fila(0), QStringList({"T", "U"}));
    // Out-of-range indices are ignored.
    rejilla->Eliminar_Fila(9);
    rejilla->Eliminar_Fila(-1);
    EXPECT_EQ(rejilla->RowCount(), 2);
}

TEST(Filas, EliminarColumna)
{
    auto rejilla = Rejilla_de({{"F", "A", "B"}, {"0", "a", "b"}}, 1, 1);
    rejilla->Set_ColWidths(2, 99);
    rejilla->Eliminar_Columna(1);
    EXPECT_EQ(rejilla->Fila(1), QStringList({"0", "b"}));
    // Widths move with their columns: column 2's 99 becomes column 1's.
    EXPECT_EQ(rejilla->ColWidths(1), 99);
    rejilla->Eliminar_Columna(1); // la única columna no fija se vacía
    EXPECT_EQ(rejilla->ColCount(), 2);
    EXPECT_EQ(rejilla->Fila(0), QStringList({"F", ""}));
}

TEST(Filas, AjustarFilasYBorrar)
{
    auto rejilla = Rejilla_de({{"T", "U"}, {"a", "1"}, {"b", "2"}}, 1, 1);
    rejilla->Ajustar_Filas();
    EXPECT_EQ(rejilla->RowCount(), 2);
    rejilla->Ajustar_Filas();
    EXPECT_EQ(rejilla->RowCount(), 2);
    // Ajustar_Filas gives two rows with a blank data row, and a second call changes nothing.
    EXPECT_EQ(rejilla->Fila(1), QStringList({"", ""}));

    struct caso {
        bool cabecera, fijas;
        QStringList fila0, fila1;
    };
    // Each case shows what Borrar_SG clears. Neither flag clears only data cells and keeps the
    // fixed "a". cabecera also clears the header's non-fixed "U". fijas also clears the fixed
    // column of data rows. Both flags clear everything. The row count stays 2 in every case.
    for (const caso &c : {caso{false, false, {"T", "U"}, {"a", ""}}, caso{true, false, {"T", ""}, {"a", ""}},
                          caso{false, true, {"T", "U"}, {"", ""}}, caso{true, true, {"", ""}, {"", ""}}}) {
        auto r = Rejilla_de({{"T", "U"}, {"a", "1"}}, 1, 1);
        r->Borrar_SG(c.cabecera, c.fijas);
        EXPECT_EQ(r->Fila(0), c.fila0);
        EXPECT_EQ(r->Fila(1), c.fila1);
        EXPECT_EQ(r->RowCount(), 2);
    }
}

TEST(Marcadas, AnadirQuitarYBuscar)
{
    tipo_rejilla rejilla;
    // 25 additions of i % 12 yield 12 entries: duplicates are ignored.
    for (int i = 0; i < 25; ++i)
        rejilla.Añadir_Celda_Marcada(QString::number(i % 12));
    EXPECT_EQ(rejilla.NUMERO_CELDAS_MARCADAS(), 12);
    EXPECT_TRUE(rejilla.Celda_Marcada(QStringLiteral("11")));
    EXPECT_FALSE(rejilla.Celda_Marcada(QStringLiteral("12")));
    rejilla.Borrar_Celda_Marcada(QStringLiteral("3"));
    EXPECT_FALSE(rejilla.Celda_Marcada(QStringLiteral("3")));
    EXPECT_EQ(rejilla.NUMERO_CELDAS_MARCADAS(), 11);
    rejilla.Borrar_Celdas_Marcadas();
    EXPECT_EQ(rejilla.NUMERO_CELDAS_MARCADAS(), 0);
}

TEST(Tamano, AjustarAlContenido)
{
    struct caso {
        const char *nombre;
        TScrollStyle barras;
        bool borde;
        int ancho_inicial, alto_inicial;
        int ancho, alto;
    };
    // 3 columnas de 64 (una oculta) y 4 filas de 24 con líneas de 1 píxel.
    for (const caso &c : {caso{"sin_barras", ssNone, true, 500, 500, 2 + 2 * 65, 2 + 4 * 25},
                          caso{"con_barras", ssBoth, true, 500, 500, 2 + 2 * 65 + 17, 2 + 4 * 25 + 19},
                          caso{"sin_borde", ssHorizontal, false, 500, 500, 2 * 65, 4 * 25 + 19},
                          caso{"para_al_llegar", ssNone, true, 60, 30, 2 + 65, 2 + 2 * 25}}) {
        tipo_rejilla rejilla(3, 4);
        rejilla.Set_ColWidths(1, -1);
        rejilla.ScrollBars = c.barras;
        rejilla.borde_simple = c.borde;
        rejilla.Set_Width(c.ancho_inicial);
        rejilla.Set_Height(c.alto_inicial);
        rejilla.Set_AjustarTamaño(true);
        EXPECT_EQ(rejilla.Width(), c.ancho) << c.nombre;
        EXPECT_EQ(rejilla.Height(), c.alto) << c.nombre;
    }
    tipo_rejilla abajo(3, 2);
    abajo.Set_Geometria(QRect(10, 100, 320, 300));
    abajo.ScrollBars = ssNone;
    abajo.Set_AjustarTamañoAbajo(false);
    // Keeping the bottom edge: the old bottom is 100 + 300 = 400, so the new 52 px height puts the
    // top at 348. Width is 2 + 3 × 65 = 197.
    EXPECT_EQ(abajo.Geometria(), QRect(10, 348, 2 + 3 * 65, 52));
}

// Las medidas se dan con la letra de diseño y se leen en píxeles a la escala de la letra: antes y
// después de fijar la escala, las ocultas siguen ocultas y el ajuste al contenido las sigue.
TEST(Tamano, LasMedidasCrecenConLaEscala)
{
    struct caso {
        double escala;
        int ancho, alto, barra_vertical, barra_horizontal;
    };
    // Scaled sizes round to the nearest pixel, with halves going up: 20 × 13/9 ≈ 28.9 gives 29,
    // and 17 × 1.5 = 25.5 gives 26.
    for (const caso &c : {caso{1.0, 100, 20, 17, 19}, caso{13.0 / 9.0, 144, 29, 25, 27},
                          caso{1.5, 150, 30, 26, 29}, caso{2.0, 200, 40, 34, 38}}) {
        tipo_rejilla rejilla(3, 4);
        rejilla.Set_DefaultRowHeight(20);
        rejilla.Set_ColWidths(0, 100);
        rejilla.Set_ColWidths(1, -1);
        rejilla.Set_Escala(c.escala);
        rejilla.Set_ColWidths(2, 100); // después de la escala, también de diseño
        rejilla.ScrollBars = ssBoth;
        EXPECT_EQ(rejilla.ColWidths(0), c.ancho) << c.escala;
        EXPECT_EQ(rejilla.ColWidths(1), -1) << c.escala;
        EXPECT_EQ(rejilla.ColWidths(2), c.ancho) << c.escala;
        EXPECT_EQ(rejilla.RowHeights(3), c.alto) << c.escala;
        EXPECT_EQ(rejilla.DefaultRowHeight(), c.alto) << c.escala;
        EXPECT_EQ(rejilla.Ancho_Barra_Vertical(), c.barra_vertical) << c.escala;
        EXPECT_EQ(rejilla.Alto_Barra_Horizontal(), c.barra_horizontal) << c.escala;
        rejilla.Set_Geometria(QRect(0, 0, 2000, 2000));
        rejilla.Set_AjustarTamaño(true);
        // Only two columns count, because column 1 stays hidden at -1 after scaling.
        EXPECT_EQ(rejilla.Width(), 2 + 2 * (c.ancho + 1) + c.barra_vertical) << c.escala;
        EXPECT_EQ(rejilla.Height(), 2 + 4 * (c.alto + 1) + c.barra_horizontal) << c.escala;
        EXPECT_EQ(rejilla.Ancho_Cliente(), rejilla.Width() - 2 - c.barra_vertical) << c.escala;
    }
}

TEST(Desplazamiento, AjustarSeleccionLlenaElControl)
{
    // 10 columnas de 64 + línea: 65 cada una; el control mide 2 + 17 + 4 × 65.
    tipo_rejilla rejilla(10, 10);
    rejilla.Set_Width(2 + 17 + 4 * 65);
    rejilla.Set_Height(2 + 19 + 4 * 25);
    struct caso {
        int pedida, primera;
    };
    // Desde la 9: fija + 9 = 130 < 279; con la 8 y la 7 son 260 y con la 6, 325 ≥ 279.
    for (const caso &c : {caso{9, 7}, caso{3, 3}, caso{1, 1}})
        EXPECT_EQ(rejilla.Ajustar_Seleccion_Columna(c.pedida), c.primera) << c.pedida;
    // Row 9 is likewise pulled back to 7 so the control fills. Asking for 2 makes it the top row.
    for (const caso &c : {caso{9, 7}, caso{2, 2}})
        EXPECT_EQ(rejilla.Ajustar_Seleccion_Fila(c.pedida), c.primera) << c.pedida;
    EXPECT_EQ(rejilla.TopRow(), 2);
}

TEST(Propiedades, SettersQueRecortanOIgnoran)
{
    tipo_rejilla rejilla(4, 4);
    rejilla.Set_AnchoBordeSelect(0);
    rejilla.Set_AnchoBordeSelect(-3);
    // Widths of zero or less are ignored, and the default 2 remains.
    EXPECT_EQ(rejilla.AnchoBordeSelect(), 2);
    rejilla.Set_AnchoBordeSelect(5);
    EXPECT_EQ(rejilla.AnchoBordeSelect(), 5);
    rejilla.Set_ColumnaBusqueda(10);
    // Clipped to the last column, 3.
    EXPECT_EQ(rejilla.ColumnaBusqueda(), 3);
    int repintados = 0;
    rejilla.al_repintar = [&repintados] { ++repintados; };
    rejilla.Set_SelectedColor(_COLOR_BLANCO);
    // Setting the colour already in use does not call al_repintar; a real change calls it once.
    EXPECT_EQ(repintados, 0);
    rejilla.Set_SelectedColor(_COLOR_ROJO);
    EXPECT_EQ(repintados, 1);
}

// ---------------------------------------------------------------- dibujo

class Dibujo : public ::testing::Test {
protected:
    Dibujo() : rejilla(Rejilla_de({{"", "Título"}, {"1", "uno"}, {"2", "dos"}}, 1, 1))
    {
        rejilla->opciones.seleccion_fila = true;
        // One fixed row and one fixed column; row selection with focus on (1,1) selects data row
        // 1.
        rejilla->FocusCell(1, 1);
    }
    tipo_dibujo_celda Celda(int columna, int fila, int ancho = 64, int alto = 24)
    {
        const tipo_estado_celda estado{false, false,
                                       columna < rejilla->FixedCols() || fila < rejilla->FixedRows()};
        return rejilla->Dibujo_Celda(columna, fila, {0, 0, ancho, alto}, estado, medidor);
    }
    std::unique_ptr<tipo_rejilla> rejilla;
    tipo_medidor_fijo medidor;
};

TEST_F(Dibujo, ColoresYFuentesSegunLaCelda)
{
    rejilla->FixedColor = 0x111111;
    rejilla->Set_FixedColorTitulo(0x222222);
    rejilla->Set_SelectedColor(0x333333);
    rejilla->Color = 0x444444;
    struct caso {
        int columna, fila;
        tipo_color fondo;
        tipo_color letra;
    };
    // Fixed cells use FixedColor, except the header above a data column, which uses
    // FixedColorTitulo. The selected row draws white text on the selected colour, and other data
    // cells use Color with black text.
    for (const caso &c : {caso{0, 0, 0x111111, _COLOR_NEGRO}, caso{0, 1, 0x111111, _COLOR_NEGRO},
                          caso{1, 0, 0x222222, _COLOR_NEGRO}, caso{1, 1, 0x333333, _COLOR_BLANCO},
                          caso{1, 2, 0x444444, _COLOR_NEGRO}}) {
        const tipo_dibujo_celda d = Celda(c.columna, c.fila);
        EXPECT_EQ(d.fondo, c.fondo) << c.columna << "," << c.fila;
        EXPECT_EQ(d.fuente.color, c.letra) << c.columna << "," << c.fila;
    }
    // Cada clase de celda pasa por su evento.
    auto evento = [](tipo_color color) {
        return [color](QObject *, int, int, tipo_estado_celda, tipo_color &fondo, tipo_fuente &) {
            fondo = color;
        };
    };
    rejilla->OnGetColorCeldaFija = evento(0xAAAAAA);
    rejilla->OnGetColorCeldaSelect = evento(0xBBBBBB);
    rejilla->OnGetColorCelda = evento(0xCCCCCC);
    EXPECT_EQ(Celda(1, 0).fondo, 0xAAAAAAu);
    EXPECT_EQ(Celda(1, 1).fondo, 0xBBBBBBu);
    EXPECT_EQ(Celda(1, 2).fondo, 0xCCCCCCu);
}

TEST_F(Dibujo, PosicionDelTexto)
{
    struct caso {
        tipo_alineacion_horizontal h;
        TAlineacion_Vertical v;
        bool rtl;
        int x, y;
    };
    // "dos": 21 × 13 en un rectángulo de texto de 1..63 × 1..23.
    for (const caso &c :
         {caso{taLeftJustify, avTop, false, 1, 1}, caso{taRightJustify, avMiddle, false, 42, 5},
          caso{taCenter, avBottom, false, 1 + 31 - 10, 10}, caso{taLeftJustify, avMiddle, true, 42, 5},
          caso{taRightJustify, avTop, true, 1, 1}}) {
        rejilla->derecha_a_izquierda = c.rtl;
        rejilla->OnGetAlineacionCelda = [c](QObject *, int, int, tipo_estado_celda,
                                            tipo_alineacion_horizontal &h, TAlineacion_Vertical &v, bool &) {
            h = c.h;
            v = c.v;
        };
        const tipo_dibujo_celda d = Celda(1, 2);
        EXPECT_EQ(d.texto, QStringLiteral("dos"));
        EXPECT_EQ(d.texto_x, c.x);
        EXPECT_EQ(d.texto_y, c.y);
    }
}

TEST_F(Dibujo, MarcaCirculoMueveElTexto)
{
    rejilla->MarcaCelda = tcirculo;
    rejilla->Añadir_Celda_Marcada(QStringLiteral("dos"));
    const tipo_dibujo_celda d = Celda(1, 2);
    EXPECT_TRUE(d.marca);
    // The circle mark pushes the text start to 21, and the mark ends at or before it.
    EXPECT_EQ(d.rect_texto.left, 21);
    EXPECT_EQ(d.texto_x, 21);
    EXPECT_LE(d.rect_marca.right, 21);
    EXPECT_FALSE(Celda(1, 1).marca);
}

TEST_F(Dibujo, BordeDeSeleccionAlrededorDelBloque)
{
    auto rejilla_ancha = Rejilla_de({{"", "a", "b", "c", "d"}, {"1", "x", "y", "z", "w"}}, 1, 1);
    rejilla_ancha->opciones.seleccion_fila = true;
    rejilla_ancha->FocusCell(1, 1);
    rejilla_ancha->Set_ColWidths(3, -1);
    auto lados = [&](int columna) {
        const tipo_dibujo_celda d = rejilla_ancha->Dibujo_Celda(columna, 1, {0, 0, 64, 24}, {}, medidor);
        std::set<std::string> s;
        for (const tipo_rectangulo &r : d.lineas_borde) {
            if (r.Ancho() == 1 && r.left < 2)
                s.insert("izquierda");
            else if (r.Ancho() == 1)
                s.insert("derecha");
            else if (r.top < 2)
                s.insert("arriba");
            else
                s.insert("abajo");
        }
        EXPECT_EQ(d.lineas_borde.size(), 2 * s.size()); // grosor 2
        return s;
    };
    EXPECT_EQ(lados(1), (std::set<std::string>{"izquierda", "arriba", "abajo"}));
    // With column 3 hidden, column 4 is the row's last visible column and carries the right side.
    EXPECT_EQ(lados(2), (std::set<std::string>{"arriba", "abajo"})); // la 3 oculta: vecina la 4
    EXPECT_EQ(lados(4), (std::set<std::string>{"derecha", "arriba", "abajo"}));
    rejilla_ancha->Set_UsarBordeSelectCell(false);
    EXPECT_TRUE(rejilla_ancha->Dibujo_Celda(1, 1, {0, 0, 64, 24}, {}, medidor).lineas_borde.empty());
    // El grosor no pasa de la mitad de la celda.
    rejilla_ancha->Set_UsarBordeSelectCell(true);
    rejilla_ancha->Set_AnchoBordeSelect(50);
    // A 6 px cell caps the width of 50 at 3. Three sides times three lines gives 9.
    EXPECT_EQ(rejilla_ancha->Dibujo_Celda(1, 1, {0, 0, 64, 6}, {}, medidor).lineas_borde.size(), 3u * 3u);
}

TEST_F(Dibujo, CeldasOcultasYTamanosNegativos)
{
    rejilla->Set_ColWidths(1, -1);
    EXPECT_FALSE(Celda(1, 1).dibujar);
    rejilla->Set_ColWidths(1, 64);
    // A zero-size rectangle is still drawn, with width 0.
    const tipo_dibujo_celda d = rejilla->Dibujo_Celda(1, 2, {10, 10, 0, 0}, {}, medidor);
    EXPECT_TRUE(d.dibujar);
    EXPECT_EQ(d.ancho, 0);
}

TEST_F(Dibujo, CeldaDeImagen)
{
    struct caso {
        const char *nombre;
        tipo_foto foto;
        QString pie;
        int ancho, alto;
        tipo_rectangulo foto_esperada;
        tipo_rectangulo pie_esperado;
    };
    // Celda 102 × 52: área de 100 × 51 sin pie; con una línea de pie (13) la franja empieza en 38.
    // 50 × 100 en 100 × 51 da 25,5 de ancho, que se redondea al par: 26.
    for (const caso &c :
         {caso{"apaisada", QSize(200, 50), "", 102, 52, {1, 14, 101, 39}, {}},
          caso{"vertical", QSize(50, 100), "", 102, 52, {38, 1, 64, 52}, {}},
          caso{"con_pie", QSize(200, 50), "pie", 102, 52, {1, 7, 101, 32}, {1, 38, 101, 51}},
          caso{"pie_de_dos_lineas", tipo_foto{}, "a\rb", 102, 52, {}, {1, 25, 101, 51}},
          caso{"imagen_0x0", QSize(0, 0), "", 102, 52, {}, {}},
          caso{"celda_diminuta", QSize(10, 10), "muy\rlargo\rpie", 4, 4, {1, 1, 2, 2}, {1, 1, 3, 3}}}) {
        rejilla->OnGetFotoCelda = [&c](QObject *, int, int, tipo_foto &foto, TMejor_Calidad &calidad,
                                       QString &pie) {
            foto = c.foto;
            pie = c.pie;
            calidad = tfoto_grande_halftone;
        };
        const tipo_dibujo_celda d = Celda(1, 1, c.ancho, c.alto);
        EXPECT_TRUE(d.es_foto) << c.nombre;
        EXPECT_TRUE(d.halftone) << c.nombre;
        EXPECT_EQ(d.rect_foto, c.foto_esperada) << c.nombre;
        EXPECT_EQ(d.rect_pie, c.pie_esperado) << c.nombre;
        EXPECT_FALSE(d.lineas_borde.empty()) << c.nombre; // la celda está seleccionada
    }
    // Sin imagen ni texto, la celda es normal.
    rejilla->OnGetFotoCelda = [](QObject *, int, int, tipo_foto &, TMejor_Calidad &, QString &) {};
    EXPECT_FALSE(Celda(1, 2).es_foto);
    EXPECT_EQ(Celda(1, 2).texto, QStringLiteral("dos"));
}
} // namespace

namespace {
TEST(Ampliar, CreceAlTeclearYVuelveAlPulsarOAlSalir)
{
    std::vector<QStringList> filas{{"Nombre"}};
    // Thirty rows "N00" to "N29" under one fixed header row.
    for (int i = 0; i < 30; ++i)
        filas.push_back({QStringLiteral("N%1").arg(i, 2, 10, QLatin1Char('0'))});
    auto rejilla = Rejilla_de(filas);
    rejilla->Set_Geometria(QRect(0, 50, 200, 100));
    rejilla->alto_pantalla = 800;
    rejilla->alto_padre = 600;
    rejilla->Redimensionado();
    EXPECT_EQ(rejilla->ampliar_SG.altura_SG_inicial, 100);
    // The maximum height is the parent height minus the grid's top (50) and a margin of 24.
    EXPECT_EQ(rejilla->ampliar_SG.altura_SG_maxima, 600 - 50 - 24);
    rejilla->AmpliarSG = true;
    rejilla->Set_ColumnaBusqueda(0);
    rejilla->opciones.seleccion_fila = true;
    int al_frente = 0;
    rejilla->al_traer_al_frente = [&al_frente] { ++al_frente; };

    rejilla->Tecla_Pulsada(QLatin1Char('n'), false);
    EXPECT_EQ(al_frente, 1);
    // Ajustada al contenido dentro del alto máximo: filas hasta pasar 526, más la barra.
    EXPECT_EQ(rejilla->Height(), 2 + 21 * 25 + 19);
    EXPECT_TRUE(rejilla->ampliar_SG.reducir); // la fila buscada se pulsó
    // La pulsación siguiente la devuelve a su alto.
    rejilla->FocusCell(0, 25);
    EXPECT_EQ(rejilla->Height(), 100);
    // On restore, the focused row becomes TopRow unless it lies past the last full page.
    EXPECT_EQ(rejilla->TopRow(), std::min(25, 31 - 1 - rejilla->VisibleRowCount() + 1));

    rejilla->Tecla_Pulsada(QLatin1Char('n'), false);
    // Leaving after a second enlargement also restores the initial 100 px height.
    rejilla->Salir();
    EXPECT_EQ(rejilla->Height(), 100);
}
} // namespace
