/*
 * Computes the check sums of rows and of the password: the text goes to Windows-1252, the appended
 * bytes are added, MurmurHash2 runs with a fixed seed, and the 32-bit result moves to the high
 * half of an int64. The row text starts as the base alone; Añadido_de_Generacion builds the
 * generation form.
 */
#include "Gestion_de_Cifrado_Roreroro.h"

#include "Gestion_de_Textos.h"

QByteArray vg_añadido_a_cadena_para_hash = QByteArray(_BASE_AÑADIDO_A_CADENA_PARA_HASH);

QByteArray Añadido_Base()
{
    return QByteArray(_BASE_AÑADIDO_A_CADENA_PARA_HASH);
}

QByteArray Añadido_de_Generacion(const QString &generacion)
{
    return Añadido_Base() + Convertir_a_Windows_1252(generacion.mid(1));
}

std::uint32_t Murmur2(const QByteArray &datos, std::uint32_t seed)
{
    constexpr std::uint32_t m = 0x5bd1e995U;
    constexpr int r = 24;
    const auto *bytes = reinterpret_cast<const unsigned char *>(datos.constData());
    std::size_t len = static_cast<std::size_t>(datos.size());
    std::uint32_t h = seed ^ static_cast<std::uint32_t>(len);
    // Each word is assembled little-endian byte by byte, so the sum does not depend on the host's
    // byte order.
    while (len >= 4) {
        std::uint32_t k = std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 |
                          std::uint32_t(bytes[2]) << 16 | std::uint32_t(bytes[3]) << 24;
        k *= m;
        k ^= k >> r;
        k *= m;
        h *= m;
        h ^= k;
        bytes += 4;
        len -= 4;
    }
    switch (len) {
    case 3:
        h ^= std::uint32_t(bytes[2]) << 16;
        [[fallthrough]];
    case 2:
        h ^= std::uint32_t(bytes[1]) << 8;
        [[fallthrough]];
    case 1:
        h ^= bytes[0];
        h *= m;
    }
    h ^= h >> 13;
    h *= m;
    h ^= h >> 15;
    return h;
}

std::int64_t Hash_Murmur2(const QString &texto, const QByteArray &añadido_a_cadena_para_hash,
                          std::uint32_t seed)
{
    const std::uint32_t h = Murmur2(Convertir_a_Windows_1252(texto) + añadido_a_cadena_para_hash, seed);
    // The low 32 bits are always zero, and a sum of 0x80000000 becomes the smallest negative
    // int64.
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(h) << 32);
}

QString Texto_Hash_Contraseña(const QString &contraseña)
{
    return QString::number(Hash_Murmur2(contraseña, QByteArray(_AÑADIDO_CONTRASEÑA), _SEMILLA_HASH));
}
