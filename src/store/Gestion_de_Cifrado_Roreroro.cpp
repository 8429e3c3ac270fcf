#include "Gestion_de_Cifrado_Roreroro.h"

#include <QStringView>

QByteArray vg_añadido_a_cadena_para_hash = QByteArray(_BASE_AÑADIDO_A_CADENA_PARA_HASH);

namespace
{

// Caracteres de 0x80 a 0x9F en Windows-1252 (0 donde el código no se usa).
constexpr char16_t _WINDOWS_1252_80[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char Caracter_Windows_1252(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<char>(c);
    for (int i = 0; i < 32; ++i)
        if (_WINDOWS_1252_80[i] != 0 && _WINDOWS_1252_80[i] == c)
            return static_cast<char>(0x80 + i);
    return '?';
}

} // namespace

QByteArray Añadido_Base()
{
    return QByteArray(_BASE_AÑADIDO_A_CADENA_PARA_HASH);
}

QByteArray Añadido_de_Generacion(const QString &generacion)
{
    return Añadido_Base() + Texto_a_Windows_1252(generacion.mid(1));
}

QByteArray Texto_a_Windows_1252(const QString &texto)
{
    QByteArray resultado;
    resultado.reserve(texto.size());
    for (char32_t c : texto.toUcs4())
        resultado.append(Caracter_Windows_1252(c));
    return resultado;
}

std::uint32_t Murmur2(const QByteArray &datos, std::uint32_t seed)
{
    constexpr std::uint32_t m = 0x5bd1e995U;
    constexpr int r = 24;
    const auto *bytes = reinterpret_cast<const unsigned char *>(datos.constData());
    std::size_t len = static_cast<std::size_t>(datos.size());
    std::uint32_t h = seed ^ static_cast<std::uint32_t>(len);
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
    const std::uint32_t h = Murmur2(Texto_a_Windows_1252(texto) + añadido_a_cadena_para_hash, seed);
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(h) << 32);
}

QString Texto_Hash_Contraseña(const QString &contraseña)
{
    return QString::number(Hash_Murmur2(contraseña, QByteArray(_AÑADIDO_CONTRASEÑA), _SEMILLA_HASH));
}
