#pragma once
// Dónde está la barra de tareas (el panel del escritorio): la franja de la pantalla
// principal que el escritorio reserva y no deja a las ventanas.

#include <QRect>

inline constexpr int _BORDE_BARRA__IZQUIERDA = 0;
inline constexpr int _BORDE_BARRA__ARRIBA = 1;
inline constexpr int _BORDE_BARRA__DERECHA = 2;
inline constexpr int _BORDE_BARRA__ABAJO = 3;
inline constexpr int _BORDE_BARRA__DESCONOCIDO = -1;

// Rectángulo en píxeles de pantalla (derecha y abajo, exclusivos) y el borde en que está.
struct tipo_posicion_barra_de_tareas {
    int izquierda = 0;
    int arriba = 0;
    int derecha = 0;
    int abajo = 0;
    int borde = _BORDE_BARRA__DESCONOCIDO;
    bool operator==(const tipo_posicion_barra_de_tareas &) const = default;
};

// La barra a partir de la geometría completa y la disponible de una pantalla. Con varias
// franjas reservadas vale la primera de abajo, derecha, izquierda, arriba. Sin ninguna, el
// rectángulo queda a cero y el borde es `borde_si_no_hay`.
tipo_posicion_barra_de_tareas Calcular_Posicion_Barra_de_Tareas(const QRect &completa,
                                                                const QRect &disponible, int borde_si_no_hay);

// La barra de la pantalla principal; sin pantalla o sin panel, rectángulo a cero y
// `borde_si_no_hay`.
tipo_posicion_barra_de_tareas Posicion_Barra_de_Tareas(int borde_si_no_hay = _BORDE_BARRA__DESCONOCIDO);
