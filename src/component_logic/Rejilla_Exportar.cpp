// Exportaciones de la rejilla: tabla HTML con su hoja de estilos y texto para el portapapeles.

#include "Gestion_de_HTML_XML_RTF.h"
#include "Logica_Rejilla.h"

#include <algorithm>
#include <vector>

namespace {
struct tipo_estilos {
    QString alineacion_horizontal;
    QString alineacion_vertical;
    tipo_color fondo_color = _COLOR_BLANCO;
    tipo_color fuente_color = _COLOR_NEGRO;
    // One CSS class's worth of cell appearance. The defaulted `==` lets `std::find` in
    // `Codigo_HTML` spot identical looks, so every cell that looks the same shares one `estilo_N`
    // class.
    QString fuente_family;
    qint16 fuente_size = 0;
    QString fuente_style;
    QString fuente_weight;
    bool operator==(const tipo_estilos &) const = default;
};

// Keeps only the low 24 bits and writes six uppercase, zero-padded hex digits, for example 0xFF
// gives "0000FF" and 0xC0C0C0 gives "C0C0C0".
QString Color_Hexadecimal(tipo_color color)
{
    return QStringLiteral("%1").arg(color & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper();
}
} // namespace

// Returns the table markup and, through `estilos_CSS`, the style sheet whose class numbers that
// markup refers to. Rows with height <= 0 and columns with width <= 0 are left out.
// `ampliar_fuentes_en_puntos` is added to every font size.
QString tipo_rejilla::Codigo_HTML(qint16 ancho_borde, QString &estilos_CSS, quint8 ampliar_fuentes_en_puntos)
{
    // Indexed by the horizontal alignment value, whose order is taLeftJustify, taRightJustify,
    // taCenter. `verticales` is likewise indexed by the vertical alignment value.
    static const QString horizontales[] = {QStringLiteral("left"), QStringLiteral("right"),
                                           QStringLiteral("center")};
    static const QString verticales[] = {QStringLiteral("top"), QStringLiteral("middle"),
                                         QStringLiteral("bottom")};
    static const QString cursiva = QStringLiteral("italic"), negrita = QStringLiteral("bold");
    const QString fin = QStringLiteral("\r\n");
    std::vector<tipo_estilos> estilos;

    // Works out a cell's look the same way painting would: the alignment event, then base colours
    // and fonts, then the colour event. It returns the 1-based number of that look, adding the
    // look when it is new. For example, the first cell gets 1, and a later cell with the same look
    // also gets 1.
    auto numero_estilo = [&](int columna, int fila) {
        tipo_alineacion_horizontal horizontal = taLeftJustify;
        TAlineacion_Vertical vertical = avMiddle;
        bool wordwrap = false;
        // A default-constructed state is passed to the events, since exporting has no selection or
        // focus to report.
        const tipo_estado_celda estado;
        if (OnGetAlineacionCelda)
            OnGetAlineacionCelda(emisor, fila, columna, estado, horizontal, vertical, wordwrap);
        tipo_color fondo = Color;
        tipo_fuente fuente = Font;
        // A cell in both a fixed row and a fixed column takes the fixed-column colours, because
        // the column branch is tested first.
        const bool fija = fila < filas_fijas || columna < columnas_fijas;
        if (columna < columnas_fijas) {
            fondo = FixedColor;
            fuente = fuente_fija;
        } else if (fila < filas_fijas) {
            fondo = color_fijo_titulo;
            fuente = fuente_fija_titulo;
        }
        const TColorEvent &evento = fija ? OnGetColorCeldaFija : OnGetColorCelda;
        if (evento)
            evento(emisor, fila, columna, estado, fondo, fuente);
        const tipo_estilos estilo{horizontales[horizontal],
                                  verticales[vertical],
                                  fondo,
                                  fuente.color,
                                  fuente.nombre,
                                  qint16(fuente.tamaño + ampliar_fuentes_en_puntos),
                                  fuente.cursiva ? cursiva : QString(),
                                  fuente.negrita ? negrita : QString()};
        // A linear search, so its cost grows with the number of distinct looks, not the number of
        // cells.
        const auto encontrado = std::find(estilos.begin(), estilos.end(), estilo);
        if (encontrado != estilos.end())
            return int(encontrado - estilos.begin()) + 1;
        estilos.push_back(estilo);
        return int(estilos.size());
    };

    QString html;
    // A rough 48 characters per cell plus 64 for the table tags, so most tables need no
    // reallocation while being built.
    html.reserve(qsizetype(RowCount()) * columnas * 48 + 64);
    html += QStringLiteral("  <table border=\"");
    html += QString::number(ancho_borde);
    html += QStringLiteral("\">\r\n");
    for (int f = 0; f < RowCount(); ++f) {
        if (RowHeights(f) <= 0)
            continue;
        html += QStringLiteral("  <tr>\r\n");
        for (int c = 0; c < columnas; ++c) {
            if (ColWidths(c) <= 0)
                continue;
            // Every cell is a `th`. Fixed columns are marked as row headers and the other cells of
            // fixed rows as column headers.
            if (c < columnas_fijas)
                html += QStringLiteral("    <th scope=\"row\"");
            else if (f < filas_fijas)
                html += QStringLiteral("    <th scope=\"col\"");
            else
                html += QStringLiteral("    <th");
            // `filas` is indexed row first, then column.
            const QString texto = Convertir_Texto_a_HTML(filas[size_t(f)][size_t(c)]);
            // Only cells with text get a class, so empty cells add no styles. They get `&nbsp;`
            // instead, so the cell is still drawn.
            if (!texto.isEmpty()) {
                html += QStringLiteral(" class=\"estilo_");
                html += QString::number(numero_estilo(c, f));
                html += QLatin1Char('"');
            }
            html += QLatin1Char('>');
            html += texto.isEmpty() ? QStringLiteral("&nbsp;") : texto;
            html += QStringLiteral("</th>\r\n");
        }
        html += QStringLiteral("  </tr>\r\n");
    }
    html += QStringLiteral("  </table>\r\n");

    // The sheet is rebuilt from scratch. Class `estilo_<i+1>` matches the number that
    // `numero_estilo` returned for position i.
    estilos_CSS.clear();
    for (size_t i = 0; i < estilos.size(); ++i) {
        const tipo_estilos &e = estilos[i];
        estilos_CSS += QStringLiteral("*.estilo_") + QString::number(i + 1) + fin + QLatin1Char('{') + fin;
        estilos_CSS += QStringLiteral("text-align: ") + e.alineacion_horizontal + QLatin1Char(';') + fin;
        estilos_CSS += QStringLiteral("vertical-align: ") + e.alineacion_vertical + QLatin1Char(';') + fin;
        estilos_CSS +=
            QStringLiteral("background-color: #") + Color_Hexadecimal(e.fondo_color) + QLatin1Char(';') + fin;
        estilos_CSS +=
            QStringLiteral("color: #") + Color_Hexadecimal(e.fuente_color) + QLatin1Char(';') + fin;
        estilos_CSS += QStringLiteral("font-family: ") + e.fuente_family + QLatin1Char(';') + fin;
        // The size in points (plus the enlargement) is written with a `px` unit.
        estilos_CSS +=
            QStringLiteral("font-size: ") + QString::number(e.fuente_size) + QStringLiteral("px;") + fin;
        // Italic and bold are written only when set, so a plain font adds no `font-style` or
        // `font-weight`.
        if (!e.fuente_style.isEmpty())
            estilos_CSS += QStringLiteral("font-style: ") + e.fuente_style + QLatin1Char(';') + fin;
        if (!e.fuente_weight.isEmpty())
            estilos_CSS += QStringLiteral("font-weight: ") + e.fuente_weight + QLatin1Char(';') + fin;
        estilos_CSS += QLatin1Char('}') + fin;
    }
    return html;
}

// The range is clamped to the grid, and an inverted range gives an empty string. Every cell is
// followed by a tab, including the last cell of a row, and every row ends in CRLF. For example,
// rows 0..1 and columns 0..1 give "a\tb\t\r\nc\td\t\r\n". The optional apostrophe goes before each
// cell.
QString tipo_rejilla::Texto_Portapapeles(int fila_inicial, int fila_final, int columna_inicial,
                                         int columna_final, bool añadir_apostrofe_antes_de_campos) const
{
    // Se recorta el rango a la rejilla.
    QString texto;
    for (int f = std::max(fila_inicial, 0); f <= std::min(fila_final, RowCount() - 1); ++f) {
        for (int c = std::max(columna_inicial, 0); c <= std::min(columna_final, columnas - 1); ++c) {
            if (añadir_apostrofe_antes_de_campos)
                texto += QLatin1Char('\'');
            // `Cells` takes the column first and the row second.
            texto += Cells(c, f) + QLatin1Char('\t');
        }
        texto += QStringLiteral("\r\n");
    }
    return texto;
}
