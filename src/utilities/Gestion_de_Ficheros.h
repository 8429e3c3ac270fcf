#pragma once
// Borrado (con o sin sobrescritura) de ficheros y acceso directo de arranque de sesión.

#include <QList>
#include <QString>

#include <utility>

// Bytes que se escriben en cada paso al sobrescribir un fichero.
inline constexpr int _TAMAÑO_DE_BUFFER = 4096;

// Borra cada fichero de `camino` que cumple el patrón `nombre` (comodines * y ?, ocultos
// incluidos); con `hacer_wipe` lo sobrescribe antes (una pasada). Un enlace simbólico se
// borra sin tocar su destino. Los fallos se ignoran.
void Borrar_Ficheros(const QString &camino, const QString &nombre, bool hacer_wipe);

// Sobrescribe el fichero `numero_de_veces` veces con bytes 0x80, lo deja a longitud 0 y lo
// borra. Devuelve false si no se puede abrir en exclusiva (ausente, bloqueado, enlace
// simbólico), sin escribir nada, o si falla alguna pasada; true con todas las pasadas hechas.
bool Wipe_Fichero(const QString &nombre_fichero, quint8 numero_de_veces);

// Carpeta de arranque de sesión del usuario: $XDG_CONFIG_HOME/autostart/ (por defecto
// ~/.config/autostart/), con barra final.
QString Camino_Inicio();

// Escribe en `directorio_destino` una entrada de escritorio XDG que arranca `ruta_del_exe`
// con `argumentos_a_pasar_al_exe` (separados como en una línea de órdenes) en
// `directorio_de_trabajo`. El fichero toma la raíz de `nombre_del_link` con la terminación
// .desktop ("Orvalis.lnk" -> Orvalis.desktop); crea la carpeta si falta y sustituye un fichero
// que ya exista. `claves_adicionales` añade pares clave/valor (Icon, Categories...) tras las
// claves fijas. Devuelve false si no lo ha podido escribir.
bool Crear_Acceso_Directo(const QString &ruta_del_exe, const QString &argumentos_a_pasar_al_exe,
                          const QString &directorio_de_trabajo, const QString &nombre_del_link,
                          const QString &directorio_destino,
                          const QList<std::pair<QString, QString>> &claves_adicionales = {});
