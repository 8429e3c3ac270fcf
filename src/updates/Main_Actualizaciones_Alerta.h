#pragma once
// El programador de actualizaciones: una ventana que nunca se muestra y que existe mientras
// corre el programa. Arranca el trabajador de actualizaciones al segundo de crearse y luego
// cada 12 horas (24 tras un rechazo, 1 minuto sin conexión), entrega los anuncios recibidos a
// la ventana de anuncios y pide las listas de países y ciudades o de sectores para las pantallas.
//
// Lo que conecta el programa:
// - ganchos de esta ventana (sin conectar no hacen nada):
//     Asignar_Anuncio(anuncio)                  → TF_Anuncios::Asignar_Anuncio
//     Fin_Solicitud_Paises(bool ha_conectado)   → TF_Registro::Fin_Solicitud_Paises
//     Fin_Solicitud_Sectores(bool ha_conectado) → TF_Recoger_Datos_de_Cliente::Fin_Solicitud_Sectores
//     Solicitud_Paises_Rechazada()   → TF_Registro::Solicitud_Paises_Rechazada
//     Solicitud_Sectores_Rechazada() → TF_Recoger_Datos_de_Cliente::Solicitud_Sectores_Rechazada
//     bool Alerta_en_Camino()        → Logica_Main::Alerta_en_Camino
//     bool Seguimiento_Pendiente()   → Logica_Main::Seguimiento_Pendiente
//     Dar_Paso_Version_Nueva()       → el cierre del programa, como su "Salir"
// - métodos que llaman otras ventanas:
//     Lanzar_Actualizacion()                 (datos del cliente al salir con datos cambiados)
//     bool Solicitud_Listado(int datos_a_pedir)  1: países y ciudades (registro), 2: sectores
//                                            (datos del cliente); false si ya hay una en curso
// - tras instalar una versión, vg_configuracion_alerta_pc.reiniciar_alerta queda puesto y no
//   se programan más ciclos; en cuanto ninguna ventana está en la pantalla y ninguna alerta ni
//   su seguimiento está en camino, Dar_Paso_Version_Nueva cierra el programa, y al cerrarse
//   arranca la versión nueva (igual que cuando lo cierra el usuario antes).

#include "Logica_Main_Actualizaciones_Alerta.h"

#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

namespace Ui {
class F_Main_Actualizaciones_Alerta;
}
class TF_Consultas_BD;
class tipo_memo_M_Log;
class tipo_led_S_Conectado;

class TF_Main_Actualizaciones_Alerta : public QWidget {
    Q_OBJECT
public:
    // `fabrica` crea los trabajadores (las pruebas ponen la suya).
    explicit TF_Main_Actualizaciones_Alerta(
        TF_Consultas_BD &consultas, QWidget *padre = nullptr,
        tipo_fabrica_trabajador_actualizaciones fabrica = Crear_Hilo_Actualizaciones_Alerta);
    ~TF_Main_Actualizaciones_Alerta() override;

    std::function<void(const tipo_al_anuncios &anuncio)> Asignar_Anuncio;
    std::function<void(bool ha_conectado)> Fin_Solicitud_Paises;
    std::function<void(bool ha_conectado)> Fin_Solicitud_Sectores;
    std::function<void()> Solicitud_Paises_Rechazada;
    std::function<void()> Solicitud_Sectores_Rechazada;
    std::function<bool()> Alerta_en_Camino;
    std::function<bool()> Seguimiento_Pendiente;
    std::function<void()> Dar_Paso_Version_Nueva;

    void Lanzar_Actualizacion();
    bool Solicitud_Listado(int datos_a_pedir);

    // Manejadores de los temporizadores (las pruebas los llaman directamente).
    void T_Temporizador_Hilo_Actualizaciones_AlertaTimer();
    void T_Fin_Hilo_Actualizaciones_AlertaTimer();
    void T_Fin_Hilo_Solicitud_ListadoTimer();

    QTimer &T_Temporizador_Hilo_Actualizaciones_Alerta() { return t_temporizador; }
    QTimer &T_Fin_Hilo_Actualizaciones_Alerta() { return t_fin_actualizaciones; }
    QTimer &T_Fin_Hilo_Solicitud_Listado() { return t_fin_listado; }
    const tipo_logica_main_actualizaciones_alerta &Logica() const { return *logica; }

private:
    void Aplicar_Temporizadores();

    std::unique_ptr<Ui::F_Main_Actualizaciones_Alerta> ui;
    std::unique_ptr<tipo_memo_M_Log> memo;
    std::unique_ptr<tipo_led_S_Conectado> led;
    QTimer t_temporizador;
    QTimer t_fin_actualizaciones;
    QTimer t_fin_listado;
    unsigned arranques_temporizador = 0;
    unsigned arranques_fin_actualizaciones = 0;
    unsigned arranques_fin_listado = 0;
    std::unique_ptr<tipo_logica_main_actualizaciones_alerta> logica; // la última: sus hilos usan memo y led
};
