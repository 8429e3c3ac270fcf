#pragma once
// La primera ventana del programa: nunca se muestra y solo tiene el filtro de mensajes de la
// aplicación (AppMessage), que ve cada evento antes de que se despache:
// - tecla global 77 (o la petición de `orvalis --alerta`) → Atender_Peticion_Alerta: según la
//   Situacion_Alerta, Tecla_Alerta, Tecla_Prueba o nada; lo que pasó vuelve a `orvalis --alerta`
//   con su código y su texto;
// - tecla global 27 → Tecla_Prueba (un tic de la prueba de tecla de la configuración);
// - petición de restaurar de otra copia → Restaurar (la consola vuelve de la bandeja o de la
//   barra de tareas) o, si no la atiende, vuelve delante la ventana del programa que esté a la
//   vista, también minimizada;
// - petición de `orvalis --estado` → Consultar_Estado, y la respuesta (0 armada, 1 no armada),
//   con la línea de Consultar_Ultima_Alerta al final;
// - Alt+F4, y el cierre que pide el gestor de ventanas, no cierran ninguna ventana.
// Los ganchos los conecta el programa; uno sin conectar no hace nada.

#include "Estado_Alarma.h"
#include "Logica_Primero_MainForm.h"
#include "Resultado_Alerta.h"

#include <QWidget>

#include <functional>

class TF_Primero_MainForm : public QWidget {
    Q_OBJECT
public:
    explicit TF_Primero_MainForm(QWidget *padre = nullptr);
    ~TF_Primero_MainForm() override;

    // Quita el filtro de la aplicación (el cierre de la consola): ya no se atiende ninguna
    // tecla global ni ninguna petición de otra copia.
    void Quitar_Filtro();

    // Una petición de alerta: lo que se ha hecho con ella.
    tipo_resultado_alerta Atender_Peticion_Alerta();

    std::function<tipo_resultado_alerta(QObject *sender)> Tecla_Alerta;
    std::function<void(QObject *sender)> Tecla_Prueba;
    std::function<tipo_situacion_alerta()> Situacion_Alerta; // sin conectar: alerta permitida
    std::function<bool()> Restaurar;                         // true: la consola vuelve de fuera
    std::function<tipo_estado_alarma()> Consultar_Estado;
    std::function<QString()> Consultar_Ultima_Alerta; // cómo acabó la última alerta real
    std::function<void()> Salir;                      // `orvalis --salir`: el cierre de "Salir"

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    bool AppMessage(QObject *objeto, QEvent *evento);
    void Traer_Ventana_Actual();
    bool filtro_instalado = false;
};
