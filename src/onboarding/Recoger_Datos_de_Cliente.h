#pragma once
// Datos del cliente y ajustes (F_Recoger_Datos_de_Cliente): documento, nombre, dirección,
// ciudad, sector y correo del cliente, la tecla de alerta con su prueba, una contraseña
// opcional y la impresora de tickets. Mientras se muestra no hay tecla de alerta.
//
// Ganchos que conecta el programa (uno sin conectar no hace nada):
//   Solicitud_Listado(2)   → pedir la lista de sectores al programador de actualizaciones.
//   Lanzar_Actualizacion   → al salir con datos cambiados: que el servidor los conozca ya.
//   Mostrar_Main           → al salir con todos los datos: la consola.
// Métodos que llaman otros:
//   Fin_Solicitud_Sectores(ha_conectado) → el programador ha acabado la petición de la lista
//                                          (true: la lista está en vg_configuracion_alerta_pc).
//   Solicitud_Sectores_Rechazada()       → el servidor ha rechazado la petición.
//   T_ProbarTimer(true)                  → el filtro de la aplicación ha recibido la tecla
//                                          global de prueba (27).
//   Pantalla_Activa(), Prueba_en_Marcha() → si la pantalla está a la vista (o fuera solo por
//                                          la prueba de la tecla), y si la prueba espera la tecla:
//                                          entonces no se lanza ninguna alerta.

#include "Logica_Recoger_Datos_de_Cliente.h"
#include "Pantallas_Alta.h"

#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>

class QLineEdit;

namespace Ui {
class TF_Recoger_Datos_de_Cliente;
}

class TF_Recoger_Datos_de_Cliente : public QWidget {
    Q_OBJECT
public:
    explicit TF_Recoger_Datos_de_Cliente(
        TF_Consultas_BD &bd, tipo_acceso_teclas_globales teclas = {},
        Logica_Recoger_Datos_de_Cliente::tipo_fuente_impresoras impresoras = {}, QWidget *padre = nullptr);
    ~TF_Recoger_Datos_de_Cliente() override;

    std::function<void(std::int16_t datos_a_pedir)> Solicitud_Listado;
    std::function<void()> Lanzar_Actualizacion;
    std::function<void()> Mostrar_Main;

    void Fin_Solicitud_Sectores(bool ha_conectado);
    void Solicitud_Sectores_Rechazada();
    // Fin de la prueba de la tecla: con la tecla recibida o, si no, por tiempo agotado.
    void T_ProbarTimer(bool tecla_recibida);
    bool Pantalla_Activa() const;
    bool Prueba_en_Marcha() const;

    // Manejadores (las pruebas los llaman directamente).
    void T_Consultar_ServidorTimer();
    void B_Empezar_ConfiguracionClick();
    void B_Reintentar_Consulta_ServidorClick();
    void B_Salir_Consulta_ServidorClick();
    void CB_Aplicar_Una_ContraseñaClick(bool desde_pantalla);
    void LE_ContraseñaExit();
    void LE_Confirmar_ContraseñaExit();
    void LE_Dato_ClienteExit(QLineEdit *campo); // documento, nombre, dirección, ciudad, correo
    void LE_Tecla_de_ActivacionEnter();
    void B_Salir_Tecla_de_ActivacionKeyDown(int tecla_qt, Qt::KeyboardModifiers modificadores);
    void B_Salir_Tecla_de_ActivacionClick();
    void Escribir_Tecla_de_Activacion();
    void CB_Modo_de_PruebaClick();
    void B_ProbarClick();
    void B_Salir_ProbarClick();
    void B_SalirClick();

    QTimer *const T_Consultar_Servidor;
    QTimer *const T_Probar;

protected:
    void showEvent(QShowEvent *evento) override;
    void keyPressEvent(QKeyEvent *evento) override;
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    void FormShow();
    void Rellenar_Sectores();
    void Rellenar_Impresoras();
    void Colorear_Indicadores(bool shift, bool alt, bool ctrl);

    std::unique_ptr<Ui::TF_Recoger_Datos_de_Cliente> ui;
    std::unique_ptr<Logica_Recoger_Datos_de_Cliente> logica;
    tipo_panel_superpuesto panel;
    std::unique_ptr<tipo_consulta_servidor> consulta;
    bool shift_pulsado = false;
    bool alt_pulsado = false;
    bool ctrl_pulsado = false;
};
