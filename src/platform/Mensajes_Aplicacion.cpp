/*
 * Wraps each message in a QEvent posted to the application object; Tipo() registers one event type
 * on its first call, and every message reuses it.
 */
#include "Mensajes_Aplicacion.h"

#include <QCoreApplication>

tipo_mensaje_aplicacion::tipo_mensaje_aplicacion(unsigned id, quint64 w, qint64 l,
                                                 tipo_responder_mensaje responder_)
    : QEvent(Tipo()), id_mensaje(id), wParam(w), lParam(l), responder(std::move(responder_))
{}

QEvent::Type tipo_mensaje_aplicacion::Tipo()
{
    static const QEvent::Type tipo = static_cast<QEvent::Type>(QEvent::registerEventType());
    return tipo;
}

void Publicar_Mensaje_Aplicacion(unsigned id_mensaje, quint64 wParam, qint64 lParam,
                                 tipo_responder_mensaje responder)
{
    // With no QCoreApplication nothing is built or posted, and the responder is dropped
    // unanswered.
    if (QCoreApplication *aplicacion = QCoreApplication::instance())
        QCoreApplication::postEvent(
            aplicacion, new tipo_mensaje_aplicacion(id_mensaje, wParam, lParam, std::move(responder)));
}
