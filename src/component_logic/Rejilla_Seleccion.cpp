// Selección de la rejilla: la celda actual, el rango arrastrado y la tabla de celdas marcadas
// como seleccionadas (una o varias, por celdas o por filas).

#include "Logica_Rejilla.h"

#include <algorithm>

// Sets only the drawn range. The table of marked cells is left as it is.
void tipo_rejilla::Set_Selection(tipo_rango_celdas rango)
{
    seleccion = rango;
    Repintar();
}

// Fixed cells and cells outside the grid return false and change nothing. Otherwise the table is
// updated for that one cell, and whether it is marked, toggled or left alone depends on the
// selection mode.
bool tipo_rejilla::SelectCell(int columna, int fila)
{
    if (columna < columnas_fijas || columna >= columnas || fila < filas_fijas || fila >= RowCount())
        return false;
    Actualizar_Tabla_Seleccion(columna, fila);
    return true;
}

// Moves the current cell only to a selectable cell. The anchor for later drags is the cell, or its
// whole data row in row mode. The grid then scrolls one step at a time until the cell is visible,
// bounded by the maximum top row and left column. A visible count of 0 is treated as 1, so the
// cell ends up as the first visible one.
void tipo_rejilla::FocusCell(int columna, int fila)
{
    if (!SelectCell(columna, fila))
        return;
    columna_actual = columna;
    fila_actual = fila;
    ancla = opciones.seleccion_fila ? tipo_rango_celdas{columnas_fijas, fila, columnas - 1, fila}
                                    : tipo_rango_celdas{columna, fila, columna, fila};
    seleccion = ancla;
    // La celda actual queda a la vista.
    if (fila < fila_superior)
        Set_TopRow(fila);
    else
        while (fila_superior < Maximo_TopRow() && fila >= fila_superior + std::max(VisibleRowCount(), 1))
            Set_TopRow(fila_superior + 1);
    if (columna < columna_izquierda)
        Set_LeftCol(columna);
    else
        while (columna_izquierda < Maximo_LeftCol() &&
               columna >= columna_izquierda + std::max(VisibleColCount(), 1))
            Set_LeftCol(columna_izquierda + 1);
    Repintar();
    Click();
}

// Needs range selection to be on and a data cell. The range spans from the anchor to the given
// cell, and covers every data column in row mode. For example, an anchor at column 3 row 5 dragged
// to column 1 row 8 gives Left 1, Right 3, Top 5, Bottom 8.
void tipo_rejilla::Arrastrar_Seleccion(int columna, int fila)
{
    if (!opciones.seleccion_rango || columna < columnas_fijas || fila < filas_fijas || columna >= columnas ||
        fila >= RowCount())
        return;
    seleccion.Top = std::min(ancla.Top, fila);
    seleccion.Bottom = std::max(ancla.Bottom, fila);
    if (opciones.seleccion_fila) {
        seleccion.Left = columnas_fijas;
        seleccion.Right = columnas - 1;
    } else {
        seleccion.Left = std::min(ancla.Left, columna);
        seleccion.Right = std::max(ancla.Right, columna);
    }
    // (-1, -1) tells `Actualizar_Tabla_Seleccion` to mark the range instead of a single cell.
    Actualizar_Tabla_Seleccion(-1, -1);
    Repintar();
}

// ---------------------------------------------------------------- tabla de selección

void tipo_rejilla::Crecer_Tabla_Seleccion()
{
    // The table is indexed column first, and its row count is read from the first column. It grows
    // with `_INCREMENTO_AÑADIDO` spare rows and columns and never shrinks. After growing, every
    // column, old or new, holds the same number of entries.
    const size_t filas_tabla = tabla_seleccion.empty() ? 0 : tabla_seleccion.front().size();
    const size_t filas_nuevas =
        size_t(RowCount()) > filas_tabla ? size_t(RowCount() + _INCREMENTO_AÑADIDO) : filas_tabla;
    if (size_t(columnas) > tabla_seleccion.size())
        tabla_seleccion.resize(size_t(columnas + _INCREMENTO_AÑADIDO),
                               std::vector<bool>(filas_nuevas, false));
    for (auto &columna : tabla_seleccion)
        columna.resize(filas_nuevas, false);
}

bool tipo_rejilla::Entrada_Tabla(int columna, int fila) const
{
    // Entries outside the table read as not marked.
    if (columna < 0 || fila < 0 || size_t(columna) >= tabla_seleccion.size() ||
        size_t(fila) >= tabla_seleccion[size_t(columna)].size())
        return false;
    return tabla_seleccion[size_t(columna)][size_t(fila)];
}

