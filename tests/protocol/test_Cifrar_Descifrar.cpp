/*
 * Checks the frame cipher against a fixed key. The fixture puts the key 01..0A in the global
 * installation settings before each test and restores the saved key afterwards. Each expected byte
 * is the input XORed with the key byte at its index modulo 10. Cifrar appends a 5-byte tail whose
 * last four bytes are the key number. Descifrar reads that number back, removes those four bytes
 * and undoes the XOR on the rest.
 */
#include "Ajustes_Instalacion.h"
#include "Bytes_de_Campos.h"
#include "Cifrar_Descifrar.h"
#include "Intercambio_de_Tramas.h"
#include "Qt_en_Pruebas.h"

#include <gtest/gtest.h>

namespace {

class Cifrar_Descifrar : public ::testing::Test {
protected:
    void SetUp() override
    {
        guardada = vg_ajustes_instalacion.clave_cifrado;
        vg_ajustes_instalacion.clave_cifrado = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A};
    }
    // The key lives in a global that outlives the test, so it is put back even when an assertion
    // has failed.
    void TearDown() override { vg_ajustes_instalacion.clave_cifrado = guardada; }

    std::array<std::uint8_t, 10> guardada{};
};

// Byte 12 of the input is 0xff and meets key byte 12 % 10 = 2, which is 0x03, giving 0xfc. The
// five zero bytes after it are left as written.
TEST_F(Cifrar_Descifrar, CifraConLaClaveCiclicaYAnadeLaColaDe5Bytes)
{
    tipo_memory_stream stream = Stream_de(Hex("000000000000000000000000ff"));
    ASSERT_TRUE(Cifrar(stream, 0));
    EXPECT_EQ(stream.datos, Hex("0102030405060708090a0102fc"
                                "0000000000"));
    EXPECT_EQ(stream.posicion, stream.tamano());
}

// A frame is the encrypted message plus its tail, preceded by a 4-byte big-endian length: 5 for
// the empty message, and 10 + 5 = 15 (0x0f) for ten bytes.
TEST_F(Cifrar_Descifrar, TramasDeEjemplo)
{
    struct {
        const char *nombre;
        QByteArray mensaje;
        QByteArray trama;
    } const casos[] = {
        {"mensaje vacío", QByteArray(),
         Hex("00000005"
             "0000000000")},
        {"mensaje de 10 bytes", QByteArray(10, '\0'),
         Hex("0000000f"
             "0102030405060708090a"
             "0000000000")},
    };
    for (const auto &caso : casos) {
        tipo_memory_stream stream = Stream_de(caso.mensaje);
        ASSERT_TRUE(Cifrar(stream, 0));
        EXPECT_EQ(Trama_de_Mensaje(stream.datos), caso.trama) << caso.nombre;
    }
}

TEST_F(Cifrar_Descifrar, UnaClaveInexistenteNoCambiaNada)
{
    // Only key number 0 is accepted here; when Cifrar refuses a key, the data come back untouched.
    for (int clave : {-1, 1, 7}) {
        tipo_memory_stream stream = Stream_de(Hex("aabb"));
        EXPECT_FALSE(Cifrar(stream, clave)) << clave;
        EXPECT_EQ(stream.datos, Hex("aabb")) << clave;
    }
}

TEST_F(Cifrar_Descifrar, IdaYVueltaDevuelveElMensajeConElPrimerByteDeLaCola)
{
    for (int longitud : {0, 1, 9, 10, 11, 1000}) {
        QByteArray mensaje(longitud, '\0');
        for (int i = 0; i < longitud; ++i)
            mensaje[i] = static_cast<char>(i * 7 + 3);
        tipo_memory_stream stream = Stream_de(mensaje);
        ASSERT_TRUE(Cifrar(stream, 0));
        ASSERT_TRUE(Descifrar(stream)) << longitud;
        // El byte de más es el primero de la cola, descifrado con el byte de clave que le toca.
        EXPECT_EQ(stream.datos, mensaje + QByteArray(1, static_cast<char>(longitud % 10 + 1))) << longitud;
        // Descifrar rewinds to the start, even though Cifrar left the position at the end.
        EXPECT_EQ(stream.posicion, 0);
    }
}

// The position is set to the end, where Cifrar leaves it. Inputs of four bytes or fewer fail and
// are not changed. An unknown key number still removes the four tail bytes but leaves the rest
// encrypted: 0103 01000000 gives 0103.
TEST_F(Cifrar_Descifrar, ReglasDeDescifrado)
{
    struct {
        const char *nombre;
        QByteArray entrada;
        bool resultado;
        QByteArray salida;
    } const casos[] = {
        {"vacío", QByteArray(), false, QByteArray()},
        {"exactamente 4 bytes", Hex("00000000"), false, Hex("00000000")},
        {"cola de 4 bytes",
         Hex("0103"
             "00000000"),
         true, Hex("0001")},
        {"cola de 5 bytes",
         Hex("0103"
             "0000000000"),
         true, Hex("000103")},
        {"clave 1: se acorta y queda cifrado",
         Hex("0103"
             "01000000"),
         false, Hex("0103")},
        {"bytes de clave no nulos",
         Hex("aabbcc"
             "0000ff00"
             "00"),
         false, Hex("aabbcc00")},
        {"clave negativa",
         Hex("aa"
             "ffff0000"),
         false, Hex("aa")},
    };
    for (const auto &caso : casos) {
        tipo_memory_stream stream = Stream_de(caso.entrada);
        stream.posicion = stream.tamano();
        EXPECT_EQ(Descifrar(stream), caso.resultado) << caso.nombre;
        EXPECT_EQ(stream.datos, caso.salida) << caso.nombre;
    }
}

TEST_F(Cifrar_Descifrar, LaClaveSaleDeLosAjustes)
{
    tipo_memory_stream stream = Stream_de(Hex("00"));
    vg_ajustes_instalacion.clave_cifrado[0] = 0x5A;
    ASSERT_TRUE(Cifrar(stream, 0));
    EXPECT_EQ(stream.datos.left(1), Hex("5a"));
}

} // namespace
