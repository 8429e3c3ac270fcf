// La base de los trabajadores: entrega de líneas y procedimientos al hilo del dueño, la
// lámpara, la petición de terminar y la conexión con plazo. Direcciones 127.0.0.50-52.
#include "Ayudas_Hilos.h"
#include "Hilo_Servidor.h"
#include "Qt_en_Pruebas.h"
#include "Sumidero_Conexiones.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <functional>

namespace {

// Each role gets its own loopback address on one shared port. _ARRIBA gets a listening QTcpServer
// in the connection tests, nothing listens on _CAIDA, and _SUMIDERO is taken by the connection
// sink.
const QString _ARRIBA = QStringLiteral("127.0.0.50");
const QString _CAIDA = QStringLiteral("127.0.0.51");
const QString _SUMIDERO = QStringLiteral("127.0.0.52");
constexpr quint16 _PUERTO = 33200;

// Un trabajador cuya conversación es un guion de la prueba.
class tipo_hilo_guion : public tipo_hilo_servidor {
public:
    // The time mode defaults to UTC, so only the timestamp test asks for local time. The last base
    // argument is always null here.
    tipo_hilo_guion(tipo_memo_info *memo, tipo_shape_led *led, std::function<void(tipo_hilo_guion &)> guion,
                    tipo_hora_registro hora = tipo_hora_registro::UTC)
        : tipo_hilo_servidor(memo, led, hora, nullptr), guion(std::move(guion))
    {}
    // Parar runs in the derived destructor, before the base destructor and while guion and the
    // test locals it captures by reference still exist.
    ~tipo_hilo_guion() override { Parar(); }
    using tipo_hilo_servidor::Añadir_a_Memo;
    using tipo_hilo_servidor::Colorear_Led;
    using tipo_hilo_servidor::Conectar;
    using tipo_hilo_servidor::Ejecutar_en_Hilo_Principal;
    using tipo_hilo_servidor::Terminated;

protected:
    // Runs on the worker thread, so each test's lambda is the whole body of the thread.
    void Execute() override { guion(*this); }

private:
    // Lambdas capture test locals by reference, so the thread must be finished or stopped before
    // the test scope ends.
    std::function<void(tipo_hilo_guion &)> guion;
};

TEST(Hilo_Servidor, Las_Lineas_Llegan_En_Orden_Al_Hilo_Del_Dueño_Y_El_Trabajador_Espera)
{
    tipo_memo_prueba memo;
    std::vector<qsizetype> vistas_tras_cada_linea;
    // The memo size is read on the worker right after each call. That only makes sense if
    // Añadir_a_Memo returns after the owner thread has stored the line.
    tipo_hilo_guion hilo(&memo, nullptr, [&](tipo_hilo_guion &h) {
        for (int i = 0; i < 50; ++i) {
            h.Añadir_a_Memo(QString::number(i));
            vistas_tras_cada_linea.push_back(memo.lineas.size());
        }
        // An empty text still yields a line: 50 numbered lines plus this one give the 51 checked
        // below.
        h.Añadir_a_Memo(QString());
    });
    hilo.start();
    ASSERT_TRUE(Esperar_Fin(hilo));
    ASSERT_EQ(memo.lineas.size(), 51);
    for (int i = 0; i < 50; ++i) {
        // textos() yields the bare text, while lineas holds the stamped form, as the checks on the
        // first line show.
        EXPECT_EQ(memo.textos()[i], QString::number(i));
        // After line i the memo already held i+1 lines. For example, right after "0" the size was
        // 1, so each delivery waits for the owner.
        EXPECT_EQ(vistas_tras_cada_linea[i], i + 1) << "la línea " << i << " no estaba puesta al volver";
    }
    // This compares lineas, not textos(), so an empty text gives a line with no timestamp at all.
    EXPECT_EQ(memo.lineas.last(), QString()) << "un texto vacío da una línea vacía";
    EXPECT_EQ(memo.fuera_del_hilo, 0);
    const QRegularExpression forma(QStringLiteral("^\\d\\d\\D\\d\\d\\D\\d{4} \\d\\d\\D\\d\\d\\D\\d\\d=> 0$"));
    EXPECT_TRUE(forma.match(memo.lineas.first()).hasMatch()) << memo.lineas.first().toStdString();
}

TEST(Hilo_Servidor, Sin_Registro_O_Con_El_Registro_Oculto_No_Se_Anota_Nada)
{
    // The false case passes a null memo and the true case passes a hidden one.
    // Fijar_Visible(false) is applied in both, but only the second case hands the memo to the
    // worker.
    for (const bool hay_registro : {false, true}) {
        tipo_memo_prueba memo;
        memo.Fijar_Visible(false);
        tipo_hilo_guion hilo(hay_registro ? &memo : nullptr, nullptr,
                             [](tipo_hilo_guion &h) { h.Añadir_a_Memo(QStringLiteral("nadie lo ve")); });
        hilo.start();
        ASSERT_TRUE(Esperar_Fin(hilo));
        EXPECT_TRUE(memo.lineas.isEmpty());
    }
}

TEST(Hilo_Servidor, Los_Procedimientos_Y_La_Lampara_Van_Al_Hilo_Del_Dueño)
{
    tipo_led_prueba led;
    QThread *hilo_del_procedimiento = nullptr;
    bool ejecutado = false;
    tipo_hilo_guion hilo(nullptr, &led, [&](tipo_hilo_guion &h) {
        h.Colorear_Led(tipo_color_led::Verde_Lima);
        ejecutado = h.Ejecutar_en_Hilo_Principal([&] { hilo_del_procedimiento = QThread::currentThread(); });
        h.Colorear_Led(tipo_color_led::Rojo);
    });
    hilo.start();
    ASSERT_TRUE(Esperar_Fin(hilo));
    EXPECT_TRUE(ejecutado);
    EXPECT_EQ(hilo_del_procedimiento, QThread::currentThread());
    EXPECT_EQ(led.colores, (std::vector{tipo_color_led::Verde_Lima, tipo_color_led::Rojo}));
    EXPECT_EQ(led.fuera_del_hilo, 0);
}

// El dueño pide terminar y se queda esperando al hilo sin atender su bucle de eventos, como
// hacen las ventanas al cerrarse: el trabajador no puede quedarse esperando al dueño.
TEST(Hilo_Servidor, Un_Dueño_Que_Espera_Al_Hilo_No_Se_Bloquea_Con_Las_Entregas)
{
    tipo_memo_prueba memo;
    std::atomic<int> vueltas{0};
    std::atomic<int> procedimientos_tras_terminar{0};
    // This starts as true so that the EXPECT_FALSE below proves the call really returned false.
    bool procedimiento_aceptado_tras_terminar = true;
    tipo_hilo_guion hilo(&memo, nullptr, [&](tipo_hilo_guion &h) {
        // Every round posts one line and one procedure to the owner until Terminate is requested.
        while (!h.Terminated()) {
            h.Añadir_a_Memo(QStringLiteral("línea"));
            h.Ejecutar_en_Hilo_Principal([&] {
                // This is evaluated on the owner thread, so any procedure that still ran after
                // Terminate would be counted here.
                if (h.Terminated())
                    ++procedimientos_tras_terminar;
            });
            ++vueltas;
        }
        h.Añadir_a_Memo(QStringLiteral("tras terminar"));
        // A procedure requested after termination must be refused, not queued.
        procedimiento_aceptado_tras_terminar = h.Ejecutar_en_Hilo_Principal([] {});
    });
    hilo.start();
    // The owner event loop is pumped until three rounds have gone through normally, so the
    // deliveries worked before termination.
    while (vueltas < 3)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // La última entrega queda pendiente en la cola del dueño.
    hilo.Terminate();
    QElapsedTimer reloj;
    reloj.start();
    // wait() blocks this thread without running its event loop. The worker can only finish if it
    // abandons the pending delivery; 5000 ms is the hard limit and 1000 ms is the real
    // expectation.
    ASSERT_TRUE(hilo.wait(5000)) << "el trabajador se ha quedado esperando al dueño";
    EXPECT_LT(reloj.elapsed(), 1000);
    // The line count is snapshotted before pumping events: an abandoned delivery that were still
    // queued would show up after processEvents.
    const qsizetype lineas = memo.lineas.size();
    QCoreApplication::processEvents();
    EXPECT_EQ(memo.lineas.size(), lineas) << "una entrega abandonada no debe hacerse más tarde";
    EXPECT_FALSE(memo.textos().contains(QStringLiteral("tras terminar")));
    EXPECT_FALSE(procedimiento_aceptado_tras_terminar);
    EXPECT_EQ(procedimientos_tras_terminar, 0);
}

TEST(Hilo_Servidor, Si_El_Registro_Desaparece_La_Entrega_No_Bloquea_Al_Trabajador)
{
    // The memo is on the heap so it can be deleted while the worker's line is still pending in its
    // queue.
    auto *memo = new tipo_memo_prueba;
    std::atomic<bool> enviada{false};
    tipo_hilo_guion hilo(memo, nullptr, [&](tipo_hilo_guion &h) {
        enviada = true;
        h.Añadir_a_Memo(QStringLiteral("a nadie"));
    });
    hilo.start();
    // The loop waits until the worker is about to send, then sleeps 50 ms so the delivery is in
    // flight before the delete.
    while (!enviada)
        QThread::msleep(1);
    QThread::msleep(50);
    delete memo; // con la línea aún en su cola
    // This passes only if the worker is not left waiting on a memo that no longer exists.
    EXPECT_TRUE(hilo.wait(5000));
}

// Marca de tiempo: la del trabajador de alertas en UTC, la del de actualizaciones en hora local.
TEST(Hilo_Servidor, La_Marca_De_Tiempo_Es_UTC_O_Local_Segun_El_Trabajador)
{
    // TZ is saved so it can be restored after the two runs.
    const QByteArray tz_anterior = qgetenv("TZ");
    qputenv("TZ", "Asia/Kolkata"); // +05:30 todo el año
    // tzset makes the C library reread TZ, so local time follows the new zone.
    tzset();
    QStringList marcas;
    for (const auto hora :
         {tipo_hilo_servidor::tipo_hora_registro::UTC, tipo_hilo_servidor::tipo_hora_registro::Local}) {
        tipo_memo_prueba memo;
        tipo_hilo_guion hilo(
            &memo, nullptr, [](tipo_hilo_guion &h) { h.Añadir_a_Memo(QStringLiteral("x")); }, hora);
        hilo.start();
        ASSERT_TRUE(Esperar_Fin(hilo));
        ASSERT_EQ(memo.lineas.size(), 1);
        marcas.append(memo.lineas.first());
    }
    // A null value means TZ was unset before, so it is unset again rather than set empty.
    if (tz_anterior.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", tz_anterior);
    tzset();
    const QRegularExpression cifras(
        QStringLiteral("^(\\d\\d)\\D(\\d\\d)\\D(\\d{4}) (\\d\\d)\\D(\\d\\d)\\D(\\d\\d)=> x$"));
    std::vector<QDateTime> momentos;
    for (const QString &marca : marcas) {
        const auto m = cifras.match(marca);
        ASSERT_TRUE(m.hasMatch()) << marca.toStdString();
        // Both stamps are read as UTC wall-clock times whatever zone produced them, so secsTo
        // yields the zone offset.
        momentos.emplace_back(QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt()),
                              QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt()),
                              Qt::UTC);
    }
    // For example, UTC 10:00:00 and local 15:30:00 give 19800 s, that is 5*3600+30*60. The 2 s
    // tolerance covers runs that straddle a second.
    const qint64 diferencia = momentos[0].secsTo(momentos[1]);
    EXPECT_NEAR(diferencia, 5 * 3600 + 30 * 60, 2);
}

