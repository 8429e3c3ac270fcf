#pragma once
// Teclas globales: una combinación que llega al programa aunque otra aplicación tenga el
// foco. En X11 es una captura pasiva de la tecla en la ventana raíz; cada pulsación (también
// las repeticiones mientras se mantiene) se publica como mensaje _WM_HOTKEY con su número
// (Mensajes_Aplicacion.h). Sin X11 (Wayland sin XWayland, sin pantalla) el registro falla
// sin avisar al usuario y el registro de diagnóstico dice por qué.

#include "Nombres_Teclas.h"

#include <QString>

#include <cstdint>

// Registra la tecla global `numero`. Un número ya registrado cambia a la nueva combinación.
// Falla (false) con la tecla 0, con una combinación que ya tiene otro número, cuando otro
// programa ya la tiene capturada o cuando no hay X11.
bool Interceptar_Tecla(std::uint16_t tecla, tipo_estado_del_shift estado_del_shift, int numero);

// Lo mismo con el texto del atajo ("Shift+Ctrl+F12"); un texto que no nombra tecla falla.
bool Interceptar_Tecla(const QString &texto_shortcut, int numero);

// Quita la tecla global `numero`; si no estaba, no hace nada.
void Desinterceptar_Tecla(int numero);

// Si la tecla global `numero` está registrada ahora (capturada en X11).
bool Tecla_Interceptada(int numero);

// Si la sesión gráfica es Wayland (XDG_SESSION_TYPE=wayland o WAYLAND_DISPLAY puesto): allí
// una captura de X11 no ve el teclado de las demás aplicaciones, y la tecla de alerta debe
// asignarse en la configuración de teclado del escritorio a la orden `orvalis --alerta`.
bool Sesion_Wayland();

// El aviso para el usuario en una sesión Wayland.
inline constexpr char _TEXTO_TECLA_EN_WAYLAND[] =
    "En esta sesión (Wayland) el programa no puede vigilar el teclado. Asigne la tecla de alerta en la "
    "configuración de teclado del escritorio a la orden: orvalis --alerta";
