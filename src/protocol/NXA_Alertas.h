#pragma once
// Constantes comunes del servicio, la cabecera de los mensajes y la comprobación de identidad
// de las respuestas.

#include "C_Mensajes_Alertas.h"
#include "Gestion_de_Streams.h"

#include <QList>
#include <QString>
#include <QStringList>

// Tipos de alerta: la de prueba es la real + 60. El PC solo envía 1 y 61.
inline constexpr qint16 _TIPO_ALERTA__POSICION_FIJA_REAL = 1;
inline constexpr qint16 _TIPO_ALERTA__POSICION_VARIABLE_REAL = 5;
inline constexpr qint16 _TIPO_ALERTA__SEGUIMIENTO_REAL = 6;
inline constexpr qint16 _TIPO_ALERTA__POSICION_FIJA_DE_PRUEBA = 61;
inline constexpr qint16 _TIPO_ALERTA__POSICION_VARIABLE_DE_PRUEBA = 65;
inline constexpr qint16 _TIPO_ALERTA__SEGUIMIENTO_DE_PRUEBA = 66;

// Quién envía el mensaje (4399, 4398, 2101).
inline constexpr qint32 _SOMOS__PC = 0;
inline constexpr qint32 _SOMOS__MOVIL = 1;

// Longitud y latitud viajan en diezmillonésimas de grado.
inline constexpr qint32 _MULTIPLICADOR_LOCALIZACIONES = 10000000;

// Lo que el cliente pone en cada petición.
inline constexpr qint32 _VERSION_CONEXION_PETICIONES = 1;
inline constexpr qint32 _ID_ACTUALIZACION_DISTRIBUIDA = 3;

// La identidad del PC que llevan las cabeceras (la rellenan los trabajadores con
// vg_datos_movil y vg_datos_cliente).
struct tipo_identidad_cabecera {
    QString numero_nacional;
    QString numero_completo;
    qint32 id_cliente = 0;
};

// Cabecera de una petición: código, versión, id_update_programa, números e id_cliente
// (4399 no lleva id_cliente).
struct tipo_cabecera_peticion {
    qint16 codigo_mensaje = 0;
    qint32 version_conexion = 0;
    qint32 id_update_programa = 0;
    tipo_identidad_cabecera identidad;
};

// Cabecera de una respuesta: código, versión, números e id_cliente (-3499 no lleva id_cliente).
struct tipo_cabecera_respuesta {
    qint16 codigo_mensaje_servidor = 0;
    qint32 version_conexion = 0;
    tipo_identidad_cabecera identidad;
};

// Escribe la cabecera de una petición del PC: versión 1 e id_update_programa 3.
void Escribir_Cabecera_Peticion(tipo_memory_stream &stream, qint16 codigo,
                                const tipo_identidad_cabecera &identidad);
// Escribe la cabecera de una respuesta (la usan los servidores de prueba).
void Escribir_Cabecera_Respuesta(tipo_memory_stream &stream, const tipo_cabecera_respuesta &cabecera);

// Leen la cabecera desde la posición 0 y dejan la posición justo detrás.
tipo_cabecera_peticion Leer_Cabecera_Peticion(tipo_memory_stream &stream);
tipo_cabecera_respuesta Leer_Cabecera_Respuesta(tipo_memory_stream &stream);

// Versión que debe llevar cada respuesta para que el cliente la acepte (2 para 3204 y 3499,
// 1 para las demás).
qint32 Version_Requerida(qint16 codigo_respuesta);

enum class tipo_comprobacion_cabecera { correcta, version_incorrecta, identidad_incorrecta };

// Acepta la respuesta solo con la versión esperada y la identidad del PC exacta (mayúsculas
// y cada carácter).
tipo_comprobacion_cabecera Comprobar_Cabecera(const tipo_cabecera_respuesta &cabecera,
                                              qint32 version_esperada,
                                              const tipo_identidad_cabecera &identidad_pc);

// Textos de registro de los fallos de la comprobación.
QString Texto_Error_Version(qint32 version_recibida); // "ERROR v.c. " + versión
inline constexpr char _TEXTO_ERROR_IDENTIDAD[] = "ERROR C.H. incorrecto";
inline constexpr char _TEXTO_ERROR_IDENTIDAD_MINUSCULAS[] = "ERROR c.h. incorrecto";

// Lista de textos: cuenta (SmallInt) y los textos.
void Escribir_Numeros(tipo_memory_stream &stream, const QStringList &numeros);
QStringList Leer_Numeros(tipo_memory_stream &stream);
