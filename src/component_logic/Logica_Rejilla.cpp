/*
 * Model of a grid without a toolkit. Cell text is stored as a vector of rows. Widths and heights
 * are kept per column and per row, where −1 marks a hidden one. Counts of fixed rows and columns,
 * the scroll position and the selection are held too. Setters clamp their input, then keep the
 * current cell and scroll position inside the non-fixed part through Ajustar_Actual. They report
 * changes through Repintar, which forwards to `al_repintar`. Geometry walks the fixed columns,
 * then jumps to the first scrolled-in column. Dibujo_Celda builds each cell's drawing description,
 * letting the caller's callbacks adjust colours, alignment and photos. Redimensionado records the
 * heights that the grow-on-typing and shrink-on-click logic uses.
 */
#include "Logica_Rejilla.h"

#include "Geometria_Componentes.h"

#include <algorithm>
#include <cmath>

const QString tipo_rejilla::_SEPARADOR = QStringLiteral(" \u00AC\u00AC");

tipo_rejilla::tipo_rejilla(int columnas_iniciales, int filas_iniciales)
{
    // Columns are set before rows, so the rows created next already get the right number of cells.
    Set_ColCount(columnas_iniciales);
    Set_RowCount(filas_iniciales);
    Actualizar_Tabla_Seleccion(columna_actual, fila_actual);
}

// ---------------------------------------------------------------- rejilla de base

void tipo_rejilla::Set_ColCount(int valor)
{
    // Negative counts become 0. An unchanged count returns early, without repainting.
    valor = std::max(valor, 0);
    if (valor == columnas)
        return;
    columnas = valor;
    // Existing rows are resized, and new cells are empty strings. New columns get the default
    // width.
    for (auto &fila : filas)
        fila.resize(size_t(valor));
    anchos.resize(size_t(valor), ancho_columna_defecto);
    // The fixed-column count is cut to the new total before the current cell is re-clamped.
    columnas_fijas = std::min(columnas_fijas, valor);
    Ajustar_Actual();
    Crecer_Tabla_Seleccion();
    Repintar();
}

void tipo_rejilla::Set_RowCount(int valor)
{
    valor = std::max(valor, 0);
    if (valor == RowCount())
        return;
    // New rows are created with `columnas` empty cells and the default height.
    filas.resize(size_t(valor), std::vector<QString>(size_t(columnas)));
    altos.resize(size_t(valor), alto_fila_defecto);
    filas_fijas = std::min(filas_fijas, valor);
    Ajustar_Actual();
    Crecer_Tabla_Seleccion();
    Repintar();
}

void tipo_rejilla::Set_FixedCols(int valor)
{
    // Out-of-range values are clamped between 0 and the column count.
    columnas_fijas = std::clamp(valor, 0, columnas);
    Ajustar_Actual();
    Repintar();
}

void tipo_rejilla::Set_FixedRows(int valor)
{
    filas_fijas = std::clamp(valor, 0, RowCount());
    Ajustar_Actual();
    Repintar();
}

// Mantiene la celda actual, la selección y el desplazamiento dentro de la parte no fija.
void tipo_rejilla::Ajustar_Actual()
{
    // The upper bound is never below the fixed count, so the clamp range stays valid even when
    // every column is fixed or there are none. With no columns at all, both bounds are 0.
    const int ultima_columna = std::max(columnas_fijas, columnas - 1);
    const int ultima_fila = std::max(filas_fijas, RowCount() - 1);
    columna_actual = std::clamp(columna_actual, columnas_fijas, ultima_columna);
    fila_actual = std::clamp(fila_actual, filas_fijas, ultima_fila);
    columna_izquierda = std::clamp(columna_izquierda, columnas_fijas, ultima_columna);
    fila_superior = std::clamp(fila_superior, filas_fijas, ultima_fila);
    // The selection and anchor are only capped at the last row and column; their lower edges are
    // not raised.
    auto recortar = [](tipo_rango_celdas r, int c, int f) {
        r.Left = std::min(r.Left, c);
        r.Right = std::min(r.Right, c);
        r.Top = std::min(r.Top, f);
        r.Bottom = std::min(r.Bottom, f);
        return r;
    };
    seleccion = recortar(seleccion, ultima_columna, ultima_fila);
    ancla = recortar(ancla, ultima_columna, ultima_fila);
}