// Each case gives the two addresses in the order tried, whether Conectar must succeed, and the
// exact memo texts expected.
struct tipo_caso_conexion {
    const char *nombre;
    QString primera;
    QString segunda;
    bool conecta;
    QStringList lineas;
};

TEST(Hilo_Servidor, Conectar_Prueba_Las_Dos_Direcciones_En_Orden)
{
    QTcpServer servidor;
    // The server listens only on _ARRIBA, so connections to _CAIDA fail and the ".invalid" name
    // does not resolve.
    ASSERT_TRUE(servidor.listen(QHostAddress(_ARRIBA), _PUERTO)) << servidor.errorString().toStdString();
    const QString arriba = _ARRIBA + QStringLiteral(":33200");
    const QString caida = _CAIDA + QStringLiteral(":33200");
    // Every failed attempt logs "Error al conectar con host:port" and a success logs "Conectado a
    // host:port". In the first case the second address is never tried.
    const tipo_caso_conexion casos[] = {
        {"primera arriba", _ARRIBA, _CAIDA, true, {QStringLiteral("Conectado a ") + arriba}},
        {"primera caída y segunda arriba",
         _CAIDA,
         _ARRIBA,
         true,
         {QStringLiteral("Error al conectar con ") + caida, QStringLiteral("Conectado a ") + arriba}},
        {"las dos caídas",
         _CAIDA,
         QStringLiteral("nadie.invalid"),
         false,
         {QStringLiteral("Error al conectar con ") + caida,
          QStringLiteral("Error al conectar con nadie.invalid:33200")}},
    };
    for (const auto &caso : casos) {
        tipo_memo_prueba memo;
        tipo_led_prueba led;
        bool conectado = false;
        tipo_hilo_guion hilo(&memo, &led, [&](tipo_hilo_guion &h) {
            // Conectar takes the addresses in order plus one port and returns whether any of them
            // connected.
            conectado = h.Conectar({caso.primera, caso.segunda}, _PUERTO);
        });
        hilo.start();
        ASSERT_TRUE(Esperar_Fin(hilo)) << caso.nombre;
        EXPECT_EQ(conectado, caso.conecta) << caso.nombre;
        EXPECT_EQ(memo.textos(), caso.lineas) << caso.nombre;
        // The lamp turns Verde_Lima only on success; a total failure sets no colour at all.
        EXPECT_EQ(led.colores,
                  caso.conecta ? std::vector{tipo_color_led::Verde_Lima} : std::vector<tipo_color_led>{})
            << caso.nombre;
        // Accepted connections are drained and deleted in each round so they do not carry over
        // into the next case.
        while (servidor.hasPendingConnections())
            delete servidor.nextPendingConnection();
    }
}

