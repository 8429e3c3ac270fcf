/*
 * Serializes and parses the bodies of the alert-server messages, pairing each Construir_* writer
 * with a Leer_* reader that must consume the same fields in the same order and widths. Writers
 * first emit the request or response header from NXA_Alertas and then append the body. Readers
 * assume the header has already been consumed. Shared helpers write the name and address, the two
 * alert timestamps and the number lists, so changing one helper changes every message that uses
 * it. Two parts depend on the connection version: the position fields of 2301, and the delivery
 * time in 3204 entries, which Estado_Lleva_Fecha decides the same way on both sides.
 */
#include "NXA_Alerta_PC_Servidor_Alerta.h"

namespace {

// Tamaño mínimo de un bloque de 2303 y de una entrada de 3204.
constexpr qint64 _TAMANO_MINIMO_BLOQUE_ALERTA = 4 + 8 + 8 + 2;
// A 3204 entry is at least 4 bytes for the shortest text (the same minimum as
// _TAMANO_MINIMO_TEXTO) plus 2 for the qint16 state; the optional qint64 time is not counted. The
// alert block minimum above adds 4 for id_alerta, 8 and 8 for the two dates and 2 for the numbers
// count, 22 bytes in all.
constexpr qint64 _TAMANO_MINIMO_ENTREGA = 4 + 2;

void Escribir_Nombre_Direccion(tipo_memory_stream &stream, const QString &nombre, const QString &direccion)
{
    Escribir_MemoryStream(stream, nombre);
    Escribir_MemoryStream(stream, direccion);
}

void Leer_Nombre_Direccion(tipo_memory_stream &stream, QString &nombre, QString &direccion)
{
    Leer_MemoryStream(stream, nombre);
    Leer_MemoryStream(stream, direccion);
}

// UTC is written before LOCAL; Leer_Fechas_Alerta must keep that order, and both 2301 and the 2303
// blocks rely on it.
void Escribir_Fechas_Alerta(tipo_memory_stream &stream, const tipo_alerta_en_mensaje &alerta)
{
    Escribir_MemoryStream(stream, alerta.fecha_hora_cliente_UTC_alerta);
    Escribir_MemoryStream(stream, alerta.fecha_hora_cliente_LOCAL_alerta);
}

void Leer_Fechas_Alerta(tipo_memory_stream &stream, tipo_alerta_en_mensaje &alerta)
{
    Leer_MemoryStream(stream, alerta.fecha_hora_cliente_UTC_alerta);
    Leer_MemoryStream(stream, alerta.fecha_hora_cliente_LOCAL_alerta);
}

} // namespace

// States 99 and 199 carry the time in every version, the listed end and failure states carry it
// only from version 2, and any other state, such as -1 or 1, never does. For example, state 54
// gives false with version 1 and true with version 2.
bool Estado_Lleva_Fecha(qint16 estado_ldalerta, qint32 version)
{
    switch (estado_ldalerta) {
    case _ESTADO_LDALERTA__AVISADO:
    case _ESTADO_LDALERTA__AVISADO_TARDE:
        return true;
    case _ESTADO_LDALERTA__PENDIENTE_AVISO_Y_PASO_MUCHO_TIEMPO:
    case _ESTADO_LDALERTA__MOVIL_NO_REGISTRADO:
    case _ESTADO_LDALERTA__MOVIL_NO_HA_DADO_PERMISO:
    case _ESTADO_LDALERTA__ALERTA_RECHAZADA_POR_DESTINO:
    case _ESTADO_LDALERTA__ACEPTO_Y_DEJO_DE_AYUDAR:
    case _ESTADO_LDALERTA__RECHAZADA_POR_TIMEOUT:
    case _ESTADO_LDALERTA__ALERTA_FINALIZADA_EN_ORIGEN:
    case _ESTADO_LDALERTA__FIN_TIEMPO_ALERTA_EN_SERVIDOR:
        return version >= 2;
    default:
        return false;
    }
}

