#pragma once
// La primera ventana del programa: nunca se muestra y solo tiene el filtro de mensajes de la
// aplicación (AppMessage), que ve cada evento antes de que se despache:
// - tecla global 77 (o la petición de `orvalis --alerta`) → Tecla_Alerta; lo que pasó vuelve a
//   `orvalis --alerta` con su código y su texto;
// - tecla global 27 → Tecla_Prueba (un tic de la prueba de tecla de la configuración);
// - petición de restaurar de otra copia → Restaurar;
// - petición de `orvalis --estado` → Consultar_Estado, y la respuesta (0 armada, 1 no armada);
// - Alt+F4, y el cierre que pide el gestor de ventanas, no cierran ninguna ventana.
// Los ganchos los conecta el programa; uno sin conectar no hace nada.

#include "Estado_Alarma.h"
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

    std::function<tipo_resultado_alerta(QObject *sender)> Tecla_Alerta;
    std::function<void(QObject *sender)> Tecla_Prueba;
    std::function<void()> Restaurar;
    std::function<tipo_estado_alarma()> Consultar_Estado;

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    bool AppMessage(QObject *objeto, QEvent *evento);
    bool filtro_instalado = false;
};
