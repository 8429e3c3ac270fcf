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

inline QString T(const char *texto)
{
    return QString::fromUtf8(texto);
}

// Registros de lista con los mismos campos que los de la configuración.
struct sector_prueba {
    qint32 id_sector = 0;
    QString nombre;
    bool operator==(const sector_prueba &) const = default;
};
struct pais_prueba {
    QString nombre;
    qint16 codigo_internacional = 0;
    qint16 cifras_de_moviles = 0;
    qint16 inicio1_moviles = 0;
    qint16 inicio2_moviles = 0;
    bool operator==(const pais_prueba &) const = default;
};
struct ciudad_prueba {
    QString pais;
    qint32 id_movil = 0;
    QString nombre;
    QString texto;
    QString numero;
    bool operator==(const ciudad_prueba &) const = default;
};
