/*
 * Builds a Firebird connection parameter block by hand and attempts a real attach to judge whether
 * a server answers, classing a failure by its status code; it also points the embedded engine's
 * lock files at a private folder through FIREBIRD_LOCK.
 */
#include "Servidor_Firebird.h"

#include "Carpeta_Privada.h"
#include "Registro_Diagnostico.h"

#include <QFile>

#include <ibase.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>

namespace {

// Un elemento de texto del bloque de parámetros de la conexión (hasta 255 bytes).
void Anadir_Texto(QByteArray &dpb, char elemento, const QByteArray &valor)
{
    // The length travels in one byte, so a 300-byte value is sent as its first 255 bytes.
    const QByteArray corto = valor.left(255);
    dpb.append(elemento);
    dpb.append(static_cast<char>(corto.size()));
    dpb.append(corto);
}

// Errores de la red o de la conexión: el servidor no ha llegado a contestar.
bool Error_de_Red(ISC_STATUS codigo)
{
    // Only these codes mean the server never answered; any other failure, such as a wrong
    // password, counts as an answer.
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
    // Zero or negative seconds become 1; the value goes as a 4-byte item after its length byte.
    const std::int32_t espera = std::max(1, segundos);
    dpb.append(static_cast<char>(isc_dpb_connect_timeout));
    dpb.append(static_cast<char>(sizeof espera));
    dpb.append(reinterpret_cast<const char *>(&espera), sizeof espera);

    const QByteArray nombre = QFile::encodeName(Nombre_Conexion_Firebird(ubicacion));
    ISC_STATUS_ARRAY estado{};
    isc_db_handle base = 0;
    if (isc_attach_database(estado, 0, nombre.constData(), &base, static_cast<short>(dpb.size()),
                            dpb.constData()) == 0) {
        // The connection is closed at once, because only the fact that it opened matters.
        isc_detach_database(estado, &base);
        return true;
    }
    // estado[1] holds the first error code of the status vector.
    const bool atiende = !Error_de_Red(estado[1]);
    if (!atiende)
        qCDebug(log_base_datos, "el servidor de base de datos %s no contesta (código %ld)",
                qPrintable(ubicacion.servidor), static_cast<long>(estado[1]));
    return atiende;
}

bool Preparar_Bloqueos_Firebird()
{
    // A lock folder already set in the environment is kept as it is.
    if (qEnvironmentVariableIsSet("FIREBIRD_LOCK"))
        return true;
    const QString privada = Carpeta_Privada_Usuario();
    const QString bloqueos = privada.isEmpty() ? QString() : privada + QStringLiteral("/firebird");
    if (!bloqueos.isEmpty())
        mkdir(QFile::encodeName(bloqueos).constData(), 0700);
    if (!Carpeta_Privada(bloqueos)) {
        qCCritical(log_base_datos, "No hay carpeta privada para los ficheros de bloqueo de la base de datos");
        return false;
    }
    qputenv("FIREBIRD_LOCK", QFile::encodeName(bloqueos));
    return true;
}
