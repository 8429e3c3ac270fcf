#pragma once
// Instalación por usuario en el escritorio: la carpeta por defecto, la entrada del menú de
// aplicaciones con su icono, la entrada de inicio de sesión, el servicio de usuario de systemd y
// la desinstalación.

#include "Instalacion_BBDD.h"

#include <QString>
#include <QStringList>

// Raíz de las entradas de escritorio (Orvalis.desktop), la misma que usa la actualización.
inline constexpr char _NOMBRE_ENTRADA_ESCRITORIO[] = "Orvalis.lnk";
// Nombre del icono en el tema del usuario.
inline constexpr char _NOMBRE_ICONO[] = "orvalis";

// Lugares del escritorio del usuario donde se instala algo.
struct tipo_rutas_escritorio {
    QString datos;          // $XDG_DATA_HOME, por defecto ~/.local/share
    QString configuracion;  // $XDG_CONFIG_HOME, por defecto ~/.config
    QString entrada_menu;   // datos/applications/Orvalis.desktop
    QString icono;          // datos/icons/hicolor/scalable/apps/orvalis.svg
    QString entrada_inicio; // configuracion/autostart/Orvalis.desktop
    QString servicio;       // configuracion/systemd/user/orvalis.service
};

tipo_rutas_escritorio Rutas_Escritorio();

// Carpeta de la instalación por usuario: datos/orvalis.
QString Carpeta_Instalacion_Usuario();

// El servicio de usuario de systemd que arranca `programa` (orvalis.service).
QByteArray Texto_Servicio_Usuario(const QString &programa);

// Añade la entrada del menú, el icono, la entrada de inicio de sesión y el servicio de usuario
// de systemd del programa de `carpeta`, sustituyendo los que hubiera.
bool Integrar_en_Escritorio(const QString &carpeta, QStringList &informe, QString &error);

// Quita el programa de `carpeta` (con las copias apartadas por las actualizaciones y sus
// temporales), la entrada del menú, el icono, la entrada de inicio, el servicio de usuario y el
// atajo de GNOME cuando son de esta instalación. La base de datos y los ajustes se conservan salvo con
// `borrar_datos`; `informe` dice lo quitado y lo conservado.
bool Desinstalar_Orvalis(const QString &carpeta, bool borrar_datos, QStringList &informe, QString &error);
