#include "Servidor_Firebird.h"

#include "Registro_Diagnostico.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <ibase.h>

#include <algorithm>
#include <cstdint>

namespace {

// Un elemento de texto del bloque de parámetros de la conexión (hasta 255 bytes).
void Anadir_Texto(QByteArray &dpb, char elemento, const QByteArray &valor)
{
    const QByteArray corto = valor.left(255);
    dpb.append(elemento);
    dpb.append(static_cast<char>(corto.size()));
    dpb.append(corto);
}

// Errores de la red o de la conexión: el servidor no ha llegado a contestar.
bool Error_de_Red(ISC_STATUS codigo)
{
    static constexpr ISC_STATUS codigos[] = {
        isc_network_error,  isc_net_connect_err,    isc_net_connect_listen_err,
        isc_net_read_err,   isc_net_write_err,      isc_connect_reject,
        isc_net_init_error, isc_lost_db_connection, isc_shutdown};
    return std::find(std::begin(codigos), std::end(codigos), codigo) != std::end(codigos);
}

} // namespace

bool Servidor_BD_Atiende(const tipo_ubicacion_base_datos &ubicacion, const QString &usuario,
                         const QString &contraseña, int segundos)
{
    QByteArray dpb(1, static_cast<char>(isc_dpb_version1));
    Anadir_Texto(dpb, isc_dpb_user_name, usuario.toUtf8());
    Anadir_Texto(dpb, isc_dpb_password, contraseña.toUtf8());
    const std::int32_t espera = std::max(1, segundos);
    dpb.append(static_cast<char>(isc_dpb_connect_timeout));
    dpb.append(static_cast<char>(sizeof espera));
    dpb.append(reinterpret_cast<const char *>(&espera), sizeof espera);

    const QByteArray nombre = QFile::encodeName(Nombre_Conexion_Firebird(ubicacion));
    ISC_STATUS_ARRAY estado{};
    isc_db_handle base = 0;
    if (isc_attach_database(estado, 0, nombre.constData(), &base, static_cast<short>(dpb.size()),
                            dpb.constData()) == 0) {
        isc_detach_database(estado, &base);
        return true;
    }
    const bool atiende = !Error_de_Red(estado[1]);
    if (!atiende)
        qCDebug(log_base_datos, "el servidor de base de datos %s no contesta (código %ld)",
                qPrintable(ubicacion.servidor), static_cast<long>(estado[1]));
    return atiende;
}

void Preparar_Bloqueos_Firebird()
{
    if (qEnvironmentVariableIsSet("FIREBIRD_LOCK"))
        return;
    const QString ejecucion = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (ejecucion.isEmpty() || QDir::isRelativePath(ejecucion) || !QFileInfo(ejecucion).isDir())
        return;
    const QString bloqueos = QDir(ejecucion).filePath(QStringLiteral("firebird"));
    if (!QDir().mkpath(bloqueos))
        return;
    QFile::setPermissions(bloqueos, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("FIREBIRD_LOCK", QFile::encodeName(bloqueos));
}
