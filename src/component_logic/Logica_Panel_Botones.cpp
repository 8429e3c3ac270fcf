/*
 * Panel logic for grid scrolling buttons. The En helpers map button numbers 1..7 to array slots
 * 0..6, so each button value must lie in that range. Disponer_Botones places paired buttons
 * symmetrically from the top and bottom of the panel. Altura_Minima_Panel gives the height those
 * groups need. Botones_Habilitados derives the enabled states from the grid's scroll position.
 * Desplazar_con_Boton scrolls the grid, then snaps the new position to the minimum step; vertical
 * buttons keep the horizontal position unchanged.
 */
#include "Logica_Panel_Botones.h"

#include "Logica_Rejilla.h"

#include <algorithm>

namespace {
// There is no range check; the button value minus one indexes the array directly.
int &En(tipo_valores_botones &valores, tipo_boton_panel boton)
{
    return valores[size_t(boton - 1)];
}
int En(const tipo_valores_botones &valores, tipo_boton_panel boton)
{
    return valores[size_t(boton - 1)];
}
bool &En(tipo_estados_botones &estados, tipo_boton_panel boton)
{
    return estados[size_t(boton - 1)];
}
bool En(const tipo_estados_botones &estados, tipo_boton_panel boton)
{
    return estados[size_t(boton - 1)];
}
} // namespace

tipo_disposicion_botones Disponer_Botones(int alto_panel, const tipo_grupos_botones &grupos,
                                          const tipo_valores_botones &alturas)
{
    tipo_disposicion_botones d;
    const int H = alto_panel;
    int a = 0;
    // Visibility is written for every group, so buttons of a disabled group come out hidden. Their
    // tops stay 0.
    En(d.visibles, B_Subir1) = En(d.visibles, B_Bajar1) = grupos[0];
    if (grupos[0]) {
        En(d.tops, B_Subir1) = 4;
        // The lower button is anchored 4 pixels above the bottom. With H = 200 and a height of 20,
        // it sits at 175.
        En(d.tops, B_Bajar1) = H - 4 - En(alturas, B_Bajar1) - 1;
        // `a` holds how far down the panel the buttons above already reach, plus a gap. A Subir1
        // height of 20 gives a = 30, and if group 1 is off, `a` stays 0.
        a = En(alturas, B_Subir1) + 10;
    }
    En(d.visibles, B_SubirVarios) = En(d.visibles, B_BajarVarios) = grupos[1];
    if (grupos[1]) {
        En(d.tops, B_SubirVarios) = a + 4;
        // The second pair mirrors around the panel. Continuing the example, SubirVarios sits at 34
        // and BajarVarios at 200 − 34 − 20 − 1 = 145, after which a = 54.
        En(d.tops, B_BajarVarios) = H - En(d.tops, B_SubirVarios) - En(alturas, B_SubirVarios) - 1;
        a = En(d.tops, B_SubirVarios) + En(alturas, B_SubirVarios);
    }
    En(d.visibles, B_IzquierdaVarios) = En(d.visibles, B_DerechaVarios) = grupos[2];
    if (grupos[2]) {
        // The left button is centred in the space between `a` and the panel middle. For example,
        // 54 + (100 − 54)/2 − 10 = 67, and the right button mirrors at 200 − 67 − 20 = 113.
        En(d.tops, B_IzquierdaVarios) = a + ((H / 2) - a) / 2 - (En(alturas, B_IzquierdaVarios) / 2);
        En(d.tops, B_DerechaVarios) = H - En(d.tops, B_IzquierdaVarios) - En(alturas, B_IzquierdaVarios);
    }
    En(d.visibles, B_Letras) = grupos[3];
    if (grupos[3])
        En(d.tops, B_Letras) = (H - En(alturas, B_Letras)) / 2;
    return d;
}

int Altura_Minima_Panel(const tipo_grupos_botones &grupos, const tipo_valores_botones &alturas)
{
    // Without the first group there is a base of 8. Otherwise the base is 12 plus two button
    // heights, and each further group adds 8 plus twice its first button's height. All four groups
    // with height 20 give 52 + 48 + 48 + 48 = 196.
    int minima = grupos[0] ? 12 + 2 * En(alturas, B_Subir1) : 8;
    if (grupos[1])
        minima += 8 + 2 * En(alturas, B_SubirVarios);
    if (grupos[2])
        minima += 8 + 2 * En(alturas, B_IzquierdaVarios);
    if (grupos[3])
        minima += 8 + 2 * En(alturas, B_Letras);
    return minima;
}

