/*
 * Serialises and parses a little-endian wire format on a tipo_memory_stream, whose byte buffer and
 * position are shared by every call. Writers put integers, qint32-prefixed UTF-16 strings and raw
 * bytes at the position and grow the buffer as needed. Readers take the same layouts back, and
 * when too few bytes remain they yield 0 or empty without reading past the end. Descomprime_Stream
 * inflates zlib data under a size cap, and Cuenta_Posible bounds element counts read from a
 * message before they drive loops.
 */
#include "Gestion_de_Streams.h"

#include "Ajustes_Instalacion.h"
#include "Registro_Diagnostico.h"

#include <QtEndian>

#include <algorithm>
#include <new>
#include <zlib.h>

namespace {

// Los bloques incrustados se copian en trozos de 1 MiB como mucho.
constexpr qint64 _TROZO_COPIA_BLOQUE = 1024 * 1024;

// Hasta aquí se cree cualquier cuenta, quepa o no (muy por encima de las listas reales de un
// mensaje que no traen sus datos: 10 móviles como mucho).
constexpr qint64 _CUENTA_SIEMPRE_CREIBLE = 256;

// Writes sizeof(T) bytes in little-endian order at the current position, overwriting existing
// bytes or extending the buffer.
template <typename T> void Escribir_Entero(tipo_memory_stream &stream, T valor)
{
    char bytes[sizeof(T)];
    qToLittleEndian<T>(valor, bytes);
    Escribir_Bytes_MemoryStream(stream, bytes, sizeof(T));
}

// valor is set to 0 first, so a short stream yields 0 and leaves the position untouched; for
// example, a qint32 with 3 bytes left reads as 0.
template <typename T> void Leer_Entero(tipo_memory_stream &stream, T &valor)
{
    valor = 0;
    if (stream.restantes() < static_cast<qint64>(sizeof(T)))
        return;
    valor = qFromLittleEndian<T>(stream.datos.constData() + stream.posicion);
    stream.posicion += sizeof(T);
}

} // namespace

void Escribir_Bytes_MemoryStream(tipo_memory_stream &stream, const char *bytes, qint64 longitud)
{
    if (longitud <= 0)
        return;
    // Clamping keeps a negative or past-the-end position from writing outside the buffer. A
    // position beyond the end snaps to the end, so the bytes are appended.
    stream.posicion = std::clamp<qint64>(stream.posicion, 0, stream.tamano());
    const qint64 fin = stream.posicion + longitud;
    if (fin > stream.tamano())
        stream.datos.resize(fin);
    std::copy(bytes, bytes + longitud, stream.datos.data() + stream.posicion);
    stream.posicion = fin;
}

void Escribir_MemoryStream(tipo_memory_stream &stream, const QString &valor)
{
    // The prefix counts UTF-16 code units, not characters. "añ" is 2 units and takes 4 + 2×2 = 8
    // bytes, and a character outside the BMP counts as 2.
    const qint32 unidades = static_cast<qint32>(valor.size());
    Escribir_Entero<qint32>(stream, unidades);
    for (QChar unidad : valor)
        Escribir_Entero<quint16>(stream, unidad.unicode());
}

void Escribir_MemoryStream(tipo_memory_stream &stream, std::uint8_t valor)
{
    Escribir_Entero<quint8>(stream, valor);
}

void Escribir_MemoryStream(tipo_memory_stream &stream, qint16 valor)
{
    Escribir_Entero<qint16>(stream, valor);
}

void Escribir_MemoryStream(tipo_memory_stream &stream, qint32 valor)
{
    Escribir_Entero<qint32>(stream, valor);
}

void Escribir_MemoryStream(tipo_memory_stream &stream, qint64 valor)
{
    Escribir_Entero<qint64>(stream, valor);
}

void Leer_MemoryStream(tipo_memory_stream &stream, qint16 &valor)
{
    Leer_Entero(stream, valor);
}

void Leer_MemoryStream(tipo_memory_stream &stream, qint32 &valor)
{
    Leer_Entero(stream, valor);
}

void Leer_MemoryStream(tipo_memory_stream &stream, qint64 &valor)
{
    Leer_Entero(stream, valor);
}

void Leer_MemoryStream(tipo_memory_stream &stream, QString &valor)
{
    valor.clear();
    qint32 unidades = 0;
    Leer_Entero(stream, unidades);
    // A count of 0 or below, or one needing more bytes than remain, gives an empty string with
    // only the 4-byte count consumed. For example, a count of 10 with 15 bytes left needs 20 bytes
    // and fails.
    if (unidades <= 0 || stream.restantes() < 2 * static_cast<qint64>(unidades))
        return;
    try {
        QString texto(unidades, Qt::Uninitialized);
        const char *origen = stream.datos.constData() + stream.posicion;
        for (qint32 i = 0; i < unidades; ++i)
            texto[i] = QChar(qFromLittleEndian<quint16>(origen + 2 * i));
        valor = std::move(texto);
    } catch (const std::bad_alloc &) {
        valor = QStringLiteral("MAL");
        return;
    }
    stream.posicion += 2 * static_cast<qint64>(unidades);
}

