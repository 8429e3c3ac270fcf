#pragma once
// La primera ventana del programa: nunca se muestra y solo tiene el filtro de mensajes de la
// aplicación (AppMessage), que ve cada evento antes de que se despache:
// - tecla global 77 (o la petición de `orvalis --alerta`) → Tecla_Alerta;
// - tecla global 27 → Tecla_Prueba (un tic de la prueba de tecla de la configuración);
// - petición de restaurar de otra copia → Restaurar;
// - Alt+F4, y el cierre que pide el gestor de ventanas, no cierran ninguna ventana.
// Los ganchos los conecta el programa; uno sin conectar no hace nada.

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

    std::function<void(QObject *sender)> Tecla_Alerta;
    std::function<void(QObject *sender)> Tecla_Prueba;
    std::function<void()> Restaurar;

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    bool AppMessage(QObject *objeto, QEvent *evento);
    bool filtro_instalado = false;
};
