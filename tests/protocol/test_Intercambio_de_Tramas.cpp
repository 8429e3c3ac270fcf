// Envío y recepción de tramas sobre sockets reales en 127.0.0.20.
#include "Ajustes_Instalacion.h"
#include "Bytes_de_Campos.h"
#include "Cifrar_Descifrar.h"
#include "Intercambio_de_Tramas.h"
#include "Qt_en_Pruebas.h"
#include "Servidor_Guion.h"

#include <QElapsedTimer>
#include <QThread>
#include <QtEndian>
#include <gtest/gtest.h>

#include <atomic>

namespace {

// Exercises Enviar and Recibir over real loopback TCP connections. Each test starts a
// tipo_servidor_guion on port 0, whose lambda scripts what the peer reads or sends, then connects
// a QTcpSocket to the port it reports and checks the client call's result and timing.
// Trama_Cifrada builds the exact bytes expected on the wire, and Escribir_Todo and Leer_Todo give
// the scripted side blocking reads and writes. Tests whose peer must stay silent share an atomic
// flag that the lambda polls; the test sets it only after its checks, so the lambda can return.
const QString _DIRECCION = QStringLiteral("127.0.0.20");

// Builds the wire form of a message: Cifrar(stream, 0) ciphers a copy held in a stream, and
// Trama_de_Mensaje frames it. Tests can then compare the result byte for byte with what Enviar
// writes or Recibir expects.
QByteArray Trama_Cifrada(const QByteArray &mensaje)
{
    tipo_memory_stream stream;
    stream.datos = mensaje;
    Cifrar(stream, 0);
    return Trama_de_Mensaje(stream.datos);
}

void Escribir_Todo(QTcpSocket &socket, const QByteArray &bytes)
{
    socket.write(bytes);
    // Keeps waiting until the write buffer drains or a 2-second wait fails, so a closed or stalled
    // socket ends the loop instead of blocking forever.
    while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(2000)) {
    }
}

QByteArray Leer_Todo(QTcpSocket &socket, qint64 longitud)
{
    QByteArray leidos;
    // Asks only for the bytes still missing on each pass, so nothing past longitud is consumed. It
    // returns a short array once 3 s pass with no new data.
    while (leidos.size() < longitud && (socket.bytesAvailable() > 0 || socket.waitForReadyRead(3000)))
        leidos += socket.read(longitud - leidos.size());
    return leidos;
}

void Conectar(QTcpSocket &cliente, quint16 puerto)
{
    cliente.connectToHost(_DIRECCION, puerto);
    // An ASSERT inside a void helper only leaves this function, so the calling test keeps running
    // after a failed connection.
    ASSERT_TRUE(cliente.waitForConnected(3000));
}

// Límites cortos para que las esperas de las pruebas duren décimas de segundo.
tipo_limites_recepcion Limites_Cortos()
{
    tipo_limites_recepcion limites;
    limites.milisegundos_por_espera = 100;
    limites.esperas_primeros_bytes = 5;
    // 400 ms of silence is longer than each 150 ms pause of the slow sender below but shorter than
    // its 750 ms total, so only a limit that restarts with each chunk lets that frame complete.
    limites.milisegundos_sin_datos = 400;
    return limites;
}

TEST(Intercambio_de_Tramas, EnviaUnaTramaYRecibeLaRespuesta)
{
    QByteArray recibido_por_servidor;
    {
        tipo_servidor_guion servidor(_DIRECCION, 0, [&](QTcpSocket &socket) {
            recibido_por_servidor = Leer_Todo(socket, 4 + 3 + 5);
            Escribir_Todo(socket, Trama_Cifrada(Hex("b1b2b3b4")));
        });
        QTcpSocket cliente;
        Conectar(cliente, servidor.puerto);
        tipo_memory_stream mensaje;
        mensaje.datos = Hex("a1a2a3");
        ASSERT_TRUE(Enviar(cliente, mensaje));
        tipo_memory_stream respuesta;
        ASSERT_TRUE(Recibir(cliente, respuesta));
        // El primer byte de la cola queda al final, descifrado con el quinto byte de la clave.
        const char extra = static_cast<char>(vg_ajustes_instalacion.clave_cifrado[4]);
        EXPECT_EQ(respuesta.datos, Hex("b1b2b3b4") + QByteArray(1, extra));
        // posicion at 0 lets the caller read the response from its first byte.
        EXPECT_EQ(respuesta.posicion, 0);
    }
    // Checked outside the block, after the server object's scope has ended.
    EXPECT_EQ(recibido_por_servidor, Trama_Cifrada(Hex("a1a2a3")));
    EXPECT_EQ(recibido_por_servidor.left(4), Hex("00000008"));
}

