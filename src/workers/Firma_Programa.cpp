/*
 * Signs program files and checks them with libsodium Ed25519 detached signatures, using the layout
 * declared in the header: program bytes, then the fixed marker, then the 64-byte signature.
 * Firmar_Programa builds that layout, and Verificar_Programa checks sizes and the marker before
 * verifying the signature and returning the bare program. Every path that calls into libsodium
 * first calls Iniciar_Firma.
 */
#include "Firma_Programa.h"

#include <sodium.h>

// These checks tie the header's lengths to libsodium's sizes, so a mismatch stops the build; the
// -1 removes the string literal's terminating zero.
static_assert(sizeof(_MARCA_FIRMA_PROGRAMA) - 1 == _LONGITUD_MARCA_FIRMA);
static_assert(crypto_sign_BYTES == _LONGITUD_FIRMA);
static_assert(crypto_sign_PUBLICKEYBYTES == _LONGITUD_CLAVE_PUBLICA_FIRMA);
static_assert(crypto_sign_SECRETKEYBYTES == _LONGITUD_CLAVE_SECRETA_FIRMA);

namespace {

// Views the QByteArray's bytes as unsigned char for libsodium without copying them.
const unsigned char *Bytes(const QByteArray &datos)
{
    return reinterpret_cast<const unsigned char *>(datos.constData());
}

} // namespace

bool Iniciar_Firma()
{
    // sodium_init returns 0 on the first successful call, 1 when it has already run, and -1 on
    // failure, so calling it before every operation is harmless.
    return sodium_init() >= 0;
}

tipo_par_claves_firma Crear_Par_Claves_Firma()
{
    tipo_par_claves_firma par;
    // If libsodium cannot start, both keys come back empty.
    if (!Iniciar_Firma())
        return par;
    par.publica.resize(_LONGITUD_CLAVE_PUBLICA_FIRMA);
    par.secreta.resize(_LONGITUD_CLAVE_SECRETA_FIRMA);
    crypto_sign_keypair(reinterpret_cast<unsigned char *>(par.publica.data()),
                        reinterpret_cast<unsigned char *>(par.secreta.data()));
    return par;
}

QByteArray Clave_Publica_de_Secreta(const QByteArray &clave_secreta)
{
    if (clave_secreta.size() != _LONGITUD_CLAVE_SECRETA_FIRMA || !Iniciar_Firma())
        return {};
    QByteArray publica(_LONGITUD_CLAVE_PUBLICA_FIRMA, '\0');
    QByteArray secreta(_LONGITUD_CLAVE_SECRETA_FIRMA, '\0');
    // crypto_sign_seed_keypair reads only the first 32 bytes (the seed) of the 64-byte key and
    // regenerates the whole pair from them.
    crypto_sign_seed_keypair(reinterpret_cast<unsigned char *>(publica.data()),
                             reinterpret_cast<unsigned char *>(secreta.data()), Bytes(clave_secreta));
    // Equality holds only when the second half of the given key is the public key derived from its
    // seed.
    const bool coherente = secreta == clave_secreta;
    // The regenerated secret copy is wiped before it goes out of scope.
    sodium_memzero(secreta.data(), static_cast<size_t>(secreta.size()));
    return coherente ? publica : QByteArray();
}

QByteArray Firmar_Programa(const QByteArray &programa, const QByteArray &clave_secreta)
{
    if (clave_secreta.size() != _LONGITUD_CLAVE_SECRETA_FIRMA || !Iniciar_Firma())
        return {};
    QByteArray firma(_LONGITUD_FIRMA, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char *>(firma.data()), nullptr, Bytes(programa),
                         static_cast<unsigned long long>(programa.size()), Bytes(clave_secreta));
    // The output is 80 bytes longer than the program; for example, a 1000-byte program gives a
    // 1080-byte file.
    return programa + QByteArray(_MARCA_FIRMA_PROGRAMA, _LONGITUD_MARCA_FIRMA) + firma;
}

tipo_resultado_verificacion Verificar_Programa(const QByteArray &fichero_firmado,
                                               const QByteArray &clave_publica, QByteArray &programa)
{
    if (clave_publica.size() != _LONGITUD_CLAVE_PUBLICA_FIRMA)
        return tipo_resultado_verificacion::Sin_Clave_Publica;
    // The tail is 16 + 64 = 80 bytes; for a 1080-byte file the program is the first 1000 bytes,
    // the marker starts at 1000 and the signature at 1016.
    const qsizetype cola = _LONGITUD_MARCA_FIRMA + _LONGITUD_FIRMA;
    if (fichero_firmado.size() < cola)
        return tipo_resultado_verificacion::Sin_Firma;
    const qsizetype longitud_programa = fichero_firmado.size() - cola;
    if (fichero_firmado.mid(longitud_programa, _LONGITUD_MARCA_FIRMA) !=
        QByteArray(_MARCA_FIRMA_PROGRAMA, _LONGITUD_MARCA_FIRMA))
        return tipo_resultado_verificacion::Sin_Firma;
    // If libsodium fails to start, the file counts as badly signed, so nothing unverified gets
    // through.
    if (!Iniciar_Firma())
        return tipo_resultado_verificacion::Firma_Incorrecta;
    const unsigned char *firma = Bytes(fichero_firmado) + longitud_programa + _LONGITUD_MARCA_FIRMA;
    if (crypto_sign_verify_detached(firma, Bytes(fichero_firmado),
                                    static_cast<unsigned long long>(longitud_programa),
                                    Bytes(clave_publica)) != 0)
        return tipo_resultado_verificacion::Firma_Incorrecta;
    // The out-parameter is written only on this path; callers must not read it after any other
    // result.
    programa = fichero_firmado.left(longitud_programa);
    return tipo_resultado_verificacion::Correcta;
}

QString Texto_Resultado_Verificacion(tipo_resultado_verificacion resultado)
{
    switch (resultado) {
    case tipo_resultado_verificacion::Correcta:
        return QStringLiteral("firma correcta");
    case tipo_resultado_verificacion::Sin_Clave_Publica:
        return QStringLiteral("la instalación no tiene clave pública de actualizaciones");
    case tipo_resultado_verificacion::Sin_Firma:
        return QStringLiteral("el fichero no lleva firma");
    case tipo_resultado_verificacion::Firma_Incorrecta:
        return QStringLiteral("la firma no es del editor");
    }
    // Reached only for a value outside the enumerators, and then the text is empty.
    return {};
}
