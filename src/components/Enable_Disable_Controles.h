#pragma once
// Desactivar todos los controles de una ventana mientras se muestra un panel encima, y
// devolverles después el estado que tenía cada uno.

#include <QPointer>
#include <QWidget>

#include <vector>

struct tipo_c_e {
    QPointer<QWidget> control;
    bool estado = false; // si estaba habilitado
};

struct tipo_controles_estado {
    int unidades = 0;
    std::vector<tipo_c_e> control; // se usan las entradas 1 a `unidades`
};

// Recorre en profundidad los hijos de `control_raiz`, guarda el estado de cada uno y los
// desactiva, salvo `control_a_mantener` y lo que hay dentro. Devuelve `unidades`.
int Disable_Controles(QWidget *control_raiz, tipo_controles_estado &controles, QWidget *control_a_mantener,
                      bool disable_hijos, bool disable_TLabel);

// Devuelve a cada control guardado su estado; los que ya no existen se saltan.
void Enable_Controles(const tipo_controles_estado &controles);

// Habilita el control y, con `enable_hijos`, todo lo que tiene dentro.
void Enable_Control(QWidget *control_raiz, bool enable_hijos);