QString tipo_rejilla::Cells(int columna, int fila) const
{
    // Out-of-range coordinates yield an empty string.
    if (fila < 0 || fila >= RowCount() || columna < 0 || columna >= columnas)
        return {};
    return filas[size_t(fila)][size_t(columna)];
}

void tipo_rejilla::Set_Cells(int columna, int fila, const QString &texto)
{
    if (fila < 0 || fila >= RowCount() || columna < 0 || columna >= columnas)
        return;
    filas[size_t(fila)][size_t(columna)] = texto;
}

QStringList tipo_rejilla::Fila(int fila) const
{
    if (fila < 0 || fila >= RowCount())
        return {};
    // The row is returned as a new list; changing it does not touch the grid.
    return QStringList(filas[size_t(fila)].begin(), filas[size_t(fila)].end());
}

void tipo_rejilla::Set_Fila(int fila, const QStringList &textos)
{
    // Missing texts clear their cells and extra texts are ignored. An invalid row writes nothing,
    // because Set_Cells checks it.
    for (int c = 0; c < columnas; ++c)
        Set_Cells(c, fila, c < textos.size() ? textos[c] : QString());
}

int tipo_rejilla::Escalar(int medida) const
{
    // Zero and −1 pass through unscaled, so the hidden marker survives. For example, 25 at scale
    // 1.5 rounds to 38.
    return medida > 0 ? int(std::lround(medida * escala)) : medida;
}

void tipo_rejilla::Set_Escala(double valor)
{
    // Zero or negative scales are ignored.
    if (valor > 0 && valor != escala) {
        escala = valor;
        Repintar();
    }
}

int tipo_rejilla::ColWidths(int columna) const
{
    return (columna >= 0 && columna < columnas) ? Escalar(anchos[size_t(columna)]) : 0;
}

int tipo_rejilla::RowHeights(int fila) const
{
    return (fila >= 0 && fila < RowCount()) ? Escalar(altos[size_t(fila)]) : 0;
}

void tipo_rejilla::Set_ColWidths(int columna, int ancho)
{
    if (columna >= 0 && columna < columnas) {
        // −1 is the lowest value stored and means hidden; anything lower becomes −1.
        anchos[size_t(columna)] = std::max(ancho, -1);
        Repintar();
    }
}

void tipo_rejilla::Set_RowHeights(int fila, int alto)
{
    if (fila >= 0 && fila < RowCount()) {
        altos[size_t(fila)] = std::max(alto, -1);
        Repintar();
    }
}

void tipo_rejilla::Set_DefaultColWidth(int ancho)
{
    // A new default overwrites every existing column width, including ones set individually.
    ancho_columna_defecto = std::max(ancho, 0);
    std::fill(anchos.begin(), anchos.end(), ancho_columna_defecto);
    Repintar();
}

void tipo_rejilla::Set_DefaultRowHeight(int alto)
{
    alto_fila_defecto = std::max(alto, 0);
    std::fill(altos.begin(), altos.end(), alto_fila_defecto);
    Repintar();
}

// Espacio que ocupa una columna o fila con su línea; las ocultas (-1) no ocupan nada.
int tipo_rejilla::Extension_Columna(int columna) const
{
    const int ancho = ColWidths(columna);
    if (ancho < 0)
        return 0;
    const bool linea =
        columna < columnas_fijas ? opciones.lineas_fijas_verticales : opciones.lineas_verticales;
    return ancho + (linea ? GridLineWidth : 0);
}

int tipo_rejilla::Extension_Fila(int fila) const
{
    const int alto = RowHeights(fila);
    if (alto < 0)
        return 0;
    const bool linea = fila < filas_fijas ? opciones.lineas_fijas_horizontales : opciones.lineas_horizontales;
    return alto + (linea ? GridLineWidth : 0);
}

