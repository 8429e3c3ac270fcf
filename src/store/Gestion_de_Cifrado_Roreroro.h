#pragma once
// Suma de comprobación de las filas y de la contraseña (MurmurHash2 de 32 bits sobre el
// texto en Windows-1252), el texto mezclado de la generación.

#include <QByteArray>
#include <QString>

#include <cstdint>

// Semilla fija, la misma en todas las instalaciones, para las filas y la contraseña.
inline constexpr std::uint32_t _SEMILLA_HASH = 0x4F52564CU;
// Carácter base del texto mezclado de las filas.
inline constexpr char _BASE_AÑADIDO_A_CADENA_PARA_HASH[] = "R";
// Texto mezclado propio de la contraseña.
inline constexpr char _AÑADIDO_CONTRASEÑA[] = "k7";

// Texto de 8 bits que se añade a toda entrada de la suma de las filas.
extern QByteArray vg_añadido_a_cadena_para_hash;

// El texto base (un carácter).
QByteArray Añadido_Base();
// El carácter base seguido de `generacion` desde su segundo carácter.
QByteArray Añadido_de_Generacion(const QString &generacion);

// MurmurHash2 de 32 bits de los bytes, tal cual.
std::uint32_t Murmur2(const QByteArray &datos, std::uint32_t seed);

// Suma de `texto` en Windows-1252 seguido de `añadido_a_cadena_para_hash`, subida a la
// mitad alta de un entero de 64 bits.
std::int64_t Hash_Murmur2(const QString &texto, const QByteArray &añadido_a_cadena_para_hash,
                          std::uint32_t seed);

// Texto que se guarda en "cntrsn" para una contraseña (la vacía: sin contraseña).
QString Texto_Hash_Contraseña(const QString &contraseña);
