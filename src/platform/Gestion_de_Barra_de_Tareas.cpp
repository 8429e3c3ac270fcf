/*
 * Finds the desktop panel as the strip of the primary screen outside its available geometry, by
 * comparing each edge of the full and available rectangles. The calculation takes any pair of
 * rectangles; Posicion_Barra_de_Tareas only supplies those of the primary screen.
 */
#include "Gestion_de_Barra_de_Tareas.h"

#include <QGuiApplication>
#include <QScreen>

tipo_posicion_barra_de_tareas Calcular_Posicion_Barra_de_Tareas(const QRect &completa,
                                                                const QRect &disponible, int borde_si_no_hay)
{
    const int izquierda = completa.x(), arriba = completa.y();
    const int derecha = completa.x() + completa.width(), abajo = completa.y() + completa.height();
    const int libre_izquierda = disponible.x(), libre_arriba = disponible.y();
    const int libre_derecha = disponible.x() + disponible.width();
    const int libre_abajo = disponible.y() + disponible.height();
    if (completa.isEmpty() || disponible.isEmpty() || !completa.contains(disponible))
        return {0, 0, 0, 0, borde_si_no_hay};
    // Worked example: full 0,0 1920x1080 and available 0,0 1920x1040 give libre_abajo 1040 < abajo
    // 1080, so the result is {0, 1040, 1920, 1080, bottom}.
    if (libre_abajo < abajo)
        return {izquierda, libre_abajo, derecha, abajo, _BORDE_BARRA__ABAJO};
    if (libre_derecha < derecha)
        return {libre_derecha, arriba, derecha, abajo, _BORDE_BARRA__DERECHA};
    if (libre_izquierda > izquierda)
        return {izquierda, arriba, libre_izquierda, abajo, _BORDE_BARRA__IZQUIERDA};
    if (libre_arriba > arriba)
        return {izquierda, arriba, derecha, libre_arriba, _BORDE_BARRA__ARRIBA};
    return {0, 0, 0, 0, borde_si_no_hay};
}

tipo_posicion_barra_de_tareas Posicion_Barra_de_Tareas(int borde_si_no_hay)
{
    // The cast fails in a console-only QCoreApplication, which then gets the empty result instead
    // of a screen query.
    const QScreen *pantalla = qobject_cast<QGuiApplication *>(QCoreApplication::instance())
                                  ? QGuiApplication::primaryScreen()
                                  : nullptr;
    if (!pantalla)
        return {0, 0, 0, 0, borde_si_no_hay};
    return Calcular_Posicion_Barra_de_Tareas(pantalla->geometry(), pantalla->availableGeometry(),
                                             borde_si_no_hay);
}