int tipo_rejilla::Ancho_Cliente() const
{
    const bool barra = ScrollBars == ssVertical || ScrollBars == ssBoth;
    // A simple border takes 2 pixels. A vertical scrollbar reduces the width only when ScrollBars
    // includes it.
    return std::max(0, Width() - (borde_simple ? 2 : 0) - (barra ? Ancho_Barra_Vertical() : 0));
}

int tipo_rejilla::Alto_Cliente() const
{
    const bool barra = ScrollBars == ssHorizontal || ScrollBars == ssBoth;
    return std::max(0, Height() - (borde_simple ? 2 : 0) - (barra ? Alto_Barra_Horizontal() : 0));
}

tipo_rectangulo tipo_rejilla::Rect_Celda(int columna, int fila) const
{
    if (columna < 0 || columna >= columnas || fila < 0 || fila >= RowCount())
        return {};
    // Columns or rows scrolled out of view, between the fixed part and the first visible one, have
    // no rectangle.
    if ((columna >= columnas_fijas && columna < columna_izquierda) ||
        (fila >= filas_fijas && fila < fila_superior))
        return {};
    int x = 0;
    // After the last fixed column the index jumps to columna_izquierda. With one fixed column, a
    // left column of 4 and target 6, the widths of columns 0, 4 and 5 are summed.
    for (int c = 0; c < columna; c = (c + 1 == columnas_fijas ? std::max(c + 1, columna_izquierda) : c + 1))
        x += Extension_Columna(c);
    int y = 0;
    for (int f = 0; f < fila; f = (f + 1 == filas_fijas ? std::max(f + 1, fila_superior) : f + 1))
        y += Extension_Fila(f);
    // A cell whose start lies outside the client area gets no rectangle, but one that starts
    // inside may extend past it.
    const int ancho = std::max(ColWidths(columna), 0), alto = std::max(RowHeights(fila), 0);
    if (x >= Ancho_Cliente() || y >= Alto_Cliente())
        return {};
    return {x, y, x + ancho, y + alto};
}

bool tipo_rejilla::Celda_en_Punto(int x, int y, int &columna, int &fila) const
{
    // This uses the same walk as Rect_Celda. Hidden entries have zero extension and never match. A
    // point on a grid line belongs to the cell before it, and −1 means no cell.
    auto buscar = [](int pos, int total, int fijas, int primera, auto extension) {
        int inicio = 0;
        for (int i = 0; i < total; i = (i + 1 == fijas ? std::max(i + 1, primera) : i + 1)) {
            const int fin = inicio + extension(i);
            if (pos >= inicio && pos < fin)
                return i;
            inicio = fin;
        }
        return -1;
    };
    columna = buscar(x, columnas, columnas_fijas, columna_izquierda,
                     [this](int c) { return Extension_Columna(c); });
    fila = buscar(y, RowCount(), filas_fijas, fila_superior, [this](int f) { return Extension_Fila(f); });
    return columna >= 0 && fila >= 0;
}

void tipo_rejilla::Repintar() const
{
    if (al_repintar)
        al_repintar();
}

// ---------------------------------------------------------------- propiedades

namespace {
template <typename T> bool Cambiar(T &destino, const T &valor)
{
    // Reports whether the value changed, so the property setters repaint only on a real change.
    if (destino == valor)
        return false;
    destino = valor;
    return true;
}
} // namespace

