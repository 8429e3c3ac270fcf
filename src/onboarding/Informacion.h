#pragma once
// Ventana de información (F_Informacion): versión del programa y datos de contacto del
// servicio, con su web.
//
// Ganchos que conecta el programa (uno sin conectar no hace nada):
//   Mostrar_Main → "Salir": vuelve la consola.

#include "Logica_Informacion.h"

#include <QWidget>

#include <functional>
#include <memory>

namespace Ui {
class TF_Informacion;
}

class TF_Informacion : public QWidget {
    Q_OBJECT
public:
    explicit TF_Informacion(Logica_Informacion::tipo_fuente_version version = {},
                            Logica_Informacion::tipo_abrir_enlace abrir = {}, QWidget *padre = nullptr);
    ~TF_Informacion() override;

    std::function<void()> Mostrar_Main;

    // Manejadores (las pruebas los llaman directamente).
    void B_SalirClick();
    void Image3Click();

protected:
    void showEvent(QShowEvent *evento) override;
    void keyPressEvent(QKeyEvent *evento) override;

private:
    std::unique_ptr<Ui::TF_Informacion> ui;
    std::unique_ptr<Logica_Informacion> logica;
};
