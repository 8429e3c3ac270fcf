#pragma once
// La versión del programa va en su propio fichero como nota ELF ("Orvalis", tipo
// _NOTA_VERSION_TIPO) con las dos palabras de 32 bits de la versión de fichero:
// la alta es mayor<<16 | menor, la baja es revisión<<16 | compilación. Así cualquier copia
// del fichero en disco dice su versión sin ejecutarse.

#include <cstdint>

inline constexpr char _NOTA_VERSION_NOMBRE[8] = "Orvalis";
inline constexpr std::uint32_t _NOTA_VERSION_TIPO = 0x4F565631; // "OVV1"

struct tipo_nota_version {
    std::uint32_t longitud_nombre;
    std::uint32_t longitud_datos;
    std::uint32_t tipo;
    char nombre[8];
    std::uint32_t version_alta;
    std::uint32_t version_baja;
};
