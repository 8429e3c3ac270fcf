/*
 * Schedules the program's automatic database backups. Arrancar finds the newest existing backup
 * and arms a single-shot timer through Proxima_Copia_BD. On timeout, T_CopiaTimer runs
 * Hacer_Copia_BD on a jthread and queues the result back to this object's thread. There Terminada
 * joins the thread, keeps the duration and re-arms the timer for a day. Copia_al_Salir makes one
 * blocking backup at exit, and server databases get none.
 */
#include "Copias_Automaticas.h"

#include "Registro_Diagnostico.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include <algorithm>

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// Sin ninguna copia hecha por este proceso, lo que tardaría una: medio segundo de arranque del
// servicio y la base leída y restaurada a 10 MB/s, un disco lento.
milliseconds Duracion_Estimada(const QString &fichero)
{
    // 10 * 1000 bytes per millisecond is 10 MB/s: a 200 MB file gives 500 + 200000000 / 10000 =
    // 20500 ms.
    return milliseconds(500 + QFileInfo(fichero).size() / (10 * 1000));
}

} // namespace

QDateTime Proxima_Copia_BD(const std::optional<QDateTime> &ultima, const QDateTime &ahora)
{
    // Worked cases: a backup 30 hours old gives last+24h, 6 hours ago, which is clamped up to
    // now+10 min. One 2 hours old gives 22 hours from now. One dated 3 days ahead is clamped down
    // to now+24h.
    QDateTime tras_arranque = ahora.addSecs(seconds(_ESPERA_PRIMERA_COPIA_BD).count());
    if (!ultima)
        return tras_arranque;
    // Una copia con fecha futura (el reloj del sistema iba adelantado) no retrasa la siguiente
    // más de un día.
    return std::clamp(ultima->addSecs(seconds(_INTERVALO_COPIAS_BD).count()), tras_arranque,
                      ahora.addSecs(seconds(_INTERVALO_COPIAS_BD).count()));
}

tipo_copias_automaticas::tipo_copias_automaticas(const tipo_ubicacion_base_datos &ubicacion,
                                                 const QString &usuario, const QString &contraseña,
                                                 std::function<QDateTime()> reloj)
    : base{ubicacion.fichero, usuario, contraseña}, embebida(ubicacion.embebida()), reloj(std::move(reloj))
{
    temporizador.setSingleShot(true);
    temporizador.setTimerType(Qt::VeryCoarseTimer);
    // Single-shot, so each run is scheduled explicitly, by Arrancar at start and by Terminada
    // after every backup.
    connect(&temporizador, &QTimer::timeout, this, [this] { T_CopiaTimer(); });
}

tipo_copias_automaticas::~tipo_copias_automaticas() = default;

void tipo_copias_automaticas::Arrancar()
{
    if (!embebida) {
        qCInfo(log_base_datos, "La base de datos está en un servidor: sus copias de seguridad las hace el "
                               "servidor, no el programa");
        return;
    }
    // Copias_BD sorts newest first, so front() is the latest backup.
    const std::vector<tipo_copia_bd> copias = Copias_BD(base.fichero);
    const QDateTime ahora = reloj();
    const QDateTime proxima =
        Proxima_Copia_BD(copias.empty() ? std::nullopt : std::optional(copias.front().momento), ahora);
    temporizador.start(milliseconds(std::max<qint64>(0, ahora.msecsTo(proxima))));
}

void tipo_copias_automaticas::T_CopiaTimer()
{
    // A tick while a backup still runs is dropped; the joinable thread marks it as running.
    if (!embebida || En_Marcha())
        return;
    const QDateTime momento = reloj();
    hilo = std::jthread([this, momento] {
        QElapsedTimer cronometro;
        cronometro.start();
        QString error;
        const bool correcta = Hacer_Copia_BD(base, momento, error);
        const milliseconds duracion(cronometro.elapsed());
        // Queued to this object's thread, so Terminada and Copia_Terminada never run on the
        // worker.
        QMetaObject::invokeMethod(
            this, [this, correcta, duracion, error] { Terminada(correcta, duracion, error); },
            Qt::QueuedConnection);
    });
}

void tipo_copias_automaticas::Terminada(bool correcta, milliseconds duracion, const QString &error)
{
    // The worker's last step was posting this call, so the join returns promptly. Resetting the
    // thread makes En_Marcha false again.
    hilo.join();
    hilo = {};
    if (correcta) {
        duracion_ultima = duracion;
        qCInfo(log_base_datos, "Copia de seguridad de la base de datos hecha y comprobada en %lld ms",
               static_cast<long long>(duracion.count()));
    } else {
        qCWarning(log_base_datos, "Copia de seguridad de la base de datos: %s", qPrintable(error));
    }
    // Bien o mal, la siguiente dentro de un día: un fallo que dura (un disco lleno) no despierta
    // el proceso más a menudo.
    temporizador.start(_INTERVALO_COPIAS_BD);
    if (Copia_Terminada)
        Copia_Terminada(correcta);
}

bool tipo_copias_automaticas::Copia_al_Salir(milliseconds plazo)
{
    if (!embebida || En_Marcha())
        return false;
    const std::vector<tipo_copia_bd> copias = Copias_BD(base.fichero);
    const QDateTime ahora = reloj();
    // No backup at exit when the newest one is under 24 hours old.
    if (!copias.empty() && copias.front().momento.secsTo(ahora) < seconds(_INTERVALO_COPIAS_BD).count())
        return false;
    // Before any backup in this process, the size-based estimate stands in for the last duration.
    if (duracion_ultima.value_or(Duracion_Estimada(base.fichero)) > plazo) {
        qCInfo(log_base_datos, "Sin copia de seguridad al salir: no cabe en el tiempo del cierre");
        return false;
    }
    QString error;
    if (!Hacer_Copia_BD(base, ahora, error)) {
        qCWarning(log_base_datos, "Copia de seguridad de la base de datos al salir: %s", qPrintable(error));
        return false;
    }
    qCInfo(log_base_datos, "Copia de seguridad de la base de datos hecha al salir");
    return true;
}
