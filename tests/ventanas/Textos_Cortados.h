#pragma once
// Textos que no caben en su control: de cada etiqueta, botón, casilla y título de grupo que se
// ve, el ancho y el alto que pide su texto con la letra del control frente al sitio que tiene
// (su área de contenido, recortada por los controles que lo contienen); y de cada celda de las
// rejillas, su texto frente al ancho de su columna y al alto de su fila.

#include <QString>
#include <QWidget>

#include <vector>

struct tipo_texto_cortado {
    QString control; // nombre del objeto (o su clase, si no tiene)
    QString texto;
    int ancho_necesario = 0;
    int ancho_disponible = 0;
    int alto_necesario = 0;
    int alto_disponible = 0;
};

std::vector<tipo_texto_cortado> Textos_Cortados(QWidget &ventana);
