// Cajón portamonedas con una cola CUPS real cuyo dispositivo es una impresora de red de
// juguete en 127.0.0.41:9100.
#include "Gestion_de_Impresoras.h"
#include "Qt_en_Pruebas.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Port the toy printer listens on and that the queue's socket URI targets.
constexpr quint16 _PUERTO_IMPRESORA = 9100;

// Succeeds only if the program finishes within 20 seconds, exits normally and returns 0; used for
// lpstat, lpadmin and the queue state commands.
bool Orden(const QString &programa, const QStringList &argumentos)
{
    QProcess proceso;
    proceso.start(programa, argumentos);
    return proceso.waitForFinished(20000) && proceso.exitStatus() == QProcess::NormalExit &&
           proceso.exitCode() == 0;
}

// Impresora de red: guarda lo que llega por cada conexión, hasta que el otro lado cierra.
class tipo_impresora_de_red {
public:
    // Listens on the given local address; escuchando records whether the bind worked so setup can
    // stop with a clear failure.
    explicit tipo_impresora_de_red(const char *direccion = "127.0.0.41")
    {
        escuchando = servidor.listen(QHostAddress(QString::fromLatin1(direccion)), _PUERTO_IMPRESORA);
        QObject::connect(&servidor, &QTcpServer::newConnection, [this] {
            // Drains every pending connection each time the signal fires, since several may be
            // queued at once.
            while (QTcpSocket *conexion = servidor.nextPendingConnection()) {
                // Shared by both lambdas so bytes from readyRead and the final read at disconnect
                // land in the same buffer.
                auto recibido = std::make_shared<QByteArray>();
                QObject::connect(conexion, &QTcpSocket::readyRead,
                                 [conexion, recibido] { recibido->append(conexion->readAll()); });
                QObject::connect(conexion, &QTcpSocket::disconnected, [this, conexion, recibido] {
                    // Picks up any bytes still buffered when the peer closes.
                    recibido->append(conexion->readAll());
                    // A connection becomes one entry in trabajos only once the peer closes it.
                    trabajos.append(*recibido);
                    // deleteLater because the socket is still emitting the signal being handled.
                    conexion->deleteLater();
                });
            }
        });
    }
    // Espera hasta `milisegundos` a que lleguen `cuantos` trabajos.
    void Esperar(int cuantos, int milisegundos)
    {
        QElapsedTimer reloj;
        reloj.start();
        // Runs the event loop in 50 ms slices because the server only accepts and reads through
        // events; returns as soon as enough jobs are in.
        while (trabajos.size() < cuantos && reloj.elapsed() < milisegundos)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    bool escuchando = false;
    QList<QByteArray> trabajos;

private:
    QTcpServer servidor;
};

class Impresion_Cajon : public ::testing::Test {
protected:
    void SetUp() override
    {
        // lpstat -r fails when the scheduler is not running, and then the whole test is skipped
        // rather than failed.
        if (!Orden(QStringLiteral("lpstat"), {QStringLiteral("-r")}))
            GTEST_SKIP() << "cupsd no está en marcha (scripts/iniciar-servicios-prueba.sh)";
        // The process id in the name keeps parallel runs from sharing a queue; TearDown deletes
        // it.
        cola = QStringLiteral("orvalis_cajon_%1").arg(QCoreApplication::applicationPid());
        // -E enables the queue and makes it accept jobs; -v points its device at the toy printer.
        ASSERT_TRUE(Orden(QStringLiteral("lpadmin"),
                          {QStringLiteral("-p"), cola, QStringLiteral("-E"), QStringLiteral("-v"),
                           QStringLiteral("socket://127.0.0.41:9100")}));
        ASSERT_TRUE(impresora.escuchando);
    }
    void TearDown() override
    {
        // cola stays empty when SetUp skipped before creating it, so there is nothing to delete.
        if (!cola.isEmpty())
            Orden(QStringLiteral("lpadmin"), {QStringLiteral("-x"), cola});
    }
    // Títulos de los trabajos de la cola: todos (CUPS_WHICHJOBS_ALL) o los pendientes.
    QStringList Trabajos(int cuales = CUPS_WHICHJOBS_ALL) const
    {
        cups_job_t *trabajos = nullptr;
        // cupsGetJobs2 allocates the array that cupsFreeJobs releases; the loop reads exactly
        // cantidad entries.
        const int cantidad = cupsGetJobs2(CUPS_HTTP_DEFAULT, &trabajos, cola.toUtf8().constData(), 0, cuales);
        QStringList titulos;
        for (int i = 0; i < cantidad; ++i)
            titulos.append(QString::fromUtf8(trabajos[i].title));
        cupsFreeJobs(cantidad, trabajos);
        return titulos;
    }

