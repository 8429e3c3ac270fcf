#pragma once
// Piezas comunes de las pruebas de los trabajadores: un registro visible y una lámpara que
// anotan lo que reciben y en qué hilo, y la espera del dueño con su bucle de eventos.

#include "Hilo_Servidor.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <vector>

class tipo_memo_prueba : public tipo_memo_info {
public:
    bool visible = true;
    QStringList lineas;
    std::atomic<int> fuera_del_hilo{0}; // entregas que no llegaron en el hilo del dueño

    bool Visible() const override { return visible; }
    void Añadir_Linea(const QString &linea) override
    {
        if (QThread::currentThread() != thread())
            ++fuera_del_hilo;
        lineas.append(linea);
    }
    // Los textos sin la marca de tiempo "dd/mm/yyyy hh:nn:ss=> ".
    QStringList textos() const
    {
        QStringList resultado;
        for (const QString &linea : lineas) {
            const qsizetype flecha = linea.indexOf(QStringLiteral("=> "));
            resultado.append(flecha < 0 ? linea : linea.mid(flecha + 3));
        }
        return resultado;
    }
};

class tipo_led_prueba : public tipo_shape_led {
public:
    std::vector<tipo_color_led> colores;
    std::atomic<int> fuera_del_hilo{0};

    void Colorear(tipo_color_led color) override
    {
        if (QThread::currentThread() != thread())
            ++fuera_del_hilo;
        colores.push_back(color);
    }
};

// El dueño atiende su bucle de eventos hasta que el trabajador acaba; false si no acaba
// dentro del plazo.
inline bool Esperar_Fin(QThread &hilo, int milisegundos = 60000)
{
    const QDeadlineTimer plazo(milisegundos);
    while (!hilo.isFinished()) {
        if (plazo.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        hilo.wait(5);
    }
    QCoreApplication::processEvents(); // lo que quedó en la cola (la lámpara, por ejemplo)
    return true;
}
