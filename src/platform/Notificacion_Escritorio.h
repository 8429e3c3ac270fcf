#pragma once
// Notificaciones del escritorio (org.freedesktop.Notifications en el bus de la sesión), para
// avisar cuando el programa no tiene icono en la bandeja.

#include <QString>

// Pide al escritorio una notificación urgente, sin esperar respuesta. false si la sesión no
// tiene bus (nunca se arranca uno). Un proceso que va a terminar en seguida pasa `espera`: hasta
// esos ms a que el escritorio la tome (si no, podría no llegar a salir).
bool Notificar_Escritorio(const QString &titulo, const QString &texto, int espera = 0);