void tipo_rejilla::Set_SelectedColor(tipo_color valor)
{
    if (Cambiar(color_seleccion, valor))
        Repintar();
}
void tipo_rejilla::Set_SelectedColorBorder(tipo_color valor)
{
    if (Cambiar(color_borde_seleccion, valor))
        Repintar();
}
void tipo_rejilla::Set_SelectedFont(const tipo_fuente &valor)
{
    if (Cambiar(fuente_seleccion, valor))
        Repintar();
}
void tipo_rejilla::Set_FixedFont(const tipo_fuente &valor)
{
    if (Cambiar(fuente_fija, valor))
        Repintar();
}
void tipo_rejilla::Set_FixedColorTitulo(tipo_color valor)
{
    if (Cambiar(color_fijo_titulo, valor))
        Repintar();
}
void tipo_rejilla::Set_FixedFontTitulo(const tipo_fuente &valor)
{
    if (Cambiar(fuente_fija_titulo, valor))
        Repintar();
}
void tipo_rejilla::Set_UsarBordeSelectCell(bool valor)
{
    if (Cambiar(usar_borde_seleccion, valor))
        Repintar();
}
void tipo_rejilla::Set_AnchoBordeSelect(int valor)
{
    // Non-positive widths are ignored.
    if (valor > 0 && Cambiar(ancho_borde_seleccion, valor))
        Repintar();
}

void tipo_rejilla::Set_ColumnaBusqueda(int valor)
{
    // The value is only capped at the last column; negative values are kept as given.
    columna_busqueda = std::min(valor, columnas - 1);
}

void tipo_rejilla::Set_ColumnaOrden(int valor)
{
    // An out-of-range column falls back to the last one. The grid is re-sorted unless
    // TipoDatoOrden is tnone.
    columna_orden = (valor >= 0 && valor < columnas) ? valor : columnas - 1;
    if (TipoDatoOrden != tnone)
        Ordenar();
}

void tipo_rejilla::Set_TipoSeleccion(TSeleccion valor)
{
    tipo_seleccion = valor;
    // Switching to single selection clears the table and marks only the current cell.
    if (valor == tunica) {
        Borrar_Tabla_Seleccion();
        Actualizar_Tabla_Seleccion(columna_actual, fila_actual);
    }
}

// ---------------------------------------------------------------- valores marcados

void tipo_rejilla::Añadir_Celda_Marcada(const QString &valor)
{
    // Duplicates are not added. Removal drops only the first matching entry.
    if (!Celda_Marcada(valor))
        celdas_marcadas.append(valor);
}

void tipo_rejilla::Borrar_Celda_Marcada(const QString &valor)
{
    celdas_marcadas.removeOne(valor);
}

// ---------------------------------------------------------------- filas y columnas

void tipo_rejilla::Ajustar_Filas()
{
    // The grid keeps at least one row beyond the fixed ones. At that limit the last row's texts
    // are cleared instead of removing the row.
    if (filas_fijas + 1 >= RowCount()) {
        if (RowCount() > 0)
            std::fill(filas.back().begin(), filas.back().end(), QString());
        Repintar();
    } else {
        Set_RowCount(RowCount() - 1);
    }
}

void tipo_rejilla::Borrar_SG(bool borrar_cabecera, bool borrar_columnas_fijas)
{
    // The flags decide whether fixed rows and fixed columns are cleared too.
    for (int f = borrar_cabecera ? 0 : filas_fijas; f < RowCount(); ++f)
        for (int c = borrar_columnas_fijas ? 0 : columnas_fijas; c < columnas; ++c)
            filas[size_t(f)][size_t(c)].clear();
    Repintar();
}

void tipo_rejilla::Eliminar_Fila(int fila_a_eliminar)
{
    if (fila_a_eliminar < 0 || fila_a_eliminar >= RowCount())
        return;
    // Rows below the removed one move up, and each column's table entry is copied from the row
    // below. Ajustar_Filas then drops or blanks the last row.
    for (int f = fila_a_eliminar; f + 1 < RowCount(); ++f) {
        filas[size_t(f)] = filas[size_t(f + 1)];
        for (int c = 0; c < int(tabla_seleccion.size()); ++c)
            Poner_Entrada(c, f, Entrada_Tabla(c, f + 1));
    }
    Ajustar_Filas();
    // Table entries for rows past the new count are cleared, so a later regrowth starts
    // unselected.
    for (auto &entradas : tabla_seleccion)
        for (size_t f = size_t(RowCount()); f < entradas.size(); ++f)
            entradas[f] = false;
    Actualizar_Tabla_Seleccion(columna_actual, fila_actual);
}