TEST(Intercambio_de_Tramas, UnaTramaQueLlegaATrozosLentosSeCompleta)
{
    // Framing turns 40 bytes into 4 + 40 + 5 = 49. They go out as five chunks of up to 10 bytes,
    // each followed by a 150 ms pause.
    const QByteArray trama = Trama_Cifrada(QByteArray(40, 'x'));
    tipo_servidor_guion servidor(_DIRECCION, 0, [&](QTcpSocket &socket) {
        // Más tiempo en total que el límite sin datos, pero nunca una pausa tan larga.
        for (qsizetype i = 0; i < trama.size(); i += 10) {
            Escribir_Todo(socket, trama.mid(i, 10));
            QThread::msleep(150);
        }
    });
    QTcpSocket cliente;
    Conectar(cliente, servidor.puerto);
    tipo_memory_stream respuesta;
    EXPECT_TRUE(Recibir(cliente, respuesta, {}, Limites_Cortos()));
    EXPECT_EQ(respuesta.datos.left(40), QByteArray(40, 'x'));
    // 41 is the 40 payload bytes plus the one decrypted tail byte kept at the end, as in the first
    // test.
    EXPECT_EQ(respuesta.tamano(), 41);
}

struct caso_fallo {
    const char *nombre;
    QByteArray bytes; // lo que manda el servidor antes de callarse o cerrar
    bool cerrar;
};

TEST(Intercambio_de_Tramas, LasRespuestasRotasTerminanEnFalso)
{
    // Each case is one way the peer can fail. cerrar chooses whether the lambda returns at once,
    // closing the connection, or stays silent until fin.
    const caso_fallo casos[] = {
        {"sin respuesta", QByteArray(), false},
        {"cierra sin responder", QByteArray(), true},
        {"se calla a media longitud", Hex("0000"), false},
        {"se calla a media trama", Hex("00000010aabbcc"), false},
        {"cierra a media trama", Hex("00000010aabbcc"), true},
        {"cola con clave inválida", Hex("00000006aabb01000000"), true},
        {"trama vacía", Hex("00000000"), true},
    };
    for (const auto &caso : casos) {
        std::atomic_bool fin{false};
        tipo_servidor_guion servidor(_DIRECCION, 0, [&](QTcpSocket &socket) {
            Escribir_Todo(socket, caso.bytes);
            // Silent cases hold the connection open until the checks are done, so only the
            // reception limits can end Recibir.
            while (!caso.cerrar && !fin)
                QThread::msleep(20);
        });
        QTcpSocket cliente;
        Conectar(cliente, servidor.puerto);
        tipo_memory_stream respuesta;
        QElapsedTimer reloj;
        reloj.start();
        EXPECT_FALSE(Recibir(cliente, respuesta, {}, Limites_Cortos())) << caso.nombre;
        // With 100 ms waits and a 400 ms silence limit, 4000 ms turns a hang in any case into a
        // visible failure.
        EXPECT_LT(reloj.elapsed(), 4000) << caso.nombre;
        fin = true;
    }
}

TEST(Intercambio_de_Tramas, UnaTramaMayorQueElMaximoSeRechazaSinReservarla)
{
    // Prefixes 0x7fffffff and 0xffffffff are expected to be refused even with maximo 0. Prefix
    // 0x401 is 1025, one byte over the 1024 limit.
    struct {
        const char *nombre;
        QByteArray prefijo;
        qint64 maximo;
    } const casos[] = {
        {"casi 2 GiB", Hex("7fffffff"), 0},
        {"bit alto", Hex("ffffffff"), 0},
        {"un byte más que el máximo", Hex("00000401"), 1024},
    };
    for (const auto &caso : casos) {
        std::atomic_bool fin{false};
        tipo_servidor_guion servidor(_DIRECCION, 0, [&](QTcpSocket &socket) {
            // The 64 trailing bytes mean the refusal cannot come from missing data, only from the
            // length prefix.
            Escribir_Todo(socket, caso.prefijo + QByteArray(64, 'z'));
            // Keeps reading until fin or until the client drops the connection, which the test
            // expects Recibir to do.
            while (!fin && socket.state() == QAbstractSocket::ConnectedState)
                socket.waitForReadyRead(50);
        });
        QTcpSocket cliente;
        Conectar(cliente, servidor.puerto);
        tipo_limites_recepcion limites = Limites_Cortos();
        limites.tamano_maximo_trama = caso.maximo;
        tipo_memory_stream respuesta;
        EXPECT_FALSE(Recibir(cliente, respuesta, {}, limites)) << caso.nombre;
        // An unconnected client and an empty response show the frame was refused from its prefix
        // alone.
        EXPECT_EQ(cliente.state(), QAbstractSocket::UnconnectedState) << caso.nombre;
        EXPECT_EQ(respuesta.tamano(), 0) << caso.nombre;
        fin = true;
    }
}

