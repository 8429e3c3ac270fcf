#pragma once
// Teclas por su código de tecla virtual (los códigos VK_ de Windows, que son los que guarda
// la configuración), sus nombres y el texto de un atajo ("Shift+Ctrl+F12", "Alt+Alt").

#include <QList>
#include <QString>
#include <Qt>

#include <cstdint>

// Modificadores de un atajo.
struct tipo_estado_del_shift {
    bool shift = false;
    bool alt = false;
    bool ctrl = false;
    bool operator==(const tipo_estado_del_shift &) const = default;
};

// Tecla virtual más modificadores; tecla 0 es "ninguna tecla".
struct tipo_atajo {
    std::uint16_t tecla = 0;
    tipo_estado_del_shift estado;
    bool operator==(const tipo_atajo &) const = default;
};

inline constexpr std::uint16_t _VK_SHIFT = 0x10;
inline constexpr std::uint16_t _VK_CONTROL = 0x11;
inline constexpr std::uint16_t _VK_MENU = 0x12; // Alt

// Nombre de la tecla sola ("F12", "A", "Alt", "PgUp"); vacío para un código sin nombre.
QString Nombre_Tecla(std::uint16_t tecla);

// "Shift+", "Ctrl+", "Alt+" (en ese orden) y el nombre de la tecla; vacío para la tecla 0.
QString Atajo_a_Texto(const tipo_atajo &atajo);

// Lee un atajo: prefijos "Shift+", "Ctrl+", "Alt+" en cualquier orden y sin distinguir
// mayúsculas, y el nombre de una tecla. Un texto que no nombra ninguna tecla da el atajo 0
// (tecla 0, sin modificadores).
tipo_atajo Texto_a_Atajo(const QString &texto);

// Tecla virtual de una tecla de Qt (la de QKeyEvent::key()); `teclado_numerico` cuando el
// evento trae Qt::KeypadModifier. 0 para las teclas que no tienen código.
std::uint16_t Tecla_Virtual_de_Qt(int tecla_qt, bool teclado_numerico);

// Símbolos X11 (keysyms) que producen la tecla virtual; vacío si no tiene.
QList<std::uint32_t> Simbolos_X_de_Tecla(std::uint16_t tecla);
