/*
 * Builds in memory a little-endian x86-64 ELF executable whose one section header points at a
 * version note placed right after the ELF header. The note is followed by the caller's bytes and
 * zero padding, and the section header table sits at the very end.
 */
#pragma once
// Un fichero de programa de prueba: un ELF de 64 bits mínimo con la nota de versión que lee
// Version_Programa y, detrás, unos bytes que lo distinguen.

#include "Version_Incrustada.h"

#include <QByteArray>

#include <cstring>
#include <elf.h>

inline QByteArray Programa_con_Version(std::uint16_t mayor, std::uint16_t menor, std::uint16_t revision,
                                       std::uint16_t compilacion, const QByteArray &contenido)
{
    tipo_nota_version nota{
        sizeof(_NOTA_VERSION_NOMBRE), 2 * sizeof(std::uint32_t), _NOTA_VERSION_TIPO, {}, 0, 0};
    std::memcpy(nota.nombre, _NOTA_VERSION_NOMBRE, sizeof(_NOTA_VERSION_NOMBRE));
    nota.version_alta = static_cast<std::uint32_t>(mayor) << 16 | menor;
    nota.version_baja = static_cast<std::uint32_t>(revision) << 16 | compilacion;

    QByteArray cuerpo(reinterpret_cast<const char *>(&nota), sizeof(nota));
    cuerpo += contenido;
    // Pads the body to a multiple of 8 so the section header table starts 8-byte aligned: a
    // 45-byte body gets 3 zero bytes.
    cuerpo.append((8 - cuerpo.size() % 8) % 8, '\0');

    Elf64_Ehdr cabecera{};
    std::memcpy(cabecera.e_ident, ELFMAG, SELFMAG);
    cabecera.e_ident[EI_CLASS] = ELFCLASS64;
    cabecera.e_ident[EI_DATA] = ELFDATA2LSB;
    cabecera.e_ident[EI_VERSION] = EV_CURRENT;
    cabecera.e_type = ET_EXEC;
    cabecera.e_machine = EM_X86_64;
    cabecera.e_version = EV_CURRENT;
    cabecera.e_ehsize = sizeof(Elf64_Ehdr);
    cabecera.e_shentsize = sizeof(Elf64_Shdr);
    cabecera.e_shnum = 1;
    cabecera.e_shoff = sizeof(Elf64_Ehdr) + cuerpo.size();

    Elf64_Shdr seccion{};
    seccion.sh_type = SHT_NOTE;
    seccion.sh_offset = sizeof(Elf64_Ehdr);
    // The size covers only the note, so contenido and the padding lie outside the section.
    seccion.sh_size = sizeof(nota);
    seccion.sh_addralign = 4;

    return QByteArray(reinterpret_cast<const char *>(&cabecera), sizeof(cabecera)) + cuerpo +
           QByteArray(reinterpret_cast<const char *>(&seccion), sizeof(seccion));
}
