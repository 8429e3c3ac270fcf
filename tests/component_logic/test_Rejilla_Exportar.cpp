// Tabla HTML con su hoja de estilos, caracteres especiales y texto del portapapeles.

#include "Rejilla_Pruebas.h"

#include <gtest/gtest.h>

namespace {
TEST(Codigo_HTML, TablaConEstilosCompartidos)
{
    // One fixed row and one fixed column frame the data; column 3 and the last row are hidden
    // below, so the expected HTML leaves them out.
    auto rejilla = Rejilla_de({{"", "Nombre", "Edad", "oculta"},
                               {"1", "Ana <b>", "", "x"},
                               {"2", "Luis & co", "40", "y"},
                               {"3", "fila sin alto", "9", "z"}},
                              1, 1);
    rejilla->Set_ColWidths(3, -1);
    rejilla->Set_RowHeights(3, 0);
    // Alignment is asked for every exported cell, fixed ones included (the Edad header gets right
    // and bottom), but the state passed is never fixed, selected or focused.
    rejilla->OnGetAlineacionCelda = [](QObject *, int, int columna, tipo_estado_celda estado,
                                       tipo_alineacion_horizontal &h, TAlineacion_Vertical &v, bool &) {
        EXPECT_FALSE(estado.fija || estado.seleccionada || estado.enfocada);
        if (columna == 2) {
            h = taRightJustify;
            v = avBottom;
        }
    };
    // Colours here reach data cells only: the Edad header keeps the fixed grey F0F0F0 in estilo_2,
    // while the data cell 40 takes yellow, blue, bold and italic.
    rejilla->OnGetColorCelda = [](QObject *, int, int columna, tipo_estado_celda, tipo_color &fondo,
                                  tipo_fuente &fuente) {
        if (columna == 2) {
            fondo = 0xFFEE00;
            fuente.color = _COLOR_AZUL;
            fuente.negrita = fuente.cursiva = true;
        }
    };
    // Prefilled to show that Codigo_HTML replaces the style sheet instead of appending to it.
    QString estilos = QStringLiteral("se vacía");
    const QString html = rejilla->Codigo_HTML(3, estilos, 2);
    // Cells with the same look share one class, numbered by first use, so estilo_1 serves the
    // Nombre header and both row labels. Spaces become &nbsp; and < and > are escaped, while empty
    // cells and the top-left corner get no class.
    EXPECT_EQ(html, QStringLiteral("  <table border=\"3\">\r\n"
                                   "  <tr>\r\n"
                                   "    <th scope=\"row\">&nbsp;</th>\r\n"
                                   "    <th scope=\"col\" class=\"estilo_1\">Nombre</th>\r\n"
                                   "    <th scope=\"col\" class=\"estilo_2\">Edad</th>\r\n"
                                   "  </tr>\r\n"
                                   "  <tr>\r\n"
                                   "    <th scope=\"row\" class=\"estilo_1\">1</th>\r\n"
                                   "    <th class=\"estilo_3\">Ana&nbsp;&lt;b&gt;</th>\r\n"
                                   "    <th>&nbsp;</th>\r\n"
                                   "  </tr>\r\n"
                                   "  <tr>\r\n"
                                   "    <th scope=\"row\" class=\"estilo_1\">2</th>\r\n"
                                   "    <th class=\"estilo_3\">Luis&nbsp;&&nbsp;co</th>\r\n"
                                   "    <th class=\"estilo_4\">40</th>\r\n"
                                   "  </tr>\r\n"
                                   "  </table>\r\n"));
    // Builds one expected CSS block; extra holds the font-style and font-weight lines, present
    // only when the cell set them.
    auto estilo = [](int n, const char *h, const char *v, const char *fondo, const char *color,
                     const char *extra) {
        return QStringLiteral(
                   "*.estilo_%1\r\n{\r\ntext-align: %2;\r\nvertical-align: %3;\r\nbackground-color: #%4;\r\n"
                   "color: #%5;\r\nfont-family: Arial;\r\nfont-size: 12px;\r\n%6}\r\n")
            .arg(n)
            .arg(QLatin1String(h), QLatin1String(v), QLatin1String(fondo), QLatin1String(color),
                 QLatin1String(extra));
    };
    EXPECT_EQ(estilos, estilo(1, "left", "middle", "F0F0F0", "000000", "") +
                           estilo(2, "right", "bottom", "F0F0F0", "000000", "") +
                           estilo(3, "left", "middle", "FFFFFF", "000000", "") +
                           estilo(4, "right", "bottom", "FFEE00", "0000FF",
                                  "font-style: italic;\r\nfont-weight: bold;\r\n"));
}

TEST(Codigo_HTML, LasCeldasFijasPasanPorSuEvento)
{
    auto rejilla = Rejilla_de({{"T", "U"}, {"a", "b"}}, 1, 1);
    // Fixed cells take their colour from OnGetColorCeldaFija, which gives two styles: the fixed
    // one in 123456 and the white one for data cell b.
    rejilla->OnGetColorCeldaFija = [](QObject *, int, int, tipo_estado_celda, tipo_color &fondo,
                                      tipo_fuente &) { fondo = 0x123456; };
    QString estilos;
    rejilla->Codigo_HTML(0, estilos, 0);
    EXPECT_TRUE(estilos.contains(QStringLiteral("background-color: #123456;")));
    EXPECT_TRUE(estilos.contains(QStringLiteral("background-color: #FFFFFF;")));
    EXPECT_EQ(estilos.count(QStringLiteral("*.estilo_")), 2);
}

TEST(Codigo_HTML, RejillaVacia)
{
    auto rejilla = Rejilla_de({});
    QString estilos = QStringLiteral("x");
    // With no cells, only the table tags are written and the style sheet is emptied.
    EXPECT_EQ(rejilla->Codigo_HTML(-1, estilos, 255),
              QStringLiteral("  <table border=\"-1\">\r\n  </table>\r\n"));
    EXPECT_TRUE(estilos.isEmpty());
}

TEST(Portapapeles, FilasConTabuladoresYSaltos)
{
    // Column 2 is hidden, yet the cases below still copy c, f and V from it.
    auto rejilla = Rejilla_de({{"T", "U", "V"}, {"a", "b", "c"}, {"d", "", "f"}});
    rejilla->Set_ColWidths(2, -1);
    struct caso {
        int fi, ff, ci, cf;
        bool apostrofe;
        QString texto;
    };
    // Each cell is followed by a tab and each row by CR LF, and the apostrophe flag puts ' before
    // a and b. A first row after the last row gives empty text, and rows -5..0 and columns 2..99
    // are clamped to the grid.
    for (const caso &c : {caso{1, 1, 0, 1, false, "a\tb\t\r\n"}, caso{1, 1, 0, 1, true, "'a\t'b\t\r\n"},
                          caso{1, 2, 1, 2, false, "b\tc\t\r\n\tf\t\r\n"}, caso{2, 1, 0, 2, false, ""},
                          caso{-5, 0, 2, 99, false, "V\t\r\n"}}) {
        EXPECT_EQ(rejilla->Texto_Portapapeles(c.fi, c.ff, c.ci, c.cf, c.apostrofe), c.texto);
    }
}
} // namespace
