#pragma once
// El icono del programa (la bandeja, las ventanas) y la marca discreta de "alerta recibida",
// dibujados en código: el círculo rojo de la alerta con una campana blanca.

#include <QIcon>
#include <QImage>

// Sin armar, el círculo es gris y lleva una señal amarilla de aviso. Con `recibida`, una marca
// pequeña arriba a la derecha: un punto blanco con una señal de visto, que quien no la conoce
// no lee como un aviso.
QIcon Icono_Programa(bool armada = true, bool recibida = false);

// El logotipo de la consola con la misma marca en su esquina.
QImage Marcar_Recibida(const QImage &logo);
