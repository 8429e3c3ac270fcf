#pragma once
// Mensajes con el servidor de registro de móviles: 4399 → 3499/-3499, y los de la app del
// móvil (4398, 4390, 3498, -3498, 3490, 3491) que solo se leen para la traza.

#include "NXA_Alertas.h"

// Resultado del registro (registrado del trabajador de registro; motivo de -3499).
inline constexpr qint32 _REGISTRO_MOVIL__NUMERO_MOVIL_INCORRECTO = -2;
inline constexpr qint32 _REGISTRO_MOVIL__NUMERO_MOVIL_YA_REGISTRADO_Y_OPERATIVO = -1;
inline constexpr qint32 _REGISTRO_MOVIL__SIN_REGISTRAR = 0;
inline constexpr qint32 _REGISTRO_MOVIL__REGISTRADO = 1;

// Clase de registro de 3499.
inline constexpr qint16 _TIPO_REGISTRO__PRIMER_REGISTRO = 1;
inline constexpr qint16 _TIPO_REGISTRO__REREGISTRO_SIN_CAMBIO_DE_MOVIL = 10;
inline constexpr qint16 _TIPO_REGISTRO__REREGISTRO_CON_CAMBIO_DE_MOVIL = 99;

// Datos del equipo que viajan en 4399, 4398 y 2101.
struct tipo_datos_equipo {
    QString modelo_de_movil;
    QString sistema_operativo;
    QString MAC_red;
    QString fecha_instalacion_windows;
};

// Datos del cliente que viajan en 2101 y vuelven en un re-registro (3499).
struct tipo_datos_cliente_mensaje {
    QString documento_identificacion;
    QString nombre;
    QString direccion;
    QString ciudad;
    QString departamento;
    QString pais;
    QString email;
    QString sector;
};

// 4399 (y 4398 tras su id_cliente): los números de la cabecera son los que se registran.
struct tipo_mensaje_registro_movil {
    QString pais;
    QString ciudad_con_servicio;
    qint32 somos = _SOMOS__PC;
    QString IMEI; // vacío en un PC
    tipo_datos_equipo equipo;
};

// Una entrada de permiso de 3499 (solo para la app del móvil).
struct tipo_permiso_movil {
    qint32 entero_1 = 0;
    QString texto_1;
    qint16 entero_2 = 0;
    QString texto_2;
    QString texto_3;
};

// Cuerpo de 3499. En las clases 10 y 99 lleva además permisos, datos del cliente, la fecha de
// servicio, el id_alerta máximo recibido y, en la versión 2, un entero más.
struct tipo_movil_registrado {
    qint16 tipo_de_registro = 0;
    qint16 numero_permisos = 0;
    QList<tipo_permiso_movil> permisos;
    tipo_datos_cliente_mensaje datos_cliente;
    qint64 fecha_servicio = 0;
    qint32 id_alerta_maximo_enviado = 0;
    qint32 adicional_version_2 = 0;
};

bool Es_Reregistro(qint16 tipo_de_registro);

// Modelo, sistema operativo, MAC y fecha de instalación, en ese orden.
void Escribir_Datos_Equipo(tipo_memory_stream &stream, const tipo_datos_equipo &equipo);
void Leer_Datos_Equipo(tipo_memory_stream &stream, tipo_datos_equipo &equipo);
// Los ocho textos del cliente en el orden del mensaje (el correo antes que el sector).
void Escribir_Datos_Cliente(tipo_memory_stream &stream, const tipo_datos_cliente_mensaje &datos);
void Leer_Datos_Cliente(tipo_memory_stream &stream, tipo_datos_cliente_mensaje &datos);

// Petición del PC: somos = 0 y el IMEI vacío, pase lo que pase en `mensaje`.
void Construir_Registro_Movil(tipo_memory_stream &stream, const tipo_identidad_cabecera &numero,
                              const tipo_mensaje_registro_movil &mensaje);
tipo_mensaje_registro_movil Leer_Registro_Movil(tipo_memory_stream &stream);

void Construir_Movil_Registrado(tipo_memory_stream &stream, const tipo_cabecera_respuesta &cabecera,
                                const tipo_movil_registrado &registro);
tipo_movil_registrado Leer_Movil_Registrado(tipo_memory_stream &stream, qint32 version);

// -3499: la cabecera sin id_cliente y el motivo (Integer).
void Construir_Movil_No_Registrado(tipo_memory_stream &stream, const tipo_cabecera_respuesta &cabecera,
                                   qint32 motivo);
qint32 Leer_Motivo_No_Registrado(tipo_memory_stream &stream);

// 4390: tras la cabecera, la cuenta de números (la traza no lee más).
qint32 Leer_Confirmar_Numeros(tipo_memory_stream &stream);
