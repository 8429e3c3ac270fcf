/*
 * Writes and reads the headers shared by every message of the service and checks that a response
 * belongs to this PC. A request header is code, connection version, update id and identity; a
 * response header is code, version and identity. In both, the identity drops id_cliente for one
 * specific code, so readers must read the code first to know the layout. Also holds the
 * qint16-counted number lists used inside message bodies.
 */
#include "NXA_Alertas.h"

namespace {

// The shortest encoded text, passed to Cuenta_Posible as the minimum size of each number.
constexpr qint64 _TAMANO_MINIMO_TEXTO = 4;

// Writes the national and full numbers and, only when con_id_cliente is true, the qint32
// id_cliente; Leer_Identidad must receive the same flag.
void Escribir_Identidad(tipo_memory_stream &stream, const tipo_identidad_cabecera &identidad,
                        bool con_id_cliente)
{
    Escribir_MemoryStream(stream, identidad.numero_nacional);
    Escribir_MemoryStream(stream, identidad.numero_completo);
    if (con_id_cliente)
        Escribir_MemoryStream(stream, identidad.id_cliente);
}

void Leer_Identidad(tipo_memory_stream &stream, tipo_identidad_cabecera &identidad, bool con_id_cliente)
{
    Leer_MemoryStream(stream, identidad.numero_nacional);
    Leer_MemoryStream(stream, identidad.numero_completo);
    if (con_id_cliente)
        Leer_MemoryStream(stream, identidad.id_cliente);
}

} // namespace

void Escribir_Cabecera_Peticion(tipo_memory_stream &stream, qint16 codigo,
                                const tipo_identidad_cabecera &identidad)
{
    Escribir_MemoryStream(stream, codigo);
    Escribir_MemoryStream(stream, _VERSION_CONEXION_PETICIONES);
    Escribir_MemoryStream(stream, _ID_ACTUALIZACION_DISTRIBUIDA);
    // id_cliente is left out only for the mobile registration request.
    Escribir_Identidad(stream, identidad,
                       codigo != _MENSAJE_DE_CLIENTE_MOVIL_A_SERVIDOR_REGISTRO_MOVILES__REGISTRO_DE_MOVIL);
}

void Escribir_Cabecera_Respuesta(tipo_memory_stream &stream, const tipo_cabecera_respuesta &cabecera)
{
    Escribir_MemoryStream(stream, cabecera.codigo_mensaje_servidor);
    Escribir_MemoryStream(stream, cabecera.version_conexion);
    Escribir_Identidad(stream, cabecera.identidad,
                       cabecera.codigo_mensaje_servidor !=
                           _MENSAJE_DE_SERVIDOR_REGISTRO_MOVILES_A_CLIENTE_MOVIL__MOVIL_NO_REGISTRADO);
}

tipo_cabecera_peticion Leer_Cabecera_Peticion(tipo_memory_stream &stream)
{
    tipo_cabecera_peticion cabecera;
    // Rewinds to 0 first, so the header is read from the start whatever the previous position was,
    // leaving the position just after the header for the body readers.
    stream.posicion = 0;
    Leer_MemoryStream(stream, cabecera.codigo_mensaje);
    Leer_MemoryStream(stream, cabecera.version_conexion);
    Leer_MemoryStream(stream, cabecera.id_update_programa);
    Leer_Identidad(stream, cabecera.identidad,
                   cabecera.codigo_mensaje !=
                       _MENSAJE_DE_CLIENTE_MOVIL_A_SERVIDOR_REGISTRO_MOVILES__REGISTRO_DE_MOVIL);
    return cabecera;
}

tipo_cabecera_respuesta Leer_Cabecera_Respuesta(tipo_memory_stream &stream)
{
    tipo_cabecera_respuesta cabecera;
    stream.posicion = 0;
    Leer_MemoryStream(stream, cabecera.codigo_mensaje_servidor);
    Leer_MemoryStream(stream, cabecera.version_conexion);
    Leer_Identidad(stream, cabecera.identidad,
                   cabecera.codigo_mensaje_servidor !=
                       _MENSAJE_DE_SERVIDOR_REGISTRO_MOVILES_A_CLIENTE_MOVIL__MOVIL_NO_REGISTRADO);
    return cabecera;
}

// Only the delivery confirmation and the mobile-registered response require version 2; every other
// code, including unknown ones, requires 1.
qint32 Version_Requerida(qint16 codigo_respuesta)
{
    switch (codigo_respuesta) {
    case _MENSAJE_DE_SERVIDOR_ALERTA_A_CLIENTE_ALERTA_PC__CONFIRMACION_ENTREGAS_ALERTA_A_MOVIL:
    case _MENSAJE_DE_SERVIDOR_REGISTRO_MOVILES_A_CLIENTE_MOVIL__MOVIL_REGISTRADO:
        return 2;
    default:
        return 1;
    }
}

tipo_comprobacion_cabecera Comprobar_Cabecera(const tipo_cabecera_respuesta &cabecera,
                                              qint32 version_esperada,
                                              const tipo_identidad_cabecera &identidad_pc)
{
    // The version is checked before the identity, so a response wrong in both reports
    // version_incorrecta. The identity compares all three fields with exact QString and integer
    // equality, so a case difference fails.
    if (cabecera.version_conexion != version_esperada)
        return tipo_comprobacion_cabecera::version_incorrecta;
    const tipo_identidad_cabecera &recibida = cabecera.identidad;
    if (recibida.numero_nacional != identidad_pc.numero_nacional ||
        recibida.numero_completo != identidad_pc.numero_completo ||
        recibida.id_cliente != identidad_pc.id_cliente)
        return tipo_comprobacion_cabecera::identidad_incorrecta;
    return tipo_comprobacion_cabecera::correcta;
}

QString Texto_Error_Version(qint32 version_recibida)
{
    // For version 2 the text is "ERROR v.c. 2".
    return QStringLiteral("ERROR v.c. ") + QString::number(version_recibida);
}

void Escribir_Numeros(tipo_memory_stream &stream, const QStringList &numeros)
{
    Escribir_MemoryStream(stream, static_cast<qint16>(numeros.size()));
    for (const QString &numero : numeros)
        Escribir_MemoryStream(stream, numero);
}

// Mirrors Escribir_Numeros: a qint16 count, then one text per iteration for the number of times
// Cuenta_Posible returns with the 4-byte minimum.
QStringList Leer_Numeros(tipo_memory_stream &stream)
{
    qint16 cuenta = 0;
    Leer_MemoryStream(stream, cuenta);
    QStringList numeros;
    for (qint64 i = Cuenta_Posible(stream, cuenta, _TAMANO_MINIMO_TEXTO); i > 0; --i) {
        QString numero;
        Leer_MemoryStream(stream, numero);
        numeros << numero;
    }
    return numeros;
}
