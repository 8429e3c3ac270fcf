// Alerta de prueba: la marca, la cuenta atrás con los temporizadores pulsados a mano y el envío
// real contra los servidores de prueba en 127.0.0.130-132, sin tocar la base ni el permiso de
// la alerta real.
#include "Logica_Alerta_Prueba.h"

#include "Ayudas_Hilos.h"
#include "Base_de_Pruebas.h"
#include "NXA_Alerta_PC_Servidor_Alerta.h"
#include "Qt_en_Pruebas.h"

#include <QJsonArray>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// Address of the alert server the tests start. SetUp gives _CAIDA_1 as the second address. The
// failure case points the first address at _CAIDA_2 and starts no server there, so the worker
// cannot connect.
const QString _SERVIDOR = QStringLiteral("127.0.0.130");
const QString _CAIDA_1 = QStringLiteral("127.0.0.131");
const QString _CAIDA_2 = QStringLiteral("127.0.0.132");

// Trabajador que acaba enseguida sin conversar con nadie.
class tipo_hilo_vacio : public QThread {
protected:
    // Returns at once, so after a click Hilo_Existe turns false within the first pulses of the
    // end-of-worker timer. The countdown tests therefore run without any network.
    void run() override {}
};

// Fixture on a real database. SetUp sets the PC identity and server addresses and builds the
// mobile-list logic; Preparar then fills the list and wraps it in the test-alert logic. Time comes
// only from the member ahora, and the tests fire each timer handler themselves.
class Alerta_Prueba : public tipo_prueba_con_base {
protected:
    void SetUp() override
    {
        // The base fixture prepares the database first, because bd() is handed to the list logic a
        // few lines below.
        tipo_prueba_con_base::SetUp();
        Fijar_Identidad_PC();
        Fijar_Direcciones(_SERVIDOR, _CAIDA_1);
        // The list logic writes its rows into SG, and the registry test reads the mobile key back
        // from SG.Cells(0, 1), so the grid has to outlive both logics.
        moviles = std::make_unique<Logica_Moviles_a_Llamar>(bd(), SG, cliente);
        moviles->FormCreate();
    }

    // La lista con estos móviles (número, "Enviamos alerta") y la lógica de la prueba sobre ella.
    void Preparar(const std::vector<std::pair<QString, std::int32_t>> &lista,
                  Logica_Alerta_Prueba::tipo_fabrica_hilo fabrica = {})
    {
        // Each pair is a number and its "Enviamos alerta" flag. Every row gets the owner "Dueño "
        // plus the number, which the registry test reads back as "Dueño 600111222".
        for (const auto &[numero, activado] : lista) {
            tipo_al_moviles_a_llamar fila{0, QStringLiteral("Dueño ") + numero, numero, 1, activado, 0};
            ASSERT_TRUE(bd().Insertar_T_AL_Moviles_a_Llamar(fila, true));
        }
        // Created only after the rows exist. The clock lambda returns ahora, so the summer Madrid
        // time below is what the send records. With an empty factory the logic uses its own
        // worker, and that worker is what actually reaches the test servers.
        prueba = std::make_unique<Logica_Alerta_Prueba>(
            *moviles, vg_datos_cliente, vg_datos_movil, &memo, &led, [this] { return ahora; },
            std::move(fabrica));
        prueba->Añadir_Log = [this](const QString &linea) { log.append(linea); };
        // Wired before the refill that follows; otherwise the first filling of the list never
        // reaches the test logic and the mark keeps its initial state.
        moviles->Lista_Rellenada = [this] { prueba->Lista_Rellenada(); };
        moviles->Rellenar_SG_Moviles_a_Llamar(1);
    }

    // Counts each worker the logic asks for and hands back one that ends at once. A count that
    // stays at zero is how the tests prove that a click launched nothing.
    static Logica_Alerta_Prueba::tipo_fabrica_hilo Fabrica_Vacia(int &creados)
    {
        return [&creados](tipo_datos_conexion_alerta &) -> std::unique_ptr<QThread> {
            ++creados;
            return std::make_unique<tipo_hilo_vacio>();
        };
    }