TEST(Intercambio_de_Tramas, UnaTramaDelTamanoMaximoSeAcepta)
{
    const QByteArray trama = Trama_Cifrada(QByteArray(1019, 'm')); // 1019 + 5 = 1024
    tipo_servidor_guion servidor(_DIRECCION, 0, [&](QTcpSocket &socket) { Escribir_Todo(socket, trama); });
    QTcpSocket cliente;
    Conectar(cliente, servidor.puerto);
    tipo_limites_recepcion limites = Limites_Cortos();
    limites.tamano_maximo_trama = 1024;
    tipo_memory_stream respuesta;
    // Together with the 1025-byte case, this makes the limit inclusive: 1024 passes, 1025 fails.
    EXPECT_TRUE(Recibir(cliente, respuesta, {}, limites));
}

TEST(Intercambio_de_Tramas, LaPeticionDeTerminarSeAtiendeEnCadaEspera)
{
    // Con los tiempos reales (esperas de 1 s, 10 s sin datos) la petición corta en 1 s como mucho,
    // tanto esperando los primeros bytes como a media trama.
    for (const QByteArray &enviado : {QByteArray(), Hex("00000010aabb")}) {
        // The empty input exercises the wait for the first bytes. The partial frame, whose prefix
        // says 16 but carries two body bytes, exercises the wait mid-frame.
        std::atomic_bool fin{false};
        tipo_servidor_guion servidor(_DIRECCION, 0, [&](QTcpSocket &socket) {
            Escribir_Todo(socket, enviado);
            while (!fin)
                QThread::msleep(20);
        });
        QTcpSocket cliente;
        Conectar(cliente, servidor.puerto);
        QElapsedTimer reloj;
        reloj.start();
        // No Limites_Cortos here, so the default waits apply. terminar turns true after 300 ms and
        // must be noticed at the next wait.
        const auto terminar = [&] { return reloj.elapsed() > 300; };
        tipo_memory_stream respuesta;
        EXPECT_FALSE(Recibir(cliente, respuesta, terminar));
        // 2500 ms covers the 300 ms plus one full default wait of up to 1 s, with margin.
        EXPECT_LT(reloj.elapsed(), 2500);
        fin = true;
    }
}

TEST(Intercambio_de_Tramas, SinPeticionDeTerminarSeEsperanLos10Segundos)
{
    std::atomic_bool fin{false};
    tipo_servidor_guion servidor(_DIRECCION, 0, [&](QTcpSocket &) {
        while (!fin)
            QThread::msleep(20);
    });
    QTcpSocket cliente;
    Conectar(cliente, servidor.puerto);
    QElapsedTimer reloj;
    reloj.start();
    tipo_memory_stream respuesta;
    // A callback that never asks to stop leaves only the default silence limit to end the call,
    // which is expected between 9.5 and 12 s.
    EXPECT_FALSE(Recibir(cliente, respuesta, [] { return false; }));
    EXPECT_GE(reloj.elapsed(), 9500);
    EXPECT_LT(reloj.elapsed(), 12000);
    fin = true;
}

TEST(Intercambio_de_Tramas, EnviarSobreUnaConexionCerradaFalla)
{
    // The lambda returns at once, and the client aborts its own side before sending, so Enviar
    // meets a closed socket.
    tipo_servidor_guion servidor(_DIRECCION, 0, [](QTcpSocket &) {});
    QTcpSocket cliente;
    Conectar(cliente, servidor.puerto);
    cliente.abort();
    tipo_memory_stream mensaje;
    mensaje.datos = Hex("01");
    EXPECT_FALSE(Enviar(cliente, mensaje));
}

} // namespace
