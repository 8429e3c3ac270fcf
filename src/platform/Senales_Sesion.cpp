#include "Senales_Sesion.h"
#include "Registro_Diagnostico.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {

sigset_t Senales_Fin_Sesion()
{
    sigset_t senales;
    sigemptyset(&senales);
    sigaddset(&senales, SIGTERM);
    sigaddset(&senales, SIGINT);
    sigaddset(&senales, SIGHUP);
    return senales;
}

} // namespace

void Bloquear_Senales_Fin_Sesion()
{
    const sigset_t senales = Senales_Fin_Sesion();
    pthread_sigmask(SIG_BLOCK, &senales, nullptr);
}

tipo_aviso_fin_sesion::tipo_aviso_fin_sesion(QObject *padre) : QObject(padre)
{
    const sigset_t senales = Senales_Fin_Sesion();
    descriptor = signalfd(-1, &senales, SFD_NONBLOCK | SFD_CLOEXEC);
    if (descriptor < 0) {
        qCWarning(log_plataforma, "señales: no se puede crear el descriptor de señales: %s",
                  std::strerror(errno));
        return;
    }
    notificador = new QSocketNotifier(descriptor, QSocketNotifier::Read, this);
    connect(notificador, &QSocketNotifier::activated, this, &tipo_aviso_fin_sesion::Leer_Senales);
}

tipo_aviso_fin_sesion::~tipo_aviso_fin_sesion()
{
    delete notificador;
    if (descriptor >= 0)
        ::close(descriptor);
}

void tipo_aviso_fin_sesion::Leer_Senales()
{
    signalfd_siginfo informacion{};
    while (::read(descriptor, &informacion, sizeof(informacion)) == sizeof(informacion)) {
        qCInfo(log_plataforma, "señales: recibida la señal %u (%s)", informacion.ssi_signo,
               strsignal(int(informacion.ssi_signo)));
        emit Fin_Sesion(int(informacion.ssi_signo));
    }
}
