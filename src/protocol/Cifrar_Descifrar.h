#pragma once
// Cifrado de los mensajes con los servidores: XOR con la tabla de claves y una cola sin cifrar
// con el número de clave. La tabla `_CLAVES_CIFRADO` es el ajuste `clave_cifrado` de
// orvalis.ini (igual que en los servidores del servicio).

#include "Gestion_de_Streams.h"

inline constexpr int _NUMERO_DE_CLAVES = 1;
inline constexpr int _LONGITUD_CLAVES = 10;

// Cifra todo el búfer y añade la cola: número de clave (Integer) y un Byte 0. Deja la posición
// al final. false (sin tocar nada) si la clave no existe.
bool Cifrar(tipo_memory_stream &stream, int numero_clave);

// Lee el número de clave como SmallInt en tamaño − 4, acorta el búfer 4 bytes y descifra lo que
// queda (el primer byte de una cola de 5 queda como último byte del mensaje). false con 4 bytes
// o menos (sin cambios) o con una clave que no existe (acortado y sin descifrar). Posición a 0.
bool Descifrar(tipo_memory_stream &stream);
