/*
 * Treats the database service as running when the installation uses the embedded engine, or when
 * the configured server accepts a login with the installation's credentials. It waits for the
 * service by polling that check.
 */
#include "Gestion_de_Servicios.h"
#include "Ajustes_Instalacion.h"
#include "Registro_Diagnostico.h"
#include "Servidor_Firebird.h"

#include <QElapsedTimer>
#include <QThread>

bool Servicio_Cargado(const QString &nombre)
{
    if (nombre != QLatin1String(_SERVICIO_BASE_DATOS)) {
        qCWarning(log_plataforma, "servicio %s: no existe en esta plataforma", qPrintable(nombre));
        return false;
    }
    const tipo_ubicacion_base_datos ubicacion = vg_ajustes_instalacion.ubicacion_base_datos();
    if (ubicacion.embebida())
        return true;
    return Servidor_BD_Atiende(ubicacion, vg_ajustes_instalacion.usuario_base_datos,
                               vg_ajustes_instalacion.contrasena_base_datos);
}

bool Esperar_Carga_Servicio(const QString &nombre, std::uint32_t timeout)
{
    QElapsedTimer reloj;
    reloj.start();
    for (;;) {
        if (Servicio_Cargado(nombre))
            return true;
        QThread::msleep(_PAUSA_ESPERA_SERVICIO);
        // The timeout is checked after the sleep, so even a timeout of 0 costs one 200 ms pause.
        // With 1000 ms, the service is asked about six times (at 0, 200 … 1000) before false is
        // returned.
        if (reloj.elapsed() > qint64(timeout)) {
            qCWarning(log_plataforma, "servicio %s: no está en marcha después de %u ms", qPrintable(nombre),
                      timeout);
            return false;
        }
    }
}
