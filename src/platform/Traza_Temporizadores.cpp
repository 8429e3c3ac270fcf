/*
 * Installs, when requested, an event filter on the application object that appends one line per
 * timer event to a line-buffered file, naming the receiver and its parent. The filter owns the
 * FILE and closes it when it is destroyed along with the application.
 */
#include "Traza_Temporizadores.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>

#include <cstdio>

namespace {

QByteArray Nombre(const QObject *objeto)
{
    // A null parent prints "-"; an unnamed object prints its class name.
    if (objeto == nullptr)
        return QByteArrayLiteral("-");
    return objeto->objectName().isEmpty() ? QByteArray(objeto->metaObject()->className())
                                          : objeto->objectName().toUtf8();
}

class tipo_traza_temporizadores : public QObject {
public:
    tipo_traza_temporizadores(std::FILE *x_fichero, QObject *padre) : QObject(padre), fichero(x_fichero) {}
    ~tipo_traza_temporizadores() override { std::fclose(fichero); }
    tipo_traza_temporizadores(const tipo_traza_temporizadores &) = delete;
    tipo_traza_temporizadores &operator=(const tipo_traza_temporizadores &) = delete;

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override
    {
        if (evento->type() == QEvent::Timer)
            std::fprintf(fichero, "%lld %s/%s\n", static_cast<long long>(QDateTime::currentMSecsSinceEpoch()),
                         Nombre(objeto->parent()).constData(), Nombre(objeto).constData());
        // Returning false lets every event, timers included, reach its receiver unchanged.
        return false;
    }

private:
    std::FILE *const fichero;
};

} // namespace

void Trazar_Temporizadores_si_se_Pide()
{
    const QByteArray ruta = qgetenv("ORVALIS_TRAZA_TEMPORIZADORES");
    // Without the variable, or without an application object to own the filter, nothing is opened.
    if (ruta.isEmpty() || QCoreApplication::instance() == nullptr)
        return;
    // Opened for append, so successive runs add to the same file.
    std::FILE *fichero = std::fopen(ruta.constData(), "a");
    if (fichero == nullptr)
        return;
    // Línea a línea: quien mide lee el fichero mientras el programa sigue en marcha.
    std::setvbuf(fichero, nullptr, _IOLBF, 0);
    QCoreApplication::instance()->installEventFilter(
        new tipo_traza_temporizadores(fichero, QCoreApplication::instance()));
}