void Construir_Alerta(tipo_memory_stream &stream, const tipo_identidad_cabecera &identidad,
                      const tipo_mensaje_alerta &mensaje)
{
    Escribir_Cabecera_Peticion(stream, _MENSAJE_DE_CLIENTE_ALERTA_PC_A_SERVIDOR_ALERTA__ALERTA, identidad);
    Escribir_MemoryStream(stream, mensaje.tipo_alerta);
    Escribir_MemoryStream(stream, mensaje.fecha_instalacion_windows);
    Escribir_MemoryStream(stream, mensaje.MAC_red);
    Escribir_Nombre_Direccion(stream, mensaje.nombre, mensaje.direccion);
    Escribir_Fechas_Alerta(stream, mensaje.alerta);
    // In 2301 id_alerta goes after the dates, whereas the 2303 blocks put it before them.
    Escribir_MemoryStream(stream, mensaje.alerta.id_alerta);
    Escribir_Numeros(stream, mensaje.alerta.numeros);
}

tipo_mensaje_alerta Leer_Alerta(tipo_memory_stream &stream, qint32 version)
{
    tipo_mensaje_alerta mensaje;
    Leer_MemoryStream(stream, mensaje.tipo_alerta);
    Leer_MemoryStream(stream, mensaje.fecha_instalacion_windows);
    Leer_MemoryStream(stream, mensaje.MAC_red);
    Leer_Nombre_Direccion(stream, mensaje.nombre, mensaje.direccion);
    Leer_Fechas_Alerta(stream, mensaje.alerta);
    Leer_MemoryStream(stream, mensaje.alerta.id_alerta);
    // The position fields sit between id_alerta and the numbers and are read only when version is
    // exactly 2; Construir_Alerta never writes them.
    if (version == 2) {
        Leer_MemoryStream(stream, mensaje.id_posicion);
        Leer_MemoryStream(stream, mensaje.fecha_posicion_UTC);
        Leer_MemoryStream(stream, mensaje.longitud);
        Leer_MemoryStream(stream, mensaje.latitud);
    }
    mensaje.alerta.numeros = Leer_Numeros(stream);
    return mensaje;
}

void Construir_Solicitud_Aceptacion(tipo_memory_stream &stream, const tipo_identidad_cabecera &identidad,
                                    const tipo_mensaje_aceptacion &mensaje)
{
    Escribir_Cabecera_Peticion(
        stream, _MENSAJE_DE_CLIENTE_ALERTA_PC_A_SERVIDOR_ALERTA__SOLICITUD_ACEPTACION_DE_ALERTA, identidad);
    Escribir_Nombre_Direccion(stream, mensaje.nombre, mensaje.direccion);
    Escribir_Numeros(stream, mensaje.numeros);
}

tipo_mensaje_aceptacion Leer_Solicitud_Aceptacion(tipo_memory_stream &stream)
{
    tipo_mensaje_aceptacion mensaje;
    Leer_Nombre_Direccion(stream, mensaje.nombre, mensaje.direccion);
    mensaje.numeros = Leer_Numeros(stream);
    return mensaje;
}

void Construir_Alertas_Antiguas(tipo_memory_stream &stream, const tipo_identidad_cabecera &identidad,
                                const tipo_mensaje_alertas_antiguas &mensaje)
{
    Escribir_Cabecera_Peticion(
        stream, _MENSAJE_DE_CLIENTE_ALERTA_PC_A_SERVIDOR_ALERTA__ALERTAS_ANTIGUAS_NO_ENTREGADAS, identidad);
    Escribir_Nombre_Direccion(stream, mensaje.nombre, mensaje.direccion);
    // The block count goes as a qint32, unlike the qint16 counts of the number lists and of the
    // 3202 and 3204 responses.
    Escribir_MemoryStream(stream, static_cast<qint32>(mensaje.alertas.size()));
    for (const tipo_alerta_en_mensaje &alerta : mensaje.alertas) {
        Escribir_MemoryStream(stream, alerta.id_alerta);
        Escribir_Fechas_Alerta(stream, alerta);
        Escribir_Numeros(stream, alerta.numeros);
    }
}

tipo_mensaje_alertas_antiguas Leer_Alertas_Antiguas(tipo_memory_stream &stream)
{
    tipo_mensaje_alertas_antiguas mensaje;
    Leer_Nombre_Direccion(stream, mensaje.nombre, mensaje.direccion);
    qint32 cuenta = 0;
    Leer_MemoryStream(stream, cuenta);
    // The loop runs the number of times Cuenta_Posible returns for the declared count and the
    // 22-byte minimum block, not the raw count; no block is read when it returns zero or less.
    for (qint64 i = Cuenta_Posible(stream, cuenta, _TAMANO_MINIMO_BLOQUE_ALERTA); i > 0; --i) {
        tipo_alerta_en_mensaje alerta;
        Leer_MemoryStream(stream, alerta.id_alerta);
        Leer_Fechas_Alerta(stream, alerta);
        alerta.numeros = Leer_Numeros(stream);
        mensaje.alertas << alerta;
    }
    return mensaje;
}

