#pragma once
// Interruptores de los grupos de botones del panel que acompaña a la rejilla avanzada.

#include <array>
#include <functional>

class TBotones_Barra {
public:
    // Índices 1 a 4: Subir_Bajar1, Subir_Bajarn, Izq_Der, Letras.
    bool Get(int index) const { return (index >= 1 && index <= 4) ? posiciones[index - 1] : false; }
    void Set(int index, bool valor);

    bool Subir_Bajar1() const { return Get(1); }
    bool Subir_Bajarn() const { return Get(2); }
    bool Izq_Der() const { return Get(3); }
    bool Letras() const { return Get(4); }
    void Set_Subir_Bajar1(bool valor) { Set(1, valor); }
    void Set_Subir_Bajarn(bool valor) { Set(2, valor); }
    void Set_Izq_Der(bool valor) { Set(3, valor); }
    void Set_Letras(bool valor) { Set(4, valor); }
    bool Alguno() const { return Get(1) || Get(2) || Get(3) || Get(4); }

    std::function<void()> OnChange;

private:
    std::array<bool, 4> posiciones{};
};