void tipo_rejilla::Poner_Entrada(int columna, int fila, bool valor)
{
    // Writes outside the table are ignored, so callers can loop over ranges without clipping them.
    if (columna < 0 || fila < 0 || size_t(columna) >= tabla_seleccion.size() ||
        size_t(fila) >= tabla_seleccion[size_t(columna)].size())
        return;
    tabla_seleccion[size_t(columna)][size_t(fila)] = valor;
}

void tipo_rejilla::Borrar_Tabla_Seleccion()
{
    for (auto &columna : tabla_seleccion)
        std::fill(columna.begin(), columna.end(), false);
    Repintar();
}

// Replaces all marks with the rectangle. Negative starts are clamped to 0, and ends beyond the
// table are dropped by `Poner_Entrada`.
void tipo_rejilla::Seleccionar_Rango(tipo_rango_celdas rect)
{
    Borrar_Tabla_Seleccion();
    for (int c = std::max(rect.Left, 0); c <= rect.Right; ++c)
        for (int f = std::max(rect.Top, 0); f <= rect.Bottom; ++f)
            Poner_Entrada(c, f, true);
    seleccion = rect;
    Repintar();
}

bool tipo_rejilla::Celda_Seleccionada(int columna, int fila) const
{
    // Fixed cells never count as selected, even when row mode has marked them in the table.
    if (columna < columnas_fijas || fila < filas_fijas || columna >= columnas || fila >= RowCount())
        return false;
    return Entrada_Tabla(columna, fila);
}

// ¿Hay en la rejilla otra celda (o, con `solo_filas`, otra fila de datos mirando la columna 0)
// marcada en la tabla?
bool tipo_rejilla::Hay_Otra_Seleccionada(int columna, int fila, bool solo_filas) const
{
    // With `solo_filas` only column 0 of the data rows is checked. Otherwise every cell of the
    // table is checked, including fixed ones.
    for (int f = solo_filas ? filas_fijas : 0; f < RowCount(); ++f)
        for (int c = 0; c < (solo_filas ? 1 : columnas); ++c)
            if ((solo_filas ? f != fila : (c != columna || f != fila)) && Entrada_Tabla(c, f))
                return true;
    return false;
}

// Does nothing until the table has been sized by `Crecer_Tabla_Seleccion`. (-1, -1) means to use
// `seleccion`. Single selection clears the table and marks the range, row or cell. Multiple
// selection adds ranges and toggles a clicked row or cell, but it never unmarks the last marked
// one.
void tipo_rejilla::Actualizar_Tabla_Seleccion(int columna, int fila)
{
    if (tabla_seleccion.empty() || tabla_seleccion.front().empty())
        return;
    const bool con_rango = columna == -1 && fila == -1;
    if (tipo_seleccion == tunica) {
        for (auto &entradas : tabla_seleccion)
            std::fill(entradas.begin(), entradas.end(), false);
        if (con_rango) {
            for (int c = seleccion.Left; c <= seleccion.Right; ++c)
                for (int f = seleccion.Top; f <= seleccion.Bottom; ++f)
                    Poner_Entrada(c, f, true);
        } else if (opciones.seleccion_fila) {
            for (int c = 0; c < columnas; ++c)
                Poner_Entrada(c, fila, true);
        } else {
            Poner_Entrada(columna, fila, true);
        }
    } else if (opciones.seleccion_fila) {
        if (con_rango) {
            for (int f = seleccion.Top; f <= seleccion.Bottom; ++f)
                for (int c = 0; c < columnas; ++c)
                    Poner_Entrada(c, f, true);
        } else {
            // The row's entry in column 0 stands for the whole row. If no other row is marked, the
            // clicked row stays or becomes marked.
            const bool nuevo = Hay_Otra_Seleccionada(0, fila, true) ? !Entrada_Tabla(0, fila) : true;
            for (int c = 0; c < columnas; ++c)
                Poner_Entrada(c, fila, nuevo);
        }
    } else {
        if (con_rango) {
            for (int c = seleccion.Left; c <= seleccion.Right; ++c)
                for (int f = seleccion.Top; f <= seleccion.Bottom; ++f)
                    Poner_Entrada(c, f, true);
        } else if (!Entrada_Tabla(columna, fila)) {
            Poner_Entrada(columna, fila, true);
        } else if (Hay_Otra_Seleccionada(columna, fila, false)) {
            Poner_Entrada(columna, fila, false);
        }
    }
    Repintar();
    // After a range update these hold -1.
    columna_seleccion = columna;
    fila_seleccion = fila;
}
