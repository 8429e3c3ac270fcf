#pragma once
// Mensajes con el servidor de alertas: 2301 → 3201/3205, 2302 → 3202, 2303 → 3203, 2304 → 3204.
// Construir_*: mensaje entero (cabecera y cuerpo). Leer_*: el cuerpo, con la posición justo
// detrás de la cabecera.

#include "NXA_Alertas.h"

// Estado de entrega de una alerta a un móvil (AL_LDAlertas.estado_ldalerta).
inline constexpr qint16 _ESTADO_LDALERTA__PENDIENTE_AVISO_Y_PASO_MUCHO_TIEMPO = -100;
inline constexpr qint16 _ESTADO_LDALERTA__PENDIENTE_AVISO = -1;
inline constexpr qint16 _ESTADO_LDALERTA__AVISANDO = 1;
inline constexpr qint16 _ESTADO_LDALERTA__INTENTANDO_AVISAR = 2;
inline constexpr qint16 _ESTADO_LDALERTA__MOVIL_NO_REGISTRADO = 50;
inline constexpr qint16 _ESTADO_LDALERTA__MOVIL_NO_HA_DADO_PERMISO = 51;
inline constexpr qint16 _ESTADO_LDALERTA__ALERTA_RECHAZADA_POR_DESTINO = 52;
inline constexpr qint16 _ESTADO_LDALERTA__ACEPTO_Y_DEJO_DE_AYUDAR = 53;
inline constexpr qint16 _ESTADO_LDALERTA__RECHAZADA_POR_TIMEOUT = 54;
inline constexpr qint16 _ESTADO_LDALERTA__ALERTA_FINALIZADA_EN_ORIGEN = 55;
inline constexpr qint16 _ESTADO_LDALERTA__FIN_TIEMPO_ALERTA_EN_SERVIDOR = 90;
inline constexpr qint16 _ESTADO_LDALERTA__AVISADO = 99;
inline constexpr qint16 _ESTADO_LDALERTA__AVISADO_TARDE = 199;

// Estado de una alerta (AL_Alertas.estado_alerta); ningún mensaje lo lleva.
inline constexpr qint16 _ESTADO_ALERTA__NO_ENTREGADA_A_SERVIDOR_ALERTA = -1;
inline constexpr qint16 _ESTADO_ALERTA__ENTREGADA_A_SERVIDOR_ALERTA = 1;

// Aceptación de las alertas de este cliente por un móvil (respuesta 3202).
inline constexpr qint16 _CLIENTE_MOVIL__NO_EXISTE = -2;
inline constexpr qint16 _CLIENTE_MOVIL__NO_ACEPTA_ALERTAS = -1;
inline constexpr qint16 _CLIENTE_MOVIL__PENDIENTE_DE_CONFIRMAR_SI_ACEPTA_ALERTAS = 0;
inline constexpr qint16 _CLIENTE_MOVIL__ACEPTA_ALERTAS = 1;

// true si en 3204 de esa versión el estado va seguido del momento de la entrega.
bool Estado_Lleva_Fecha(qint16 estado_ldalerta, qint32 version);

// Una alerta tal como viaja: en 2301 (con tipo y, en versión 2, posición) y en los bloques de 2303.
struct tipo_alerta_en_mensaje {
    qint32 id_alerta = 0;
    qint64 fecha_hora_cliente_UTC_alerta = 0;
    qint64 fecha_hora_cliente_LOCAL_alerta = 0;
    QStringList numeros;
};

// 2301.
struct tipo_mensaje_alerta {
    qint16 tipo_alerta = _TIPO_ALERTA__POSICION_FIJA_REAL;
    QString fecha_instalacion_windows;
    QString MAC_red;
    QString nombre;
    QString direccion;
    tipo_alerta_en_mensaje alerta;
    // Solo versión 2 (app del móvil).
    qint32 id_posicion = 0;
    qint64 fecha_posicion_UTC = 0;
    qint32 longitud = 0;
    qint32 latitud = 0;
};

// 2302.
struct tipo_mensaje_aceptacion {
    QString nombre;
    QString direccion;
    QStringList numeros;
};

// 2303.
struct tipo_mensaje_alertas_antiguas {
    QString nombre;
    QString direccion;
    QList<tipo_alerta_en_mensaje> alertas;
};

// 2304.
struct tipo_mensaje_estado_alerta {
    qint32 id_alerta = 0;
    QStringList numeros;
};

// Una entrada de 3204.
struct tipo_entrega_movil {
    QString numero;
    qint16 estado_ldalerta = 0;
    qint64 fecha_entrega_UTC = 0; // 0 si el estado no lleva momento
};

// Peticiones del PC (versión 1).
void Construir_Alerta(tipo_memory_stream &stream, const tipo_identidad_cabecera &identidad,
                      const tipo_mensaje_alerta &mensaje);
void Construir_Solicitud_Aceptacion(tipo_memory_stream &stream, const tipo_identidad_cabecera &identidad,
                                    const tipo_mensaje_aceptacion &mensaje);
void Construir_Alertas_Antiguas(tipo_memory_stream &stream, const tipo_identidad_cabecera &identidad,
                                const tipo_mensaje_alertas_antiguas &mensaje);
void Construir_Solicitud_Estado_Alerta(tipo_memory_stream &stream, const tipo_identidad_cabecera &identidad,
                                       const tipo_mensaje_estado_alerta &mensaje);

tipo_mensaje_alerta Leer_Alerta(tipo_memory_stream &stream, qint32 version);
tipo_mensaje_aceptacion Leer_Solicitud_Aceptacion(tipo_memory_stream &stream);
tipo_mensaje_alertas_antiguas Leer_Alertas_Antiguas(tipo_memory_stream &stream);
tipo_mensaje_estado_alerta Leer_Solicitud_Estado_Alerta(tipo_memory_stream &stream);

// Respuestas. 3201 y 3203 llevan el momento de recepción; 3205 nada tras la cabecera.
void Construir_Fecha_Recepcion(tipo_memory_stream &stream, const tipo_cabecera_respuesta &cabecera,
                               qint64 fecha_recepcion_UTC);
void Construir_Respuesta_Aceptacion(tipo_memory_stream &stream, const tipo_cabecera_respuesta &cabecera,
                                    const QList<qint16> &estados);
void Construir_Confirmacion_Entregas(tipo_memory_stream &stream, const tipo_cabecera_respuesta &cabecera,
                                     const QList<tipo_entrega_movil> &entregas);

qint64 Leer_Fecha_Recepcion(tipo_memory_stream &stream);
QList<qint16> Leer_Respuesta_Aceptacion(tipo_memory_stream &stream);
QList<tipo_entrega_movil> Leer_Confirmacion_Entregas(tipo_memory_stream &stream, qint32 version);
