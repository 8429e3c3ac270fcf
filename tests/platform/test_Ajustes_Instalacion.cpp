/*
 * Checks how installation settings are read from, saved to and loaded from an ini file in a
 * temporary folder, and how a database location string is split into server, port and file.
 * Leer_Ajustes_Instalacion returns a settings value and can report through an out-parameter
 * whether the file was missing, damaged or read. Cargar_Ajustes_Instalacion and
 * Cargar_Ajustes_de_Ini instead fill the global vg_ajustes_instalacion and return whether they
 * succeeded. Tests that touch that global reset it to a default-constructed value at the end so
 * later tests start from defaults. Logged warnings are gathered by swapping in a Qt message
 * handler around the call and restoring the previous one right after.
 */
#include "Ajustes_Instalacion.h"
#include "Qt_en_Pruebas.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

namespace {

// Shared by Capturar and the warning test, which clears it before installing the handler so only
// that load's messages are searched.
QStringList lineas_capturadas;

// Has the QtMessageHandler signature so it can be installed with qInstallMessageHandler; it drops
// type and context and keeps only the text.
void Capturar(QtMsgType, const QMessageLogContext &, const QString &mensaje)
{
    lineas_capturadas << mensaje;
}

// Writes contenido as the whole settings file in carpeta. ASSERT_TRUE inside a void helper only
// returns from the helper, so a failed open leaves the calling test running without the file.
void Escribir_Ini(const QTemporaryDir &carpeta, const QByteArray &contenido)
{
    QFile fichero(carpeta.filePath(QStringLiteral("orvalis.ini")));
    ASSERT_TRUE(fichero.open(QIODevice::WriteOnly));
    fichero.write(contenido);
}

TEST(Ajustes_Instalacion, SinFicheroValenLosValoresPorDefecto)
{
    // A fresh QTemporaryDir is empty, so no settings file exists and every field must come from
    // the defaults.
    QTemporaryDir carpeta;
    const tipo_ajustes_instalacion leidos = Leer_Ajustes_Instalacion(carpeta.path());
    const tipo_ajustes_instalacion defecto;
    EXPECT_EQ(leidos.direcciones_servidores, defecto.direcciones_servidores);
    EXPECT_EQ(leidos.clave_cifrado, defecto.clave_cifrado);
    // With no location given, the database resolves to ORVALIS.FDB inside the folder passed in,
    // and embebida() holds because there is no server part.
    EXPECT_EQ(leidos.ubicacion_base_datos().fichero, carpeta.filePath(QStringLiteral("ORVALIS.FDB")));
    EXPECT_TRUE(leidos.ubicacion_base_datos().embebida());
    EXPECT_TRUE(leidos.clave_publica_actualizaciones.isEmpty());
}

TEST(Ajustes_Instalacion, LeeCadaClaveYConservaLoIlegible)
{
    QTemporaryDir carpeta;
    // Mixes readable values with unreadable ones, a non-numeric frame size and a public key that
    // is not hex, to show each bad key is dropped alone while the rest of the file is still read.
    Escribir_Ini(carpeta, "[servidores]\n"
                          "direccion_1=127.0.0.5\n"
                          "direccion_2=127.0.0.6\n"
                          "tamano_maximo_trama=cien\n"
                          "[cifrado]\n"
                          "clave=00112233445566778899\n"
                          "[actualizaciones]\n"
                          "clave_publica=zz\n"
                          "[base_de_datos]\n"
                          "ubicacion=datos/ORVALIS.FDB\n"
                          "contrasena=secreta\n"
                          "[contacto]\n"
                          "correo=ayuda@ejemplo.es\n");
    const tipo_ajustes_instalacion leidos = Leer_Ajustes_Instalacion(carpeta.path());
    EXPECT_EQ(leidos.direcciones_servidores[0], QStringLiteral("127.0.0.5"));
    EXPECT_EQ(leidos.direcciones_servidores[1], QStringLiteral("127.0.0.6"));
    // A frame size that fails to parse keeps the default-constructed value.
    EXPECT_EQ(leidos.tamano_maximo_trama, tipo_ajustes_instalacion().tamano_maximo_trama);
    // Each pair of hex digits in the ini value becomes one byte in order, for example "00" gives
    // 0x00 and "99" gives 0x99, ten bytes in all.
    const std::array<std::uint8_t, 10> clave{0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99};
    EXPECT_EQ(leidos.clave_cifrado, clave);
    EXPECT_TRUE(leidos.clave_publica_actualizaciones.isEmpty());
    // A relative location is resolved against the folder that was read, giving datos/ORVALIS.FDB
    // under carpeta.
    EXPECT_EQ(leidos.ubicacion_base_datos().fichero, carpeta.filePath(QStringLiteral("datos/ORVALIS.FDB")));
    EXPECT_EQ(leidos.contrasena_base_datos, QStringLiteral("secreta"));
    EXPECT_EQ(leidos.correo_contacto, QStringLiteral("ayuda@ejemplo.es"));
}

TEST(Ajustes_Instalacion, GuardarYLeerDevuelveLoMismo)
{
    QTemporaryDir carpeta;
    tipo_ajustes_instalacion ajustes;
    // Sets a server list, a ten-byte key, a 32-byte public key and a remote location, then checks
    // that each survives a save followed by a read.
    ajustes.direcciones_servidores = {QStringLiteral("a.example"), QStringLiteral("b.example")};
    ajustes.clave_cifrado = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
    ajustes.clave_publica_actualizaciones = QByteArray(32, '\x5a');
    ajustes.base_datos = QStringLiteral("caja:/srv/ORVALIS.FDB");
    // ASSERT so the read below is skipped when saving fails.
    ASSERT_TRUE(Guardar_Ajustes_Instalacion(ajustes, carpeta.path()));
    const tipo_ajustes_instalacion leidos = Leer_Ajustes_Instalacion(carpeta.path());
    EXPECT_EQ(leidos.direcciones_servidores, ajustes.direcciones_servidores);
    EXPECT_EQ(leidos.clave_cifrado, ajustes.clave_cifrado);
    EXPECT_EQ(leidos.clave_publica_actualizaciones, ajustes.clave_publica_actualizaciones);
    EXPECT_EQ(leidos.base_datos, ajustes.base_datos);
}

TEST(Ajustes_Instalacion, AvisaDeLoIlegibleSinMostrarSecretos)
{
    QTemporaryDir carpeta;
    // The key is not hex and is rejected; the password is free text and is kept as written.
    Escribir_Ini(carpeta, "[cifrado]\n"
                          "clave=secreto-del-cifrador\n"
                          "[base_de_datos]\n"
                          "contrasena=contrasena-muy-secreta\n");
    lineas_capturadas.clear();
    // The capture handler is active only around the load and is restored at once so other tests
    // log normally.
    const QtMessageHandler anterior = qInstallMessageHandler(Capturar);
    Cargar_Ajustes_Instalacion(carpeta.path());
    qInstallMessageHandler(anterior);

    // A rejected key leaves the default in the global instead of a partial value.
    EXPECT_EQ(vg_ajustes_instalacion.clave_cifrado, tipo_ajustes_instalacion().clave_cifrado);
    EXPECT_EQ(vg_ajustes_instalacion.contrasena_base_datos, QStringLiteral("contrasena-muy-secreta"));
    const QString todo = lineas_capturadas.join(QLatin1Char('\n'));
    // The warning names the setting by its section/key path but must echo neither the rejected
    // value nor the password.
    EXPECT_TRUE(todo.contains(QStringLiteral("cifrado/clave"))) << todo.toStdString();
    EXPECT_FALSE(todo.contains(QStringLiteral("secreto-del-cifrador"))) << todo.toStdString();
    EXPECT_FALSE(todo.contains(QStringLiteral("contrasena-muy-secreta"))) << todo.toStdString();
    // Resets the global so later tests do not inherit this test's values.
    vg_ajustes_instalacion = tipo_ajustes_instalacion();
}

// One parser case: input text, expected server (empty for an embedded file), port (0 when none is
// given) and resulting file path.
struct Caso_Ubicacion {
    const char *valor;
    const char *servidor;
    int puerto;
    const char *fichero; // relativo a /inst cuando es embebida
};

TEST(Ajustes_Instalacion, InterpretaLaUbicacionDeLaBaseDeDatos)
{
    // A plain name or ./ path resolves under /inst, an absolute path is kept, empty falls back to
    // ORVALIS.FDB, "server:path" gives port 0, "server/port:path" gives that port (3051 here), and
    // a non-numeric port such as "xx" leaves port 0 but keeps the server.
    const Caso_Ubicacion casos[] = {
        {"ORVALIS.FDB", "", 0, "/inst/ORVALIS.FDB"},
        {"/var/lib/orvalis/ORVALIS.FDB", "", 0, "/var/lib/orvalis/ORVALIS.FDB"},
        {"./datos/X.FDB", "", 0, "/inst/datos/X.FDB"},
        {"", "", 0, "/inst/ORVALIS.FDB"},
        {"caja:/srv/ORVALIS.FDB", "caja", 0, "/srv/ORVALIS.FDB"},
        {"192.168.1.9/3051:/srv/O.FDB", "192.168.1.9", 3051, "/srv/O.FDB"},
        {"caja/xx:/srv/O.FDB", "caja", 0, "/srv/O.FDB"},
    };
    for (const Caso_Ubicacion &caso : casos) {
        // SCOPED_TRACE prints the input text with any failure raised in this iteration.
        SCOPED_TRACE(caso.valor);
        const tipo_ubicacion_base_datos u =
            Interpretar_Ubicacion_Base_Datos(QString::fromUtf8(caso.valor), QStringLiteral("/inst"));
        EXPECT_EQ(u.servidor, QString::fromUtf8(caso.servidor));
        EXPECT_EQ(u.puerto, caso.puerto);
        EXPECT_EQ(u.fichero, QString::fromUtf8(caso.fichero));
    }
}

// Un fichero que existe pero no da ninguno de los ajustes no se toma por los valores por
// defecto: la carga falla con un mensaje que nombra el fichero y los ajustes no cambian.
TEST(Ajustes_Instalacion, UnFicheroSinNingunAjusteConocidoNoArranca)
{
    // Builds 4096 pseudo-random bytes from a fixed seed, so the "random bytes" case is identical
    // on every run.
    QByteArray basura;
    quint32 semilla = 7;
    for (int i = 0; i < 4096; ++i) {
        // Unsigned overflow makes this a linear congruential step modulo 2^32; the next line keeps
        // only the top 8 bits, which vary more than the low bits of such a generator.
        semilla = semilla * 1664525U + 1013904223U;
        basura.append(static_cast<char>(semilla >> 24));
    }
    // Each case gives the file content (nullopt for no file), whether loading must succeed and
    // what Leer must report. Only a missing file or one with at least one known setting loads;
    // empty, zero-filled, random and unknown-key files are Danado.
    const struct {
        const char *nombre;
        std::optional<QByteArray> contenido; // sin valor: no hay fichero
        bool carga;
        tipo_lectura_ajustes lectura;
    } casos[] = {
        {"sin fichero", std::nullopt, true, tipo_lectura_ajustes::Sin_Fichero},
        {"vacío", QByteArray(), false, tipo_lectura_ajustes::Danado},
        {"todo ceros", QByteArray(8192, '\0'), false, tipo_lectura_ajustes::Danado},
        {"bytes al azar", basura, false, tipo_lectura_ajustes::Danado},
        {"otras claves", QByteArray("[otra]\nclave=1\n"), false, tipo_lectura_ajustes::Danado},
        {"un ajuste conocido", QByteArray("[servidores]\ndireccion_1=127.0.0.5\n"), true,
         tipo_lectura_ajustes::Leido},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.nombre);
        QTemporaryDir carpeta;
        if (caso.contenido)
            Escribir_Ini(carpeta, *caso.contenido);
        // Starting from Leido catches a read that never writes the out-parameter in every case
        // that expects another value.
        tipo_lectura_ajustes lectura = tipo_lectura_ajustes::Leido;
        Leer_Ajustes_Instalacion(carpeta.path(), &lectura);
        EXPECT_EQ(lectura, caso.lectura);

        // Marks the global so a failed load can be shown to leave it untouched.
        vg_ajustes_instalacion.direcciones_servidores[0] = QStringLiteral("antes");
        QString error;
        EXPECT_EQ(Cargar_Ajustes_Instalacion(carpeta.path(), &error), caso.carga);
        // Cargar_Ajustes_de_Ini takes the file path itself and must fail when the file is missing,
        // unlike Cargar_Ajustes_Instalacion, which treats a missing file as defaults.
        EXPECT_EQ(Cargar_Ajustes_de_Ini(carpeta.filePath(QStringLiteral("orvalis.ini"))),
                  caso.carga && caso.contenido.has_value());
        if (caso.carga) {
            EXPECT_TRUE(error.isEmpty());
        } else {
            // The error text must contain the full path of the rejected file.
            EXPECT_TRUE(error.contains(carpeta.filePath(QStringLiteral("orvalis.ini"))))
                << error.toStdString();
            EXPECT_EQ(vg_ajustes_instalacion.direcciones_servidores[0], QStringLiteral("antes"));
        }
        // Restores defaults before the next case, since every case loads into the same global.
        vg_ajustes_instalacion = tipo_ajustes_instalacion();
    }
}

} // namespace
