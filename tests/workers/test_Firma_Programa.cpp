// Formato de los programas firmados y su comprobación con la clave pública del editor.
#include "Firma_Programa.h"
#include "Qt_en_Pruebas.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Fixed program bytes signed throughout this file. The literal is split in two because a hex
// escape takes every hex digit after it, so "\x7f" followed directly by "E" would run on into one
// longer escape. The trailing zero byte means anything that stopped at the first zero would
// shorten the program.
const QByteArray _PROGRAMA = QByteArrayLiteral("\x7f"
                                               "ELF programa de prueba\x00\x01\x02");

// A signed file is the unchanged program, then a marker of fixed length, then a signature of fixed
// length, so its size is the sum of the three. The public key can also be rebuilt from the secret
// key alone.
TEST(Firma_Programa, El_Fichero_Firmado_Es_Programa_Marca_Y_Firma)
{
    const tipo_par_claves_firma par = Crear_Par_Claves_Firma();
    ASSERT_EQ(par.publica.size(), _LONGITUD_CLAVE_PUBLICA_FIRMA);
    const QByteArray firmado = Firmar_Programa(_PROGRAMA, par.secreta);
    ASSERT_EQ(firmado.size(), _PROGRAMA.size() + _LONGITUD_MARCA_FIRMA + _LONGITUD_FIRMA);
    EXPECT_TRUE(firmado.startsWith(_PROGRAMA));
    EXPECT_EQ(firmado.mid(_PROGRAMA.size(), _LONGITUD_MARCA_FIRMA), QByteArrayLiteral("ORVALIS-FIRMA-01"));
    EXPECT_EQ(Clave_Publica_de_Secreta(par.secreta), par.publica);
}

TEST(Firma_Programa, Solo_Se_Acepta_Lo_Firmado_Por_El_Editor)
{
    const tipo_par_claves_firma editor = Crear_Par_Claves_Firma();
    const tipo_par_claves_firma otro = Crear_Par_Claves_Firma();
    const QByteArray firmado = Firmar_Programa(_PROGRAMA, editor.secreta);
    // Returns a copy with the lowest bit of one byte flipped. The array is taken by value, so
    // `firmado` stays intact for the other cases.
    const auto cambiar_byte = [](QByteArray datos, qsizetype posicion) {
        datos[posicion] = static_cast<char>(datos[posicion] ^ 0x01);
        return datos;
    };
    using R = tipo_resultado_verificacion;
    // Flipping a byte in the program or the signature, or signing with another key, gives
    // Firma_Incorrecta. A damaged marker, one extra trailing byte, an unsigned or empty file, or a
    // file shorter than marker plus signature gives Sin_Firma. An empty or 31-byte public key
    // gives Sin_Clave_Publica. An empty program, once signed, is still accepted.
    const struct {
        const char *nombre;
        QByteArray fichero;
        QByteArray clave;
        R esperado;
    } casos[] = {
        {"firmado por el editor", firmado, editor.publica, R::Correcta},
        {"programa vacío firmado", Firmar_Programa(QByteArray(), editor.secreta), editor.publica,
         R::Correcta},
        {"un byte del programa cambiado", cambiar_byte(firmado, 3), editor.publica, R::Firma_Incorrecta},
        {"un byte de la firma cambiado", cambiar_byte(firmado, firmado.size() - 1), editor.publica,
         R::Firma_Incorrecta},
        {"firmado por otra clave", Firmar_Programa(_PROGRAMA, otro.secreta), editor.publica,
         R::Firma_Incorrecta},
        {"bytes añadidos tras la firma", firmado + "x", editor.publica, R::Sin_Firma},
        {"marca alterada", cambiar_byte(firmado, _PROGRAMA.size()), editor.publica, R::Sin_Firma},
        {"programa sin firmar", _PROGRAMA, editor.publica, R::Sin_Firma},
        {"fichero vacío", QByteArray(), editor.publica, R::Sin_Firma},
        {"más corto que marca y firma", firmado.right(_LONGITUD_FIRMA + _LONGITUD_MARCA_FIRMA - 1),
         editor.publica, R::Sin_Firma},
        {"instalación sin clave pública", firmado, QByteArray(), R::Sin_Clave_Publica},
        {"clave pública corta", firmado, editor.publica.left(31), R::Sin_Clave_Publica},
    };
    for (const auto &caso : casos) {
        // The output starts as a sentinel. A rejected file must leave it untouched, and an
        // accepted file must replace it with exactly the leading program bytes.
        QByteArray programa = QByteArrayLiteral("sin tocar");
        EXPECT_EQ(Verificar_Programa(caso.fichero, caso.clave, programa), caso.esperado) << caso.nombre;
        // For an accepted file the output length is the file length minus marker and signature,
        // e.g. `_PROGRAMA.size()` for `firmado`.
        if (caso.esperado == R::Correcta)
            EXPECT_TRUE(caso.fichero.startsWith(programa) &&
                        programa.size() == caso.fichero.size() - _LONGITUD_MARCA_FIRMA - _LONGITUD_FIRMA)
                << caso.nombre;
        else
            EXPECT_EQ(programa, QByteArrayLiteral("sin tocar")) << caso.nombre;
    }
}

// A secret key whose embedded public half no longer matches, or one cut to 32 bytes, gives an
// empty public key. Signing with the cut key gives an empty file instead of a signed one.
TEST(Firma_Programa, Una_Clave_Secreta_Danada_No_Firma)
{
    const tipo_par_claves_firma par = Crear_Par_Claves_Firma();
    QByteArray incoherente = par.secreta;
    incoherente[40] = static_cast<char>(incoherente[40] ^ 0x10); // la mitad pública no cuadra
    EXPECT_TRUE(Clave_Publica_de_Secreta(incoherente).isEmpty());
    EXPECT_TRUE(Clave_Publica_de_Secreta(par.secreta.left(32)).isEmpty());
    EXPECT_TRUE(Firmar_Programa(_PROGRAMA, par.secreta.left(32)).isEmpty());
}

} // namespace
