#pragma once
// La lista de móviles a llamar y la alerta de prueba dentro de la ventana principal: los
// controles de la lista (SG_Moviles_a_Llamar, el panel de detalle y sus botones) llaman a
// Logica_Moviles_a_Llamar, y la marca de la prueba a Logica_Alerta_Prueba; después se aplica
// lo que dicen (campos, botones, marca, resultado y los dos temporizadores de la prueba).
//
// La ventana la tiene como miembro y pone los ganchos de las lógicas que la tocan a ella
// (Solicitar_Confirmaciones, Añadir_Log, Conversacion_Terminada). Los temporizadores de la
// prueba son hijos de la ventana y llevan el nombre de su manejador.

#include "Enable_Disable_Controles.h"
#include "Logica_Alerta_Prueba.h"
#include "Logica_Moviles_a_Llamar.h"

#include <QObject>

#include <functional>
#include <memory>

class QTimer;
class QWidget;

namespace Ui {
class TF_Main;
}

class tipo_moviles_main : public QObject {
public:
    // `ventana` es la ventana principal con sus controles `ui`; `controles` guarda el estado
    // de cada control mientras se edita un móvil.
    tipo_moviles_main(QWidget &ventana, Ui::TF_Main &ui, tipo_controles_estado &controles,
                      TF_Consultas_BD &bd, tipo_memo_info *memo, tipo_shape_led *led,
                      Logica_Alerta_Prueba::tipo_reloj reloj,
                      Logica_Alerta_Prueba::tipo_fabrica_hilo fabrica);
    ~tipo_moviles_main() override;
    tipo_moviles_main(const tipo_moviles_main &) = delete;
    tipo_moviles_main &operator=(const tipo_moviles_main &) = delete;

    // Rellena la lista y selecciona esa fila.
    void Rellenar(int fila_a_seleccionar);
    bool Editando() const { return moviles->Editando(); }

    // Cierre de la ventana, en dos pasos como el de sus otros trabajadores: pedir el fin de la
    // prueba en marcha sin esperarla, y después esperarla y parar su cuenta atrás.
    void Pedir_Fin_Prueba();
    void Cerrar_Prueba();

    Logica_Moviles_a_Llamar &Moviles() { return *moviles; }
    Logica_Alerta_Prueba &Alerta_Prueba() { return *alerta_prueba; }

private:
    // Llama a la lógica de la lista con lo que hay en los campos y aplica lo que deja; lo que
    // llegue de los controles mientras tanto (el foco que se va de un campo) se descarta.
    void Llamar_Moviles(const std::function<void()> &llamada);
    void Aplicar_Moviles();
    void Ejecutar_Prueba(void (Logica_Alerta_Prueba::*manejador)());
    void Aplicar_Alerta_Prueba();
    QTimer *Temporizador_Prueba(const QString &nombre, void (Logica_Alerta_Prueba::*manejador)());
    bool eventFilter(QObject *objeto, QEvent *evento) override;

    QWidget &ventana;
    Ui::TF_Main &ui;
    tipo_controles_estado &controles;
    QTimer *T_Fin_Hilo_Alerta_de_Prueba = nullptr;
    QTimer *T_Permitir_Nueva_Alerta_de_Prueba = nullptr;
    bool en_llamada_moviles = false;
    // La alerta de prueba lee la lista: se destruye antes.
    std::unique_ptr<Logica_Moviles_a_Llamar> moviles;
    std::unique_ptr<Logica_Alerta_Prueba> alerta_prueba;
};
