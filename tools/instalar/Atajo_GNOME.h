#pragma once
// Atajo de teclado personalizado de GNOME que ejecuta `orvalis --alerta`: en una sesión
// Wayland ningún programa puede capturar una tecla global, pero el escritorio sí. Se escribe
// con gsettings en una ruta propia de la lista de atajos personalizados; los demás atajos no
// se tocan.

#include "Atajos_GNOME.h"

// Texto de un atajo de la configuración ("Shift+Ctrl+F12") en la forma de los aceleradores de
// GNOME ("<Shift><Control>F12"). Vacío si no nombra ninguna tecla o solo un modificador.
QString Acelerador_GNOME(const QString &atajo);

// Pone (o sustituye) el atajo propio con la tecla `atajo` para el programa `programa`.
bool Poner_Atajo_GNOME(const QString &programa, const QString &atajo, QStringList &informe, QString &error);

// Quita el atajo propio si ejecuta `programa`. Sin gsettings o sin el esquema de GNOME no hay
// nada que quitar.
bool Quitar_Atajo_GNOME(const QString &programa, QStringList &informe, QString &error);
