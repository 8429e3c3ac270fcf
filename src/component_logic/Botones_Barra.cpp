/*
 * Sets one of four switches, calling OnChange only on real changes.
 */
#include "Botones_Barra.h"

void TBotones_Barra::Set(int index, bool valor)
{
    if (index < 1 || index > 4 || posiciones[index - 1] == valor)
        return;
    posiciones[index - 1] = valor;
    if (OnChange)
        OnChange();
}
