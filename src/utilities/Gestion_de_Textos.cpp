#include "Gestion_de_Textos.h"

#include <array>

namespace {

// Caracteres Unicode de los bytes 0x80-0x9F de Windows-1252 (los demás bytes valen su número).
constexpr std::array<char16_t, 32> tabla_80_9F{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char16_t Caracter_de_Byte(quint8 byte)
{
    return byte >= 0x80 && byte <= 0x9F ? tabla_80_9F[byte - 0x80] : char16_t(byte);
}

// Byte Windows-1252 del carácter tal cual, o -1 si la página no lo tiene.
int Byte_Exacto(char32_t caracter)
{
    if (caracter < 0x80 || (caracter >= 0xA0 && caracter <= 0xFF))
        return int(caracter);
    for (int i = 0; i < int(tabla_80_9F.size()); ++i)
        if (tabla_80_9F[i] == caracter)
            return 0x80 + i;
    return -1;
}

// Byte más parecido: el propio carácter o, bajando por su descomposición canónica, el primero
// de ella que la página tenga (ǘ -> ü, Ω de ángstrom -> Å, ā -> a); si no, '?'.
quint8 Byte_Mas_Parecido(char32_t caracter)
{
    for (;;) {
        const int byte = Byte_Exacto(caracter);
        if (byte >= 0)
            return quint8(byte);
        if (QChar::decompositionTag(caracter) != QChar::Canonical)
            return '?';
        const QString descomposicion = QChar::decomposition(caracter);
        if (descomposicion.isEmpty())
            return '?';
        caracter = descomposicion.at(0).isHighSurrogate() && descomposicion.size() > 1
                       ? QChar::surrogateToUcs4(descomposicion.at(0), descomposicion.at(1))
                       : descomposicion.at(0).unicode();
    }
}

// Primer carácter de la descomposición canónica completa.
char16_t Simbolo_Base(char16_t caracter)
{
    while (QChar::decompositionTag(caracter) == QChar::Canonical) {
        const QString descomposicion = QChar::decomposition(caracter);
        if (descomposicion.isEmpty() || descomposicion.at(0).isSurrogate())
            break;
        caracter = descomposicion.at(0).unicode();
    }
    return caracter;
}

// Recorre `texto` por puntos de código; un sustituto suelto llega como U+FFFD.
template <typename Funcion> void Por_Caracteres(const QString &texto, Funcion &&funcion)
{
    const qsizetype longitud = texto.size();
    for (qsizetype i = 0; i < longitud; ++i) {
        const QChar actual = texto.at(i);
        if (actual.isHighSurrogate() && i + 1 < longitud && texto.at(i + 1).isLowSurrogate()) {
            funcion(QChar::surrogateToUcs4(actual, texto.at(i + 1)));
            ++i;
        } else if (actual.isSurrogate()) {
            funcion(char32_t(QChar::ReplacementCharacter));
        } else {
            funcion(char32_t(actual.unicode()));
        }
    }
}

} // namespace

QString Quitar_Caracteres_Seguidos_Duplicados(const QList<QChar> &caracteres_a_quitar, const QString &cadena)
{
    QString resultado;
    resultado.reserve(cadena.size());
    const qsizetype longitud = cadena.size();
    for (qsizetype i = 0; i < longitud; ++i) {
        const QChar actual = cadena.at(i);
        if (i + 1 < longitud && cadena.at(i + 1) == actual && caracteres_a_quitar.contains(actual))
            continue;
        resultado.append(actual);
    }
    return resultado;
}

QString Limpiar_Texto(const QString &texto)
{
    // Como espacio o carácter de control cuenta todo lo que no pasa de U+0020.
    qsizetype inicio = 0;
    qsizetype fin = texto.size();
    while (inicio < fin && texto.at(inicio).unicode() <= 0x20)
        ++inicio;
    while (fin > inicio && texto.at(fin - 1).unicode() <= 0x20)
        --fin;
    return Quitar_Caracteres_Seguidos_Duplicados({QLatin1Char(' ')}, texto.mid(inicio, fin - inicio));
}

QByteArray Convertir_a_Windows_1252(const QString &texto)
{
    QByteArray resultado;
    resultado.reserve(texto.size());
    Por_Caracteres(texto, [&](char32_t caracter) { resultado.append(char(Byte_Mas_Parecido(caracter))); });
    return resultado;
}

QString Convertir_de_Windows_1252(const QByteArray &texto)
{
    QString resultado(texto.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < texto.size(); ++i)
        resultado[i] = QChar(Caracter_de_Byte(quint8(texto.at(i))));
    return resultado;
}

QChar Extraer_Simbolo_de_MultiByteChar(quint8 texto)
{
    return QChar(Simbolo_Base(Caracter_de_Byte(texto)));
}

QString Limpiar_MultiByteChar(const QString &texto)
{
    // Símbolo de cada uno de los 256 bytes, calculado una sola vez.
    static const std::array<QChar, 256> simbolos = [] {
        std::array<QChar, 256> tabla{};
        for (int byte = 0; byte < 256; ++byte)
            tabla[byte] = Extraer_Simbolo_de_MultiByteChar(quint8(byte));
        return tabla;
    }();
    QString resultado;
    resultado.reserve(texto.size());
    Por_Caracteres(texto,
                   [&](char32_t caracter) { resultado.append(simbolos[Byte_Mas_Parecido(caracter)]); });
    return resultado;
}
