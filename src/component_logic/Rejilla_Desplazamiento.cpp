// Desplazamiento de la rejilla: cuántas piezas se ven, la primera fila y la primera columna
// a la vista y los saltos de fila y de página.

#include "Logica_Rejilla.h"

#include <algorithm>

namespace {
// Cuántas piezas de `extension` caben enteras desde `desde` a partir de `inicio` píxeles.
template <typename Medida, typename Extension>
int Cuantas_Caben(int desde, int hasta, int inicio, int limite, Medida medida, Extension extension)
{
    // Counts pieces from `desde` whose width fits between `inicio` and `limite`, stopping at the
    // first that does not fit. Hidden pieces (-1) fit at zero width and take no space. For
    // example, with one fixed column of 64 plus a 1-pixel line (`inicio` 65), a limit of 300 and
    // 64-pixel columns, the ends come at 129, 194 and 259, then 324 overflows: the result is 3.
    int cuenta = 0;
    for (int i = desde; i < hasta; ++i) {
        if (inicio + std::max(medida(i), 0) > limite)
            break;
        ++cuenta;
        inicio += extension(i);
    }
    return cuenta;
}
} // namespace

int tipo_rejilla::VisibleColCount() const
{
    // Counting starts after the fixed columns, which stay on screen however the grid is scrolled.
    int x = 0;
    for (int c = 0; c < columnas_fijas; ++c)
        x += Extension_Columna(c);
    return Cuantas_Caben(
        columna_izquierda, columnas, x, Ancho_Cliente(), [this](int c) { return ColWidths(c); },
        [this](int c) { return Extension_Columna(c); });
}

int tipo_rejilla::VisibleRowCount() const
{
    int y = 0;
    for (int f = 0; f < filas_fijas; ++f)
        y += Extension_Fila(f);
    return Cuantas_Caben(
        fila_superior, RowCount(), y, Alto_Cliente(), [this](int f) { return RowHeights(f); },
        [this](int f) { return Extension_Fila(f); });
}

int tipo_rejilla::Maximo_TopRow() const
{
    // Walks back from the last row while each row still fits in the space left under the fixed
    // rows, so the result is the highest TopRow that can still fill the view.
    int libre = Alto_Cliente();
    for (int f = 0; f < filas_fijas; ++f)
        libre -= Extension_Fila(f);
    int superior = RowCount();
    while (superior > filas_fijas && std::max(RowHeights(superior - 1), 0) <= libre) {
        libre -= Extension_Fila(superior - 1);
        --superior;
    }
    // The upper bound is never below `filas_fijas`, so the clamp stays valid with no scrollable
    // rows.
    return std::clamp(superior, filas_fijas, std::max(filas_fijas, RowCount() - 1));
}

int tipo_rejilla::Maximo_LeftCol() const
{
    int libre = Ancho_Cliente();
    for (int c = 0; c < columnas_fijas; ++c)
        libre -= Extension_Columna(c);
    int izquierda = columnas;
    while (izquierda > columnas_fijas && std::max(ColWidths(izquierda - 1), 0) <= libre) {
        libre -= Extension_Columna(izquierda - 1);
        --izquierda;
    }
    return std::clamp(izquierda, columnas_fijas, std::max(columnas_fijas, columnas - 1));
}

void tipo_rejilla::Set_TopRow(int fila)
{
    // The same value ends the call without running `al_cambiar_desplazamiento` or repainting.
    fila = std::clamp(fila, filas_fijas, Maximo_TopRow());
    if (fila == fila_superior)
        return;
    fila_superior = fila;
    if (al_cambiar_desplazamiento)
        al_cambiar_desplazamiento();
    Repintar();
}

void tipo_rejilla::Set_LeftCol(int columna)
{
    columna = std::clamp(columna, columnas_fijas, Maximo_LeftCol());
    if (columna == columna_izquierda)
        return;
    columna_izquierda = columna;
    if (al_cambiar_desplazamiento)
        al_cambiar_desplazamiento();
    Repintar();
}

void tipo_rejilla::Desplazar(tipo_desplazamiento desplazamiento)
{
    // A page is at least one row or column, so page moves still advance when no full piece fits.
    const int filas_pagina = std::max(VisibleRowCount(), 1);
    const int columnas_pagina = std::max(VisibleColCount(), 1);
    switch (desplazamiento) {
    case fila_arriba:
        Set_TopRow(fila_superior - 1);
        break;
    case fila_abajo:
        Set_TopRow(fila_superior + 1);
        break;
    case pagina_arriba:
        Set_TopRow(fila_superior - filas_pagina);
        break;
    case pagina_abajo:
        Set_TopRow(fila_superior + filas_pagina);
        break;
    case pagina_izquierda:
        Set_LeftCol(columna_izquierda - columnas_pagina);
        break;
    case pagina_derecha:
        Set_LeftCol(columna_izquierda + columnas_pagina);
        break;
    }
}

namespace {
// Primera pieza visible para que `objetivo` y las siguientes llenen el control (si caben
// de sobra, se añaden las anteriores hacia el principio).
template <typename Medida>
int Ajustar_Seleccion(int objetivo, int total, int fijas, int limite, int linea, Medida medida)
{
    // Adds up the fixed pieces plus `objetivo` and every piece after it, each with its line,
    // against the whole control size, borders and bars included.
    int s = 0;
    for (int i = 0; i < total; ++i)
        if ((i < fijas || i >= objetivo) && medida(i) > 0)
            s += medida(i) + linea;
    // If room is left, earlier pieces are added going back; the first that reaches the limit stays
    // hidden. With 24-pixel rows, 1-pixel lines, one fixed row, five rows in all, a limit of 120
    // and `objetivo` 4: 50, 75, 100, then 125 at row 1, so the result is 2.
    if (s < limite)
        for (int j = objetivo - 1; j >= fijas; --j) {
            if (medida(j) <= 0)
                continue;
            s += medida(j) + linea;
            if (s >= limite)
                return j + 1;
        }
    return objetivo;
}
} // namespace

int tipo_rejilla::Ajustar_Seleccion_Columna(int columna_a_seleccionar)
{
    // Returns the LeftCol left after Set_LeftCol has clamped it, which can differ from the
    // computed value.
    Set_LeftCol(Ajustar_Seleccion(columna_a_seleccionar, columnas, columnas_fijas, Width(), GridLineWidth,
                                  [this](int c) { return ColWidths(c); }));
    return columna_izquierda;
}

int tipo_rejilla::Ajustar_Seleccion_Fila(int fila_a_seleccionar)
{
    Set_TopRow(Ajustar_Seleccion(fila_a_seleccionar, RowCount(), filas_fijas, Height(), GridLineWidth,
                                 [this](int f) { return RowHeights(f); }));
    return fila_superior;
}
