/*
 * Encrypts and decrypts a memory stream in place by XOR with the installation key, with the key
 * number written after the data; XOR undoes itself, so both directions share one routine.
 */
#include "Cifrar_Descifrar.h"

#include "Ajustes_Instalacion.h"

#include <QtEndian>

static_assert(_LONGITUD_CLAVES == _LONGITUD_CLAVE_CIFRADO);

namespace {

void Aplicar_Clave(QByteArray &datos, int numero_clave)
{
    Q_UNUSED(numero_clave); // una sola clave: la de los ajustes
    const auto &clave = vg_ajustes_instalacion.clave_cifrado;
    char *byte = datos.data();
    // Byte i uses key byte i modulo the key length, so the key repeats along the data.
    for (qsizetype i = 0; i < datos.size(); ++i)
        byte[i] = static_cast<char>(byte[i] ^ clave[i % _LONGITUD_CLAVES]);
}

bool Clave_Valida(int numero_clave)
{
    return numero_clave >= 0 && numero_clave < _NUMERO_DE_CLAVES;
}

} // namespace

bool Cifrar(tipo_memory_stream &stream, int numero_clave)
{
    if (!Clave_Valida(numero_clave))
        return false;
    Aplicar_Clave(stream.datos, numero_clave);
    // The key number is appended after the data has been XORed, so it stays readable.
    stream.posicion = stream.tamano();
    Escribir_MemoryStream(stream, static_cast<qint32>(numero_clave));
    Escribir_MemoryStream(stream, std::uint8_t{0});
    return true;
}

bool Descifrar(tipo_memory_stream &stream)
{
    // Four bytes or fewer leave no data before the trailer, so this fails without touching the
    // stream.
    if (stream.tamano() <= 4)
        return false;
    const qint16 numero_clave = qFromLittleEndian<qint16>(stream.datos.constData() + stream.tamano() - 4);
    stream.datos.chop(4);
    stream.posicion = 0;
    if (!Clave_Valida(numero_clave))
        return false;
    Aplicar_Clave(stream.datos, numero_clave);
    return true;
}
