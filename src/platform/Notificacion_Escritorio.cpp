/*
 * Asks the desktop notification service on the session bus for an urgent warning notification,
 * either fire-and-forget or waiting for its reply.
 */
#include "Notificacion_Escritorio.h"
#include "Registro_Diagnostico.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantMap>

bool Notificar_Escritorio(const QString &titulo, const QString &texto, int espera)
{
    // Sin la dirección del bus, QtDBus podría arrancar uno propio: no se intenta.
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return false;
    QDBusConnection sesion = QDBusConnection::sessionBus();
    if (!sesion.isConnected())
        return false;
    QDBusMessage llamada = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    const QVariantMap pistas{{QStringLiteral("urgency"), QVariant::fromValue(uchar(2))}};
    // Notify arguments in order: application name, 0 for a new notification rather than a
    // replacement, icon, summary, body, no actions, hints, and -1 for the server's default
    // timeout.
    llamada << QStringLiteral("Orvalis") << uint(0) << QStringLiteral("dialog-warning") << titulo << texto
            << QStringList() << pistas << int(-1);
    // With a wait, success means a reply arrived in time; without one, it means only that the
    // message was queued.
    const bool enviada = espera > 0
                             ? sesion.call(llamada, QDBus::Block, espera).type() == QDBusMessage::ReplyMessage
                             : sesion.send(llamada);
    if (!enviada)
        qCWarning(log_plataforma, "notificación: el bus de la sesión no la acepta");
    return enviada;
}
