#pragma once
// Cada ventana que ve el usuario, con datos de ejemplo, sobre una instalación de prueba: para
// comprobar y fotografiar cómo quedan con otra letra o a otra escala. Los servidores apuntan a
// 127.0.0.185, donde no escucha nadie.

#include "Base_de_Pruebas.h"

#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

struct tipo_ventana_ejemplo {
    QString nombre; // también el de su captura: <nombre>.png
    std::unique_ptr<QWidget> ventana;
};

class tipo_ventanas_ejemplo {
public:
    // Instala y arranca la base de prueba; false con `error` si no se puede.
    bool Preparar(QString &error);
    // Las ventanas, creadas y mostradas con sus datos, en el orden del programa: la consola
    // (primer paso y con tres móviles), el histórico, las pantallas de alta y ajustes y el
    // anuncio. El programador de actualizaciones no se ve nunca y no está.
    std::vector<tipo_ventana_ejemplo> Crear();

private:
    tipo_base_prueba base;
};

// Deja que la ventana se coloque y se pinte.
void Asentar(QWidget &ventana);
