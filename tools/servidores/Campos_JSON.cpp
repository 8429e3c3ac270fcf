/*
 * Turns one binary protocol message held in a tipo_memory_stream into a JSON object of named
 * fields. Campos_Mensaje rewinds the stream and reads the leading code to tell a client request
 * from a server response. It then reads the matching header and passes on to Peticion or
 * Respuesta, which choose a body reader by message code and copy its fields. A code with no case
 * adds only the header fields. The stream position is shared state that each reader advances in
 * turn; it is set back to 0 at both ends.
 */
#include "Campos_JSON.h"

#include "Escenario.h"
#include "NXA_Alerta_Android_Servidor_Alerta.h"
#include "NXA_Alerta_PC_Servidor_Actualizacion_Alerta.h"
#include "NXA_Alerta_PC_Servidor_Alerta.h"

#include <QJsonArray>

namespace {

// id_cliente is left out when the caller says the message carries none.
void Identidad(QJsonObject &campos, const tipo_identidad_cabecera &identidad, bool con_id_cliente)
{
    campos.insert(QStringLiteral("numero_nacional"), identidad.numero_nacional);
    campos.insert(QStringLiteral("numero_completo"), identidad.numero_completo);
    if (con_id_cliente)
        campos.insert(QStringLiteral("id_cliente"), identidad.id_cliente);
}

QJsonArray Numeros(const QStringList &numeros)
{
    return QJsonArray::fromStringList(numeros);
}

// Shared by the update request and the mobile registration request, so both report device fields
// under the same keys.
void Equipo(QJsonObject &campos, const tipo_datos_equipo &equipo)
{
    campos.insert(QStringLiteral("modelo_de_movil"), equipo.modelo_de_movil);
    campos.insert(QStringLiteral("sistema_operativo"), equipo.sistema_operativo);
    campos.insert(QStringLiteral("MAC_red"), equipo.MAC_red);
    campos.insert(QStringLiteral("fecha_instalacion_windows"), equipo.fecha_instalacion_windows);
}

// A nested object, used by update requests and by re-registration responses.
QJsonObject Datos_Cliente(const tipo_datos_cliente_mensaje &datos)
{
    return {{QStringLiteral("documento_identificacion"), datos.documento_identificacion},
            {QStringLiteral("nombre"), datos.nombre},
            {QStringLiteral("direccion"), datos.direccion},
            {QStringLiteral("ciudad"), datos.ciudad},
            {QStringLiteral("departamento"), datos.departamento},
            {QStringLiteral("pais"), datos.pais},
            {QStringLiteral("email"), datos.email},
            {QStringLiteral("sector"), datos.sector}};
}

// One entry of the old undelivered alerts list. Unlike the single-alert request, the id here stays
// under "id_alerta".
QJsonObject Alerta(const tipo_alerta_en_mensaje &alerta)
{
    return {{QStringLiteral("id_alerta"), alerta.id_alerta},
            {QStringLiteral("fecha_hora_cliente_UTC_alerta"), alerta.fecha_hora_cliente_UTC_alerta},
            {QStringLiteral("fecha_hora_cliente_LOCAL_alerta"), alerta.fecha_hora_cliente_LOCAL_alerta},
            {QStringLiteral("numeros"), Numeros(alerta.numeros)}};
}

// Writes the header's update id and identity first, then the body chosen by the message code. Each
// body reader consumes the stream after the header, so exactly one runs per call.
void Peticion(QJsonObject &campos, tipo_memory_stream &stream, const tipo_cabecera_peticion &cabecera)
{
    campos.insert(QStringLiteral("id_update_programa"), cabecera.id_update_programa);
    // A mobile registration request is the one request whose identity is written without
    // id_cliente.
    const bool registro =
        cabecera.codigo_mensaje == _MENSAJE_DE_CLIENTE_MOVIL_A_SERVIDOR_REGISTRO_MOVILES__REGISTRO_DE_MOVIL;
    Identidad(campos, cabecera.identidad, !registro);
    switch (cabecera.codigo_mensaje) {
    case _MENSAJE_DE_CLIENTE_ALERTA_A_SERVIDOR_ACTUALIZACION_ALERTA__ACTUALIZACION: {
        const tipo_mensaje_actualizacion m = Leer_Actualizacion(stream);
        campos.insert(QStringLiteral("IMEI"), m.IMEI);
        Equipo(campos, m.equipo);
        campos.insert(QStringLiteral("datos_cliente"), Datos_Cliente(m.datos_cliente));
        campos.insert(QStringLiteral("somos"), m.somos);
        QJsonArray ultimos;
        for (qint32 id : m.ultimos_anuncios)
            ultimos << id;
        campos.insert(QStringLiteral("ultimos_anuncios"), ultimos);
        break;
    }
    case _MENSAJE_DE_CLIENTE_ALERTA_PC_A_SERVIDOR_ALERTA__ALERTA: {
        // The alert body is read according to the header's connection version.
        const tipo_mensaje_alerta m = Leer_Alerta(stream, cabecera.version_conexion);
        campos.insert(QStringLiteral("tipo_alerta"), m.tipo_alerta);
        campos.insert(QStringLiteral("fecha_instalacion_windows"), m.fecha_instalacion_windows);
        campos.insert(QStringLiteral("MAC_red"), m.MAC_red);
        campos.insert(QStringLiteral("nombre"), m.nombre);
        campos.insert(QStringLiteral("direccion"), m.direccion);
        // The alert id goes under "id_alerta_en_PC", and the alert's times and numbers are
        // flattened into the top level rather than nested.
        campos.insert(QStringLiteral("id_alerta_en_PC"), m.alerta.id_alerta);
        campos.insert(QStringLiteral("fecha_hora_cliente_UTC_alerta"),
                      m.alerta.fecha_hora_cliente_UTC_alerta);
        campos.insert(QStringLiteral("fecha_hora_cliente_LOCAL_alerta"),
                      m.alerta.fecha_hora_cliente_LOCAL_alerta);
        campos.insert(QStringLiteral("numeros"), Numeros(m.alerta.numeros));
        break;
    }
    case _MENSAJE_DE_CLIENTE_ALERTA_PC_A_SERVIDOR_ALERTA__SOLICITUD_ACEPTACION_DE_ALERTA: {
        const tipo_mensaje_aceptacion m = Leer_Solicitud_Aceptacion(stream);
        campos.insert(QStringLiteral("nombre"), m.nombre);
        campos.insert(QStringLiteral("direccion"), m.direccion);
        campos.insert(QStringLiteral("numeros"), Numeros(m.numeros));
        break;
    }
    case _MENSAJE_DE_CLIENTE_ALERTA_PC_A_SERVIDOR_ALERTA__ALERTAS_ANTIGUAS_NO_ENTREGADAS: {
        const tipo_mensaje_alertas_antiguas m = Leer_Alertas_Antiguas(stream);
        campos.insert(QStringLiteral("nombre"), m.nombre);
        campos.insert(QStringLiteral("direccion"), m.direccion);
        QJsonArray alertas;
        for (const tipo_alerta_en_mensaje &alerta : m.alertas)
            alertas << Alerta(alerta);
        campos.insert(QStringLiteral("alertas"), alertas);
        break;
    }
    case _MENSAJE_DE_CLIENTE_ALERTA_PC_A_SERVIDOR_ALERTA__SOLICITUD_ESTADO_ALERTA_ENTREGADA: {
        const tipo_mensaje_estado_alerta m = Leer_Solicitud_Estado_Alerta(stream);
        campos.insert(QStringLiteral("id_alerta"), m.id_alerta);
        campos.insert(QStringLiteral("numeros"), Numeros(m.numeros));
        break;
    }
    case _MENSAJE_DE_CLIENTE_MOVIL_A_SERVIDOR_REGISTRO_MOVILES__REGISTRO_DE_MOVIL: {
        const tipo_mensaje_registro_movil m = Leer_Registro_Movil(stream);
        campos.insert(QStringLiteral("pais"), m.pais);
        campos.insert(QStringLiteral("ciudad_con_servicio"), m.ciudad_con_servicio);
        campos.insert(QStringLiteral("somos"), m.somos);
        campos.insert(QStringLiteral("IMEI"), m.IMEI);
        Equipo(campos, m.equipo);
        break;
    }
    default: // 2104, 2105, 2111, 2112: solo la cabecera
        break;
    }
}

// Writes response fields. The identity omits id_cliente only for the "mobile not registered"
// response.
void Respuesta(QJsonObject &campos, tipo_memory_stream &stream, const tipo_cabecera_respuesta &cabecera)
{
    const qint16 codigo = cabecera.codigo_mensaje_servidor;
    Identidad(campos, cabecera.identidad,
              codigo != _MENSAJE_DE_SERVIDOR_REGISTRO_MOVILES_A_CLIENTE_MOVIL__MOVIL_NO_REGISTRADO);
    switch (codigo) {
    case _MENSAJE_DE_SERVIDOR_ALERTA_A_CLIENTE_ALERTA_PC__ALERTA_RECIBIDA:
    case _MENSAJE_DE_SERVIDOR_ALERTA_A_CLIENTE_ALERTA_PC__ALERTAS_ATRASADAS_RECIBIDAS:
        campos.insert(QStringLiteral("fecha_recepcion_UTC"), Leer_Fecha_Recepcion(stream));
        break;
    case _MENSAJE_DE_SERVIDOR_ALERTA_A_CLIENTE_ALERTA_PC__RESPUESTA_ACEPTACION_ALERTA: {
        QJsonArray estados;
        // One status per entry, in the order the reader returns them.
        for (qint16 estado : Leer_Respuesta_Aceptacion(stream))
            estados << estado;
        campos.insert(QStringLiteral("estados"), estados);
        break;
    }
    case _MENSAJE_DE_SERVIDOR_ALERTA_A_CLIENTE_ALERTA_PC__CONFIRMACION_ENTREGAS_ALERTA_A_MOVIL: {
        QJsonArray entregas;
        // The delivery list is read according to the header's connection version.
        for (const tipo_entrega_movil &entrega :
             Leer_Confirmacion_Entregas(stream, cabecera.version_conexion))
            entregas << QJsonObject{{QStringLiteral("numero"), entrega.numero},
                                    {QStringLiteral("estado_ldalerta"), entrega.estado_ldalerta},
                                    {QStringLiteral("fecha_entrega_UTC"), entrega.fecha_entrega_UTC}};
        campos.insert(QStringLiteral("entregas"), entregas);
        break;
    }
    case _MENSAJE_DE_SERVIDOR_REGISTRO_MOVILES_A_CLIENTE_MOVIL__MOVIL_REGISTRADO: {
        const tipo_movil_registrado r = Leer_Movil_Registrado(stream, cabecera.version_conexion);
        campos.insert(QStringLiteral("tipo_de_registro"), r.tipo_de_registro);
        // The permission count, client data and highest alert id are reported only when
        // Es_Reregistro accepts the registration type.
        if (Es_Reregistro(r.tipo_de_registro)) {
            campos.insert(QStringLiteral("numero_permisos"), r.numero_permisos);
            campos.insert(QStringLiteral("datos_cliente"), Datos_Cliente(r.datos_cliente));
            campos.insert(QStringLiteral("id_alerta_maximo_enviado"), r.id_alerta_maximo_enviado);
        }
        break;
    }
    case _MENSAJE_DE_SERVIDOR_REGISTRO_MOVILES_A_CLIENTE_MOVIL__MOVIL_NO_REGISTRADO:
        campos.insert(QStringLiteral("motivo"), Leer_Motivo_No_Registrado(stream));
        break;
    case _MENSAJE_DE_SERVIDOR_ACTUALIZACION_ALERTA_A_CLIENTE_ALERTA_PC__ACTUALIZACION: {
        const tipo_actualizacion_recibida a = Leer_Actualizacion_Recibida(stream);
        campos.insert(QStringLiteral("numero_actualizacion"), a.numero_actualizacion);
        // Only the size of the update file is reported, not its contents.
        campos.insert(QStringLiteral("bytes_fichero"), a.fichero.tamano());
        break;
    }
    case _MENSAJE_DE_SERVIDOR_ACTUALIZACION_ALERTA_A_CLIENTE_ALERTA_PC__ANUNCIO: {
        const tipo_anuncio_recibido a = Leer_Anuncio(stream, false);
        campos.insert(QStringLiteral("id_anuncio"), a.id_anuncio);
        campos.insert(QStringLiteral("fecha_inicio_UTC"), a.fecha_inicio_UTC);
        campos.insert(QStringLiteral("fecha_fin_UTC"), a.fecha_fin_UTC);
        campos.insert(QStringLiteral("tipo"), a.tipo);
        campos.insert(QStringLiteral("numero_de_visionados"), a.numero_de_visionados);
        campos.insert(QStringLiteral("minutos_entre_visionados"), a.minutos_entre_visionados);
        campos.insert(QStringLiteral("http"), a.http);
        // The image is reported by its length only.
        campos.insert(QStringLiteral("bytes_imagen"), a.longitud_imagen);
        break;
    }
    case _MENSAJE_DE_SERVIDOR_ACTUALIZACION_ALERTA_A_CLIENTE_ALERTA_PC__SECTORES: {
        QList<tipo_sector_en_mensaje> sectores;
        Leer_Sectores(stream, sectores);
        QJsonArray lista;
        // Starts at index 1, so element 0 of the list is left out: three sectors read give two
        // JSON entries.
        for (qsizetype i = 1; i < sectores.size(); ++i)
            lista << QJsonObject{{QStringLiteral("id_sector"), sectores[i].id_sector},
                                 {QStringLiteral("nombre"), sectores[i].nombre}};
        campos.insert(QStringLiteral("sectores"), lista);
        break;
    }
    case _MENSAJE_DE_SERVIDOR_ACTUALIZACION_ALERTA_A_CLIENTE_ALERTA_PC__PAISES_Y_CIUDADES_CON_SERVICIO: {
        QList<tipo_pais_en_mensaje> paises;
        QList<tipo_ciudad_en_mensaje> ciudades;
        Leer_Paises_y_Ciudades(stream, paises, ciudades);
        QJsonArray lista_paises, lista_ciudades;
        // As with sectors, element 0 of each list is skipped.
        for (qsizetype i = 1; i < paises.size(); ++i)
            lista_paises << paises[i].nombre;
        for (qsizetype i = 1; i < ciudades.size(); ++i)
            lista_ciudades << ciudades[i].nombre;
        campos.insert(QStringLiteral("paises"), lista_paises);
        campos.insert(QStringLiteral("ciudades"), lista_ciudades);
        break;
    }
    default:
        break;
    }
}

} // namespace

// The first qint16 decides whether the request or the response header follows.
QJsonObject Campos_Mensaje(tipo_memory_stream &stream)
{
    // Rewound first, so a stream that has already been read still decodes from its first byte.
    stream.posicion = 0;
    qint16 codigo = 0;
    Leer_MemoryStream(stream, codigo);
    QJsonObject campos;
    if (Es_Mensaje_de_Cliente(codigo)) {
        const tipo_cabecera_peticion cabecera = Leer_Cabecera_Peticion(stream);
        campos.insert(QStringLiteral("codigo"), cabecera.codigo_mensaje);
        campos.insert(QStringLiteral("version"), cabecera.version_conexion);
        Peticion(campos, stream, cabecera);
    } else {
        const tipo_cabecera_respuesta cabecera = Leer_Cabecera_Respuesta(stream);
        campos.insert(QStringLiteral("codigo"), cabecera.codigo_mensaje_servidor);
        campos.insert(QStringLiteral("version"), cabecera.version_conexion);
        Respuesta(campos, stream, cabecera);
    }
    // Rewound again, so the caller gets the stream back at its start.
    stream.posicion = 0;
    return campos;
}
