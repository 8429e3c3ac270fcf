/*
 * Splits captured traffic into frames, each a 4-byte big-endian length followed by that many
 * bytes, decrypts each body and adds one line per frame to the result. The input is either hex
 * text with one frame per line or the raw byte stream. Both entry points check the prefix and then
 * pass the body to Anotar_Trama, which decrypts it and turns it into alert text. Any failure adds
 * an error line and clears todas_correctas. The hex reader checks each line on its own and keeps
 * going; the binary reader stops at the first framing error, because the start of the next frame
 * can no longer be known.
 */
#include "Decodificar_Tramas.h"

#include "Ajustes_Instalacion.h"
#include "Cifrar_Descifrar.h"
#include "Convertir_Stream_a_Texto_Alertas.h"

#include <QtEndian>

namespace {

constexpr qsizetype _LONGITUD_PREFIJO = 4;

// Reads 4 bytes at `inicio` as a big-endian number, so the caller must make sure 4 bytes remain;
// for example, bytes 00 00 01 02 give 258.
quint32 Longitud_Declarada(const QByteArray &bytes, qsizetype inicio)
{
    return qFromBigEndian<quint32>(bytes.constData() + inicio);
}

// Descifra el contenido de una trama (sin el prefijo) y anota su traza o el error.
void Anotar_Trama(tipo_trazas_decodificadas &resultado, int numero, const QByteArray &contenido,
                  const QLocale &regional)
{
    // Descifrar works in place on `mensaje`, so on success the same object carries the decrypted
    // content to the converter.
    tipo_memory_stream mensaje;
    mensaje.datos = contenido;
    if (!Descifrar(mensaje)) {
        resultado.lineas << QStringLiteral(
                                "trama %1: no se puede descifrar (%2 bytes; la cola no trae la clave 0)")
                                .arg(numero)
                                .arg(contenido.size());
        resultado.todas_correctas = false;
        return;
    }
    resultado.lineas << Pasa_Datos_de_Stream_a_Texto_Alertas(mensaje, regional);
}

void Anotar_Error(tipo_trazas_decodificadas &resultado, const QString &texto)
{
    resultado.lineas << texto;
    resultado.todas_correctas = false;
}

} // namespace

tipo_trazas_decodificadas Decodificar_Tramas_Hex(const QByteArray &texto, const QLocale &regional)
{
    tipo_trazas_decodificadas resultado;
    // Counts only lines that are not skipped, so messages name the frame number rather than the
    // text line number.
    int numero = 0;
    for (const QByteArray &linea_cruda : texto.split('\n')) {
        const QByteArray linea = linea_cruda.trimmed();
        if (linea.isEmpty() || linea.startsWith('#'))
            continue;
        ++numero;
        QByteArray hex = linea;
        // Separators are removed, so "00 00:00\t02" becomes "00000002".
        hex.replace(' ', "").replace('\t', "").replace(':', "");
        const bool solo_hex = std::all_of(
            hex.cbegin(), hex.cend(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
        // Each byte needs two hex digits, so a non-hex character or an odd digit count rejects the
        // whole line.
        if (!solo_hex || hex.size() % 2 != 0) {
            Anotar_Error(resultado, QStringLiteral("trama %1: no es hexadecimal").arg(numero));
            continue;
        }
        const QByteArray trama = QByteArray::fromHex(hex);
        if (trama.size() < _LONGITUD_PREFIJO) {
            Anotar_Error(resultado, QStringLiteral("trama %1: le falta la longitud").arg(numero));
            continue;
        }
        const quint32 declarada = Longitud_Declarada(trama, 0);
        // The declared length must match the remaining bytes exactly, because each line holds
        // exactly one frame; for example, 00000003 followed by two bytes reports "declara 3 bytes
        // y trae 2".
        if (declarada != static_cast<quint32>(trama.size() - _LONGITUD_PREFIJO)) {
            Anotar_Error(resultado, QStringLiteral("trama %1: declara %2 bytes y trae %3")
                                        .arg(numero)
                                        .arg(declarada)
                                        .arg(trama.size() - _LONGITUD_PREFIJO));
            continue;
        }
        Anotar_Trama(resultado, numero, trama.mid(_LONGITUD_PREFIJO), regional);
    }
    return resultado;
}

tipo_trazas_decodificadas Decodificar_Tramas_Binarias(const QByteArray &bytes, const QLocale &regional)
{
    tipo_trazas_decodificadas resultado;
    int numero = 0;
    // Ends when `inicio` lands exactly on the end; empty input gives no lines and leaves
    // todas_correctas true.
    for (qsizetype inicio = 0; inicio < bytes.size();) {
        ++numero;
        if (bytes.size() - inicio < _LONGITUD_PREFIJO) {
            Anotar_Error(resultado, QStringLiteral("trama %1: le falta la longitud").arg(numero));
            break;
        }
        const quint32 declarada = Longitud_Declarada(bytes, inicio);
        const qsizetype quedan = bytes.size() - inicio - _LONGITUD_PREFIJO;
        // Compared as 64-bit so a huge declared length cannot wrap; a length larger than what is
        // left ends the loop, since later frame boundaries are unknown.
        if (declarada > static_cast<quint64>(quedan)) {
            Anotar_Error(resultado, QStringLiteral("trama %1: declara %2 bytes y solo quedan %3")
                                        .arg(numero)
                                        .arg(declarada)
                                        .arg(quedan));
            break;
        }
        Anotar_Trama(resultado, numero, bytes.mid(inicio + _LONGITUD_PREFIJO, declarada), regional);
        // For example, a frame declaring 10 bytes at offset 0 makes the next one start at 14.
        inicio += _LONGITUD_PREFIJO + declarada;
    }
    return resultado;
}
