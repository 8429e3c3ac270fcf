// La herramienta orvalis-firmar de principio a fin: claves, firma y comprobación.
#include "Firma_Programa.h"
#include "Qt_en_Pruebas.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// estado stays -1 for a run that did not exit normally, so it never equals the tool's statuses 0,
// 1 or 2.
struct tipo_salida {
    int estado = -1;
    QByteArray salida;
    QByteArray errores;
};

// ORVALIS_FIRMAR names the tool executable. Each call runs a separate process and waits up to 30 s
// for it.
tipo_salida Ejecutar(const QStringList &argumentos)
{
    QProcess proceso;
    proceso.start(QStringLiteral(ORVALIS_FIRMAR), argumentos);
    proceso.waitForFinished(30000);
    return {proceso.exitStatus() == QProcess::NormalExit ? proceso.exitCode() : -1,
            proceso.readAllStandardOutput(), proceso.readAllStandardError()};
}

// A file that cannot be opened reads as empty.
QByteArray Leer(const QString &ruta)
{
    QFile fichero(ruta);
    return fichero.open(QIODevice::ReadOnly) ? fichero.readAll() : QByteArray();
}

TEST(orvalis_firmar, Claves_Firma_Y_Comprobacion)
{
    QTemporaryDir carpeta;
    const QString secreta = carpeta.filePath(QStringLiteral("editor.clave"));
    const QString programa = carpeta.filePath(QStringLiteral("orvalis"));
    const QString firmado = carpeta.filePath(QStringLiteral("orvalis.firmado"));
    QFile fichero(programa);
    ASSERT_TRUE(fichero.open(QIODevice::WriteOnly));
    fichero.write("programa nuevo");
    fichero.close();

    const tipo_salida claves = Ejecutar({QStringLiteral("claves"), secreta});
    ASSERT_EQ(claves.estado, 0) << claves.errores.toStdString();
    // The tool prints the public key as one hex line; trimmed drops the newline before decoding.
    const QByteArray publica_hex = claves.salida.trimmed();
    const QByteArray publica = QByteArray::fromHex(publica_hex);
    ASSERT_EQ(publica.size(), _LONGITUD_CLAVE_PUBLICA_FIRMA);
    // ReadUser and WriteUser are masked out, so what remains must be exactly owner read and write,
    // with no group or other bits.
    EXPECT_EQ(QFile::permissions(secreta) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        << "la clave secreta es solo del dueño";
    // "claves" must fail on an existing file rather than overwrite the key.
    EXPECT_NE(Ejecutar({QStringLiteral("claves"), secreta}).estado, 0) << "una clave existente no se pisa";
    EXPECT_EQ(Ejecutar({QStringLiteral("publica"), secreta}).salida.trimmed(), publica_hex);

    ASSERT_EQ(Ejecutar({QStringLiteral("firmar"), secreta, programa, firmado}).estado, 0);
    QByteArray extraido;
    EXPECT_EQ(Verificar_Programa(Leer(firmado), publica, extraido), tipo_resultado_verificacion::Correcta);
    EXPECT_EQ(extraido, QByteArray("programa nuevo"));

    // The exact stdout, including its newline, goes to a file, since "verificar" accepts hex or a
    // path to a file holding it.
    const QString fichero_publica = carpeta.filePath(QStringLiteral("editor.publica"));
    QFile escrito(fichero_publica);
    ASSERT_TRUE(escrito.open(QIODevice::WriteOnly));
    escrito.write(claves.salida);
    escrito.close();
    EXPECT_EQ(Ejecutar({QStringLiteral("verificar"), QString::fromLatin1(publica_hex), firmado}).estado, 0);
    EXPECT_EQ(Ejecutar({QStringLiteral("verificar"), fichero_publica, firmado}).estado, 0);

    // Otro editor, un programa alterado o una clave dañada no pasan.
    const tipo_par_claves_firma otro = Crear_Par_Claves_Firma();
    // A key from another pair must fail with status 1, the tool's error status.
    EXPECT_EQ(
        Ejecutar({QStringLiteral("verificar"), QString::fromLatin1(otro.publica.toHex()), firmado}).estado,
        1);
    QByteArray alterado = Leer(firmado);
    // Changing the first byte alters the program bytes, so the signature no longer matches and
    // verification returns 1.
    alterado[0] = 'P';
    QFile fichero_alterado(firmado);
    ASSERT_TRUE(fichero_alterado.open(QIODevice::WriteOnly));
    fichero_alterado.write(alterado);
    fichero_alterado.close();
    EXPECT_EQ(Ejecutar({QStringLiteral("verificar"), QString::fromLatin1(publica_hex), firmado}).estado, 1);
    // Passing the program as the secret key must fail, because its content is not a hex key.
    EXPECT_NE(Ejecutar({QStringLiteral("firmar"), programa, programa, firmado}).estado, 0)
        << "un fichero que no es una clave secreta";
    // The wrong number of arguments gives the usage status 2, distinct from the error status 1.
    EXPECT_EQ(Ejecutar({QStringLiteral("firmar"), secreta}).estado, 2) << "uso incorrecto";
}

} // namespace
