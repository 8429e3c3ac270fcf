#pragma once
// Comprobación de la versión del esquema al arrancar y pasos de conversión entre versiones.

#include <array>

#include "tipos_BD_alertas.h"

class TF_Consultas_BD;
class tipo_conexion_bd;
struct tipo_consulta_bd;

// Un paso de conversión: lleva la base a la versión en que está en la tabla; true si lo logra.
using tipo_funciones_conversion = bool (*)(tipo_conexion_bd &transaccion, tipo_consulta_bd &consulta);

// Indexada por la versión que produce cada paso. La versión 1 es la primera: no hay pasos.
extern const std::array<tipo_funciones_conversion, _NUMERO_DE_VERSION_BBDD + 1> vector_funciones_conversion;

// True si la base está en la versión actual o se ha llevado a ella; entonces, si hizo falta
// convertir, queda una fila de versión nueva.
bool Actualizar_Version_de_la_BBDD(TF_Consultas_BD &base_datos, tipo_conexion_bd &transaccion,
                                   tipo_consulta_bd &consulta);
