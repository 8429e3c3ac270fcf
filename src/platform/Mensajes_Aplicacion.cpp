#include "Mensajes_Aplicacion.h"

#include <QCoreApplication>

tipo_mensaje_aplicacion::tipo_mensaje_aplicacion(unsigned id, quint64 w, qint64 l)
    : QEvent(Tipo()), id_mensaje(id), wParam(w), lParam(l)
{}

QEvent::Type tipo_mensaje_aplicacion::Tipo()
{
    static const QEvent::Type tipo = static_cast<QEvent::Type>(QEvent::registerEventType());
    return tipo;
}

void Publicar_Mensaje_Aplicacion(unsigned id_mensaje, quint64 wParam, qint64 lParam)
{
    if (QCoreApplication *aplicacion = QCoreApplication::instance())
        QCoreApplication::postEvent(aplicacion, new tipo_mensaje_aplicacion(id_mensaje, wParam, lParam));
}
