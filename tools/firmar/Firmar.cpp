// orvalis-firmar: crea el par de claves del editor y firma ficheros de programa.
//
//   orvalis-firmar claves SECRETA            crea la clave secreta (hexadecimal, permisos 0600;
//                                            no sobrescribe) y escribe la pública en la salida
//   orvalis-firmar publica SECRETA           escribe la clave pública de una clave secreta
//   orvalis-firmar firmar SECRETA PROGRAMA SALIDA
//                                            escribe PROGRAMA + marca + firma en SALIDA
//   orvalis-firmar verificar PUBLICA FIRMADO  PUBLICA: 64 cifras hexadecimales o un fichero
//                                            que las contiene; estado 0 si la firma es buena
//
// Fichero firmado: los bytes del programa, la marca fija de 16 bytes "ORVALIS-FIRMA-01" y la
// firma Ed25519 separada (64 bytes) de los bytes del programa. El servidor de actualizaciones
// lo comprime con zlib y el cliente lo comprueba, ya descomprimido, antes de tocar el disco.
// Clave secreta: 64 bytes en hexadecimal en una línea (semilla y clave pública, como libsodium).
// La clave pública va a orvalis.ini, sección [actualizaciones], clave "clave_publica"
// (64 cifras hexadecimales).

#include "Firma_Programa.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QStringList>

#include <sodium.h>

#include <cctype>
#include <cstdio>

