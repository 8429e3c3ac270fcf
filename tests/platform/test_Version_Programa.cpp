// La versión incrustada en el fichero del programa, leída de cualquier copia en disco.
#include "Qt_en_Pruebas.h"
#include "Version_Incrustada.h"
#include "Version_Programa.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstring>

#include <gtest/gtest.h>

namespace {

// Returns the whole file, or an empty array if it cannot be opened.
QByteArray Leer(const QString &ruta)
{
    QFile fichero(ruta);
    return fichero.open(QIODevice::ReadOnly) ? fichero.readAll() : QByteArray();
}

// The path is returned even when writing fails, so the caller always has a path to pass on.
QString Escribir(const QTemporaryDir &carpeta, const QString &nombre, const QByteArray &contenido)
{
    QString ruta = carpeta.filePath(nombre);
    QFile fichero(ruta);
    if (fichero.open(QIODevice::WriteOnly))
        fichero.write(contenido);
    return ruta;
}

// Posición de la nota de versión en el fichero (cabecera, nombre y contenido contiguos).
qsizetype Posicion_Nota(const QByteArray &programa)
{
    // Builds the 12-byte note header: name length (sizeof includes the terminating NUL),
    // descriptor length 8 and the note type, in native byte order. The name bytes follow it.
    // indexOf returns the first match, or -1 if there is none.
    QByteArray cabecera(12, '\0');
    const std::uint32_t campos[3] = {sizeof(_NOTA_VERSION_NOMBRE), 8, _NOTA_VERSION_TIPO};
    std::memcpy(cabecera.data(), campos, sizeof(campos));
    return programa.indexOf(cabecera + QByteArray(_NOTA_VERSION_NOMBRE, sizeof(_NOTA_VERSION_NOMBRE)));
}

struct caso_numeros {
    bool segundo, tercero, cuarto;
    const char *esperado;
};

TEST(Version_Programa, NumerosPedidosDeLaVersionPropia)
{
    const QString propio = QCoreApplication::applicationFilePath();
    // The running test binary carries version 3.0.0.0. The first number is always present and each
    // requested part is added, so asking only for the fourth still gives "3.0".
    const caso_numeros casos[] = {
        {true, true, true, "3.0.0.0"}, {false, false, false, "3"},   {true, false, false, "3.0"},
        {false, false, true, "3.0"},   {true, true, false, "3.0.0"},
    };
    for (const caso_numeros &caso : casos)
        EXPECT_EQ(Version_Programa(propio, caso.segundo, caso.tercero, caso.cuarto),
                  QString::fromLatin1(caso.esperado))
            << caso.esperado;
}

TEST(Version_Programa, UnaCopiaActualizadaDiceSuPropiaVersion)
{
    QTemporaryDir carpeta;
    QByteArray programa = Leer(QCoreApplication::applicationFilePath());
    const qsizetype nota = Posicion_Nota(programa);
    ASSERT_GT(nota, 0);
    // Each 32-bit word packs two 16-bit numbers with the high half first. (3<<16)|1 gives 3.1 and
    // (2<<16)|65535 gives 2.65535, so the full version reads "3.1.2.65535".
    const std::uint32_t nueva[2] = {(3u << 16) | 1u, (2u << 16) | 65535u};
    std::memcpy(programa.data() + nota + 20, nueva, sizeof(nueva));
    const QString copia = Escribir(carpeta, QStringLiteral("orvalis"), programa);
    EXPECT_EQ(Version_Programa(copia, true, true, true), QStringLiteral("3.1.2.65535"));
    // Only the first and fourth numbers are requested: 3 and 65535.
    EXPECT_EQ(Version_Programa(copia, false, false, true), QStringLiteral("3.65535"));
}

TEST(Version_Programa, FicherosSinVersionDanTextoVacio)
{
    QTemporaryDir carpeta;
    const QByteArray programa = Leer(QCoreApplication::applicationFilePath());
    const qsizetype nota = Posicion_Nota(programa);
    ASSERT_GT(nota, 0);
    QByteArray sin_nota = programa;
    // Byte nota+12 is the first name byte after the 12-byte header, so the note no longer matches.
    sin_nota[nota + 12] = 'X'; // otro nombre de nota
    QByteArray secciones_fuera = programa;
    std::memset(secciones_fuera.data() + 0x28, 0x7F, 8); // e_shoff más allá del final
    QByteArray notas_rotas = programa;
    const std::uint32_t enorme = 0xFFFFFFF0u;
    // The note's name-length field is at its very start.
    std::memcpy(notas_rotas.data() + nota, &enorme, sizeof(enorme)); // longitud de nombre absurda
    // Each case must give empty text: no data, a script, a bare or cut ELF file, a damaged note or
    // section table, and an ELF ident with class 2 and data 2 (64-bit big-endian) followed only by
    // zeros.
    const struct {
        const char *nombre;
        QByteArray contenido;
    } casos[] = {
        {"vacio", QByteArray()},
        {"texto", QByteArray("#!/bin/sh\necho 3.0.0.0\n")},
        {"solo_cabecera", programa.left(64)},
        {"cortado", programa.left(programa.size() / 2)},
        {"sin_nota", sin_nota},
        {"secciones_fuera", secciones_fuera},
        {"notas_rotas", notas_rotas},
        {"elf_big_endian", QByteArray("\x7F"
                                      "ELF\x02\x02\x01",
                                      7) +
                               QByteArray(200, '\0')},
    };
    for (const auto &caso : casos)
        EXPECT_EQ(Version_Programa(Escribir(carpeta, QString::fromLatin1(caso.nombre), caso.contenido), true,
                                   true, true),
                  QString())
            << caso.nombre;
    // A path that does not exist and a directory also give empty text.
    EXPECT_EQ(Version_Programa(carpeta.filePath(QStringLiteral("no_existe")), true, true, true), QString());
    EXPECT_EQ(Version_Programa(carpeta.path(), true, true, true), QString());
}

TEST(Version_Programa, ElProgramaOrvalisLlevaSuVersion)
{
    // ORVALIS_BINARIOS points into the build tree. If the program was not built, the test is
    // skipped rather than failed.
    const QString orvalis = QStringLiteral(ORVALIS_BINARIOS "/src/program/orvalis");
    if (!QFile::exists(orvalis))
        GTEST_SKIP() << "el programa orvalis no está compilado";
    EXPECT_EQ(Version_Programa(orvalis, true, true, true), QStringLiteral(ORVALIS_VERSION));
}

} // namespace