void tipo_rejilla::Eliminar_Columna(int columna_a_eliminar)
{
    if (columna_a_eliminar < 0 || columna_a_eliminar >= columnas)
        return;
    // Cells, widths and table columns shift left. Only table columns that exist are copied.
    for (int c = columna_a_eliminar; c + 1 < columnas; ++c) {
        for (auto &fila : filas)
            fila[size_t(c)] = fila[size_t(c + 1)];
        anchos[size_t(c)] = anchos[size_t(c + 1)];
        if (size_t(c + 1) < tabla_seleccion.size())
            tabla_seleccion[size_t(c)] = tabla_seleccion[size_t(c + 1)];
    }
    // At least one column beyond the fixed ones is kept; the last one is blanked instead of
    // removed.
    if (columnas_fijas + 1 >= columnas) {
        for (auto &fila : filas)
            if (!fila.empty())
                fila.back().clear();
        Repintar();
    } else {
        Set_ColCount(columnas - 1);
    }
    for (size_t c = size_t(columnas); c < tabla_seleccion.size(); ++c)
        std::fill(tabla_seleccion[c].begin(), tabla_seleccion[c].end(), false);
    Actualizar_Tabla_Seleccion(columna_actual, fila_actual);
}

// ---------------------------------------------------------------- tamaño

// Tamaño que muestra el contenido sin pasar (más que una pieza) del tamaño actual.
QSize tipo_rejilla::Tamaño_Contenido() const
{
    // One line width per row or column is counted if either the fixed or the normal lines are
    // shown.
    const int linea_h =
        (opciones.lineas_fijas_horizontales || opciones.lineas_horizontales) ? GridLineWidth : 0;
    const int linea_v = (opciones.lineas_fijas_verticales || opciones.lineas_verticales) ? GridLineWidth : 0;
    int w = borde_simple ? 2 : 0;
    // Summing stops once the running width reaches the current width. For example, with a width of
    // 100, columns of 60, 1-pixel lines and a border, the total goes 2, 63, 124 and stops at 124.
    for (int c = 0; c < columnas && w < Width(); ++c)
        if (ColWidths(c) > 0)
            w += ColWidths(c) + linea_v;
    int h = borde_simple ? 2 : 0;
    for (int f = 0; f < RowCount() && h < Height(); ++f)
        if (RowHeights(f) > 0)
            h += RowHeights(f) + linea_h;
    // Scrollbar space is added after the content limit check.
    if (ScrollBars == ssHorizontal || ScrollBars == ssBoth)
        h += Alto_Barra_Horizontal();
    if (ScrollBars == ssVertical || ScrollBars == ssBoth)
        w += Ancho_Barra_Vertical();
    return {w, h};
}

// The argument is ignored. The grid keeps its left and top and takes the content size.
void tipo_rejilla::Set_AjustarTamaño(bool)
{
    const QSize tamaño = Tamaño_Contenido();
    Set_Geometria(QRect(Left(), Top(), tamaño.width(), tamaño.height()));
}

void tipo_rejilla::Set_AjustarTamañoAbajo(bool)
{
    // The bottom edge stays where it was, so the grid grows or shrinks upward.
    const int abajo = Top() + Height();
    const QSize tamaño = Tamaño_Contenido();
    Set_Geometria(QRect(Left(), abajo - tamaño.height(), tamaño.width(), tamaño.height()));
}

// ---------------------------------------------------------------- sucesos

void tipo_rejilla::Redimensionado()
{
    // Only the first resize records the initial height and the maximum height for growing.
    if (primera_entrada) {
        ampliar_SG.altura_SG_inicial = qint16(Height());
        // When both the screen and parent heights are known the smaller is used; otherwise the
        // larger. For example, a screen of 1080, a parent of 800, top 100 and row height 24 give
        // 676.
        const int alto_disponible = (alto_padre > 0 && alto_pantalla > 0)
                                        ? std::min(alto_pantalla, alto_padre)
                                        : std::max(alto_pantalla, alto_padre);
        ampliar_SG.altura_SG_maxima = qint16(alto_disponible - Top() - DefaultRowHeight());
        Actualizar_Tabla_Seleccion(columna_actual, fila_actual);
        primera_entrada = false;
    }
}

