/*
 * Builds and parses the update-server message bodies: the 2101 request with equipment, client data
 * and the last advertisement id per type; the 1211 update with its compressed file; and the 1212
 * advertisement with its image. Binary payloads travel as an Int32 length followed by raw bytes,
 * the embedded block that the stream reader copies into a separate buffer. Readers can skip the
 * payload and keep only the number or the declared length.
 */
#include "NXA_Alerta_PC_Servidor_Actualizacion_Alerta.h"

void Construir_Actualizacion(tipo_memory_stream &stream, const tipo_identidad_cabecera &identidad,
                             const tipo_mensaje_actualizacion &mensaje)
{
    Escribir_Cabecera_Peticion(
        stream, _MENSAJE_DE_CLIENTE_ALERTA_A_SERVIDOR_ACTUALIZACION_ALERTA__ACTUALIZACION, identidad);
    // The IMEI slot always carries the fixed text, whatever mensaje.IMEI holds.
    Escribir_MemoryStream(stream, QString::fromLatin1(_IMEI_DESCONOCIDO));
    Escribir_Datos_Equipo(stream, mensaje.equipo);
    Escribir_Datos_Cliente(stream, mensaje.datos_cliente);
    Escribir_MemoryStream(stream, _SOMOS__PC);
    // Exactly three Int32 values with no count before them: the array size fixes the layout, and
    // the reader fills the same three slots. -1 marks a type with no saved advertisement.
    for (qint32 id_anuncio : mensaje.ultimos_anuncios)
        Escribir_MemoryStream(stream, id_anuncio);
}

tipo_mensaje_actualizacion Leer_Actualizacion(tipo_memory_stream &stream)
{
    tipo_mensaje_actualizacion mensaje;
    Leer_MemoryStream(stream, mensaje.IMEI);
    Leer_Datos_Equipo(stream, mensaje.equipo);
    Leer_Datos_Cliente(stream, mensaje.datos_cliente);
    Leer_MemoryStream(stream, mensaje.somos);
    for (qint32 &id_anuncio : mensaje.ultimos_anuncios)
        Leer_MemoryStream(stream, id_anuncio);
    return mensaje;
}

void Construir_Solo_Cabecera(tipo_memory_stream &stream, qint16 codigo,
                             const tipo_identidad_cabecera &identidad)
{
    Escribir_Cabecera_Peticion(stream, codigo, identidad);
}

void Construir_Solo_Cabecera_Respuesta(tipo_memory_stream &stream, const tipo_cabecera_respuesta &cabecera)
{
    Escribir_Cabecera_Respuesta(stream, cabecera);
}

void Construir_Actualizacion_Recibida(tipo_memory_stream &stream, const tipo_cabecera_respuesta &cabecera,
                                      qint32 numero_actualizacion, const QByteArray &fichero_comprimido)
{
    Escribir_Cabecera_Respuesta(stream, cabecera);
    Escribir_MemoryStream(stream, numero_actualizacion);
    // Length, then bytes: a 5000-byte file becomes Int32 5000 followed by the 5000 raw bytes,
    // which Leer_MemoryStream reads back as one embedded block.
    Escribir_MemoryStream(stream, static_cast<qint32>(fichero_comprimido.size()));
    Escribir_Bytes_MemoryStream(stream, fichero_comprimido.constData(), fichero_comprimido.size());
}

tipo_actualizacion_recibida Leer_Actualizacion_Recibida(tipo_memory_stream &stream, bool con_fichero)
{
    tipo_actualizacion_recibida actualizacion;
    Leer_MemoryStream(stream, actualizacion.numero_actualizacion);
    // Without the file, the position stays right after the number.
    if (con_fichero)
        Leer_MemoryStream(stream, actualizacion.fichero);
    return actualizacion;
}

void Construir_Anuncio(tipo_memory_stream &stream, const tipo_cabecera_respuesta &cabecera,
                       const tipo_anuncio_recibido &anuncio)
{
    Escribir_Cabecera_Respuesta(stream, cabecera);
    Escribir_MemoryStream(stream, anuncio.id_anuncio);
    Escribir_MemoryStream(stream, anuncio.fecha_inicio_UTC);
    Escribir_MemoryStream(stream, anuncio.fecha_fin_UTC);
    Escribir_MemoryStream(stream, anuncio.tipo);
    Escribir_MemoryStream(stream, anuncio.numero_de_visionados);
    Escribir_MemoryStream(stream, anuncio.minutos_entre_visionados);
    Escribir_MemoryStream(stream, anuncio.http);
    Escribir_MemoryStream(stream, static_cast<qint32>(anuncio.imagen.size()));
    Escribir_Bytes_MemoryStream(stream, anuncio.imagen.constData(), anuncio.imagen.size());
}

tipo_anuncio_recibido Leer_Anuncio(tipo_memory_stream &stream, bool con_imagen)
{
    tipo_anuncio_recibido anuncio;
    Leer_MemoryStream(stream, anuncio.id_anuncio);
    Leer_MemoryStream(stream, anuncio.fecha_inicio_UTC);
    Leer_MemoryStream(stream, anuncio.fecha_fin_UTC);
    Leer_MemoryStream(stream, anuncio.tipo);
    Leer_MemoryStream(stream, anuncio.numero_de_visionados);
    Leer_MemoryStream(stream, anuncio.minutos_entre_visionados);
    Leer_MemoryStream(stream, anuncio.http);
    // Saves the block start so the length can be read into longitud_imagen and then rewound for
    // the block reader, which reads the length again together with the bytes.
    const qint64 inicio_bloque = stream.posicion;
    Leer_MemoryStream(stream, anuncio.longitud_imagen);
    if (con_imagen) {
        // Example: a block that declares 2048 bytes with only 100 left gives longitud_imagen 2048
        // and an empty imagen. Without con_imagen the position stays just after the length.
        stream.posicion = inicio_bloque;
        tipo_memory_stream imagen;
        Leer_MemoryStream(stream, imagen);
        anuncio.imagen = imagen.datos;
    }
    return anuncio;
}
