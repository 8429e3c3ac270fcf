#pragma once
// Los atajos de teclado personalizados de GNOME, leídos y escritos con gsettings: en una sesión
// Wayland ningún programa puede capturar una tecla global, pero el escritorio sí, con un atajo
// que ejecute `orvalis --alerta`. Lo usan el instalador, que pone el atajo propio, y la consola,
// que comprueba que alguno lanza la alerta de esta instalación.

#include <QString>
#include <QStringList>

#include <optional>

inline constexpr char _ESQUEMA_TECLAS_GNOME[] = "org.gnome.settings-daemon.plugins.media-keys";
inline constexpr char _ESQUEMA_ATAJO_GNOME[] =
    "org.gnome.settings-daemon.plugins.media-keys.custom-keybinding";
inline constexpr char _RUTA_ATAJO_GNOME[] =
    "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/orvalis/";
inline constexpr char _NOMBRE_ATAJO_GNOME[] = "Orvalis PC: alerta";

// `texto` entre comillas simples de shell ('\'' por cada comilla).
QString Entre_Comillas_Shell(const QString &texto);

// La orden del atajo: el programa entre comillas de shell, seguido de --alerta.
QString Orden_Alerta(const QString &programa);

// Literales de texto de GVariant, los que escribe y lee gsettings: 'texto' y ['a', 'b'].
QString Literal_GVariant(const QString &texto);
QString Literal_GVariant(const QStringList &lista);
std::optional<QString> Leer_Texto_GVariant(const QString &literal);
std::optional<QStringList> Leer_Lista_GVariant(const QString &literal);

// gsettings: dónde está (vacío si no está), y una orden con sus argumentos, sin shell; `salida`
// recibe la salida estándar sin el salto final.
QString Programa_Gsettings();
bool Gsettings(const QStringList &argumentos, QString &salida, QString &error);

// El esquema de los atajos de GNOME, su clave con la lista de atajos personalizados, si el
// escritorio lo tiene, y esa lista.
QString Esquema_Teclas_GNOME();
QString Clave_Lista_Atajos_GNOME();
bool Hay_Esquema_Teclas_GNOME();
std::optional<QStringList> Lista_Atajos_GNOME(QString &error);

// La orden de un atajo ejecuta `programa` con --alerta.
bool Orden_Lanza_Alerta(const QString &orden, const QString &programa);

enum class tipo_atajo_alerta {
    Puesto,        // un atajo personalizado de GNOME lanza la alerta de `programa`
    Sin_Atajo,     // GNOME, y ninguno la lanza
    Sin_Comprobar, // otro escritorio, o sin gsettings ni el esquema de GNOME: no se puede saber
};
tipo_atajo_alerta Comprobar_Atajo_Alerta(const QString &programa);