tipo_estados_botones Botones_Habilitados(const tipo_rejilla &rejilla, const tipo_estados_botones &visibles)
{
    tipo_estados_botones e{};
    // Up is possible while the top row is past the first data row. Down is possible while rows
    // remain below the visible block.
    const bool arriba = rejilla.TopRow() != rejilla.FixedRows();
    const bool abajo = rejilla.TopRow() + rejilla.VisibleRowCount() < rejilla.RowCount();
    En(e, B_Subir1) = En(e, B_SubirVarios) = arriba;
    En(e, B_Bajar1) = En(e, B_BajarVarios) = abajo;
    En(e, B_IzquierdaVarios) = rejilla.LeftCol() != rejilla.FixedCols();
    En(e, B_DerechaVarios) = rejilla.LeftCol() + rejilla.VisibleColCount() < rejilla.ColCount();
    // Letras is enabled only when it is visible and at least one visible vertical button is
    // enabled. Horizontal scrolling does not count, and a hidden Letras stays false.
    if (En(visibles, B_Letras)) {
        bool alguno = false;
        for (tipo_boton_panel b : {B_Subir1, B_SubirVarios, B_BajarVarios, B_Bajar1})
            alguno = alguno || (En(visibles, b) && En(e, b));
        En(e, B_Letras) = alguno;
    }
    return e;
}

void Desplazar_con_Boton(tipo_rejilla &rejilla, tipo_boton_panel boton)
{
    // Un salto de 0 se toma como 1: no hay ajuste que hacer y no se divide por cero.
    const int v = std::max<int>(rejilla.SaltoMinimoArrAba, 1);
    // The horizontal step is not clamped; it is only used when greater than 1, so a zero never
    // divides.
    const int h = rejilla.SaltoMinimoIzqDer;
    const int primera_datos = rejilla.FixedRows();
    const int fijas = rejilla.FixedCols();
    const int izquierda_antes = rejilla.LeftCol();
    switch (boton) {
    case B_Subir1:
        rejilla.Desplazar(fila_arriba);
        // After one row up, the top row snaps down to a multiple of v but not above the first data
        // row. With v = 5, a scroll to row 11 lands at 10.
        if (v > 1)
            rejilla.Set_TopRow(std::max(primera_datos, v * (rejilla.TopRow() / v)));
        break;
    case B_SubirVarios:
        rejilla.Desplazar(pagina_arriba);
        // Page up always snaps; with v = 1 the snap changes nothing.
        rejilla.Set_TopRow(std::max(primera_datos, v * (rejilla.TopRow() / v)));
        break;
    case B_Bajar1:
        rejilla.Desplazar(fila_abajo);
        if (v > 1)
            rejilla.Set_TopRow((rejilla.TopRow() / v + 1) * v);
        break;
    case B_BajarVarios:
        rejilla.Desplazar(pagina_abajo);
        // Page down snaps back to the multiple at or below the new top row.
        rejilla.Set_TopRow((rejilla.TopRow() / v) * v);
        break;
    case B_IzquierdaVarios:
        rejilla.Desplazar(pagina_izquierda);
        if (h > 1)
            rejilla.Set_LeftCol((rejilla.LeftCol() / h) * h + fijas);
        break;
    case B_DerechaVarios: {
        rejilla.Desplazar(pagina_derecha);
        if (h > 1) {
            int c = rejilla.LeftCol();
            // If the new left column is off-step and the page moved less than h, it advances a
            // whole step, capped at ColCount − h. If it is on-step but the view already shows the
            // last column, it pushes one more step. For example, with fijas = 1, h = 3, a previous
            // value of 4 and a new one of 5, c becomes 8, which snaps to 7.
            if ((c - fijas) % h != 0) {
                if (c - izquierda_antes < h) {
                    c += h;
                    if (c >= rejilla.ColCount())
                        c = rejilla.ColCount() - h;
                }
            } else if (rejilla.LeftCol() + rejilla.VisibleColCount() == rejilla.ColCount()) {
                c += h;
            }
            rejilla.Set_LeftCol(h * (c / h) + fijas);
        }
        break;
    }
    case B_Letras:
        break;
    }
    const bool vertical =
        boton == B_Subir1 || boton == B_SubirVarios || boton == B_BajarVarios || boton == B_Bajar1;
    // Vertical buttons must never shift the columns, so any horizontal change from scrolling is
    // undone.
    if (vertical && rejilla.LeftCol() != izquierda_antes)
        rejilla.Set_LeftCol(izquierda_antes);
}
