// Suma de las filas (MurmurHash2), formas literales SQL y corte de textos; sin base de datos.
#include "Datos_Tablas.h"
#include "Gestion_de_Cadenas_BBDD.h"
#include "Gestion_de_Cifrado_Roreroro.h"

#include "Qt_en_Pruebas.h"

#include <gtest/gtest.h>

namespace {

// Vectores del MurmurHash2 de 32 bits publicado, semilla 0x71b4954d: longitudes 16 a 0
// para pasar por bloques enteros y por cada resto de 0 a 3 bytes.
struct tipo_vector {
    // Input bytes. Their lengths are 16, 15, 14, 13, 4, 3, 2, 1 and 0.
    QByteArray datos;
    // Expected 32-bit sum for these bytes with the fixed seed.
    std::uint32_t esperado;
};

TEST(Murmur2, CoincideConLaReferenciaPublicada)
{
    const tipo_vector vectores[] = {
        {QByteArray::fromHex("ed53c4a53b1bbdc2527dc3ef535fae3b"), 0xd92e493eU},
        {QByteArray::fromHex("2165594ed812f90580e91eede456bb"), 0x8b50903bU},
        {QByteArray::fromHex("2b02b1d03dce313d97c4910df717"), 0xc3372a7bU},
        {QByteArray::fromHex("8ea79a02e8b96ada92ade92d21"), 0x48f07e9eU},
        {QByteArray::fromHex("eb253f87"), 0x296708b6U},
        {QByteArray::fromHex("37a0a9"), 0x24f8078bU},
        {QByteArray::fromHex("5b5d"), 0x111b1553U},
        {QByteArray::fromHex("7e"), 0xa7da1996U},
        {QByteArray(), 0xfe776c70U},
    };
    // The hex of the input is printed on a failure, so the failing length can be seen.
    for (const auto &v : vectores)
        EXPECT_EQ(Murmur2(v.datos, 0x71b4954dU), v.esperado) << v.datos.toHex().constData();
}

TEST(Hash_Murmur2, TextoEnWindows1252ConElAnadidoYSubidoALaMitadAlta)
{
    struct {
        QString texto;
        QByteArray bytes; // lo que se suma antes del añadido
    } casos[] = {
        {QStringLiteral("Calle 10"), QByteArray("Calle 10")},
        {QStringLiteral("Peña €"), QByteArray("Pe\xF1"
                                              "a \x80")},
        {QStringLiteral("O'Neil\\"), QByteArray("O'Neil\\")},
        {QString::fromUtf8("\xF0\x9F\x98\x80"), QByteArray("?")}, // fuera de la página: un solo '?'
        {QString(), QByteArray()},
    };
    for (const auto &caso : casos) {
        // Hash_Murmur2 encodes the text in Windows-1252, appends the given bytes, sums them and
        // places the 32-bit result in the high half. For example, "Peña €" sums F1 and 80 followed
        // by "R5", and an emoji becomes a single '?'.
        const std::int64_t suma = Hash_Murmur2(caso.texto, QByteArray("R5"), 77U);
        EXPECT_EQ(suma, static_cast<std::int64_t>(std::uint64_t(Murmur2(caso.bytes + "R5", 77U)) << 32))
            << caso.texto.toStdString();
        EXPECT_EQ(suma & 0xFFFFFFFF, 0);
    }
    // The same text signed with the base text and with a generation-derived text must give
    // different sums, which is what lets a changed generation invalidate old rows.
    EXPECT_NE(Hash_Murmur2(QStringLiteral("a"), Añadido_Base(), _SEMILLA_HASH),
              Hash_Murmur2(QStringLiteral("a"), Añadido_de_Generacion(QStringLiteral("123")), _SEMILLA_HASH));
}

TEST(Hash_Murmur2, GeneracionEsLaBaseMasElValorDesdeSuSegundoCaracter)
{
    // The first character of the generation is dropped. "987654" appends "87654", and a
    // one-character value appends nothing.
    EXPECT_EQ(Añadido_de_Generacion(QStringLiteral("987654")), Añadido_Base() + "87654");
    EXPECT_EQ(Añadido_de_Generacion(QStringLiteral("7")), Añadido_Base());
}

TEST(Hash_Murmur2, ContrasenaVaciaYOtraDanTextosDistintos)
{
    // The empty-password hash is the same on each call and differs from the hash of "x". The text
    // produced also parses as a whole number.
    EXPECT_EQ(Texto_Hash_Contraseña(QString()), Texto_Hash_Contraseña(QString()));
    EXPECT_NE(Texto_Hash_Contraseña(QString()), Texto_Hash_Contraseña(QStringLiteral("x")));
    bool numero = false;
    Texto_Hash_Contraseña(QStringLiteral("clave")).toLongLong(&numero);
    EXPECT_TRUE(numero);
}

TEST(Literales_SQL, FormasEsperadas)
{
    const struct {
        QString (*funcion)(const QString &);
        QString entrada, salida;
    } casos[] = {
        {Convertir_Numero_DB, QStringLiteral("-1.234,5"), QStringLiteral("-1234.5")},
        {Convertir_Numero_DB, QStringLiteral("12-3"), QStringLiteral("123")},
        {Convertir_Numero_DB, QStringLiteral("-"), QStringLiteral("0")},
        {Convertir_Numero_DB, QStringLiteral("abc"), QStringLiteral("0")},
        {Convertir_Numero_DB, QString(), QStringLiteral("0")},
        {Convertir_Cadena_DB, QStringLiteral("O'Neil"), QStringLiteral("O''Neil")},
        {Convertir_Cadena_DB, QStringLiteral("''"), QStringLiteral("''''")},
        {Convertir_Fecha_DB, QStringLiteral("05/03/2024"), QStringLiteral("'05.03.2024'")},
        {Convertir_Fecha_Hora_DB, QStringLiteral("05/03/2024 10:00:00"),
         QStringLiteral("CAST('05.03.2024 10:00:00' AS TIMESTAMP)")},
    };
    for (const auto &caso : casos)
        EXPECT_EQ(caso.funcion(caso.entrada), caso.salida) << caso.entrada.toStdString();
}

TEST(Cortar_a_Caracteres, CuentaPuntosDeCodigoSinPartirParesDeSustitutos)
{
    // One emoji is two UTF-16 units but a single code point. A cut at 3 therefore keeps "ab" plus
    // the whole pair, and a cut at 1 keeps one whole emoji.
    const QString cara = QString::fromUtf8("\xF0\x9F\x98\x80");
    EXPECT_EQ(Cortar_a_Caracteres(QStringLiteral("abcdef"), 3), QStringLiteral("abc"));
    EXPECT_EQ(Cortar_a_Caracteres(QStringLiteral("ab") + cara + QStringLiteral("cd"), 3),
              QStringLiteral("ab") + cara);
    EXPECT_EQ(Cortar_a_Caracteres(cara + cara, 1), cara);
    EXPECT_EQ(Cortar_a_Caracteres(QStringLiteral("ab"), 10), QStringLiteral("ab"));
}

// Cada columna está enlazada con un miembro de la clase y el ancho que dice su descriptor.
template <class R> void Comprobar_Enlace(R registro)
{
    // Finds the table descriptor for the record type, then gets a pointer variant for each column,
    // indexed from 1.
    const tipo_tablas &tabla = _TABLAS[Tabla_Registro(registro)];
    const tipo_campos_registro campos = Campos_Registro(registro);
    for (int j = 1; j <= _NUMERO_MAXIMO_CAMPOS_TABLAS; ++j) {
        SCOPED_TRACE(tabla.nombre_tabla.toStdString() + " columna " + std::to_string(j));
        // Slots past the table's column count must be empty.
        if (j > tabla.numero_campos) {
            EXPECT_TRUE(std::holds_alternative<std::monostate>(campos[j]));
            continue;
        }
        const tipo_campos &campo = tabla.campos[j];
        switch (campo.tipo) {
        case _CAMPO_INTEGER:
            // An integer column's width in bytes must match the pointer type: 2, 4 and 8 go with
            // int16, int32 and int64.
            EXPECT_TRUE((campo.tamaño == 2 && std::holds_alternative<std::int16_t *>(campos[j])) ||
                        (campo.tamaño == 4 && std::holds_alternative<std::int32_t *>(campos[j])) ||
                        (campo.tamaño == 8 && std::holds_alternative<std::int64_t *>(campos[j])));
            break;
        case _CAMPO_STRING:
            EXPECT_TRUE(std::holds_alternative<QString *>(campos[j]));
            break;
        case _CAMPO_JPEG:
            EXPECT_TRUE(std::holds_alternative<tipo_objeto_binario *>(campos[j]));
            break;
        default:
            ADD_FAILURE() << "clase de columna inesperada";
        }
    }
    // The crc column must be the last one, and its pointer must be the crc member of this local
    // copy, which shows the binding follows the object it was built from.
    EXPECT_EQ(tabla.campo_crc, tabla.numero_campos);
    EXPECT_EQ(std::get<std::int64_t *>(campos[tabla.campo_crc]), &registro.crc);
}

TEST(Datos_Tablas, CadaColumnaEnlazaConUnMiembroDeSuClaseYAncho)
{
    // The descriptors must be loaded before _TABLAS is read.
    Cargar_Datos_Tablas_Alerta();
    Comprobar_Enlace(tipo_configuraciones{});
    Comprobar_Enlace(tipo_imagenes_alertas{});
    Comprobar_Enlace(tipo_al_moviles_a_llamar{});
    Comprobar_Enlace(tipo_al_alertas{});
    Comprobar_Enlace(tipo_al_ldalertas{});
    Comprobar_Enlace(tipo_al_versiones{});
    Comprobar_Enlace(tipo_al_anuncios{});
}

} // namespace