void tipo_rejilla::Reducir_Ampliacion()
{
    Set_Height(ampliar_SG.altura_SG_inicial);
    // The top row returns to the current row, capped at RowCount − fixed − visible + 1. With 50
    // rows, 1 fixed and 10 visible, the cap is 40.
    Set_TopRow(std::min(fila_actual, RowCount() - filas_fijas - VisibleRowCount() + 1));
}

void tipo_rejilla::Ampliar_al_Teclear()
{
    // The grid grows only when the option is on and it is still at its initial height, so repeated
    // keystrokes do not regrow it.
    if (!AmpliarSG || Height() != ampliar_SG.altura_SG_inicial)
        return;
    if (al_traer_al_frente)
        al_traer_al_frente();
    Set_Height(ampliar_SG.altura_SG_maxima);
    const QSize tamaño = Tamaño_Contenido();
    // The new height is the content height, but never below the initial height.
    Set_Geometria(
        QRect(Left(), Top(), tamaño.width(), std::max<int>(tamaño.height(), ampliar_SG.altura_SG_inicial)));
    // The first click after growing only arms the shrink (see Click).
    ampliar_SG.reducir = false;
}

void tipo_rejilla::Click()
{
    // Typing grows the grid with `reducir` false. The first click arms `reducir`, and the next
    // click or leaving the grid shrinks it back.
    if (ampliar_SG.reducir && Height() != ampliar_SG.altura_SG_inicial)
        Reducir_Ampliacion();
    else if (AmpliarSG)
        ampliar_SG.reducir = true;
    if (al_enfocar_control)
        al_enfocar_control();
    if (OnClick)
        OnClick(emisor);
}

void tipo_rejilla::Salir()
{
    if (ampliar_SG.reducir && Height() != ampliar_SG.altura_SG_inicial)
        Reducir_Ampliacion();
}

// ---------------------------------------------------------------- dibujo

void tipo_rejilla::Colocar_Texto(tipo_dibujo_celda &d, TAlineacion_Vertical vertical,
                                 const tipo_medidor &medidor) const
{
    // Wrapped text leaves texto_x and texto_y unset.
    if (d.wordwrap)
        return; // el texto se reparte en líneas dentro de rect_texto
    const tipo_rectangulo &r = d.rect_texto;
    tipo_alineacion_horizontal alineacion = d.alineacion;
    // Right-to-left swaps left and right alignment; centred stays centred.
    if (derecha_a_izquierda && alineacion != taCenter)
        alineacion = alineacion == taLeftJustify ? taRightJustify : taLeftJustify;
    const int ancho_texto = medidor.Ancho_Texto(d.fuente, d.texto);
    switch (alineacion) {
    case taLeftJustify:
        d.texto_x = r.left;
        break;
    case taRightJustify:
        d.texto_x = r.right - ancho_texto;
        break;
    case taCenter:
        // With left 2, width 100 and text width 40, the text starts at 2 + 50 − 20 = 32.
        d.texto_x = r.left + r.Ancho() / 2 - ancho_texto / 2;
        break;
    }
    // Vertical placement uses the height of "A", not of the actual text.
    const int alto_a = medidor.Alto_Texto(d.fuente, QStringLiteral("A"));
    switch (vertical) {
    case avTop:
        d.texto_y = r.top;
        break;
    case avMiddle:
        d.texto_y = r.top + (r.Alto() - alto_a) / 2;
        break;
    case avBottom:
        d.texto_y = r.bottom - alto_a;
        break;
    }
}

