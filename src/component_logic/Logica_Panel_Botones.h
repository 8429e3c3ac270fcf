#pragma once
// Decisiones del panel de botones de la rejilla sin toolkit: colocación de los botones,
// altura mínima, qué botones se habilitan y el desplazamiento con ajuste al salto mínimo.

#include <array>

class tipo_rejilla;

// Botones numerados de 1 a 7 en este orden.
enum tipo_boton_panel {
    B_Subir1 = 1,
    B_SubirVarios,
    B_IzquierdaVarios,
    B_Letras,
    B_DerechaVarios,
    B_BajarVarios,
    B_Bajar1
};

using tipo_grupos_botones = std::array<bool, 4>; // índice 0..3 = grupos 1..4
using tipo_valores_botones = std::array<int, 7>; // índice 0..6 = botones 1..7
using tipo_estados_botones = std::array<bool, 7>;

struct tipo_disposicion_botones {
    tipo_estados_botones visibles{};
    tipo_valores_botones tops{}; // solo cuentan los de los botones visibles
};

// Qué botones se ven y a qué altura, en un panel de alto `alto_panel`.
tipo_disposicion_botones Disponer_Botones(int alto_panel, const tipo_grupos_botones &grupos,
                                          const tipo_valores_botones &alturas);

// Alto mínimo del panel con los grupos activos.
int Altura_Minima_Panel(const tipo_grupos_botones &grupos, const tipo_valores_botones &alturas);

// Botones habilitados según el desplazamiento de la rejilla.
tipo_estados_botones Botones_Habilitados(const tipo_rejilla &rejilla, const tipo_estados_botones &visibles);

// Desplaza la rejilla como el botón y ajusta la posición al salto mínimo.
void Desplazar_con_Boton(tipo_rejilla &rejilla, tipo_boton_panel boton);
