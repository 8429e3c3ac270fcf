#include "Senales_Sesion.h"
#include "Registro_Diagnostico.h"

#include <QMetaObject>
#include <QPointer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include <pthread.h>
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

// Lo que comparten el hilo de vigilancia y los avisos. Vive lo que el proceso: el hilo sigue
// hasta el final, también mientras se destruyen los objetos estáticos.
struct tipo_vigilancia {
    std::mutex mutex;
    std::vector<tipo_aviso_fin_sesion *> avisos; // cada uno se quita al destruirse
    std::atomic<int> primera_senal{0};
    bool vigilando = false;
};

tipo_vigilancia &Vigilancia()
{
    static auto *vigilancia = new tipo_vigilancia;
    return *vigilancia;
}

// Entrega la señal a un aviso en su hilo (sin esperar a que la trate). Con el mutex de la
// vigilancia tomado: el aviso aún existe.
void Avisar(tipo_aviso_fin_sesion *aviso, int senal)
{
    QMetaObject::invokeMethod(
        aviso,
        [aviso = QPointer<tipo_aviso_fin_sesion>(aviso), senal] {
            if (aviso)
                emit aviso->Fin_Sesion(senal);
        },
        Qt::QueuedConnection);
}

[[noreturn]] void Vigilar(int plazo_ms)
{
    const sigset_t senales = Senales_Fin_Sesion();
    tipo_vigilancia &vigilancia = Vigilancia();
    std::chrono::steady_clock::time_point limite{};
    for (;;) {
        // Hasta la primera señal el hilo duerme sin despertar; después, solo hasta el plazo.
        siginfo_t informacion{};
        int senal = -1;
        if (vigilancia.primera_senal.load() == 0) {
            senal = sigwaitinfo(&senales, &informacion);
        } else if (const auto queda = limite - std::chrono::steady_clock::now(); queda.count() > 0) {
            const auto segundos = std::chrono::duration_cast<std::chrono::seconds>(queda);
            const timespec espera{static_cast<time_t>(segundos.count()),
                                  static_cast<long>(std::chrono::nanoseconds(queda - segundos).count())};
            senal = sigtimedwait(&senales, &informacion, &espera);
        }
        if (senal > 0) {
            qCInfo(log_plataforma, "señales: recibida la señal %d (%s)", senal, sigdescr_np(senal));
            int ninguna = 0;
            if (vigilancia.primera_senal.compare_exchange_strong(ninguna, senal))
                limite = std::chrono::steady_clock::now() + std::chrono::milliseconds(plazo_ms);
            std::lock_guard cerrojo(vigilancia.mutex);
            for (tipo_aviso_fin_sesion *aviso : vigilancia.avisos)
                Avisar(aviso, senal);
        }
        if (vigilancia.primera_senal.load() != 0 && std::chrono::steady_clock::now() >= limite) {
            qCWarning(log_plataforma, "señales: el programa no ha terminado a tiempo; termina ahora");
            std::fflush(nullptr);
            _exit(0);
        }
    }
}

} // namespace

void Bloquear_Senales_Fin_Sesion()
{
    const sigset_t senales = Senales_Fin_Sesion();
    pthread_sigmask(SIG_BLOCK, &senales, nullptr);
}

void Vigilar_Senales_Fin_Sesion(int plazo_ms)
{
    tipo_vigilancia &vigilancia = Vigilancia();
    std::lock_guard cerrojo(vigilancia.mutex);
    if (vigilancia.vigilando)
        return;
    vigilancia.vigilando = true;
    std::thread(Vigilar, plazo_ms).detach();
}

bool Fin_Sesion_Pedida()
{
    return Vigilancia().primera_senal.load() != 0;
}

tipo_aviso_fin_sesion::tipo_aviso_fin_sesion(QObject *padre) : QObject(padre)
{
    tipo_vigilancia &vigilancia = Vigilancia();
    std::lock_guard cerrojo(vigilancia.mutex);
    vigilancia.avisos.emplace_back(this);
    if (const int senal = vigilancia.primera_senal.load(); senal != 0)
        Avisar(this, senal);
}

tipo_aviso_fin_sesion::~tipo_aviso_fin_sesion()
{
    tipo_vigilancia &vigilancia = Vigilancia();
    std::lock_guard cerrojo(vigilancia.mutex);
    std::erase(vigilancia.avisos, this);
}
