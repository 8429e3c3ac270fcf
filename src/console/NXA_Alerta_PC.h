#pragma once
// Constantes de la consola de alertas que comparten el arranque y la ventana principal.

#include "Mensajes_Aplicacion.h"

// Petición de otra copia del programa: que esta vuelva a mostrarse.
inline constexpr unsigned _CM_RESTAURAR_APLICACION = _WM_APP + 101;
// Petición de `orvalis --alerta`: lanzar la alerta como la tecla de alerta.
inline constexpr unsigned _CM_LANZAR_ALERTA = _WM_APP + 102;
// Petición de `orvalis --estado`: el estado de la alarma y sus motivos.
inline constexpr unsigned _CM_CONSULTAR_ESTADO = _WM_APP + 103;
// Petición de `orvalis --salir`: cerrar el programa como su "Salir".
inline constexpr unsigned _CM_SALIR = _WM_APP + 104;

// Números de las teclas globales.
inline constexpr int _CODIGO_TECLA_ALERTA = 77;
inline constexpr int _CODIGO_TECLA_ALERTA_PRUEBA_TECLADO = 27;

// Tiempo mínimo entre dos alertas reales y entre dos alertas de prueba (ms).
inline constexpr int _TIEMPO_ENTRE_ALERTAS_REALES = 60000;
inline constexpr int _TIEMPO_ENTRE_ALERTAS_DE_PRUEBA = 60000;
