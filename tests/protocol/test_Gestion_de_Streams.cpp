/*
 * Pins the byte format of the buffer writers and the rules of the readers. Integers are
 * little-endian at their fixed width, and text is a 32-bit count of UTF-16 units followed by those
 * units. A block is a 32-bit length followed by its bytes. A read that finds too few bytes yields
 * 0 or empty and moves the position only past what it consumed. Descomprime_Stream inflates zlib
 * data from the current position up to a size limit, leaving the output empty when it fails.
 */
#include "Bytes_de_Campos.h"
#include "Gestion_de_Streams.h"
#include "Qt_en_Pruebas.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>

namespace {

struct caso_escritura {
    const char *nombre;
    std::function<void(tipo_memory_stream &)> escribir;
    const char *bytes;
};

// 2301 is 0x08fd, written low byte first as fd08. -1201 in 16-bit two's complement is 0xfb4f,
// written as 4ffb.
TEST(Gestion_de_Streams, CadaEscritorProduceSuFormato)
{
    const caso_escritura casos[] = {
        {"texto vacío", [](auto &s) { Escribir_MemoryStream(s, QString()); }, "00000000"},
        {"texto AB", [](auto &s) { Escribir_MemoryStream(s, QStringLiteral("AB")); }, "0200000041004200"},
        {"texto con ñ y €", [](auto &s) { Escribir_MemoryStream(s, QStringLiteral("ñ€")); },
         "02000000f100ac20"},
        {"byte", [](auto &s) { Escribir_MemoryStream(s, std::uint8_t{0xFE}); }, "fe"},
        {"smallint 2301", [](auto &s) { Escribir_MemoryStream(s, qint16{2301}); }, "fd08"},
        {"smallint -1201", [](auto &s) { Escribir_MemoryStream(s, qint16{-1201}); }, "4ffb"},
        {"integer 1", [](auto &s) { Escribir_MemoryStream(s, qint32{1}); }, "01000000"},
        {"integer -1", [](auto &s) { Escribir_MemoryStream(s, qint32{-1}); }, "ffffffff"},
        {"int64 3", [](auto &s) { Escribir_MemoryStream(s, qint64{3}); }, "0300000000000000"},
    };
    for (const auto &caso : casos) {
        tipo_memory_stream stream;
        caso.escribir(stream);
        EXPECT_EQ(stream.datos, Hex(caso.bytes)) << caso.nombre;
        EXPECT_EQ(stream.posicion, stream.tamano()) << caso.nombre;
    }
}

// Writing four bytes at position 2 of a 4-byte stream replaces cc dd and appends the other two,
// leaving the position at 6.
TEST(Gestion_de_Streams, EscribirEnMedioSobrescribeYAmplia)
{
    tipo_memory_stream stream = Stream_de(Hex("aabbccdd"));
    stream.posicion = 2;
    Escribir_MemoryStream(stream, qint32{0x11223344});
    EXPECT_EQ(stream.datos, Hex("aabb44332211"));
    EXPECT_EQ(stream.posicion, 6);
}

struct caso_entero {
    const char *bytes;
    qint64 posicion_inicial;
    int anchura; // 2, 4 u 8
    qint64 valor;
    qint64 posicion_final;
};

// A read with fewer bytes left than its width gives 0 and leaves the position where it was. For
// example, 01ff read from position 1 has only one byte left.
TEST(Gestion_de_Streams, LosEnterosSeLeenSoloSiCabenEnterosY0SiNo)
{
    const caso_entero casos[] = {
        {"fd08", 0, 2, 2301, 2},        {"01ff", 1, 2, 0, 1},
        {"ffff", 0, 2, -1, 2},          {"01000000", 0, 4, 1, 4},
        {"010000", 0, 4, 0, 0}, // quedan 3 bytes
        {"0000feffffff", 2, 4, -2, 6},  {"0300000000000000", 0, 8, 3, 8},
        {"03000000000000", 0, 8, 0, 0}, {"", 0, 4, 0, 0},
    };
    for (const auto &caso : casos) {
        tipo_memory_stream stream = Stream_de(Hex(caso.bytes));
        stream.posicion = caso.posicion_inicial;
        // The value starts at 99, so a read that wrote nothing would show as 99 rather than 0.
        qint64 leido = 99;
        if (caso.anchura == 2) {
            qint16 v = 99;
            Leer_MemoryStream(stream, v);
            leido = v;
        } else if (caso.anchura == 4) {
            qint32 v = 99;
            Leer_MemoryStream(stream, v);
            leido = v;
        } else {
            Leer_MemoryStream(stream, leido);
        }
        EXPECT_EQ(leido, caso.valor) << caso.bytes;
        EXPECT_EQ(stream.posicion, caso.posicion_final) << caso.bytes;
    }
}

struct caso_texto {
    const char *nombre;
    const char *bytes;
    QString texto;
    qint64 posicion_final;
};

// A count of 0 or below reads as empty text. A count whose units do not all remain consumes only
// the count: 3 units need 6 bytes but 5 remain, so the position stops at 4. The string's previous
// value is replaced even when nothing can be read.
TEST(Gestion_de_Streams, ReglasDeLecturaDeTextos)
{
    const caso_texto casos[] = {
        {"AB", "0200000041004200", QStringLiteral("AB"), 8},
        {"cuenta 0", "00000000410042", QString(), 4},
        {"cuenta negativa", "ffffffff41004200", QString(), 4},
        {"cuenta 3 con 5 bytes detrás", "030000004100420043", QString(), 4},
        {"sin cuenta completa", "0200", QString(), 0},
        {"UTF-16 con sustitutos", "020000003dd800de", QString::fromUtf8("\xF0\x9F\x98\x80"), 8},
    };
    // The count is in UTF-16 units, so a surrogate pair counts as 2.
    for (const auto &caso : casos) {
        tipo_memory_stream stream = Stream_de(Hex(caso.bytes));
        QString texto = QStringLiteral("previo");
        Leer_MemoryStream(stream, texto);
        EXPECT_EQ(texto, caso.texto) << caso.nombre;
        EXPECT_EQ(stream.posicion, caso.posicion_final) << caso.nombre;
    }
}

// The 3-unit text cannot be read, yet the next integer is taken right after the count, from
// 07000000, rather than after the text's bytes.
TEST(Gestion_de_Streams, TrasUnTextoCortoLaLecturaSigueTrasLaCuenta)
{
    tipo_memory_stream stream = Stream_de(Hex("03000000"
                                              "0700000000"));
    QString texto;
    Leer_MemoryStream(stream, texto);
    qint32 siguiente = 0;
    Leer_MemoryStream(stream, siguiente);
    EXPECT_EQ(texto, QString());
    EXPECT_EQ(siguiente, 7);
}

struct caso_bloque {
    const char *nombre;
    const char *bytes;
    const char *bloque;
    qint64 posicion_final;
};

// A block is read only when its length is positive and all its bytes remain. Otherwise the
// destination is emptied and only the length is consumed. In every case the destination ends at
// position 0.
TEST(Gestion_de_Streams, ReglasDeLecturaDeBloques)
{
    const caso_bloque casos[] = {
        {"tres bytes", "03000000aabbccdd", "aabbcc", 7},
        {"longitud 0", "00000000aabb", "", 4},
        {"longitud negativa", "feffffffaabb", "", 4},
        {"faltan bytes", "05000000aabb", "", 4},
        {"sin longitud", "0500", "", 0},
    };
    for (const auto &caso : casos) {
        tipo_memory_stream stream = Stream_de(Hex(caso.bytes));
        tipo_memory_stream destino = Stream_de(Hex("99"));
        Leer_MemoryStream(stream, destino);
        EXPECT_EQ(destino.datos, Hex(caso.bloque)) << caso.nombre;
        EXPECT_EQ(destino.posicion, 0) << caso.nombre;
        EXPECT_EQ(stream.posicion, caso.posicion_final) << caso.nombre;
    }
}

// A block of several MiB, 3 MiB + 17 bytes, must be copied whole and leave the source at its end.
TEST(Gestion_de_Streams, UnBloqueDeVariosMiBSeCopiaEntero)
{
    QByteArray contenido(3 * 1024 * 1024 + 17, '\0');
    for (qsizetype i = 0; i < contenido.size(); ++i)
        contenido[i] = static_cast<char>(i * 31);
    tipo_memory_stream stream;
    Escribir_MemoryStream(stream, static_cast<qint32>(contenido.size()));
    Escribir_Bytes_MemoryStream(stream, contenido.constData(), contenido.size());
    stream.posicion = 0;
    tipo_memory_stream destino;
    Leer_MemoryStream(stream, destino);
    EXPECT_TRUE(destino.datos == contenido);
    EXPECT_EQ(stream.posicion, stream.tamano());
}

// Compresses with zlib into a buffer of compressBound size, then shrinks it to the length written.
// A failure is reported through EXPECT_EQ, but the buffer is still returned.
QByteArray Comprimir(const QByteArray &datos)
{
    uLongf longitud = compressBound(static_cast<uLong>(datos.size()));
    QByteArray salida(static_cast<qsizetype>(longitud), '\0');
    EXPECT_EQ(compress(reinterpret_cast<Bytef *>(salida.data()), &longitud,
                       reinterpret_cast<const Bytef *>(datos.constData()), static_cast<uLong>(datos.size())),
              Z_OK);
    salida.resize(static_cast<qsizetype>(longitud));
    return salida;
}

// 15 bytes repeated 5000 times give 75000 bytes, well under the 1 MiB limit.
TEST(Gestion_de_Streams, DescomprimeDesdeLaPosicionYDejaAmbasEn0)
{
    const QByteArray original = QByteArray("programa nuevo ").repeated(5000);
    tipo_memory_stream entrada = Stream_de(Hex("ffff") + Comprimir(original));
    entrada.posicion = 2;
    tipo_memory_stream salida;
    EXPECT_EQ(Descomprime_Stream(entrada, salida, 1 << 20), tipo_resultado_descompresion::correcto);
    EXPECT_TRUE(salida.datos == original);
    EXPECT_EQ(salida.posicion, 0);
    EXPECT_EQ(entrada.posicion, 0);
}

// 100000 bytes of x exceed a limit of 99999 but are correct with a limit of 100000, so output
// equal to the limit is accepted. Empty or cut input counts as damaged data.
TEST(Gestion_de_Streams, DescompresionFallidaDejaLaSalidaVacia)
{
    const QByteArray comprimido = Comprimir(QByteArray(100000, 'x'));
    struct {
        const char *nombre;
        QByteArray entrada;
        qint64 maximo;
        tipo_resultado_descompresion resultado;
    } const casos[] = {
        {"dañado", QByteArray("no es zlib en absoluto"), 1 << 20,
         tipo_resultado_descompresion::datos_danados},
        {"cortado", comprimido.left(comprimido.size() / 2), 1 << 20,
         tipo_resultado_descompresion::datos_danados},
        {"vacío", QByteArray(), 1 << 20, tipo_resultado_descompresion::datos_danados},
        {"pasa del máximo", comprimido, 99999, tipo_resultado_descompresion::demasiado_grande},
        {"justo el máximo", comprimido, 100000, tipo_resultado_descompresion::correcto},
    };
    for (const auto &caso : casos) {
        tipo_memory_stream entrada = Stream_de(caso.entrada);
        // The output starts with content, so a failure has to clear it.
        tipo_memory_stream salida = Stream_de("resto");
        EXPECT_EQ(Descomprime_Stream(entrada, salida, caso.maximo), caso.resultado) << caso.nombre;
        if (caso.resultado != tipo_resultado_descompresion::correcto) {
            EXPECT_EQ(salida.tamano(), 0) << caso.nombre;
        }
    }
}

TEST(Gestion_de_Streams, UnaBombaDeDescompresionSeCortaEnElMaximo)
{
    // 64 MiB de ceros comprimen a unos 64 KiB; con un máximo de 1 MiB no se pasa de ahí.
    const QByteArray bomba = Comprimir(QByteArray(64 * 1024 * 1024, '\0'));
    tipo_memory_stream entrada = Stream_de(bomba);
    tipo_memory_stream salida;
    EXPECT_EQ(Descomprime_Stream(entrada, salida, 1024 * 1024),
              tipo_resultado_descompresion::demasiado_grande);
    // Stopping at the limit also discards what had already been inflated.
    EXPECT_EQ(salida.tamano(), 0);
}

} // namespace
