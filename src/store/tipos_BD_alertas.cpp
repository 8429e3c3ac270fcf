/*
 * Each overload returns the addresses of one record's members in column order, with an empty slot
 * 0. Missing trailing slots are value-initialized to monostate. The pointers refer to the record
 * passed in, so the list is valid only while that record lives, and the order must match the
 * table's columns.
 */
#include "tipos_BD_alertas.h"

// Cada lista empieza por una entrada vacía para que la columna j sea el índice j.

tipo_campos_registro Campos_Registro(tipo_configuraciones &r)
{
    // Four columns; slots 5 to 10 hold no member.
    return {{{}, &r.id_configuracion, &r.concepto, &r.valor, &r.crc}};
}

tipo_campos_registro Campos_Registro(tipo_imagenes_alertas &r)
{
    return {{{}, &r.id_imagen_alertas, &r.nombre, &r.imagen, &r.crc}};
}

tipo_campos_registro Campos_Registro(tipo_al_moviles_a_llamar &r)
{
    return {{{}, &r.id_movil_a_llamar, &r.propietario, &r.movil, &r.acepta_alertas, &r.activado, &r.crc}};
}

tipo_campos_registro Campos_Registro(tipo_al_alertas &r)
{
    // Ten columns, which fills every slot allowed by _NUMERO_MAXIMO_CAMPOS_TABLAS.
    return {{{},
             &r.id_alerta,
             &r.nombre,
             &r.direccion,
             &r.fecha_hora_cliente_UTC_alerta,
             &r.fecha_hora_cliente_LOCAL_alerta,
             &r.fecha_hora_cliente_alerta_entregada_a_Servidor_UTC,
             &r.fecha_hora_servidor_UTC_alerta,
             &r.estado_alerta,
             &r.resultado_alerta,
             &r.crc}};
}

tipo_campos_registro Campos_Registro(tipo_al_ldalertas &r)
{
    return {{{},
             &r.id_ldalerta,
             &r.id_alerta,
             &r.propietario,
             &r.movil,
             &r.fecha_hora_entrega_UTC,
             &r.estado_ldalerta,
             &r.crc}};
}

tipo_campos_registro Campos_Registro(tipo_al_versiones &r)
{
    return {{{}, &r.id_version, &r.BBDD, &r.ejecutable, &r.fecha_hora_UTC, &r.crc}};
}

// `activo` no tiene columna: no figura en la lista.
tipo_campos_registro Campos_Registro(tipo_al_anuncios &r)
{
    // Nine columns, with crc last at index 9 because `activo` is skipped.
    return {{{},
             &r.id_anuncio,
             &r.fecha_inicio_UTC,
             &r.fecha_fin_UTC,
             &r.tipo,
             &r.numero_de_visionados,
             &r.minutos_entre_visionados,
             &r.http,
             &r.imagen,
             &r.crc}};
}