namespace {

constexpr int _ESTADO_USO = 2;

void Escribir(std::FILE *salida, const QString &texto)
{
    std::fputs(texto.toLocal8Bit().constData(), salida);
    std::fputc('\n', salida);
}

int Error(const QString &texto)
{
    Escribir(stderr, QStringLiteral("orvalis-firmar: ") + texto);
    return 1;
}

int Uso()
{
    Escribir(stderr, QStringLiteral("Uso:\n"
                                    "  orvalis-firmar claves SECRETA\n"
                                    "  orvalis-firmar publica SECRETA\n"
                                    "  orvalis-firmar firmar SECRETA PROGRAMA SALIDA\n"
                                    "  orvalis-firmar verificar PUBLICA FIRMADO"));
    return _ESTADO_USO;
}

// Bytes de un texto hexadecimal de `longitud` bytes (se ignoran los espacios y saltos).
bool Hex_a_Bytes(QByteArray texto, int longitud, QByteArray &bytes)
{
    texto = texto.simplified().replace(' ', QByteArray());
    if (texto.size() != 2 * longitud)
        return false;
    for (const char c : texto)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    bytes = QByteArray::fromHex(texto);
    return bytes.size() == longitud;
}

bool Leer_Fichero(const QString &ruta, QByteArray &contenido, QString &error)
{
    QFile fichero(ruta);
    if (!fichero.open(QIODevice::ReadOnly)) {
        error = ruta + QStringLiteral(": ") + fichero.errorString();
        return false;
    }
    contenido = fichero.readAll();
    return true;
}

bool Leer_Clave_Secreta(const QString &ruta, QByteArray &secreta, QString &error)
{
    QByteArray texto;
    if (!Leer_Fichero(ruta, texto, error))
        return false;
    const bool legible = Hex_a_Bytes(texto, _LONGITUD_CLAVE_SECRETA_FIRMA, secreta);
    sodium_memzero(texto.data(), static_cast<size_t>(texto.size()));
    if (!legible || Clave_Publica_de_Secreta(secreta).isEmpty()) {
        error = ruta + QStringLiteral(": no es una clave secreta de orvalis-firmar");
        return false;
    }
    return true;
}

int Claves(const QString &ruta_secreta)
{
    tipo_par_claves_firma par = Crear_Par_Claves_Firma();
    if (par.secreta.isEmpty())
        return Error(QStringLiteral("libsodium no está disponible"));
    QFile fichero(ruta_secreta);
    // Nuevo y solo para el dueño: nunca se pisa una clave que ya exista.
    if (!fichero.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                      QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return Error(ruta_secreta + QStringLiteral(": ") + fichero.errorString());
    QByteArray hex = par.secreta.toHex() + '\n';
    const bool escrita = fichero.write(hex) == hex.size() && fichero.flush();
    sodium_memzero(hex.data(), static_cast<size_t>(hex.size()));
    sodium_memzero(par.secreta.data(), static_cast<size_t>(par.secreta.size()));
    fichero.close();
    if (!escrita) {
        fichero.remove();
        return Error(ruta_secreta + QStringLiteral(": no se ha podido escribir"));
    }
    Escribir(stdout, QString::fromLatin1(par.publica.toHex()));
    return 0;
}

int Publica(const QString &ruta_secreta)
{
    QByteArray secreta;
    QString error;
    if (!Leer_Clave_Secreta(ruta_secreta, secreta, error))
        return Error(error);
    Escribir(stdout, QString::fromLatin1(Clave_Publica_de_Secreta(secreta).toHex()));
    sodium_memzero(secreta.data(), static_cast<size_t>(secreta.size()));
    return 0;
}

int Firmar(const QString &ruta_secreta, const QString &ruta_programa, const QString &ruta_salida)
{
    QByteArray secreta;
    QByteArray programa;
    QString error;
    if (!Leer_Clave_Secreta(ruta_secreta, secreta, error) || !Leer_Fichero(ruta_programa, programa, error))
        return Error(error);
    const QByteArray firmado = Firmar_Programa(programa, secreta);
    sodium_memzero(secreta.data(), static_cast<size_t>(secreta.size()));
    QSaveFile salida(ruta_salida);
    if (!salida.open(QIODevice::WriteOnly) || salida.write(firmado) != firmado.size() || !salida.commit())
        return Error(ruta_salida + QStringLiteral(": ") + salida.errorString());
    return 0;
}

int Verificar(const QString &publica, const QString &ruta_firmado)
{
    QByteArray clave;
    QString error;
    if (!Hex_a_Bytes(publica.toLatin1(), _LONGITUD_CLAVE_PUBLICA_FIRMA, clave)) {
        QByteArray texto;
        if (!Leer_Fichero(publica, texto, error))
            return Error(publica + QStringLiteral(": no es una clave pública ni un fichero legible"));
        if (!Hex_a_Bytes(texto, _LONGITUD_CLAVE_PUBLICA_FIRMA, clave))
            return Error(publica + QStringLiteral(": no contiene una clave pública"));
    }
    QByteArray firmado;
    if (!Leer_Fichero(ruta_firmado, firmado, error))
        return Error(error);
    QByteArray programa;
    const tipo_resultado_verificacion resultado = Verificar_Programa(firmado, clave, programa);
    if (resultado != tipo_resultado_verificacion::Correcta)
        return Error(ruta_firmado + QStringLiteral(": ") + Texto_Resultado_Verificacion(resultado));
    Escribir(stdout,
             ruta_firmado + QStringLiteral(": firma correcta (%1 bytes de programa)").arg(programa.size()));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication aplicacion(argc, argv);
    const QStringList argumentos = aplicacion.arguments().mid(1);
    if (!Iniciar_Firma())
        return Error(QStringLiteral("libsodium no está disponible"));
    const QString orden = argumentos.value(0);
    if (orden == QLatin1String("claves") && argumentos.size() == 2)
        return Claves(argumentos[1]);
    if (orden == QLatin1String("publica") && argumentos.size() == 2)
        return Publica(argumentos[1]);
    if (orden == QLatin1String("firmar") && argumentos.size() == 4)
        return Firmar(argumentos[1], argumentos[2], argumentos[3]);
    if (orden == QLatin1String("verificar") && argumentos.size() == 3)
        return Verificar(argumentos[1], argumentos[2]);
    return Uso();
}