bool tipo_rejilla::Hay_Vecina(int columna, int fila, int dc, int df) const
{
    // The neighbour must have a table entry. Then, moving in the same direction from it, a
    // non-hidden column or row must appear before the scan leaves the non-fixed range.
    const int c = columna + dc, f = fila + df;
    if (!Entrada_Tabla(c, f))
        return false;
    // Saltando ocultas, tiene que haber una visible antes de salir de la parte no fija.
    if (dc != 0) {
        for (int j = c; j >= columnas_fijas && j < columnas; j += dc)
            if (ColWidths(j) != -1)
                return true;
    } else {
        for (int j = f; j >= filas_fijas && j < RowCount(); j += df)
            if (RowHeights(j) != -1)
                return true;
    }
    return false;
}

void tipo_rejilla::Borde_Seleccion(tipo_dibujo_celda &d, int columna, int fila) const
{
    if (!usar_borde_seleccion)
        return;
    d.color_borde = color_borde_seleccion;
    // The border is never thicker than half the cell's width or height, and never negative.
    const int n = std::max(0, std::min({ancho_borde_seleccion, d.ancho / 2, d.alto / 2}));
    // Row selection joins cells only left and right, so top and bottom edges are always drawn.
    // Single selection joins all four sides.
    const bool horizontales = tipo_seleccion == tunica || opciones.seleccion_fila;
    const bool verticales = tipo_seleccion == tunica;
    const bool izquierda = horizontales && Hay_Vecina(columna, fila, -1, 0);
    const bool derecha = horizontales && Hay_Vecina(columna, fila, 1, 0);
    const bool arriba = verticales && Hay_Vecina(columna, fila, 0, -1);
    const bool abajo = verticales && Hay_Vecina(columna, fila, 0, 1);
    // Ring i draws 1-pixel lines inset by i, only on sides without a selected neighbour. Adjacent
    // selected cells therefore merge into one outline.
    for (int i = 0; i < n; ++i) {
        if (!izquierda)
            d.lineas_borde.push_back({i, 0, i + 1, d.alto});
        if (!derecha)
            d.lineas_borde.push_back({d.ancho - 1 - i, 0, d.ancho - i, d.alto});
        if (!arriba)
            d.lineas_borde.push_back({0, i, d.ancho, i + 1});
        if (!abajo)
            d.lineas_borde.push_back({0, d.alto - 1 - i, d.ancho, d.alto - i});
    }
}

void tipo_rejilla::Geometria_Foto(tipo_dibujo_celda &d, const tipo_medidor &medidor,
                                  TMejor_Calidad calidad) const
{
    const int alto_a = medidor.Alto_Texto(d.fuente, QStringLiteral("A"));
    // Caption lines are counted by '\r'; an empty caption has none.
    const int lineas = d.pie.isEmpty() ? 0 : int(d.pie.count(QLatin1Char('\r'))) + 1;
    int arriba_pie = d.alto - 1;
    if (lineas > 0) {
        // The caption band is the height of "A" times the line count, keeping at least 1 pixel
        // above. For example, a cell 100 high with an "A" height of 15 and 2 lines puts the
        // caption top at 69.
        arriba_pie = std::max(1, d.alto - alto_a * lineas - 1);
        d.rect_pie = {1, arriba_pie, d.ancho - 1, d.alto - 1};
    }
    const QSize area(d.ancho - 2, arriba_pie);
    const QSize nuevo = Ajustar_Proporcional(medidor.Tamaño_Foto(d.foto), area);
    if (!nuevo.isEmpty()) {
        // The photo is fitted into the space above the caption, inside a 1-pixel inset, and
        // centred there.
        const int x = 1 + std::abs(area.width() - nuevo.width()) / 2;
        const int y = 1 + std::abs(area.height() - nuevo.height()) / 2;
        d.rect_foto = {x, y, x + nuevo.width(), y + nuevo.height()};
    }
    d.halftone = calidad == tfoto_pequeña_halftone || calidad == tfoto_grande_halftone;
}

