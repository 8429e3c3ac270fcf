/*
 * Encodes and decodes the bodies of the mobile-registration messages on top of the stream field
 * readers and writers. Two field-order templates drive both directions of the equipment and client
 * blocks, so each reader and its writer share one order. The registered-mobile body is
 * conditional: after the registration class, only re-registrations (classes 10 and 99) carry
 * permissions, client data, the service date, the highest alert id and, in version 2, one more
 * integer. The reader follows the same branches, using the version its caller passes in.
 */
#include "NXA_Alerta_Android_Servidor_Alerta.h"

namespace {

// Smallest encoded permission, 18 bytes: an Int32, an empty text's count (4), an Int16 and two
// more empty counts. Cuenta_Posible uses it to bound the read loop.
constexpr qint64 _TAMANO_MINIMO_PERMISO = 4 + 4 + 2 + 4 + 4;

// Templated on the struct type, so the same field list serves const writes and non-const reads;
// reordering it changes the message in both directions.
template <typename Equipo, typename Accion> void Cada_Campo_Equipo(Equipo &equipo, Accion accion)
{
    accion(equipo.modelo_de_movil);
    accion(equipo.sistema_operativo);
    accion(equipo.MAC_red);
    accion(equipo.fecha_instalacion_windows);
}

template <typename Datos, typename Accion> void Cada_Campo_Cliente(Datos &datos, Accion accion)
{
    accion(datos.documento_identificacion);
    accion(datos.nombre);
    accion(datos.direccion);
    accion(datos.ciudad);
    accion(datos.departamento);
    accion(datos.pais);
    accion(datos.email);
    accion(datos.sector);
}

} // namespace

void Escribir_Datos_Equipo(tipo_memory_stream &stream, const tipo_datos_equipo &equipo)
{
    Cada_Campo_Equipo(equipo, [&](const QString &texto) { Escribir_MemoryStream(stream, texto); });
}

void Leer_Datos_Equipo(tipo_memory_stream &stream, tipo_datos_equipo &equipo)
{
    Cada_Campo_Equipo(equipo, [&](QString &texto) { Leer_MemoryStream(stream, texto); });
}

void Escribir_Datos_Cliente(tipo_memory_stream &stream, const tipo_datos_cliente_mensaje &datos)
{
    Cada_Campo_Cliente(datos, [&](const QString &texto) { Escribir_MemoryStream(stream, texto); });
}

void Leer_Datos_Cliente(tipo_memory_stream &stream, tipo_datos_cliente_mensaje &datos)
{
    Cada_Campo_Cliente(datos, [&](QString &texto) { Leer_MemoryStream(stream, texto); });
}

bool Es_Reregistro(qint16 tipo_de_registro)
{
    return tipo_de_registro == _TIPO_REGISTRO__REREGISTRO_SIN_CAMBIO_DE_MOVIL ||
           tipo_de_registro == _TIPO_REGISTRO__REREGISTRO_CON_CAMBIO_DE_MOVIL;
}

void Construir_Registro_Movil(tipo_memory_stream &stream, const tipo_identidad_cabecera &numero,
                              const tipo_mensaje_registro_movil &mensaje)
{
    Escribir_Cabecera_Peticion(
        stream, _MENSAJE_DE_CLIENTE_MOVIL_A_SERVIDOR_REGISTRO_MOVILES__REGISTRO_DE_MOVIL, numero);
    Escribir_MemoryStream(stream, mensaje.pais);
    Escribir_MemoryStream(stream, mensaje.ciudad_con_servicio);
    Escribir_MemoryStream(stream, _SOMOS__PC);
    // The empty text encodes as a count of 0 with no units and fills the IMEI slot.
    Escribir_MemoryStream(stream, QString());
    Escribir_Datos_Equipo(stream, mensaje.equipo);
}