    // Pulsa el temporizador de fin de hilo hasta que el trabajador se libera.
    void Esperar_Fin_Hilo()
    {
        // A 60-second limit turns a worker that never ends into a failed assertion instead of a
        // hung test.
        const QDeadlineTimer plazo(60000);
        while (prueba->Hilo_Existe() && !plazo.hasExpired()) {
            // Events are processed so the thread can finish, then the end timer is pulsed so the
            // logic notices it and releases the worker. The loop repeats until Hilo_Existe is
            // false or the limit passes.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            prueba->T_Fin_Hilo_Alerta_de_PruebaTimer();
        }
        ASSERT_FALSE(prueba->Hilo_Existe());
    }

    int Filas(const char *tabla)
    {
        // The table name is pasted into the SQL, so only fixed table names are passed. Counts
        // taken before and after a send show that the test alert writes no rows.
        return base.Valor(QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(tabla)).toInt();
    }

    tipo_rejilla SG{7, 2};
    tipo_vg_datos_cliente cliente;
    std::unique_ptr<Logica_Moviles_a_Llamar> moviles;
    std::unique_ptr<Logica_Alerta_Prueba> prueba;
    tipo_memo_prueba memo;
    tipo_led_prueba led;
    QStringList log;
    // 10:30:15 in Madrid on 1 July falls in summer time, two hours ahead of UTC, which gives the
    // 08:30:15 UTC that the registry test expects.
    QDateTime ahora{QDate(2026, 7, 1), QTime(10, 30, 15), QTimeZone("Europe/Madrid")};
};

TEST_F(Alerta_Prueba, La_Marca_Lleva_El_Primer_Numero_Valido_Aunque_No_Reciba_Alertas)
{
    // "60011122" has only eight digits, so the first acceptable number is 600333444. It is picked
    // even though its flag is 0, and the third number is not reached.
    Preparar({{"60011122", 1}, {"600333444", 0}, {"600555666", 1}});
    EXPECT_TRUE(prueba->marca_visible);
    EXPECT_TRUE(prueba->marca_habilitada);
    EXPECT_EQ(prueba->L_Alerta_de_Prueba, QStringLiteral("Alerta de prueba a 600333444"));
    EXPECT_EQ(QString::fromUtf8(_HINT_ALERTA_DE_PRUEBA),
              QStringLiteral("Envía una alerta de prueba que no aparecerá en el histórico"));
    EXPECT_FALSE(prueba->T_Fin_Hilo_Alerta_de_Prueba.activo);
    EXPECT_FALSE(prueba->T_Permitir_Nueva_Alerta_de_Prueba.activo);
}

TEST_F(Alerta_Prueba, Sin_Numero_De_Mas_De_Ocho_Cifras_No_Hay_Marca_Ni_Envio)
{
    int creados = 0;
    // Neither "60011122" (eight digits) nor "1234" qualifies. There is no mark, the click creates
    // no worker and no countdown starts.
    Preparar({{"60011122", 1}, {"1234", 1}}, Fabrica_Vacia(creados));
    EXPECT_FALSE(prueba->marca_visible);
    prueba->L_Alerta_de_PruebaClick();
    EXPECT_EQ(creados, 0);
    EXPECT_EQ(prueba->Tiempo_Hasta_Permitir(), 0);
}

