// orvalis-impresora --direccion 127.0.0.x [--puerto 9100] [--registro FICHERO]
//
// Impresora de red de juguete (puerto de impresión directa, como las impresoras de tickets
// con tarjeta de red): acepta trabajos y escribe, por cada uno, una línea con sus bytes en
// hexadecimal en la salida normal y, si se pide, al final del fichero de registro. Sirve para
// ver la orden de apertura del cajón que manda el programa a través de una cola de CUPS.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication aplicacion(argc, argv);
    QCommandLineParser opciones;
    opciones.setApplicationDescription(
        QStringLiteral("Impresora de red de juguete para ver la orden del cajón."));
    opciones.addHelpOption();
    const QCommandLineOption direccion(QStringLiteral("direccion"),
                                       QStringLiteral("Dirección de bucle local."), QStringLiteral("ip"),
                                       QStringLiteral("127.0.0.1"));
    const QCommandLineOption puerto(QStringLiteral("puerto"), QStringLiteral("Puerto."), QStringLiteral("n"),
                                    QStringLiteral("9100"));
    const QCommandLineOption registro(QStringLiteral("registro"),
                                      QStringLiteral("Fichero donde anotar los trabajos."),
                                      QStringLiteral("fichero"));
    opciones.addOptions({direccion, puerto, registro});
    opciones.process(aplicacion);

    const QHostAddress ip(opciones.value(direccion));
    if (ip.isNull() || !ip.isLoopback()) {
        std::fprintf(stderr, "orvalis-impresora: solo escucha en direcciones de bucle local\n");
        return 2;
    }
    QTcpServer servidor;
    if (!servidor.listen(ip, quint16(opciones.value(puerto).toUInt()))) {
        std::fprintf(stderr, "orvalis-impresora: %s\n", qPrintable(servidor.errorString()));
        return 1;
    }
    const QString fichero_registro = opciones.value(registro);
    QObject::connect(&servidor, &QTcpServer::newConnection, &servidor, [&servidor, fichero_registro] {
        while (QTcpSocket *conexion = servidor.nextPendingConnection()) {
            auto *trabajo = new QByteArray;
            QObject::connect(conexion, &QTcpSocket::readyRead, conexion,
                             [conexion, trabajo] { trabajo->append(conexion->readAll()); });
            QObject::connect(conexion, &QTcpSocket::disconnected, conexion,
                             [conexion, trabajo, fichero_registro] {
                                 trabajo->append(conexion->readAll());
                                 const QByteArray linea = trabajo->toHex(' ') + '\n';
                                 std::fputs(linea.constData(), stdout);
                                 std::fflush(stdout);
                                 if (!fichero_registro.isEmpty()) {
                                     QFile fichero(fichero_registro);
                                     if (fichero.open(QIODevice::Append))
                                         fichero.write(linea);
                                 }
                                 delete trabajo;
                                 conexion->deleteLater();
                             });
        }
    });
    return QCoreApplication::exec();
}
