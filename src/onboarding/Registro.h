#pragma once
// Pantalla de registro (F_Registro): la primera de un PC sin identidad registrada. El PC se
// registra con un número sacado de su adaptador de red; el usuario solo elige país y, si
// el país tiene ciudades con servicio profesional, ciudad.
//
// Ganchos que conecta el programa (uno sin conectar no hace nada):
//   Solicitud_Listado(1)              → pedir la lista de países y ciudades al programador
//                                       de actualizaciones.
//   Mostrar_Recoger_Datos_de_Cliente  → tras registrarse, la pantalla de datos del cliente.
//   Alertas_Renumeradas               → un re-registro ha rehecho el histórico de alertas con
//                                       la numeración del servidor (la consola rehace sus colas).
//   Salir_Programa                    → los botones "Salir": terminar el programa.
// Métodos que llaman otros:
//   Fin_Solicitud_Paises(ha_conectado) → el programador ha acabado la petición de la lista
//                                        (true: la lista está en vg_configuracion_alerta_pc).
//   Solicitud_Paises_Rechazada()       → el servidor ha rechazado la petición.

#include "Logica_Registro.h"
#include "Pantallas_Alta.h"

#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>

namespace Ui {
class TF_Registro;
}

class TF_Registro : public QWidget {
    Q_OBJECT
public:
    explicit TF_Registro(TF_Consultas_BD &bd, Logica_Registro::tipo_fabrica_hilo fabrica = {},
                         Logica_Registro::tipo_aleatorio aleatorio = {}, QWidget *padre = nullptr);
    ~TF_Registro() override;

    std::function<void(std::int16_t datos_a_pedir)> Solicitud_Listado;
    std::function<void()> Mostrar_Recoger_Datos_de_Cliente;
    std::function<void()> Alertas_Renumeradas;
    std::function<void()> Salir_Programa;

    void Fin_Solicitud_Paises(bool ha_conectado);
    void Solicitud_Paises_Rechazada();

    // Manejadores (las pruebas los llaman directamente).
    void T_Consultar_ServidorTimer();
    void CB_PaisesChange();
    void B_RegistrarClick();
    void T_Espera_Fin_Hilo_RegistroTimer();
    void B_Reintentar_Consulta_ServidorClick();
    void B_Salir_ProgramaClick();

    QTimer *const T_Consultar_Servidor;
    QTimer *const T_Espera_Fin_Hilo_Registro;
    Logica_Registro &Logica() { return *logica; }

protected:
    void showEvent(QShowEvent *evento) override;
    void keyPressEvent(QKeyEvent *evento) override;

private:
    void FormShow();

    std::unique_ptr<Ui::TF_Registro> ui;
    std::unique_ptr<Logica_Registro> logica;
    tipo_panel_superpuesto panel;
    std::unique_ptr<tipo_consulta_servidor> consulta;
};