tipo_dibujo_celda tipo_rejilla::Dibujo_Celda(int columna, int fila, tipo_rectangulo rect,
                                             tipo_estado_celda estado, const tipo_medidor &medidor)
{
    tipo_dibujo_celda d;
    // A hidden row or column is not drawn at all.
    if (RowHeights(fila) == -1 || ColWidths(columna) == -1) {
        d.dibujar = false;
        return d;
    }
    d.ancho = std::max(rect.Ancho(), 0);
    d.alto = std::max(rect.Alto(), 0);

    if (OnGetFotoCelda) {
        TMejor_Calidad calidad = tfoto_pequeña;
        QString pie;
        tipo_foto foto;
        OnGetFotoCelda(emisor, fila, columna, foto, calidad, pie);
        // Photo mode applies when the callback supplies a photo or a caption. It uses the normal
        // colours, not the selection ones, and gets a border only when the cell has a table entry.
        if (foto.has_value() || !pie.isEmpty()) {
            d.es_foto = true;
            d.fondo = Color;
            d.fuente = Font;
            if (OnGetColorCelda)
                OnGetColorCelda(emisor, fila, columna, estado, d.fondo, d.fuente);
            d.foto = std::move(foto);
            d.pie = pie;
            Geometria_Foto(d, medidor, calidad);
            if (Entrada_Tabla(columna, fila))
                Borde_Seleccion(d, columna, fila);
            return d;
        }
    }

    TAlineacion_Vertical vertical = avMiddle;
    d.texto = Cells(columna, fila);
    if (OnGetAlineacionCelda)
        OnGetAlineacionCelda(emisor, fila, columna, estado, d.alineacion, vertical, d.wordwrap);
    d.rect_texto = {_MARGEN_INICIAL_X, _MARGEN_INICIAL_Y, d.ancho - _MARGEN_INICIAL_X,
                    d.alto - _MARGEN_INICIAL_Y};

    // Fixed cells never count as selected.
    const bool seleccionada = !estado.fija && Celda_Seleccionada(columna, fila);
    if (estado.fija) {
        // Fixed columns use the fixed colour. Fixed cells in other columns, the titles, use the
        // title colour and font.
        if (columna < columnas_fijas) {
            d.fondo = FixedColor;
            d.fuente = fuente_fija;
        } else {
            d.fondo = color_fijo_titulo;
            d.fuente = fuente_fija_titulo;
        }
        if (OnGetColorCeldaFija)
            OnGetColorCeldaFija(emisor, fila, columna, estado, d.fondo, d.fuente);
    } else if (seleccionada) {
        d.fondo = color_seleccion;
        d.fuente = fuente_seleccion;
        if (OnGetColorCeldaSelect)
            OnGetColorCeldaSelect(emisor, fila, columna, estado, d.fondo, d.fuente);
    } else {
        d.fondo = Color;
        d.fuente = Font;
        if (OnGetColorCelda)
            OnGetColorCelda(emisor, fila, columna, estado, d.fondo, d.fuente);
    }

    if (!estado.fija && MarcaCelda == tcirculo && Celda_Marcada(d.texto)) {
        const tipo_rectangulo &r = d.rect_texto;
        // The mark side is the smaller text dimension plus 1, capped at 20, and the size option
        // gives a half, three-quarter or full diameter. For a 100×15 text area, the side is 16 and
        // the medium diameter is 12. The mark sits 2 pixels right and 1 down, and the text moves
        // 20 to the right.
        const int lado = std::clamp(std::min(r.Ancho(), r.Alto()) + 1, 0, 20);
        const int diametro = TamañoMarcaCelda == tpequeño ? lado / 2
                             : TamañoMarcaCelda == tmedio ? lado * 3 / 4
                                                          : lado;
        const int x = r.left + (lado - diametro) / 2;
        const int y = r.top + (r.Alto() - diametro) / 2;
        d.marca = diametro > 0;
        d.rect_marca = {x, y, x + diametro, y + diametro};
        d.rect_texto.left += 20;
    }
    Colocar_Texto(d, vertical, medidor);
    // Only selected non-fixed cells get the selection border.
    if (seleccionada)
        Borde_Seleccion(d, columna, fila);
    return d;
}