// Una dirección que no contesta cuesta el plazo de conexión, no los minutos del sistema.
TEST(Hilo_Servidor, Una_Direccion_Que_No_Contesta_Se_Abandona_A_Los_Cinco_Segundos)
{
    // The sink takes _SUMIDERO, where the connection gets no answer, and lista must be set before
    // relying on it.
    tipo_sumidero_conexiones sumidero(_SUMIDERO, _PUERTO);
    ASSERT_TRUE(sumidero.lista);
    QTcpServer servidor;
    ASSERT_TRUE(servidor.listen(QHostAddress(_ARRIBA), _PUERTO));
    tipo_memo_prueba memo;
    bool conectado = false;
    qint64 milisegundos = 0;
    tipo_hilo_guion hilo(&memo, nullptr, [&](tipo_hilo_guion &h) {
        QElapsedTimer reloj;
        reloj.start();
        // _SUMIDERO is tried first, so the time measured covers its full connection deadline
        // before _ARRIBA is tried.
        conectado = h.Conectar({_SUMIDERO, _ARRIBA}, _PUERTO);
        milisegundos = reloj.elapsed();
    });
    hilo.start();
    ASSERT_TRUE(Esperar_Fin(hilo));
    EXPECT_TRUE(conectado);
    // 100 ms below the deadline allows for timer slack, and 2000 ms above it covers the second
    // connection and scheduling.
    EXPECT_GE(milisegundos, _TIEMPO_MAXIMO_CONEXION - 100);
    EXPECT_LT(milisegundos, _TIEMPO_MAXIMO_CONEXION + 2000);
    EXPECT_EQ(memo.textos(), (QStringList{QStringLiteral("Error al conectar con 127.0.0.52:33200"),
                                          QStringLiteral("Conectado a 127.0.0.50:33200")}));
}

