#pragma once
// Atajo de teclado personalizado de GNOME que ejecuta `orvalis --alerta`: en una sesión
// Wayland ningún programa puede capturar una tecla global, pero el escritorio sí. Se escribe
// con gsettings en una ruta propia de la lista de atajos personalizados; los demás atajos no
// se tocan.

#include <QString>
#include <QStringList>

#include <optional>

inline constexpr char _ESQUEMA_TECLAS_GNOME[] = "org.gnome.settings-daemon.plugins.media-keys";
inline constexpr char _ESQUEMA_ATAJO_GNOME[] =
    "org.gnome.settings-daemon.plugins.media-keys.custom-keybinding";
inline constexpr char _RUTA_ATAJO_GNOME[] =
    "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/orvalis/";
inline constexpr char _NOMBRE_ATAJO_GNOME[] = "Orvalis PC: alerta";

// Texto de un atajo de la configuración ("Shift+Ctrl+F12") en la forma de los aceleradores de
// GNOME ("<Shift><Control>F12"). Vacío si no nombra ninguna tecla o solo un modificador.
QString Acelerador_GNOME(const QString &atajo);

// `texto` entre comillas simples de shell ('\'' por cada comilla).
QString Entre_Comillas_Shell(const QString &texto);

// La orden del atajo: el programa entre comillas de shell, seguido de --alerta.
QString Orden_Alerta(const QString &programa);

// Literales de texto de GVariant, los que escribe y lee gsettings: 'texto' y ['a', 'b'].
QString Literal_GVariant(const QString &texto);
QString Literal_GVariant(const QStringList &lista);
std::optional<QString> Leer_Texto_GVariant(const QString &literal);
std::optional<QStringList> Leer_Lista_GVariant(const QString &literal);

// Pone (o sustituye) el atajo propio con la tecla `atajo` para el programa `programa`.
bool Poner_Atajo_GNOME(const QString &programa, const QString &atajo, QStringList &informe, QString &error);

// Quita el atajo propio si ejecuta `programa`. Sin gsettings o sin el esquema de GNOME no hay
// nada que quitar.
bool Quitar_Atajo_GNOME(const QString &programa, QStringList &informe, QString &error);