// Starts at the first field after the header, in the order Construir_Registro_Movil writes, but
// keeps whatever somos and IMEI arrive.
tipo_mensaje_registro_movil Leer_Registro_Movil(tipo_memory_stream &stream)
{
    tipo_mensaje_registro_movil mensaje;
    Leer_MemoryStream(stream, mensaje.pais);
    Leer_MemoryStream(stream, mensaje.ciudad_con_servicio);
    Leer_MemoryStream(stream, mensaje.somos);
    Leer_MemoryStream(stream, mensaje.IMEI);
    Leer_Datos_Equipo(stream, mensaje.equipo);
    return mensaje;
}

void Construir_Movil_Registrado(tipo_memory_stream &stream, const tipo_cabecera_respuesta &cabecera,
                                const tipo_movil_registrado &registro)
{
    Escribir_Cabecera_Respuesta(stream, cabecera);
    Escribir_MemoryStream(stream, registro.tipo_de_registro);
    // Class 1, or any class other than 10 and 99, ends the body right after the class.
    if (!Es_Reregistro(registro.tipo_de_registro))
        return;
    Escribir_MemoryStream(stream, static_cast<qint16>(registro.permisos.size()));
    for (const tipo_permiso_movil &permiso : registro.permisos) {
        Escribir_MemoryStream(stream, permiso.entero_1);
        Escribir_MemoryStream(stream, permiso.texto_1);
        Escribir_MemoryStream(stream, permiso.entero_2);
        Escribir_MemoryStream(stream, permiso.texto_2);
        Escribir_MemoryStream(stream, permiso.texto_3);
    }
    Escribir_Datos_Cliente(stream, registro.datos_cliente);
    Escribir_MemoryStream(stream, registro.fecha_servicio);
    Escribir_MemoryStream(stream, registro.id_alerta_maximo_enviado);
    // The extra integer depends on the response's connection version, which matches the version
    // argument the reader receives.
    if (cabecera.version_conexion == 2)
        Escribir_MemoryStream(stream, registro.adicional_version_2);
}

tipo_movil_registrado Leer_Movil_Registrado(tipo_memory_stream &stream, qint32 version)
{
    tipo_movil_registrado registro;
    Leer_MemoryStream(stream, registro.tipo_de_registro);
    if (!Es_Reregistro(registro.tipo_de_registro))
        return registro;
    // numero_permisos keeps the declared count even when fewer entries are read.
    Leer_MemoryStream(stream, registro.numero_permisos);
    // Example: a declared count of 300 with 100 bytes left reads at most 100/18 = 5 entries plus
    // one, so 6. Fields missing at the end read as 0 or empty text.
    for (qint64 i = Cuenta_Posible(stream, registro.numero_permisos, _TAMANO_MINIMO_PERMISO); i > 0; --i) {
        tipo_permiso_movil permiso;
        Leer_MemoryStream(stream, permiso.entero_1);
        Leer_MemoryStream(stream, permiso.texto_1);
        Leer_MemoryStream(stream, permiso.entero_2);
        Leer_MemoryStream(stream, permiso.texto_2);
        Leer_MemoryStream(stream, permiso.texto_3);
        registro.permisos << permiso;
    }
    Leer_Datos_Cliente(stream, registro.datos_cliente);
    Leer_MemoryStream(stream, registro.fecha_servicio);
    Leer_MemoryStream(stream, registro.id_alerta_maximo_enviado);
    if (version == 2)
        Leer_MemoryStream(stream, registro.adicional_version_2);
    return registro;
}

void Construir_Movil_No_Registrado(tipo_memory_stream &stream, const tipo_cabecera_respuesta &cabecera,
                                   qint32 motivo)
{
    Escribir_Cabecera_Respuesta(stream, cabecera);
    Escribir_MemoryStream(stream, motivo);
}

// A truncated body gives motivo 0, the same value as _REGISTRO_MOVIL__SIN_REGISTRAR.
qint32 Leer_Motivo_No_Registrado(tipo_memory_stream &stream)
{
    qint32 motivo = 0;
    Leer_MemoryStream(stream, motivo);
    return motivo;
}

// Only the count is read; the numbers after it stay unread in the stream.
qint32 Leer_Confirmar_Numeros(tipo_memory_stream &stream)
{
    qint32 cuenta = 0;
    Leer_MemoryStream(stream, cuenta);
    return cuenta;
}