TEST(Hilo_Servidor, Pedir_Terminar_Mientras_Conecta_Acaba_Pronto_Sin_Probar_La_Segunda)
{
    tipo_sumidero_conexiones sumidero(_SUMIDERO, _PUERTO);
    ASSERT_TRUE(sumidero.lista);
    QTcpServer servidor;
    ASSERT_TRUE(servidor.listen(QHostAddress(_ARRIBA), _PUERTO));
    // This starts as true so the EXPECT_FALSE proves Conectar returned false.
    bool conectado = true;
    tipo_hilo_guion hilo(nullptr, nullptr, [&](tipo_hilo_guion &h) {
        conectado = h.Conectar({_SUMIDERO, _ARRIBA}, _PUERTO);
    });
    hilo.start();
    // 300 ms lets the worker get stuck in the first, unanswered attempt before termination is
    // requested.
    QThread::msleep(300);
    QElapsedTimer reloj;
    reloj.start();
    hilo.Terminate();
    ASSERT_TRUE(hilo.wait(3000));
    // Under one second means the pending connect was broken off rather than left to its deadline.
    EXPECT_LT(reloj.elapsed(), 1000);
    EXPECT_FALSE(conectado);
    // No connection on _ARRIBA within 200 ms shows the second address was skipped.
    EXPECT_FALSE(servidor.waitForNewConnection(200)) << "no debía probar la segunda dirección";
}

} // namespace