TEST_F(Alerta_Prueba, La_Cuenta_Atras_Muestra_00_59_Y_Vuelve_A_Ofrecer_La_Prueba_A_Los_61_Segundos)
{
    int creados = 0;
    Preparar({{"600111222", 1}}, Fabrica_Vacia(creados));
    prueba->L_Alerta_de_PruebaClick();
    EXPECT_EQ(creados, 1);
    // The empty worker is released before any countdown tick, so the label checks below depend
    // only on T_Permitir_Nueva_Alerta_de_PruebaTimer.
    Esperar_Fin_Hilo(); // el trabajador se libera aparte de la cuenta atrás
    EXPECT_FALSE(prueba->marca_habilitada);
    // The countdown lasts 60000 ms and advances in 1000 ms ticks. Tick 1 shows 00:59, tick 60
    // shows 00:00, and tick 61 ends it: 61 ticks in all.
    EXPECT_EQ(prueba->Tiempo_Hasta_Permitir(), 60000);
    EXPECT_FALSE(prueba->T_Fin_Hilo_Alerta_de_Prueba.activo);
    EXPECT_EQ(prueba->T_Fin_Hilo_Alerta_de_Prueba.intervalo, 1000);
    EXPECT_TRUE(prueba->T_Permitir_Nueva_Alerta_de_Prueba.activo);
    EXPECT_EQ(prueba->T_Permitir_Nueva_Alerta_de_Prueba.intervalo, 1000);

    // The strings are compared exactly. The countdown text has two spaces between words, while the
    // offer that returns at tick 61 has single spaces.
    const std::map<int, QString> esperados{{1, "alerta  de  prueba  en  00:59"},
                                           {2, "alerta  de  prueba  en  00:58"},
                                           {59, "alerta  de  prueba  en  00:01"},
                                           {60, "alerta  de  prueba  en  00:00"},
                                           {61, "alerta de prueba a 600111222"}};
    for (int tic = 1; tic <= 61; ++tic) {
        prueba->T_Permitir_Nueva_Alerta_de_PruebaTimer();
        if (const auto e = esperados.find(tic); e != esperados.end()) {
            EXPECT_EQ(prueba->L_Alerta_de_Prueba, e->second) << tic;
        }
        if (tic < 61) {
            EXPECT_FALSE(prueba->marca_habilitada) << tic;
            // Una pulsación que llegue durante la cuenta atrás no envía nada.
            if (tic == 30) {
                // Halfway through the countdown a click is refused: it logs "sin tiempo" and the
                // worker count stays at 1.
                prueba->L_Alerta_de_PruebaClick();
                EXPECT_EQ(log.value(log.size() - 1), QStringLiteral("sin tiempo"));
                EXPECT_EQ(creados, 1);
            }
        }
    }
    EXPECT_TRUE(prueba->marca_habilitada);
    EXPECT_TRUE(prueba->marca_visible);
    EXPECT_EQ(prueba->Tiempo_Hasta_Permitir(), 0);
    EXPECT_FALSE(prueba->T_Permitir_Nueva_Alerta_de_Prueba.activo);

    // Rellenar la lista durante una cuenta atrás no tapa el tiempo que queda.
    prueba->L_Alerta_de_PruebaClick();
    // A click after the countdown launches a second worker. One tick later the list is refilled,
    // and the label must still read 00:59 instead of going back to the number.
    EXPECT_EQ(creados, 2);
    prueba->T_Permitir_Nueva_Alerta_de_PruebaTimer();
    moviles->Rellenar_SG_Moviles_a_Llamar(1);
    EXPECT_EQ(prueba->L_Alerta_de_Prueba, QStringLiteral("alerta  de  prueba  en  00:59"));
}

TEST_F(Alerta_Prueba, Sin_Nombre_Direccion_O_Registro_No_Se_Envia)
{
    int creados = 0;
    Preparar({{"600111222", 1}}, Fabrica_Vacia(creados));
    // Pointers into the global client and PC data. Each field is cleared alone and restored right
    // after its click, so each case lacks exactly one value.
    const struct {
        QString *campo;
    } casos[] = {{&vg_datos_cliente.nombre},
                 {&vg_datos_cliente.direccion},
                 {&vg_datos_movil.numero_de_movil.numero_nacional}};
    for (const auto &caso : casos) {
        const QString antes = *caso.campo;
        caso.campo->clear();
        prueba->L_Alerta_de_PruebaClick();
        *caso.campo = antes;
        // All three missing values log the same refusal line, and none of them creates a worker or
        // starts the countdown.
        EXPECT_EQ(log.value(log.size() - 1), QStringLiteral("sin nombre ó dirección ó cód"));
    }
    EXPECT_EQ(creados, 0);
    EXPECT_EQ(prueba->Tiempo_Hasta_Permitir(), 0);
}