void Leer_MemoryStream(tipo_memory_stream &stream, tipo_memory_stream &destino)
{
    destino.Vaciar();
    qint32 longitud = 0;
    Leer_Entero(stream, longitud);
    // The block length is a qint32. A length below 1 or larger than what remains leaves destino
    // empty, with only the length field consumed.
    if (longitud < 1 || stream.restantes() < longitud)
        return;
    for (qint64 copiados = 0; copiados < longitud;) {
        const qint64 trozo = std::min<qint64>(_TROZO_COPIA_BLOQUE, longitud - copiados);
        Escribir_Bytes_MemoryStream(destino, stream.datos.constData() + stream.posicion + copiados, trozo);
        copiados += trozo;
    }
    // The source position advances only after the whole block is copied, and destino is rewound so
    // it can be read from its start.
    stream.posicion += longitud;
    destino.posicion = 0;
}

tipo_resultado_descompresion Descomprime_Stream(tipo_memory_stream &entrada, tipo_memory_stream &salida,
                                                qint64 tamano_maximo)
{
    salida.Vaciar();
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return tipo_resultado_descompresion::datos_danados;

    // Inflation starts at the input's current position, clamped into the buffer, so a caller can
    // skip a header before calling.
    const qint64 inicio = std::clamp<qint64>(entrada.posicion, 0, entrada.tamano());
    const unsigned char *origen = reinterpret_cast<const unsigned char *>(entrada.datos.constData()) + inicio;
    qint64 pendientes = entrada.tamano() - inicio;
    tipo_resultado_descompresion resultado = tipo_resultado_descompresion::datos_danados;
    char trozo[64 * 1024];
    int estado = Z_OK;
    while (estado == Z_OK) {
        // avail_in is a uInt, so the input goes to zlib in slices of at most 1 GiB; a new slice is
        // handed over only when the previous one is used up.
        if (z.avail_in == 0 && pendientes > 0) {
            const uInt tomar = static_cast<uInt>(std::min<qint64>(pendientes, 1 << 30));
            z.next_in = const_cast<unsigned char *>(origen);
            z.avail_in = tomar;
            origen += tomar;
            pendientes -= tomar;
        }
        z.next_out = reinterpret_cast<unsigned char *>(trozo);
        z.avail_out = sizeof(trozo);
        estado = inflate(&z, Z_NO_FLUSH);
        if (estado != Z_OK && estado != Z_STREAM_END)
            break;
        const qint64 producidos = static_cast<qint64>(sizeof(trozo) - z.avail_out);
        // The cap is checked before appending, so salida never grows past tamano_maximo, even by
        // one chunk.
        if (salida.tamano() + producidos > tamano_maximo) {
            resultado = tipo_resultado_descompresion::demasiado_grande;
            break;
        }
        salida.datos.append(trozo, producidos);
        if (estado == Z_STREAM_END)
            resultado = tipo_resultado_descompresion::correcto;
        else if (producidos == 0 && z.avail_in == 0 && pendientes == 0)
            break; // la entrada se acaba antes del final del flujo
    }
    inflateEnd(&z);

    // Any failure empties salida so no partial output is returned, and the warning tells apart the
    // oversize case from damaged data.
    if (resultado != tipo_resultado_descompresion::correcto) {
        salida.Vaciar();
        if (resultado == tipo_resultado_descompresion::demasiado_grande)
            qCWarning(log_protocolo, "La descompresión pasa del máximo de %lld bytes; se abandona",
                      static_cast<long long>(tamano_maximo));
        else
            qCWarning(log_protocolo, "Los datos comprimidos están dañados");
    }
    // Past inflateInit, both streams are rewound whatever the result, ready to be read from the
    // start.
    entrada.posicion = 0;
    salida.posicion = 0;
    return resultado;
}

tipo_resultado_descompresion Descomprime_Stream(tipo_memory_stream &entrada, tipo_memory_stream &salida)
{
    return Descomprime_Stream(entrada, salida, vg_ajustes_instalacion.tamano_maximo_descompresion);
}

// Counts of 256 or less are taken as given. A larger count is capped at the number of minimum-size
// elements that fit in the remaining bytes plus one, but the cap is never below 256. With 44 bytes
// left and a 22-byte minimum, a count of 100000 becomes min(100000, max(44/22+1, 256)) = 256, and
// a count of 0 or less gives 0.
qint64 Cuenta_Posible(const tipo_memory_stream &stream, qint64 cuenta, qint64 tamano_minimo)
{
    if (cuenta <= 0)
        return 0;
    const qint64 caben = stream.restantes() / std::max<qint64>(tamano_minimo, 1) + 1;
    return std::min(cuenta, std::max<qint64>(caben, _CUENTA_SIEMPRE_CREIBLE));
}
