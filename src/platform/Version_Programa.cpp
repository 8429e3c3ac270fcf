/*
 * Reads a program's version from its file without running it. The file is mapped, checked as a
 * little-endian ELF of class 32 or 64, and its section headers are walked to each SHT_NOTE
 * section. Those notes are scanned for the one with the Orvalis name, type and 8-byte payload. Its
 * two 32-bit words are split into four 16-bit numbers and joined with dots as requested; any
 * failure along the way gives an empty text.
 */
#include "Version_Programa.h"
#include "Version_Incrustada.h"

#include <QFile>

#include <elf.h>

#include <array>
#include <cstring>
#include <optional>

namespace {

struct tipo_version_fichero {
    std::uint32_t alta = 0;
    std::uint32_t baja = 0;
};

template <typename T> std::optional<T> Leer_Estructura(const uchar *datos, qint64 tamano, quint64 posicion)
{
    // The check is written as a subtraction so that posicion + sizeof(T) cannot overflow; memcpy
    // avoids unaligned reads.
    if (posicion > quint64(tamano) || quint64(tamano) - posicion < sizeof(T))
        return std::nullopt;
    T valor;
    std::memcpy(&valor, datos + posicion, sizeof(T));
    return valor;
}

// Busca la nota de versión en las secciones de notas de un ELF de la arquitectura propia.
template <typename Cabecera, typename Seccion>
std::optional<tipo_version_fichero> Buscar_Nota_Version(const uchar *datos, qint64 tamano)
{
    const auto cabecera = Leer_Estructura<Cabecera>(datos, tamano, 0);
    // A section header size that differs from the expected struct means a layout this code cannot
    // read.
    if (!cabecera || cabecera->e_shentsize != sizeof(Seccion))
        return std::nullopt;
    for (quint64 i = 0; i < cabecera->e_shnum; ++i) {
        const auto seccion = Leer_Estructura<Seccion>(datos, tamano, cabecera->e_shoff + i * sizeof(Seccion));
        // A header table that runs past the end of the file ends the whole search.
        if (!seccion)
            return std::nullopt;
        if (seccion->sh_type != SHT_NOTE)
            continue;
        // Note fields are padded to 4 bytes, or to 8 when the section asks for it; for example, a
        // name length of 5 pads to 8.
        const quint64 alineacion = seccion->sh_addralign == 8 ? 8 : 4;
        const auto alinear = [alineacion](quint64 n) { return (n + alineacion - 1) & ~(alineacion - 1); };
        quint64 posicion = seccion->sh_offset;
        if (posicion > quint64(tamano) || seccion->sh_size > quint64(tamano) - posicion)
            continue;
        const quint64 fin = posicion + seccion->sh_size;
        // Each note is a 12-byte header (name length, data length, type) followed by the name and
        // then the data, each padded.
        while (fin - posicion >= 3 * sizeof(std::uint32_t)) {
            const auto longitudes = Leer_Estructura<std::array<std::uint32_t, 3>>(datos, tamano, posicion);
            const quint64 nombre = posicion + sizeof(*longitudes);
            const quint64 contenido = nombre + alinear((*longitudes)[0]);
            const quint64 siguiente = contenido + alinear((*longitudes)[1]);
            // A note that claims more than what is left of the section stops the scan of that
            // section.
            if (siguiente > fin)
                break;
            // For the note written by Version_Incrustada, both lengths are 8, so the name sits 12
            // bytes after the note start and the two words 20 bytes after it.
            if ((*longitudes)[0] == sizeof(_NOTA_VERSION_NOMBRE) && (*longitudes)[2] == _NOTA_VERSION_TIPO &&
                (*longitudes)[1] == 2 * sizeof(std::uint32_t) &&
                std::memcmp(datos + nombre, _NOTA_VERSION_NOMBRE, sizeof(_NOTA_VERSION_NOMBRE)) == 0) {
                const auto version = Leer_Estructura<std::array<std::uint32_t, 2>>(datos, tamano, contenido);
                return tipo_version_fichero{(*version)[0], (*version)[1]};
            }
            posicion = siguiente;
        }
    }
    return std::nullopt;
}

std::optional<tipo_version_fichero> Leer_Version_Fichero(const QString &nombre_fichero)
{
    QFile fichero(nombre_fichero);
    if (!fichero.open(QIODevice::ReadOnly))
        return std::nullopt;
    const qint64 tamano = fichero.size();
    if (tamano < EI_NIDENT)
        return std::nullopt;
    const uchar *datos = fichero.map(0, tamano);
    if (!datos)
        return std::nullopt;
    // Only little-endian files are accepted, because the fields are copied straight into native
    // integers.
    if (std::memcmp(datos, ELFMAG, SELFMAG) != 0 || datos[EI_DATA] != ELFDATA2LSB)
        return std::nullopt;
    if (datos[EI_CLASS] == ELFCLASS64)
        return Buscar_Nota_Version<Elf64_Ehdr, Elf64_Shdr>(datos, tamano);
    if (datos[EI_CLASS] == ELFCLASS32)
        return Buscar_Nota_Version<Elf32_Ehdr, Elf32_Shdr>(datos, tamano);
    return std::nullopt;
}

} // namespace

QString Version_Programa(const QString &nombre_fichero, bool ver_segundo_numero, bool ver_tercer_numero,
                         bool ver_cuarto_numero)
{
    const std::optional<tipo_version_fichero> version = Leer_Version_Fichero(nombre_fichero);
    if (!version)
        return {};
    QString texto = QString::number(version->alta >> 16);
    if (ver_segundo_numero)
        texto += u'.' + QString::number(version->alta & 0xFFFF);
    if (ver_tercer_numero)
        texto += u'.' + QString::number(version->baja >> 16);
    if (ver_cuarto_numero)
        texto += u'.' + QString::number(version->baja & 0xFFFF);
    return texto;
}