TEST_F(Alerta_Prueba, El_Registro_De_Intercambio_Lleva_Un_Numero_Y_El_Momento_En_UTC_Y_Local)
{
    int creados = 0;
    // 600111222 has its flag at 0 and is still the number sent, as the first acceptable one. The
    // connection data then carries exactly one number.
    Preparar({{"600111222", 0}, {"600333444", 1}}, Fabrica_Vacia(creados));
    prueba->L_Alerta_de_PruebaClick();
    const tipo_datos_conexion_alerta &datos = prueba->Datos_Conexion();
    EXPECT_EQ(datos.tipo_de_solicitud, _TIPO_DE_SOLICITUD__ALERTA_DE_PRUEBA);
    // The test alert carries -1 as its PC alert key and -1 as its number state, and no stored
    // alert stands behind it.
    EXPECT_EQ(datos.id_alerta_en_PC, -1);
    EXPECT_EQ(datos.MemoInfo, &memo);
    EXPECT_EQ(datos.ShapeLed, &led);
    EXPECT_EQ(datos.numero_de_numeros, 1);
    EXPECT_EQ(datos.numeros[0].numero, QStringLiteral("600111222"));
    EXPECT_EQ(datos.numeros[0].propietario, QStringLiteral("Dueño 600111222"));
    EXPECT_EQ(datos.numeros[0].id_movil, SG.Cells(0, 1).toInt());
    EXPECT_EQ(datos.numeros[0].estado, -1);
    // 10:30:15 en Madrid en verano son las 08:30:15 UTC.
    EXPECT_EQ(datos.fecha_hora_cliente_UTC_alerta,
              QDateTime(QDate(2026, 7, 1), QTime(8, 30, 15), Qt::UTC).toSecsSinceEpoch());
    // The local field holds the Madrid wall-clock time counted as if it were UTC. 10:30:15 local
    // becomes the seconds of 10:30:15 UTC, which is 7200 more than the UTC field.
    EXPECT_EQ(datos.fecha_hora_cliente_LOCAL_alerta,
              QDateTime(QDate(2026, 7, 1), QTime(10, 30, 15), Qt::UTC).toSecsSinceEpoch());
    // One pulse of the end-of-worker timer after the empty worker was created. The test asserts
    // nothing about its outcome.
    prueba->T_Fin_Hilo_Alerta_de_PruebaTimer();
}

// La prueba de verdad contra el servidor de alertas de prueba: llega como alerta de tipo 61 con
// un solo número, y el resultado se ve junto a la marca hasta que acaba la cuenta atrás.
TEST_F(Alerta_Prueba, Contra_El_Servidor_Llega_Como_Tipo_61_Con_Un_Numero_Y_Se_Ve_El_Resultado)
{
    Preparar({{"600111222", 0}, {"600333444", 1}});
    // Row counts of both alert tables are taken first. After the send they must be unchanged, so
    // the test alert stays out of the history.
    const int alertas = Filas("AL_Alertas"), entregas = Filas("AL_LDAlertas");
    // Set to true so the end of the test can show that the test alert left the real-alert
    // permission untouched.
    vg_datos_enviar_alertas.permitir_nueva_alerta_real = true;
    {
        // The servers live only inside this block. The worker is waited for before they stop, and
        // the result is read after the block.
        tipo_servidores_en_marcha servidores(_SERVIDOR, Escenario_Base());
        ASSERT_TRUE(servidores.escuchando) << servidores.error.toStdString();
        prueba->L_Alerta_de_PruebaClick();
        ASSERT_TRUE(prueba->Hilo_Existe());
        EXPECT_TRUE(prueba->T_Fin_Hilo_Alerta_de_Prueba.activo);
        EXPECT_EQ(prueba->T_Fin_Hilo_Alerta_de_Prueba.intervalo, 1000);
        // One countdown tick while the worker runs. It explains why the label reads 00:59 after
        // the block and why the later loop starts at tick 2.
        prueba->T_Permitir_Nueva_Alerta_de_PruebaTimer();
        Esperar_Fin_Hilo();
        EXPECT_FALSE(prueba->T_Fin_Hilo_Alerta_de_Prueba.activo);
        const QList<QJsonObject> recibidos = servidores.Mensajes("recibido");
        ASSERT_EQ(recibidos.size(), 1);
        EXPECT_EQ(recibidos[0].value(QStringLiteral("tipo_alerta")).toInt(), 61);
        EXPECT_EQ(recibidos[0].value(QStringLiteral("numeros")).toArray(),
                  QJsonArray{QStringLiteral("600111222")});
    }
    EXPECT_EQ(prueba->resultado, QStringLiteral("Prueba entregada al servidor"));
    EXPECT_EQ(prueba->L_Alerta_de_Prueba, QStringLiteral("alerta  de  prueba  en  00:59"));
    EXPECT_EQ(Filas("AL_Alertas"), alertas);
    EXPECT_EQ(Filas("AL_LDAlertas"), entregas);
    EXPECT_TRUE(vg_datos_enviar_alertas.permitir_nueva_alerta_real);
    // Ticks 2 to 61 finish the 61-tick countdown. After it the result text is cleared and the mark
    // is enabled again.
    for (int tic = 2; tic <= 61; ++tic)
        prueba->T_Permitir_Nueva_Alerta_de_PruebaTimer();
    EXPECT_EQ(prueba->resultado, QString()) << "el resultado se quita al acabar la cuenta atrás";
    EXPECT_TRUE(prueba->marca_habilitada);
}

