// orvalis-trazas: el programa sobre las tramas de ejemplo y los errores de tramas capturadas.
#include "Ajustes_Instalacion.h"
#include "Cifrar_Descifrar.h"
#include "Decodificar_Tramas.h"
#include "Intercambio_de_Tramas.h"
#include "Qt_en_Pruebas.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Converts a UTF-8 literal to QString, so expected lines with accents compare equal to the tool's
// UTF-8 output.
QString T(const char *texto)
{
    return QString::fromUtf8(texto);
}

// `codigo_salida` stays -1 unless the process reports one, and `lineas` holds the tool's standard
// output, one entry per line.
struct tipo_ejecucion {
    int codigo_salida = -1;
    QStringList lineas;
};

// Runs the built orvalis-trazas with `argumentos` and writes `entrada` to its stdin. A run that
// takes longer than 20 s records a test failure, but whatever exit code and output exist are still
// returned.
tipo_ejecucion Ejecutar(const QStringList &argumentos, const QByteArray &entrada = {})
{
    QProcess proceso;
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    // Forcing a Spanish UTF-8 locale keeps the tool's dates and messages in the exact form the
    // expected lines use.
    entorno.insert(QStringLiteral("LC_ALL"), QStringLiteral("es_ES.UTF-8"));
    proceso.setProcessEnvironment(entorno);
    proceso.start(QStringLiteral(ORVALIS_BINARIOS "/tools/trazas/orvalis-trazas"), argumentos);
    proceso.write(entrada);
    // Closing stdin gives the tool end of input; without it, a tool reading stdin would wait until
    // the 20 s limit.
    proceso.closeWriteChannel();
    EXPECT_TRUE(proceso.waitForFinished(20000));
    tipo_ejecucion ejecucion;
    ejecucion.codigo_salida = proceso.exitCode();
    // Empty parts are dropped, so blank output lines and the final newline never appear in
    // `lineas`.
    ejecucion.lineas =
        QString::fromUtf8(proceso.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return ejecucion;
}

// Builds a frame the way the program does: it encrypts the message in place with Cifrar, passing
// 0, and then wraps the result with Trama_de_Mensaje. LaClaveSaleDelIniIndicado swaps the
// installation key around a call to this, so the key used is whichever one is current at the call.
QByteArray Trama(const QByteArray &mensaje)
{
    tipo_memory_stream stream;
    stream.datos = mensaje;
    Cifrar(stream, 0);
    return Trama_de_Mensaje(stream.datos);
}

// Comparing the whole list means any missing, extra or reordered line fails. Lines for
// unrecognised messages still leave the exit code at 0.
TEST(Trazas, LasTramasDeEjemploDanSuTraza)
{
    const tipo_ejecucion ejecucion = Ejecutar({QStringLiteral(ORVALIS_RAIZ "/tools/trazas/ejemplos.txt")});
    EXPECT_EQ(ejecucion.codigo_salida, 0);
    const QStringList esperadas{
        T("(1) cliente 612345678(+34612345678):42 se autoriza"),
        T("(1) cliente 612345678:42 se autoriza"),
        T("(1-3) cliente 612345678(+34612345678):42 solicita sectores"),
        T("(1) Respuesta de alertas aceptadas/rechazadas al cliente 42 (3: sí, no, pte.)"),
        T("(1) Móvil 612345678) NO registrado por número ya registrado."),
        T("(1) Alertas entregadas al cliente 612345678(+34612345678):42  (600111222 no dio permiso)"),
        T("(2) Alertas entregadas al cliente 612345678(+34612345678):42  (600111222 no dio permiso "
          "14/11/2023 "
          "22:13:20)"),
        T("¡¡¡¡¡ ERROR mensaje no reconocido 9999(12 bytes) !!!!!"),
        T("ERROR versión conexión 3 en mensaje 2301"),
        T("(1) alerta de cliente 612345678(+34612345678):42 recibida en servidor el 14/11/2023 22:13:20"),
        T("¡¡¡¡¡ ERROR mensaje no reconocido 0(1 bytes) !!!!!"),
    };
    EXPECT_EQ(ejecucion.lineas, esperadas);
}

TEST(Trazas, UnaTramaQueNoSeDescifraDaUnMensajeYSalidaDistintaDe0)
{
    const QByteArray buena = Trama(QByteArray::fromHex("b104"
                                                       "01000000"
                                                       "00000000"
                                                       "00000000"
                                                       "2a000000"))
                                 .toHex();
    // With no arguments the tool reads hex frames from stdin, one per line. The middle line
    // declares 6 bytes and is reported as frame 2.
    const tipo_ejecucion ejecucion = Ejecutar({}, buena + "\n00000006aabb01000000\n" + buena + "\n");
    // A single frame that cannot be decrypted makes the exit code 1, even though the other frames
    // decode.
    EXPECT_EQ(ejecucion.codigo_salida, 1);
    ASSERT_EQ(ejecucion.lineas.size(), 3);
    EXPECT_EQ(ejecucion.lineas[0], T("(1) cliente :42 se autoriza"));
    EXPECT_EQ(ejecucion.lineas[1], T("trama 2: no se puede descifrar (6 bytes; la cola no trae la clave 0)"));
    // The third line matches the first, so a failed frame neither stops decoding nor changes the
    // later traces.
    EXPECT_EQ(ejecucion.lineas[2], ejecucion.lineas[0]);
}

// Calls Decodificar_Tramas_Hex directly; each case must give exactly one error line. For example,
// "0000000" has seven hex digits, "000000" gives three bytes where "00000009 0000000000" shows a
// four-byte length, and the comment and blank lines do not count as frames, since that case is
// still "trama 1".
TEST(Trazas, ErroresDeTramasCapturadas)
{
    const QLocale espana(QLocale::Spanish, QLocale::Spain);
    struct {
        const char *nombre;
        QByteArray texto;
        const char *linea;
    } const casos[] = {
        {"no hexadecimal", "00 00 00 05 zz", "trama 1: no es hexadecimal"},
        {"medio byte", "0000000", "trama 1: no es hexadecimal"},
        {"sin longitud", "000000", "trama 1: le falta la longitud"},
        {"longitud que no cuadra", "# comentario\n\n00000009 0000000000",
         "trama 1: declara 9 bytes y trae 5"},
        {"cola corta", "00000004 00000000",
         "trama 1: no se puede descifrar (4 bytes; la cola no trae la clave 0)"},
    };
    for (const auto &caso : casos) {
        const tipo_trazas_decodificadas trazas = Decodificar_Tramas_Hex(caso.texto, espana);
        EXPECT_FALSE(trazas.todas_correctas) << caso.nombre;
        // Streaming `caso.nombre` names the failing case in the test output.
        EXPECT_EQ(trazas.lineas, QStringList{T(caso.linea)}) << caso.nombre;
    }
}

TEST(Trazas, TramasBinariasSeguidas)
{
    const QLocale espana(QLocale::Spanish, QLocale::Spain);
    const QByteArray fin = QByteArray::fromHex("0180"
                                               "01000000"
                                               "00000000"
                                               "00000000"
                                               "07000000"); // -32767
    // Two frames back to back with nothing between them, as in a binary capture.
    const QByteArray dos = Trama(fin) + Trama(fin);
    tipo_trazas_decodificadas trazas = Decodificar_Tramas_Binarias(dos, espana);
    EXPECT_TRUE(trazas.todas_correctas);
    EXPECT_EQ(trazas.lineas, QStringList(2, T("(1) se cierra la conexión con cliente :7")));

    // Dropping the last 3 bytes leaves 20 of the second frame's declared 23. The first frame still
    // decodes, which gives one trace line and one error line.
    trazas = Decodificar_Tramas_Binarias(dos.left(dos.size() - 3), espana);
    EXPECT_FALSE(trazas.todas_correctas);
    ASSERT_EQ(trazas.lineas.size(), 2);
    EXPECT_EQ(trazas.lineas[1], T("trama 2: declara 23 bytes y solo quedan 20"));

    // The same two frames are written to a file and read through `--binario`, which must give exit
    // 0 and two lines.
    QTemporaryDir carpeta;
    QFile fichero(carpeta.filePath(QStringLiteral("captura.bin")));
    ASSERT_TRUE(fichero.open(QIODevice::WriteOnly));
    fichero.write(dos);
    fichero.close();
    const tipo_ejecucion ejecucion = Ejecutar({QStringLiteral("--binario"), fichero.fileName()});
    EXPECT_EQ(ejecucion.codigo_salida, 0);
    EXPECT_EQ(ejecucion.lineas.size(), 2);
}

TEST(Trazas, LaClaveSaleDelIniIndicado)
{
    QTemporaryDir carpeta;
    tipo_ajustes_instalacion ajustes;
    ajustes.clave_cifrado = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // Writes orvalis.ini with key 1..10 into the temporary folder. The `--ini` runs below read
    // that file.
    ASSERT_TRUE(Guardar_Ajustes_Instalacion(ajustes, carpeta.path()));
    const auto guardada = vg_ajustes_instalacion.clave_cifrado;
    // The frame is encrypted with the saved key by swapping it into the global settings. The old
    // key is put back right afterwards, so later frames and tests use the default again.
    vg_ajustes_instalacion.clave_cifrado = ajustes.clave_cifrado;
    const QByteArray trama = Trama(QByteArray::fromHex("0180"
                                                       "01000000"
                                                       "00000000"
                                                       "00000000"
                                                       "07000000"))
                                 .toHex();
    vg_ajustes_instalacion.clave_cifrado = guardada;

    const tipo_ejecucion con_clave =
        Ejecutar({QStringLiteral("--ini"), carpeta.filePath(QStringLiteral("orvalis.ini"))}, trama);
    EXPECT_EQ(con_clave.lineas, QStringList{T("(1) se cierra la conexión con cliente :7")});
    const tipo_ejecucion sin_clave = Ejecutar({}, trama);
    // Without `--ini` the default key does not decode the frame the same way, which proves the key
    // comes from the named file.
    EXPECT_NE(sin_clave.lineas, con_clave.lineas);
    // An `--ini` path that does not exist makes the tool exit with 2.
    EXPECT_EQ(Ejecutar({QStringLiteral("--ini"), carpeta.filePath(QStringLiteral("otro.ini"))}).codigo_salida,
              2);
}

} // namespace
