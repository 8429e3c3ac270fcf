#pragma once
// Notificaciones del escritorio (org.freedesktop.Notifications en el bus de la sesión), para
// avisar cuando el programa no tiene icono en la bandeja.

#include <QString>

// Pide al escritorio una notificación urgente, sin esperar respuesta. false si la sesión no
// tiene bus (nunca se arranca uno).
bool Notificar_Escritorio(const QString &titulo, const QString &texto);