    QString cola;
    tipo_impresora_de_red impresora;
};

TEST_F(Impresion_Cajon, LaImpresoraRecibeExactamenteLaOrdenDelCajon)
{
    Abrir_Cajon(cola);
    impresora.Esperar(1, 20000);
    ASSERT_EQ(impresora.trabajos.size(), 1);
    // The printer must receive these exact bytes with nothing added, so the job is sent raw.
    EXPECT_EQ(impresora.trabajos.first(), QByteArray::fromHex("1b700019ff"));
    // The drawer job appears in the queue under the title "a.c.".
    EXPECT_EQ(Trabajos(), QStringList{QStringLiteral("a.c.")});
}

TEST_F(Impresion_Cajon, LaColaNuevaApareceEnLaListaEnElOrdenDeCups)
{
    // The list must match lpstat -e line for line, order included.
    const QStringList instaladas = Impresoras_Instaladas();
    EXPECT_TRUE(instaladas.contains(cola));
    QProcess lpstat;
    lpstat.start(QStringLiteral("lpstat"), {QStringLiteral("-e")});
    ASSERT_TRUE(lpstat.waitForFinished(20000));
    EXPECT_EQ(instaladas, QString::fromUtf8(lpstat.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts));
}

TEST_F(Impresion_Cajon, ImpresoraDetenidaORechazandoNoRecibeNiGuardaNada)
{
    struct caso {
        const char *orden; // la que pone la cola en su estado
        const char *deshacer;
    };
    // Each pair stops or rejects the queue, checks that printing reports failure and leaves no
    // active job, then undoes the state.
    for (const caso &c : {caso{"cupsdisable", "cupsenable"}, caso{"cupsreject", "cupsaccept"}}) {
        ASSERT_TRUE(Orden(QString::fromLatin1(c.orden), {cola}));
        EXPECT_FALSE(Imprimir_en_Bruto(cola, QStringLiteral("a.c."), _IMPRESORA_ABRIR_CAJON, 60)) << c.orden;
        EXPECT_TRUE(Trabajos(CUPS_WHICHJOBS_ACTIVE).isEmpty()) << c.orden;
        ASSERT_TRUE(Orden(QString::fromLatin1(c.deshacer), {cola}));
    }
    // Ya en marcha, nada de lo anterior sale por la impresora.
    impresora.Esperar(1, 2000);
    EXPECT_TRUE(impresora.trabajos.isEmpty());
}

TEST_F(Impresion_Cajon, TrabajoDeUnaImpresoraApagadaSeCancelaYNoSaleDespues)
{
    // La impresora de 127.0.0.42 está apagada: CUPS reintenta hasta el límite del trabajo.
    ASSERT_TRUE(Orden(QStringLiteral("lpadmin"), {QStringLiteral("-p"), cola, QStringLiteral("-v"),
                                                  QStringLiteral("socket://127.0.0.42:9100")}));
    // Uses 2 as the last argument where the other tests use 60; the job is expected to leave the
    // active list within the 60-second wait below.
    ASSERT_TRUE(Imprimir_en_Bruto(cola, QStringLiteral("a.c."), _IMPRESORA_ABRIR_CAJON, 2));
    QElapsedTimer reloj;
    reloj.start();
    // Polls the active jobs every 250 ms until none remain or 60 seconds pass.
    while (!Trabajos(CUPS_WHICHJOBS_ACTIVE).isEmpty() && reloj.elapsed() < 60000)
        QThread::msleep(250);
    EXPECT_TRUE(Trabajos(CUPS_WHICHJOBS_ACTIVE).isEmpty());
    // Encendida después, no recibe nada.
    tipo_impresora_de_red encendida("127.0.0.42");
    ASSERT_TRUE(encendida.escuchando);
    encendida.Esperar(1, 3000);
    EXPECT_TRUE(encendida.trabajos.isEmpty());
}

TEST_F(Impresion_Cajon, ImpresoraQueNoExisteNoFalla)
{
    // Unknown, empty, path-like and space-containing names must all make Imprimir_en_Bruto return
    // false; Abrir_Cajon on an unknown name must simply return.
    for (const char *nombre :
         {"orvalis_no_existe", "", "../../etc/passwd", "cola con espacios", "NO tengo impresora POS"})
        EXPECT_FALSE(
            Imprimir_en_Bruto(QString::fromUtf8(nombre), QStringLiteral("a.c."), _IMPRESORA_ABRIR_CAJON, 60))
            << nombre;
    Abrir_Cajon(QStringLiteral("orvalis_no_existe"));
}

} // namespace
