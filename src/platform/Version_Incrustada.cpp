// Se enlaza como objeto en cada programa que deba llevar su versión.
#include "Version_Incrustada.h"

static_assert(sizeof(tipo_nota_version) == 28);

__attribute__((section(".note.orvalis.version"), used,
               aligned(4))) static const tipo_nota_version nota_version = {
    sizeof(_NOTA_VERSION_NOMBRE),
    2 * sizeof(std::uint32_t),
    _NOTA_VERSION_TIPO,
    {'O', 'r', 'v', 'a', 'l', 'i', 's', '\0'},
    (ORVALIS_VERSION_MAYOR << 16) | ORVALIS_VERSION_MENOR,
    (ORVALIS_VERSION_REVISION << 16) | ORVALIS_VERSION_COMPILACION};