void Construir_Solicitud_Estado_Alerta(tipo_memory_stream &stream, const tipo_identidad_cabecera &identidad,
                                       const tipo_mensaje_estado_alerta &mensaje)
{
    Escribir_Cabecera_Peticion(
        stream, _MENSAJE_DE_CLIENTE_ALERTA_PC_A_SERVIDOR_ALERTA__SOLICITUD_ESTADO_ALERTA_ENTREGADA,
        identidad);
    Escribir_MemoryStream(stream, mensaje.id_alerta);
    Escribir_Numeros(stream, mensaje.numeros);
}

tipo_mensaje_estado_alerta Leer_Solicitud_Estado_Alerta(tipo_memory_stream &stream)
{
    tipo_mensaje_estado_alerta mensaje;
    Leer_MemoryStream(stream, mensaje.id_alerta);
    mensaje.numeros = Leer_Numeros(stream);
    return mensaje;
}

void Construir_Fecha_Recepcion(tipo_memory_stream &stream, const tipo_cabecera_respuesta &cabecera,
                               qint64 fecha_recepcion_UTC)
{
    Escribir_Cabecera_Respuesta(stream, cabecera);
    Escribir_MemoryStream(stream, fecha_recepcion_UTC);
}

qint64 Leer_Fecha_Recepcion(tipo_memory_stream &stream)
{
    qint64 fecha = 0;
    Leer_MemoryStream(stream, fecha);
    return fecha;
}

void Construir_Respuesta_Aceptacion(tipo_memory_stream &stream, const tipo_cabecera_respuesta &cabecera,
                                    const QList<qint16> &estados)
{
    Escribir_Cabecera_Respuesta(stream, cabecera);
    // The count and each state are qint16, which is why Leer_Respuesta_Aceptacion passes 2 as the
    // minimum entry size.
    Escribir_MemoryStream(stream, static_cast<qint16>(estados.size()));
    for (qint16 estado : estados)
        Escribir_MemoryStream(stream, estado);
}

QList<qint16> Leer_Respuesta_Aceptacion(tipo_memory_stream &stream)
{
    qint16 cuenta = 0;
    Leer_MemoryStream(stream, cuenta);
    QList<qint16> estados;
    for (qint64 i = Cuenta_Posible(stream, cuenta, 2); i > 0; --i) {
        qint16 estado = 0;
        Leer_MemoryStream(stream, estado);
        estados << estado;
    }
    return estados;
}

void Construir_Confirmacion_Entregas(tipo_memory_stream &stream, const tipo_cabecera_respuesta &cabecera,
                                     const QList<tipo_entrega_movil> &entregas)
{
    Escribir_Cabecera_Respuesta(stream, cabecera);
    Escribir_MemoryStream(stream, static_cast<qint16>(entregas.size()));
    for (const tipo_entrega_movil &entrega : entregas) {
        Escribir_MemoryStream(stream, entrega.numero);
        Escribir_MemoryStream(stream, entrega.estado_ldalerta);
        // The version comes from the header being written, so the reader must be given the same
        // version_conexion it read from that header; otherwise every field after the first entry
        // whose date presence differs shifts.
        if (Estado_Lleva_Fecha(entrega.estado_ldalerta, cabecera.version_conexion))
            Escribir_MemoryStream(stream, entrega.fecha_entrega_UTC);
    }
}

QList<tipo_entrega_movil> Leer_Confirmacion_Entregas(tipo_memory_stream &stream, qint32 version)
{
    qint16 cuenta = 0;
    Leer_MemoryStream(stream, cuenta);
    QList<tipo_entrega_movil> entregas;
    for (qint64 i = Cuenta_Posible(stream, cuenta, _TAMANO_MINIMO_ENTREGA); i > 0; --i) {
        tipo_entrega_movil entrega;
        Leer_MemoryStream(stream, entrega.numero);
        Leer_MemoryStream(stream, entrega.estado_ldalerta);
        // When no time is read, fecha_entrega_UTC keeps its default 0; for example, state 53 in
        // version 1 yields numero, 53 and 0.
        if (Estado_Lleva_Fecha(entrega.estado_ldalerta, version))
            Leer_MemoryStream(stream, entrega.fecha_entrega_UTC);
        entregas << entrega;
    }
    return entregas;
}
