/*
 * A watchdog thread puts a time limit on calls to the database. Empezar arms a deadline on the
 * outermost call, and Acabar disarms it and reports whether the connection was cut. If the
 * deadline passes while armed, the thread cancels the operation on the stored handle. All state is
 * shared under `cerrojo`, and the destructor sets `fin`, wakes the thread and joins it.
 */
#include "Vigilante_BD.h"

#include "Registro_Diagnostico.h"

// `hilo` is declared last, so every other member is ready before Vigilar runs.
tipo_vigilante_bd::tipo_vigilante_bd(std::chrono::milliseconds limite)
    : limite(limite), hilo([this] { Vigilar(); })
{}

tipo_vigilante_bd::~tipo_vigilante_bd()
{
    {
        std::lock_guard bloqueo(cerrojo);
        fin = true;
    }
    aviso.notify_all();
    hilo.join();
}

void tipo_vigilante_bd::Empezar(isc_db_handle base)
{
    {
        std::lock_guard bloqueo(cerrojo);
        // Only the outermost call stores the handle and the deadline. Going from depth 0 to 1 arms
        // it; from 1 to 2 returns at once.
        if (profundidad++ > 0)
            return;
        asa = base;
        cortada = false;
        vence = std::chrono::steady_clock::now() + limite;
    }
    aviso.notify_all();
}

bool tipo_vigilante_bd::Acabar()
{
    std::lock_guard bloqueo(cerrojo);
    if (profundidad > 0)
        --profundidad;
    return cortada;
}

void tipo_vigilante_bd::Vigilar()
{
    std::unique_lock bloqueo(cerrojo);
    while (!fin) {
        if (profundidad == 0 || cortada) {
            aviso.wait(bloqueo);
            continue;
        }
        const auto hasta = vence;
        // A wake-up before the deadline, a disarm, or a new deadline set by a later outermost
        // Empezar loops back instead of cutting the connection.
        if (aviso.wait_until(bloqueo, hasta) != std::cv_status::timeout || profundidad == 0 || cortada ||
            vence != hasta)
            continue;
        // La llamada sigue esperando al servidor: se cierra el lado del cliente de la conexión,
        // y la llamada vuelve con un error de lectura.
        ISC_STATUS_ARRAY estado{};
        isc_db_handle base = asa;
        fb_cancel_operation(estado, &base, fb_cancel_abort);
        cortada = true;
        qCWarning(log_base_datos, "El servidor de base de datos no contesta en %lld ms: se corta la conexión",
                  static_cast<long long>(limite.count()));
    }
}
