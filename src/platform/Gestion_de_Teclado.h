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
