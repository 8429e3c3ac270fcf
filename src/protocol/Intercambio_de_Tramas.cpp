/*
 * Sends and receives one length-prefixed, encrypted frame over a connected QTcpSocket with
 * blocking waits. Enviar encrypts the message in place, prefixes it through Trama_de_Mensaje and
 * waits until the socket has flushed it. Recibir waits for the first bytes, then reads the 4-byte
 * prefix with Leer_Exacto, checks it with Longitud_Trama_Admitida, reads the body and decrypts it.
 * Each wait is bounded and polls the optional termination callback between waits.
 */
#include "Intercambio_de_Tramas.h"

#include "Ajustes_Instalacion.h"
#include "Cifrar_Descifrar.h"
#include "Registro_Diagnostico.h"

#include <QElapsedTimer>
#include <QTcpSocket>
#include <QtEndian>

#include <algorithm>

namespace {

// An empty callback counts as no request, so callers may pass {}.
bool Se_Pide_Terminar(const tipo_peticion_terminar &terminar)
{
    return terminar && terminar();
}

// Lee exactamente `longitud` bytes y los añade a `destino`. Sigue mientras llegan datos; se
// rinde tras `milisegundos_sin_datos` sin recibir nada, si la conexión se corta o si se pide
// terminar.
bool Leer_Exacto(QTcpSocket &socket, QByteArray &destino, qint64 longitud,
                 const tipo_peticion_terminar &terminar, const tipo_limites_recepcion &limites)
{
    QElapsedTimer sin_datos;
    sin_datos.start();
    qint64 faltan = longitud;
    // Each wait is capped at milisegundos_por_espera, so the termination callback is polled that
    // often. The idle timer restarts on every chunk, so only silence ends the read, not total
    // duration. Example: with a 10000 ms limit and 9500 ms idle, the next wait is 500 ms.
    while (faltan > 0) {
        if (socket.bytesAvailable() > 0) {
            // Never asks for more than is still missing, so bytes after this field stay in the
            // socket.
            const QByteArray leidos = socket.read(std::min<qint64>(faltan, 1024 * 1024));
            destino.append(leidos);
            faltan -= leidos.size();
            sin_datos.restart();
            continue;
        }
        if (Se_Pide_Terminar(terminar))
            return false;
        if (socket.state() != QAbstractSocket::ConnectedState) {
            qCInfo(log_protocolo, "La conexión se ha cerrado con la trama a medias (faltan %lld bytes)",
                   static_cast<long long>(faltan));
            return false;
        }
        const qint64 quedan_ms = limites.milisegundos_sin_datos - sin_datos.elapsed();
        if (quedan_ms <= 0) {
            qCWarning(log_protocolo,
                      "La trama se ha detenido %d ms a medias (faltan %lld bytes); se abandona",
                      limites.milisegundos_sin_datos, static_cast<long long>(faltan));
            return false;
        }
        socket.waitForReadyRead(
            static_cast<int>(std::min<qint64>(quedan_ms, limites.milisegundos_por_espera)));
    }
    return true;
}

} // namespace

bool Longitud_Trama_Admitida(quint32 longitud, qint64 maximo)
{
    if (maximo <= 0)
        maximo = vg_ajustes_instalacion.tamano_maximo_trama;
    // Lengths of 2^31 or more are refused whatever the maximum; a maximo of 0 or below falls back
    // to the installation setting.
    if (longitud < 0x80000000u && static_cast<qint64>(longitud) <= maximo)
        return true;
    qCWarning(log_protocolo, "Trama de %u bytes rechazada: el máximo es %lld; se cierra la conexión",
              longitud, static_cast<long long>(maximo));
    return false;
}

QByteArray Trama_de_Mensaje(const QByteArray &mensaje_cifrado)
{
    // Four zero bytes are overwritten with the length in big-endian: a 300-byte message gives 00
    // 00 01 2C before its bytes.
    QByteArray trama(4, '\0');
    qToBigEndian<quint32>(static_cast<quint32>(mensaje_cifrado.size()), trama.data());
    trama.append(mensaje_cifrado);
    return trama;
}

bool Enviar(QTcpSocket &socket, tipo_memory_stream &mensaje, const tipo_peticion_terminar &terminar)
{
    if (!Cifrar(mensaje, 0))
        return false;
    mensaje.posicion = 0;
    if (socket.write(Trama_de_Mensaje(mensaje.datos)) < 0) {
        qCInfo(log_protocolo, "No se puede enviar la trama: %s", qPrintable(socket.errorString()));
        return false;
    }
    QElapsedTimer sin_avance;
    sin_avance.start();
    qint64 pendientes = socket.bytesToWrite();
    // Progress counts only when bytesToWrite drops, so 10 s without a drop abandons the send. Each
    // 1 s wait lets the callback be polled.
    while (pendientes > 0) {
        if (Se_Pide_Terminar(terminar) || socket.state() != QAbstractSocket::ConnectedState)
            return false;
        if (sin_avance.elapsed() >= 10000) {
            qCWarning(log_protocolo, "El envío de la trama se ha detenido 10 s; se abandona");
            return false;
        }
        socket.waitForBytesWritten(1000);
        if (socket.bytesToWrite() < pendientes) {
            pendientes = socket.bytesToWrite();
            sin_avance.restart();
        }
    }
    return true;
}

bool Recibir(QTcpSocket &socket, tipo_memory_stream &mensaje, const tipo_peticion_terminar &terminar,
             const tipo_limites_recepcion &limites)
{
    // Waits up to esperas_primeros_bytes × milisegundos_por_espera (10 × 1000 ms by default) and
    // stops early on data, a termination request or a closed connection.
    for (int espera = 0; espera < limites.esperas_primeros_bytes && !Se_Pide_Terminar(terminar) &&
                         socket.bytesAvailable() == 0 && socket.state() == QAbstractSocket::ConnectedState;
         ++espera)
        socket.waitForReadyRead(limites.milisegundos_por_espera);
    // Covers both timeout and disconnect: with no buffered byte there is no frame to read.
    if (Se_Pide_Terminar(terminar) || socket.bytesAvailable() == 0)
        return false;

    mensaje.Vaciar();
    QByteArray prefijo;
    if (!Leer_Exacto(socket, prefijo, 4, terminar, limites))
        return false;
    const quint32 longitud = qFromBigEndian<quint32>(prefijo.constData());
    if (!Longitud_Trama_Admitida(longitud, limites.tamano_maximo_trama)) {
        // abort drops the connection at once, so the rest of the refused frame is never read.
        socket.abort();
        return false;
    }
    // Reserves at most 1 MiB up front, so a large announced length allocates nothing before its
    // bytes arrive; the buffer grows as data is appended.
    mensaje.datos.reserve(std::min<qint64>(longitud, 1024 * 1024));
    if (!Leer_Exacto(socket, mensaje.datos, longitud, terminar, limites)) {
        // A failed read leaves mensaje empty rather than holding half a frame.
        mensaje.Vaciar();
        return false;
    }
    mensaje.posicion = 0;
    return Descifrar(mensaje);
}
