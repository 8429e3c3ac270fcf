#include "Gestion_de_Servicios.h"
#include "Ajustes_Instalacion.h"
#include "Registro_Diagnostico.h"

#include <QElapsedTimer>
#include <QTcpSocket>
#include <QThread>

namespace {

constexpr int _TIEMPO_CONEXION_SERVIDOR = 1000; // ms

} // namespace

bool Servicio_Cargado(const QString &nombre)
{
    if (nombre != QLatin1String(_SERVICIO_BASE_DATOS)) {
        qCWarning(log_plataforma, "servicio %s: no existe en esta plataforma", qPrintable(nombre));
        return false;
    }
    const tipo_ubicacion_base_datos ubicacion = vg_ajustes_instalacion.ubicacion_base_datos();
    if (ubicacion.embebida())
        return true;
    QTcpSocket conexion;
    const int puerto = ubicacion.puerto > 0 ? ubicacion.puerto : _PUERTO_FIREBIRD_POR_DEFECTO;
    conexion.connectToHost(ubicacion.servidor, static_cast<quint16>(puerto));
    const bool en_marcha = conexion.waitForConnected(_TIEMPO_CONEXION_SERVIDOR);
    conexion.abort();
    return en_marcha;
}

bool Esperar_Carga_Servicio(const QString &nombre, std::uint32_t timeout)
{
    QElapsedTimer reloj;
    reloj.start();
    for (;;) {
        if (Servicio_Cargado(nombre))
            return true;
        QThread::msleep(_PAUSA_ESPERA_SERVICIO);
        if (reloj.elapsed() > qint64(timeout)) {
            qCWarning(log_plataforma, "servicio %s: no está en marcha después de %u ms", qPrintable(nombre),
                      timeout);
            return false;
        }
    }
}