TEST_F(Alerta_Prueba, El_Resultado_Dice_Si_No_Hubo_Conexion_O_El_Servidor_La_Rechazo)
{
    tipo_fallo_escenario otra_identidad;
    otra_identidad.servicio = QStringLiteral("alertas");
    otra_identidad.clase = tipo_clase_fallo::identidad_erronea;
    const struct {
        const char *nombre;
        bool con_servidor;
        bool rechazar_fecha;
        QList<tipo_fallo_escenario> fallos;
        QString resultado;
    } casos[] = {
        {"sin servidor", false, false, {}, "Sin conexión con el servidor"},
        {"rechazada por la fecha", true, true, {}, "El servidor rechazó la prueba"},
        {"respuesta de otra identidad", true, false, {otra_identidad}, "El servidor rechazó la prueba"},
    };
    Preparar({{"600111222", 1}});
    for (const auto &caso : casos) {
        // Without a server the first address is _CAIDA_2, where nothing listens. The optional
        // below stays empty, giving the "Sin conexión" result.
        Fijar_Direcciones(caso.con_servidor ? _SERVIDOR : _CAIDA_2, _CAIDA_1);
        tipo_escenario escenario = Escenario_Base();
        escenario.rechazar_fecha = caso.rechazar_fecha;
        escenario.fallos = caso.fallos;
        std::optional<tipo_servidores_en_marcha> servidores;
        if (caso.con_servidor)
            servidores.emplace(_SERVIDOR, escenario);
        prueba->L_Alerta_de_PruebaClick();
        Esperar_Fin_Hilo();
        EXPECT_EQ(prueba->resultado, caso.resultado) << caso.nombre;
        // 61 ticks end each case's countdown, so the next case's click is accepted.
        for (int tic = 1; tic <= 61; ++tic)
            prueba->T_Permitir_Nueva_Alerta_de_PruebaTimer();
    }
}

TEST_F(Alerta_Prueba, Cerrar_Con_La_Prueba_En_Marcha_Para_Al_Trabajador)
{
    // Un servidor que no contesta: el trabajador espera la respuesta hasta que se le pide acabar.
    tipo_escenario escenario = Escenario_Base();
    // A silent alerts service: the worker sends its request and then waits for a reply that does
    // not come.
    tipo_fallo_escenario callado;
    callado.servicio = QStringLiteral("alertas");
    callado.clase = tipo_clase_fallo::sin_respuesta;
    escenario.fallos = {callado};
    tipo_servidores_en_marcha servidores(_SERVIDOR, escenario);
    Preparar({{"600111222", 1}});
    prueba->L_Alerta_de_PruebaClick();
    QElapsedTimer reloj;
    reloj.start();
    // Waits up to 20 s for the server to log the request, so the worker is surely blocked on the
    // reply when Cerrar is called.
    while (servidores.Mensajes("recibido").isEmpty() && reloj.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    prueba->Cerrar();
    EXPECT_FALSE(prueba->Hilo_Existe());
    // The bound shows that Cerrar stops the waiting worker itself instead of letting its wait run
    // out.
    EXPECT_LT(reloj.elapsed(), 9000) << "no se espera a que venza el plazo de respuesta";
}

} // namespace
