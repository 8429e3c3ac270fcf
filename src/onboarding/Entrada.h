#pragma once
// Entrada con contraseña (F_Entrada): se muestra al arrancar cuando hay contraseña y cada vez
// que el programa vuelve de la bandeja del sistema.
//
// Ganchos que conecta el programa (uno sin conectar no hace nada):
//   Mostrar_Main                      → contraseña buena y datos completos: la consola.
//   Mostrar_Recoger_Datos_de_Cliente  → contraseña buena y faltan datos del cliente.
//   Mostrar_Icono_Bandeja             → Escape: mostrar el icono de la bandeja; false si no
//                                       hay bandeja (entonces la ventana se minimiza a la
//                                       barra de tareas).
// Métodos que llaman otros:
//   Tenemos_Todos_los_Datos()         → si están todos los datos del cliente (la regla de la
//                                       primera pantalla y las pantallas de alta).

#include "Logica_Entrada.h"

#include <QWidget>

#include <functional>
#include <memory>

namespace Ui {
class TF_Entrada;
}

class TF_Entrada : public QWidget {
    Q_OBJECT
public:
    explicit TF_Entrada(QWidget *padre = nullptr);
    ~TF_Entrada() override;

    std::function<void()> Mostrar_Main;
    std::function<void()> Mostrar_Recoger_Datos_de_Cliente;
    std::function<bool()> Mostrar_Icono_Bandeja;

    static bool Tenemos_Todos_los_Datos();

    // Manejadores (las pruebas los llaman directamente).
    void B_Mostrar_ContraseñaClick();
    void B_AceptarClick();
    void E_ContraseñaKeyPress(); // Intro en la clave: se comprueba

protected:
    void showEvent(QShowEvent *evento) override;
    void keyPressEvent(QKeyEvent *evento) override; // FormKeyDown: Escape e Intro
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    void FormShow();

    std::unique_ptr<Ui::TF_Entrada> ui;
    std::unique_ptr<Logica_Entrada> logica;
};
