/*
 * Talks to systemd through sd-daemon: it sends a single READY=1 carrying this process's PID,
 * clears WATCHDOG_PID before a handover, and sends WATCHDOG=1 from a timer that only fires while
 * the caller's event loop runs.
 */
#include "Servicio_Systemd.h"
#include "Registro_Diagnostico.h"

#include <QTimer>

#include <systemd/sd-daemon.h>

#include <atomic>
#include <cstdint>

#include <unistd.h>

void Avisar_Servicio_Listo()
{
    static std::atomic<bool> avisado{false};
    // exchange lets only the first call, from any thread, send the notification.
    if (avisado.exchange(true))
        return;
    if (sd_notifyf(0, "MAINPID=%d\nREADY=1", int(getpid())) > 0)
        qCInfo(log_plataforma, "servicio: listo");
}

bool Bajo_Servicio_Systemd()
{
    return !qEnvironmentVariableIsEmpty("NOTIFY_SOCKET");
}

void Preparar_Relevo_Servicio()
{
    qunsetenv("WATCHDOG_PID");
}

void Vigilar_Bucle_Servicio(QObject *contexto)
{
    std::uint64_t intervalo_us = 0;
    if (sd_watchdog_enabled(0, &intervalo_us) <= 0 || intervalo_us == 0)
        return;
    auto *latido = new QTimer(contexto);
    // Half the interval, in milliseconds: WATCHDOG_USEC=30000000 gives 15000 ms, and the floor of
    // 1 keeps very short intervals from becoming 0.
    latido->setInterval(static_cast<int>(qMax<std::uint64_t>(1, intervalo_us / 2000)));
    QObject::connect(latido, &QTimer::timeout, latido, [] { sd_notify(0, "WATCHDOG=1"); });
    latido->start();
    qCInfo(log_plataforma, "servicio: señal de vida cada %d ms", latido->interval());
}
