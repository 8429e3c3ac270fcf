#pragma once
// Descriptores de las siete tablas: nombre, columnas en orden, clave, crc y generador.

#include "tipos_BD_alertas.h"

#include <QString>

#include <array>
#include <cstdint>

struct tipo_campos {
    QString nombre;
    std::uint8_t tipo = 0;  // _CAMPO_STRING.._CAMPO_JPEG
    QString mascara;        // formato de un real escrito como texto; vacío en todas las tablas
    std::int8_t tamaño = 0; // ancho del miembro: 2, 4 u 8 en enteros y reales, 4 en textos y objetos
    std::uint16_t longitud_string = 0; // longitud declarada en caracteres; 0 mientras no se conoce
};

struct tipo_tablas {
    std::int16_t numero_tabla = 0; // índice en _TABLAS; da nombre a las columnas renombradas
    QString nombre_tabla;
    std::int16_t numero_campos_indice = 0;
    std::int16_t numero_campos = 0;
    std::int16_t campo_comprobar_no_existe = 0;
    std::int16_t version = 0;
    std::array<tipo_campos, _NUMERO_MAXIMO_CAMPOS_TABLAS + 1> campos{}; // índice 1..numero_campos
    std::int16_t campo_crc = -1;
    QString generador;
};

// Índice 1.._NUMERO_TABLAS; la entrada 0 queda vacía.
extern std::array<tipo_tablas, _NUMERO_TABLAS + 1> _TABLAS;

// Rellena _TABLAS con los siete descriptores (las longitudes de texto quedan a 0).
void Cargar_Datos_Tablas_Alerta();

// Añade una columna al final de la tabla. Sin sitio para más columnas no hace nada.
void Añadir_Campo(tipo_tablas &tabla, const QString &nombre, std::uint8_t tipo, std::int8_t tamaño,
                  const QString &mascara = QString());

// Posición de la primera columna llamada "crc", o -1.
std::int16_t Posicion_Campo_CRC(const tipo_tablas &tabla);
