#pragma once
// Bytes de una secuencia de campos, escritos con los escritores del búfer (cuyo formato se
// comprueba byte a byte en las pruebas de Gestion_de_Streams).

#include "Gestion_de_Streams.h"

template <typename... Campos> QByteArray Bytes(const Campos &...campos)
{
    tipo_memory_stream stream;
    (Escribir_MemoryStream(stream, campos), ...);
    return stream.datos;
}

inline tipo_memory_stream Stream_de(const QByteArray &bytes)
{
    tipo_memory_stream stream;
    stream.datos = bytes;
    return stream;
}

inline QByteArray Hex(const char *texto)
{
    return QByteArray::fromHex(texto);
}

inline QString T(const char *texto)
{
    return QString::fromUtf8(texto);
}
