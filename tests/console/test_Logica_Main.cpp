// La lógica de la consola sobre una base de datos real y los servidores de prueba en
// 127.0.0.110 (127.0.0.111 no tiene servidor; 127.0.0.112 y 127.0.0.240 son servidores con
// guion).

#include "Ayudas_Consola.h"

#include "Gestion_de_Cifrado_Roreroro.h"
#include "Gestion_de_Fechas.h"
#include "NXA_Alerta_PC.h"
#include "NXA_Alerta_PC_Servidor_Alerta.h"

#include <QElapsedTimer>

#include <atomic>
#include <functional>
#include <optional>

using enum tipo_temporizador_main;

namespace {

// The fixture's server address. The others are an address with no server, an address where the
// test runs its own scripted server, and a scripted server that accepts a single connection.
constexpr char _DIRECCION[] = "127.0.0.110";
constexpr char _SIN_SERVIDOR[] = "127.0.0.111";
constexpr char _DIRECCION_GUION[] = "127.0.0.112";
constexpr char _DIRECCION_UNA_CONEXION[] = "127.0.0.240";

// Starts from the base scenario and adds each given number as a mobile that accepts alerts. Its
// one entry holds the given state, which the server reports when asked about deliveries.
tipo_escenario Escenario(const QMap<QString, qint16> &estados_finales = {})
{
    tipo_escenario escenario = Escenario_Base();
    for (auto i = estados_finales.cbegin(); i != estados_finales.cend(); ++i)
        escenario.moviles.insert(i.key(), {_CLIENTE_MOVIL__ACEPTA_ALERTAS, {{i.value(), 0}}});
    return escenario;
}

class Logica_Main_Prueba : public tipo_prueba_consola {
protected:
    // Every test starts pointed at _DIRECCION; tests that need another address call
    // Fijar_Direcciones.
    Logica_Main_Prueba() : tipo_prueba_consola(_DIRECCION) {}

    // Como Crear_Logica, dejando a la vista el último trabajador creado: la prueba puede
    // esperar a que acabe sin atender el bucle de eventos, que es donde se toma su resultado.
    std::unique_ptr<Logica_Main> Crear_Logica_Viendo_Hilos()
    {
        // Uses a worker factory that records a raw pointer to each worker before handing ownership
        // to the logic. ultimo_hilo is valid only while the logic keeps that worker.
        auto logica = std::make_unique<Logica_Main>(
            bd(), efectos, nullptr, nullptr, tipo_registros_main{}, [this] { return ahora; },
            [this](tipo_datos_conexion_alerta &datos) {
                auto hilo = std::make_unique<tipo_hilo_conexion_alerta>(datos);
                ultimo_hilo = hilo.get();
                return hilo;
            });
        logica->FormCreate();
        return logica;
    }

    // Keys of the real alerts (code 2301) in the order the server received them. The restart test
    // needs them to rise strictly.
    QList<int> Alertas_Recibidas(const tipo_servidores_en_marcha &servidores)
    {
        QList<int> ids;
        for (const QJsonObject &mensaje : servidores.Mensajes("recibido"))
            if (mensaje.value(QStringLiteral("codigo")).toInt() == 2301)
                ids.append(mensaje.value(QStringLiteral("id_alerta_en_PC")).toInt());
        return ids;
    }

    std::int64_t Generador_Alertas()
    {
        // GEN_ID with a step of 0 reads the Firebird generator without advancing it.
        return base.Valor(QStringLiteral("SELECT GEN_ID(GEN_ID_ALERTA, 0) FROM RDB$DATABASE")).toLongLong();
    }

    // El servidor corta la respuesta a la alerta: queda para el lote de reenvío.
    static tipo_escenario Escenario_Alerta_Cortada()
    {
        // The alerts service cuts its reply to code 2301 mid-frame. The alert reaches the server,
        // but the worker sees a failure and the logic keeps the alert to resend it.
        tipo_escenario escenario = Escenario();
        escenario.fallos.append({QStringLiteral("alertas"), 2301, tipo_clase_fallo::corte_a_media_trama});
        return escenario;
    }

    // Un disparador rechaza (o deja de rechazar) las alertas nuevas: la base no las guarda.
    void Rechazar_Alertas(bool rechazar)
    {
        // Each call with true must be undone by a call with false before the next true, because
        // CREATE TRIGGER fails when the trigger already exists. The tests drop it even in their
        // failing branches.
        if (!rechazar) {
            ASSERT_TRUE(base.SQL(QStringLiteral("DROP TRIGGER T_PRUEBA_SIN_ALERTAS")));
            return;
        }
        ASSERT_TRUE(base.SQL(QStringLiteral("CREATE OR ALTER EXCEPTION E_PRUEBA_SIN_ALERTAS 'sin alertas'")));
        // The trigger raises the exception before every insert into AL_Alertas. Any attempt to
        // store an alert fails, while the rest of the database keeps working.
        ASSERT_TRUE(
            base.SQL(QStringLiteral("CREATE TRIGGER T_PRUEBA_SIN_ALERTAS FOR AL_Alertas BEFORE INSERT AS "
                                    "BEGIN EXCEPTION E_PRUEBA_SIN_ALERTAS; END")));
    }

    // Un guion que contesta a una petición con `codigo` y un momento de recepción.
    static tipo_servidor_guion::tipo_guion Contestar_Recepcion(qint16 codigo)
    {
        // The script answers any request with a reception-date message headed by codigo, which the
        // logic reads as the server's receipt.
        return [codigo](QTcpSocket &socket) {
            Contestar(socket, [codigo](tipo_memory_stream &mensaje) {
                Construir_Fecha_Recepcion(mensaje, Cabecera_PC(codigo), 1700000500);
            });
        };
    }

    static bool Contiene(const tipo_vector_alertas_pendientes &cola, std::int32_t id_alerta)
    {
        // Matches on the alert key alone, whatever numbers the entry holds.
        return std::any_of(cola.cbegin(), cola.cend(), [id_alerta](const tipo_alertas_pendientes &entrada) {
            return entrada.alerta.id_alerta == id_alerta;
        });
    }

    // Set by the factory in Crear_Logica_Viendo_Hilos; it stays null for logics made with
    // Crear_Logica.
    tipo_hilo_conexion_alerta *ultimo_hilo = nullptr;
};

// ---------------------------------------------------------------- la alerta real

TEST_F(Logica_Main_Prueba, UnaPulsacionEnElMinutoDeBloqueoNoDejaRastro)
{
    tipo_servidores_en_marcha servidores(_DIRECCION, Escenario());
    ASSERT_TRUE(servidores.escuchando) << servidores.error.toStdString();
    Añadir_Movil(QStringLiteral("600111222"));
    auto logica = Crear_Logica();

    // Una tecla mantenida: la repetición llega muchas veces seguidas.
    for (int i = 0; i < 5; ++i)
        logica->L_AlertaClick();
    // Of the five clicks only the first creates a worker. The others fall inside the block, so
    // there is one row and one drawer opening.
    ASSERT_TRUE(Esperar_Fin_Hilo(*logica, T_Fin_Hilo_Alerta, &Logica_Main::T_Fin_Hilo_AlertaTimer));
    EXPECT_EQ(Entero(QStringLiteral("SELECT COUNT(*) FROM AL_Alertas")), 1);
    EXPECT_EQ(efectos.cajones, QStringList{QStringLiteral("orvalis-consola-cajon")});
    EXPECT_FALSE(vg_datos_enviar_alertas.permitir_nueva_alerta_real);
    EXPECT_TRUE(logica->Temporizador(T_Permitir_Nueva_Alerta).activo);
    // The block lasts _TIEMPO_ENTRE_ALERTAS_REALES. Ten seconds on the clock do not lift it: the
    // click is still refused, with no worker and no second 2301.
    EXPECT_EQ(logica->Temporizador(T_Permitir_Nueva_Alerta).intervalo, _TIEMPO_ENTRE_ALERTAS_REALES);

    // Diez segundos después, otra pulsación.
    ahora = ahora.addSecs(10);
    logica->L_AlertaClick();
    EXPECT_FALSE(logica->Temporizador(T_Fin_Hilo_Alerta).activo);
    EXPECT_EQ(Entero(QStringLiteral("SELECT COUNT(*) FROM AL_Alertas")), 1);
    EXPECT_EQ(servidores.Codigos_Recibidos().count(2301), 1);

    // Fin del bloqueo: se puede otra.
    logica->T_Permitir_Nueva_AlertaTimer();
    // Firing the block timer turns it off, so the next alert is accepted and adds the second row.
    EXPECT_FALSE(logica->Temporizador(T_Permitir_Nueva_Alerta).activo);
    Alerta_Completa(*logica);
    EXPECT_EQ(Entero(QStringLiteral("SELECT COUNT(*) FROM AL_Alertas")), 2);
}

TEST_F(Logica_Main_Prueba, PasadoElMinutoConElTrabajadorAunHablandoNoSeAnotaOtra)
{
    tipo_escenario escenario = Escenario();
    // The server holds its reply to 2301, so the worker is still talking when the block is lifted
    // 61 s later. The second click must not record another alert while the first worker runs.
    escenario.fallos.append({QStringLiteral("alertas"), 2301, tipo_clase_fallo::retraso, 2.0});
    tipo_servidores_en_marcha servidores(_DIRECCION, escenario);
    ASSERT_TRUE(servidores.escuchando);
    auto logica = Crear_Logica();
    logica->L_AlertaClick();
    ahora = ahora.addSecs(61);
    logica->T_Permitir_Nueva_AlertaTimer();
    logica->L_AlertaClick();
    EXPECT_EQ(Entero(QStringLiteral("SELECT COUNT(*) FROM AL_Alertas")), 1);
    ASSERT_TRUE(Esperar_Fin_Hilo(*logica, T_Fin_Hilo_Alerta, &Logica_Main::T_Fin_Hilo_AlertaTimer));
    // Alerta_Activa is still the first alert, which got its delayed reply and is marked delivered.
    EXPECT_EQ(logica->Alerta_Activa().estado_alerta, _ESTADO_ALERTA__ENTREGADA_A_SERVIDOR_ALERTA);
}

// Una alerta con datos incompletos mientras la anterior aún habla con el servidor: la
// anterior sigue siendo la que recibe la respuesta.
TEST_F(Logica_Main_Prueba, DatosIncompletosConLaAlertaAnteriorEnCurso)
{
    tipo_escenario escenario = Escenario();
    escenario.fallos.append({QStringLiteral("alertas"), 2301, tipo_clase_fallo::retraso, 2.0});
    tipo_servidores_en_marcha servidores(_DIRECCION, escenario);
    ASSERT_TRUE(servidores.escuchando);
    auto logica = Crear_Logica();
    logica->L_AlertaClick();
    const std::int32_t enviada = logica->Alerta_Activa().id_alerta;
    // The block is lifted at once while the first worker still waits for its delayed reply.
    logica->T_Permitir_Nueva_AlertaTimer();
    vg_datos_cliente.direccion.clear();
    // With the address cleared, the second click only records its row with state -1 and sends
    // nothing. The reply still lands on the first alert, and only the first enters follow-up.
    EXPECT_EQ(logica->L_AlertaClick(), tipo_resultado_alerta::Anotada_sin_Enviar);
    ASSERT_TRUE(Esperar_Fin_Hilo(*logica, T_Fin_Hilo_Alerta, &Logica_Main::T_Fin_Hilo_AlertaTimer));
    EXPECT_EQ(bd().Consulta_T_AL_Alertas(enviada).estado_alerta, _ESTADO_ALERTA__ENTREGADA_A_SERVIDOR_ALERTA);
    EXPECT_EQ(Entero(QStringLiteral("SELECT COUNT(*) FROM AL_Alertas WHERE estado_alerta = -1")), 1);
    ASSERT_EQ(logica->Alertas_Pendientes().size(), 1);
    EXPECT_EQ(logica->Alertas_Pendientes()[0].alerta.id_alerta, enviada);
}

// Los móviles que cuenta el estado de la alarma: los válidos con "Enviamos alerta" en SI cuyo
// dueño acepta (1), aparte los que esperan a que su dueño lo diga (0) y los que no superan su
// comprobación (cambiados sin volver a firmarlos). Los que no aceptan (-1) o no existen (-2) no
// cuentan.
TEST_F(Logica_Main_Prueba, MovilesQueRecibenYMovilesDanados)
{
    auto logica = Crear_Logica();
    // An empty list counts nothing.
    EXPECT_EQ(logica->Contar_Moviles().reciben, 0);
    Añadir_Movil(QStringLiteral("600000001"), 1, _CLIENTE_MOVIL__ACEPTA_ALERTAS);
    Añadir_Movil(QStringLiteral("600000002"), 1, _CLIENTE_MOVIL__ACEPTA_ALERTAS);
    Añadir_Movil(QStringLiteral("600000003"), 0, _CLIENTE_MOVIL__ACEPTA_ALERTAS);
    Añadir_Movil(QStringLiteral("600000004"), 1, _CLIENTE_MOVIL__ACEPTA_ALERTAS);
    Añadir_Movil(QStringLiteral("600000005"), 1, _CLIENTE_MOVIL__PENDIENTE_DE_CONFIRMAR_SI_ACEPTA_ALERTAS);
    Añadir_Movil(QStringLiteral("600000006"), 1, _CLIENTE_MOVIL__NO_ACEPTA_ALERTAS);
    Añadir_Movil(QStringLiteral("600000007"), 1, _CLIENTE_MOVIL__NO_EXISTE);
    // Changing the owner by SQL makes 600000004 fail its check, moving it from reciben to danados.
    // 600000003 has its flag off, 600000005 is pending, and 600000006 and 600000007 are left out.
    // That leaves reciben at 2 (600000001 and 600000002).
    ASSERT_TRUE(base.SQL(QStringLiteral("UPDATE AL_Moviles_a_Llamar SET propietario = 'otro' "
                                        "WHERE movil = '600000004'")));
    const Logica_Main::tipo_cuenta_moviles cuenta = logica->Contar_Moviles();
    EXPECT_EQ(cuenta.reciben, 2);
    EXPECT_EQ(cuenta.danados, 1);
    EXPECT_EQ(cuenta.pendientes, 1);
}

// El recuento que guarda el estado de la alarma sigue cada cambio de la lista hecho con el
// almacén, confirmado o no, y cada cambio de la generación de la suma: nunca da el de antes.
TEST_F(Logica_Main_Prueba, ElRecuentoDeMovilesSigueCadaCambio)
{
    auto logica = Crear_Logica();
    // The global hash addition is saved to restore it in the "de vuelta" step and again after the
    // loop, so later tests see the original value.
    const QByteArray generacion = vg_añadido_a_cadena_para_hash;
    std::int32_t primero = 0;
    tipo_al_moviles_a_llamar segundo;
    struct tipo_paso {
        const char *cambio;
        std::function<void()> hacer;
        int reciben;
        int danados;
    };
    // Each step changes the list or the hash addition and gives the counts expected right after. A
    // row inserted without confirmation and with its flag off leaves reciben at 1.
    const tipo_paso pasos[] = {
        {"lista vacía", [] {}, 0, 0},
        {"un móvil que recibe",
         [&] { primero = Añadir_Movil(QStringLiteral("600000001"), 1, _CLIENTE_MOVIL__ACEPTA_ALERTAS); }, 1,
         0},
        {"otro sin alertas, sin confirmar",
         [&] {
             segundo.id_movil_a_llamar = 0;
             segundo.propietario = QStringLiteral("Segundo");
             segundo.movil = QStringLiteral("600000002");
             segundo.activado = 0;
             segundo.acepta_alertas = _CLIENTE_MOVIL__ACEPTA_ALERTAS;
             EXPECT_TRUE(bd().Insertar_T_AL_Moviles_a_Llamar(segundo, false));
         },
         1, 0},
        {"el otro pasa a recibir",
         [&] {
             // The same segundo, now with its flag on and confirmed, raises reciben to 2.
             segundo.activado = 1;
             EXPECT_TRUE(bd().Insertar_T_AL_Moviles_a_Llamar(segundo, true));
         },
         2, 0},
        {"el primero borrado", [&] { EXPECT_TRUE(bd().Eliminar_T_AL_Moviles_a_Llamar(primero, true)); }, 1,
         0},
        {"otra generación de la suma", [] { vg_añadido_a_cadena_para_hash = QByteArrayLiteral("otra"); }, 0,
         1},
        {"la generación de vuelta", [&] { vg_añadido_a_cadena_para_hash = generacion; }, 1, 0},
        {"la lista borrada", [&] { EXPECT_TRUE(bd().Eliminar_T_AL_Moviles_a_Llamar(true)); }, 0, 0},
    };
    for (const tipo_paso &paso : pasos) {
        SCOPED_TRACE(paso.cambio);
        paso.hacer();
        // Dos veces: la segunda, sin cambios, da lo mismo que la primera.
        for (int vez = 0; vez < 2; ++vez) {
            const Logica_Main::tipo_cuenta_moviles cuenta = logica->Contar_Moviles();
            EXPECT_EQ(cuenta.reciben, paso.reciben);
            EXPECT_EQ(cuenta.danados, paso.danados);
        }
    }
    vg_añadido_a_cadena_para_hash = generacion;
}

// Recipients are capped at ten, so twelve active mobiles send the first ten by key. Zero mobiles
// still give one alert sent with no numbers. Inactive mobiles are left out.
TEST_F(Logica_Main_Prueba, DestinatariosDeLaAlerta)
{
    struct tipo_caso {
        const char *nombre;
        int activos;
        int inactivos;
        int esperados;
    };
    const tipo_caso casos[] = {
        {"doce activos: los diez primeros", 12, 2, 10},
        {"sin móviles: se anota y se envía sin números", 0, 0, 0},
        {"solo los que tienen Enviamos alerta", 2, 3, 2},
    };
    for (const tipo_caso &caso : casos) {
        SCOPED_TRACE(caso.nombre);
        Borrar_Alertas();
        ASSERT_TRUE(bd().Eliminar_T_AL_Moviles_a_Llamar(true));
        QStringList esperados;
        // Los inactivos primero, para que queden entre los de menor clave.
        for (int i = 0; i < caso.inactivos; ++i)
            Añadir_Movil(QStringLiteral("6990000%1").arg(i, 2, 10, QLatin1Char('0')), 0);
        // arg(i, 2, 10, '0') pads to two digits: i = 3 gives 600000003 here and 699000003 for the
        // inactive ones.
        for (int i = 0; i < caso.activos; ++i) {
            const QString numero = QStringLiteral("6000000%1").arg(i, 2, 10, QLatin1Char('0'));
            Añadir_Movil(numero);
            if (esperados.size() < caso.esperados)
                esperados.append(numero);
        }
        // A fresh server per case, so its received messages hold only this case's alert.
        tipo_servidores_en_marcha servidores(_DIRECCION, Escenario());
        ASSERT_TRUE(servidores.escuchando);
        auto logica = Crear_Logica();
        Alerta_Completa(*logica);

        const std::int32_t id = logica->Alerta_Activa().id_alerta;
        // One delivery row per number sent, and the follow-up entry carries the same count.
        EXPECT_EQ(Entero(QStringLiteral("SELECT COUNT(*) FROM AL_LDAlertas WHERE id_alerta = ?"), {id}),
                  caso.esperados);
        const QList<QJsonObject> recibidos = servidores.Mensajes("recibido");
        ASSERT_EQ(recibidos.size(), 1);
        EXPECT_EQ(recibidos[0].value(QStringLiteral("codigo")).toInt(), 2301);
        EXPECT_EQ(recibidos[0].value(QStringLiteral("id_alerta_en_PC")).toInt(), id);
        EXPECT_EQ(Numeros_Mensaje(recibidos[0]), esperados);
        ASSERT_EQ(logica->Alertas_Pendientes().size(), 1);
        EXPECT_EQ(logica->Alertas_Pendientes()[0].numero_de_numeros, caso.esperados);
    }
}

// La lista de destinatarios cambia entre dos alertas de la misma consola: cada alerta va a la
// lista del momento, ni a un móvil quitado ni sin uno añadido.
TEST_F(Logica_Main_Prueba, CadaAlertaVaALaListaDelMomento)
{
    // The second alert goes to 600000002 and to the newly added 600000004. The deleted mobile and
    // the one turned off are dropped, so each alert uses the list as it stands when sent.
    tipo_servidores_en_marcha servidores(_DIRECCION, Escenario());
    ASSERT_TRUE(servidores.escuchando);
    const std::int32_t quitado = Añadir_Movil(QStringLiteral("600000001"));
    Añadir_Movil(QStringLiteral("600000002"));
    const std::int32_t apagado = Añadir_Movil(QStringLiteral("600000003"));
    auto logica = Crear_Logica();
    Alerta_Completa(*logica);

    ASSERT_TRUE(bd().Eliminar_T_AL_Moviles_a_Llamar(quitado, true));
    tipo_al_moviles_a_llamar movil = bd().Consulta_T_AL_Moviles_a_Llamar(apagado);
    movil.activado = 0;
    ASSERT_TRUE(bd().Insertar_T_AL_Moviles_a_Llamar(movil, true));
    Añadir_Movil(QStringLiteral("600000004"));
    // Lifts the one-minute block so the second alert can go out at once.
    logica->T_Permitir_Nueva_AlertaTimer();
    Alerta_Completa(*logica);

    const QList<QJsonObject> recibidos = servidores.Mensajes("recibido");
    ASSERT_EQ(recibidos.size(), 2);
    EXPECT_EQ(
        Numeros_Mensaje(recibidos[0]),
        (QStringList{QStringLiteral("600000001"), QStringLiteral("600000002"), QStringLiteral("600000003")}));
    EXPECT_EQ(Numeros_Mensaje(recibidos[1]),
              (QStringList{QStringLiteral("600000002"), QStringLiteral("600000004")}));
    EXPECT_EQ(Entero(QStringLiteral("SELECT COUNT(*) FROM AL_LDAlertas WHERE id_alerta = ?"),
                     {logica->Alerta_Activa().id_alerta}),
              2);
}

TEST_F(Logica_Main_Prueba, ConDatosIncompletosSoloSeAnota)
{
    struct tipo_caso {
        const char *nombre;
        // Member pointer to the client field to clear, or null when the case clears the PC number
        // instead.
        QString tipo_vg_datos_cliente::*campo_cliente;
        bool numero_del_pc;
        tipo_resultado_alerta resultado; // lo que contesta `orvalis --alerta`
    };
    const tipo_caso casos[] = {
        {"dirección vacía", &tipo_vg_datos_cliente::direccion, false,
         tipo_resultado_alerta::Anotada_sin_Enviar},
        {"nombre vacío", &tipo_vg_datos_cliente::nombre, false, tipo_resultado_alerta::Anotada_sin_Enviar},
        {"sin número del PC", nullptr, true, tipo_resultado_alerta::Sin_Registrar},
    };
    tipo_servidores_en_marcha servidores(_DIRECCION, Escenario());
    ASSERT_TRUE(servidores.escuchando);
    Añadir_Movil(QStringLiteral("600111222"));
    for (const tipo_caso &caso : casos) {
        SCOPED_TRACE(caso.nombre);
        Fijar_Identidad_PC();
        if (caso.campo_cliente != nullptr)
            (vg_datos_cliente.*caso.campo_cliente).clear();
        if (caso.numero_del_pc)
            vg_datos_movil.numero_de_movil.numero_nacional.clear();
        efectos.cajones.clear();
        const int antes = Entero(QStringLiteral("SELECT COUNT(*) FROM AL_Alertas"));
        auto logica = Crear_Logica();
        // Each case records exactly one new alert, stored with state -1 and no delivery rows. No
        // worker starts and no drawer opens, yet the one-minute block does start, so the next
        // click adds nothing.
        EXPECT_EQ(logica->L_AlertaClick(), caso.resultado);
        EXPECT_EQ(Entero(QStringLiteral("SELECT COUNT(*) FROM AL_Alertas")), antes + 1);
        EXPECT_EQ(
            Entero(QStringLiteral("SELECT FIRST 1 estado_alerta FROM AL_Alertas ORDER BY id_alerta DESC")),
            -1);
        EXPECT_EQ(Entero(QStringLiteral("SELECT COUNT(*) FROM AL_LDAlertas")), 0);
        EXPECT_FALSE(logica->Temporizador(T_Fin_Hilo_Alerta).activo);
        EXPECT_TRUE(efectos.cajones.isEmpty());
        EXPECT_TRUE(logica->Temporizador(T_Permitir_Nueva_Alerta).activo);
        // La siguiente, en el minuto, se rechaza.
        logica->L_AlertaClick();
        EXPECT_EQ(Entero(QStringLiteral("SELECT COUNT(*) FROM AL_Alertas")), antes + 1);
    }
    // Across all cases the server received no message at all.
    EXPECT_TRUE(servidores.Codigos_Recibidos().isEmpty());
}

TEST_F(Logica_Main_Prueba, ElCajonSoloConImpresora)
{
    tipo_servidores_en_marcha servidores(_DIRECCION, Escenario());
    ASSERT_TRUE(servidores.escuchando);
    // Neither the placeholder text nor an empty printer name opens the drawer, even for an alert
    // that is sent.
    for (const QString &impresora : {QStringLiteral("NO tengo impresora POS"), QString()}) {
        vg_configuracion_alerta_pc.nombre_impresora_POS = impresora;
        auto logica = Crear_Logica();
        Alerta_Completa(*logica);
        EXPECT_TRUE(efectos.cajones.isEmpty()) << impresora.toStdString();
    }
}

TEST_F(Logica_Main_Prueba, RespuestaDelServidorAUnaAlerta)
{
    struct tipo_caso {
        const char *nombre;
        const char *direccion;
        bool rechazar_fecha;
        std::int16_t estado;
        int en_seguimiento;
        int en_reenvio;
        bool alcanzado; // lo que la conversación dice al estado de la alarma
    };
    // 3201 is the accepted reply: the alert is delivered and enters follow-up. 3205 rejects the
    // date: the server was reached but the alert stays undelivered and is not resent. With no
    // server the alert goes to the resend queue.
    const tipo_caso casos[] = {
        {"3201", _DIRECCION, false, _ESTADO_ALERTA__ENTREGADA_A_SERVIDOR_ALERTA, 1, 0, true},
        {"3205", _DIRECCION, true, _ESTADO_ALERTA__NO_ENTREGADA_A_SERVIDOR_ALERTA, 0, 0, true},
        {"sin servidor", _SIN_SERVIDOR, false, _ESTADO_ALERTA__NO_ENTREGADA_A_SERVIDOR_ALERTA, 0, 1, false},
    };
    const QStringList numeros{QStringLiteral("600111222"), QStringLiteral("600333444")};
    for (const QString &numero : numeros)
        Añadir_Movil(numero);
    for (const tipo_caso &caso : casos) {
        SCOPED_TRACE(caso.nombre);
        Borrar_Alertas();
        tipo_escenario escenario = Escenario();
        escenario.rechazar_fecha = caso.rechazar_fecha;
        tipo_servidores_en_marcha servidores(_DIRECCION, escenario);
        ASSERT_TRUE(servidores.escuchando);
        // Both addresses point to the case's address, so in the no-server case neither can answer.
        Fijar_Direcciones(QString::fromLatin1(caso.direccion), QString::fromLatin1(caso.direccion));
        efectos.lineas.clear();
        efectos.conversaciones.clear();
        // The effect records are reset per case, so each check sees only this alert's
        // conversation.
        efectos.servidores = {};
        auto logica = Crear_Logica();
        EXPECT_EQ(logica->L_AlertaClick(), tipo_resultado_alerta::Lanzada);
        // Dentro del minuto, la pulsación no lanza otra.
        EXPECT_EQ(logica->L_AlertaClick(), tipo_resultado_alerta::Bloqueada);
        ASSERT_TRUE(Esperar_Fin_Hilo(*logica, T_Fin_Hilo_Alerta, &Logica_Main::T_Fin_Hilo_AlertaTimer));
        EXPECT_EQ(efectos.conversaciones, QList<bool>{caso.alcanzado});
        // Un 3205 es una respuesta del servidor, pero la alarma no está armada: el reloj.
        EXPECT_EQ(efectos.servidores.fecha_rechazada, caso.rechazar_fecha);
        EXPECT_EQ(efectos.servidores.direcciones[0],
                  caso.alcanzado ? tipo_direccion_estado::Responde : tipo_direccion_estado::No_Responde);

        const std::int32_t id = logica->Alerta_Activa().id_alerta;
        EXPECT_EQ(Entero(QStringLiteral("SELECT estado_alerta FROM AL_Alertas WHERE id_alerta = ?"), {id}),
                  caso.estado);
        ASSERT_EQ(logica->Alertas_Pendientes().size(), caso.en_seguimiento);
        ASSERT_EQ(logica->Alertas_Antiguas().size(), caso.en_reenvio);
        if (caso.en_seguimiento > 0) {
            const tipo_alertas_pendientes &entrada = logica->Alertas_Pendientes()[0];
            EXPECT_EQ(entrada.alerta.id_alerta, id);
            EXPECT_EQ(entrada.numero_de_numeros, 2);
            EXPECT_EQ(entrada.veces_pedida_confirmacion, 0);
            EXPECT_NE(bd().Consulta_T_AL_Alertas(id).fecha_hora_servidor_UTC_alerta, 0);
            // La primera pregunta por sus entregas, adelantada: a los 10 s.
            EXPECT_TRUE(logica->Temporizador(T_Solicitar_Estado_Alertas_Entregadas).activo);
            // The first delivery question is brought forward to 10 s, and no early question has
            // been asked yet.
            EXPECT_EQ(logica->Temporizador(T_Solicitar_Estado_Alertas_Entregadas).intervalo, 10000);
            EXPECT_EQ(logica->Preguntas_Adelantadas(id), 0);
            EXPECT_EQ(logica->Posicion_Tratada(), -1);
        }
        if (caso.en_reenvio > 0) {
            const tipo_alertas_pendientes &entrada = logica->Alertas_Antiguas()[0];
            EXPECT_EQ(entrada.alerta.id_alerta, id);
            EXPECT_EQ(
                QStringList(entrada.numeros.begin(), entrada.numeros.begin() + entrada.numero_de_numeros),
                numeros);
            EXPECT_TRUE(logica->Temporizador(T_Envio_Alertas_Antiguas).activo);
            // A failed send schedules the resend batch in 5 s and logs that wait.
            EXPECT_EQ(logica->Temporizador(T_Envio_Alertas_Antiguas).intervalo, 5000);
            EXPECT_TRUE(
                efectos.lineas.contains(QStringLiteral("próximo envío de alertas antiguas(segundos): 5")));
        } else {
            EXPECT_FALSE(logica->Temporizador(T_Envio_Alertas_Antiguas).activo);
        }
        // Once the end timer has been handled, no worker of any kind is left in any case.
        EXPECT_FALSE(logica->Hay_Hilos());
    }
}

// Una base que no deja escribir alertas: la alerta sale igual, con clave provisional, y se
// guarda entera cuando la base vuelve a responder.
TEST_F(Logica_Main_Prueba, UnaAlertaQueNoSePuedeGuardarSaleIgual)
{
    tipo_servidores_en_marcha servidores(_DIRECCION, Escenario_Alerta_Cortada());
    ASSERT_TRUE(servidores.escuchando);
    Añadir_Movil(QStringLiteral("600111222"));
    Añadir_Movil(QStringLiteral("600333444"));
    // An existing stored alert. The unsaved alert's provisional key is one past it, so the logic
    // numbers it without the database.
    const std::int32_t anterior = Añadir_Alerta(_ESTADO_ALERTA__ENTREGADA_A_SERVIDOR_ALERTA, {});
    ASSERT_NO_FATAL_FAILURE(Rechazar_Alertas(true));
    auto logica = Crear_Logica();
    QList<bool> escrituras;
    // Records whether each database write succeeded, in order. The click must report a failed
    // write right away, before the worker ends.
    bd().Escritura_Terminada = [&escrituras](bool correcta) { escrituras.append(correcta); };
    logica->L_AlertaClick();
    // La base que no guarda se sabe en cuanto falla la escritura (el estado de la alarma).
    ASSERT_FALSE(escrituras.isEmpty());
    EXPECT_FALSE(escrituras.last());
    const std::int32_t provisional = logica->Alerta_Activa().id_alerta;
    EXPECT_EQ(provisional, anterior + 1);
    EXPECT_EQ(efectos.cajones.size(), 1);
    ASSERT_TRUE(Esperar_Fin_Hilo(*logica, T_Fin_Hilo_Alerta, &Logica_Main::T_Fin_Hilo_AlertaTimer));
    const QList<QJsonObject> recibidos = servidores.Mensajes("recibido");
    ASSERT_EQ(recibidos.size(), 1);
    EXPECT_EQ(recibidos[0].value(QStringLiteral("id_alerta_en_PC")).toInt(), provisional);
    EXPECT_EQ(Numeros_Mensaje(recibidos[0]).size(), 2);
    // Sigue sin poder guardarse: queda en memoria, en la cola de reenvío.
    EXPECT_EQ(logica->Alertas_Sin_Guardar(), 1);
    // The alert was sent but its reply was cut, so it waits both to be saved and to be resent.
    ASSERT_EQ(logica->Alertas_Antiguas().size(), 1);
    EXPECT_EQ(logica->Alertas_Antiguas()[0].alerta.id_alerta, provisional);

    // La base vuelve: el reenvío la guarda con su clave y sus filas de entrega.
    ASSERT_NO_FATAL_FAILURE(Rechazar_Alertas(false));
    // With the trigger gone, the resend timer first saves the alert under its provisional key with
    // one delivery row per number. It then launches the batch that delivers it.
    logica->T_Envio_Alertas_AntiguasTimer();
    EXPECT_TRUE(escrituras.last());
    // Clears the callback so later writes no longer touch the local list.
    bd().Escritura_Terminada = nullptr;
    EXPECT_EQ(logica->Alertas_Sin_Guardar(), 0);
    EXPECT_EQ(Entero(QStringLiteral("SELECT COUNT(*) FROM AL_LDAlertas WHERE id_alerta = ?"), {provisional}),
              2);
    ASSERT_TRUE(Esperar_Fin_Hilo(*logica, T_Fin_Hilo_Envio_Alertas_Antiguas,
                                 &Logica_Main::T_Fin_Hilo_Envio_Alertas_AntiguasTimer));
    EXPECT_EQ(
        Entero(QStringLiteral("SELECT estado_alerta FROM AL_Alertas WHERE id_alerta = ?"), {provisional}),
        _ESTADO_ALERTA__ENTREGADA_A_SERVIDOR_ALERTA);
    // La siguiente alerta no reutiliza la clave provisional.
    logica->T_Permitir_Nueva_AlertaTimer();
    // The next alert takes provisional + 1, so the key used while unsaved is not handed out again.
    // Three rows remain in all.
    Alerta_Completa(*logica);
    EXPECT_EQ(logica->Alerta_Activa().id_alerta, provisional + 1);
    EXPECT_EQ(bd().Consulta_T_AL_Alertas(provisional).estado_alerta,
              _ESTADO_ALERTA__ENTREGADA_A_SERVIDOR_ALERTA);
    EXPECT_EQ(Entero(QStringLiteral("SELECT COUNT(*) FROM AL_Alertas")), 3);
}

// Critical messages captured while Cerrar runs. The handler is installed just around the call and
// the previous one is put back.
QStringList vg_criticos;
void Guardar_Critico(QtMsgType tipo, const QMessageLogContext &, const QString &mensaje)
{
    if (tipo == QtCriticalMsg)
        vg_criticos.append(mensaje);
}

// La confirmación de la alerta llegó a la base pero se dio por fallida (la conexión con el
// servidor, cortada en medio): volver a guardarla encuentra su fila, no choca con ella, y el
// estado que da el servidor queda guardado.
TEST_F(Logica_Main_Prueba, UnaAlertaQueSeGuardoSinSaberloSeVuelveAGuardarSobreSuFila)
{
    tipo_servidores_en_marcha servidores(_DIRECCION, Escenario_Alerta_Cortada());
    ASSERT_TRUE(servidores.escuchando);
    Añadir_Movil(QStringLiteral("600111222"));
    Añadir_Movil(QStringLiteral("600333444"));
    ASSERT_NO_FATAL_FAILURE(Rechazar_Alertas(true));
    auto logica = Crear_Logica();
    logica->L_AlertaClick();
    ASSERT_TRUE(Esperar_Fin_Hilo(*logica, T_Fin_Hilo_Alerta, &Logica_Main::T_Fin_Hilo_AlertaTimer));
    ASSERT_EQ(logica->Alertas_Sin_Guardar(), 1);
    const std::int32_t clave = logica->Alerta_Activa().id_alerta;

    // La escritura que sí llegó: la misma alerta con sus entregas, tal como salió.
    ASSERT_NO_FATAL_FAILURE(Rechazar_Alertas(false));
    // A copy of the alert as it left, stored by the test with undelivered state and two pending
    // deliveries, as if the failed write had reached the database.
    tipo_al_alertas llegada = logica->Alerta_Activa();
    llegada.estado_alerta = _ESTADO_ALERTA__NO_ENTREGADA_A_SERVIDOR_ALERTA;
    std::vector<tipo_al_ldalertas> entregas(2);
    for (std::size_t i = 0; i < entregas.size(); ++i) {
        entregas[i].id_ldalerta = 0;
        entregas[i].propietario = QStringLiteral("Dueño");
        entregas[i].movil = i == 0 ? QStringLiteral("600111222") : QStringLiteral("600333444");
        entregas[i].estado_ldalerta = _ESTADO_LDALERTA__PENDIENTE_AVISO;
    }
    ASSERT_TRUE(bd().Insertar_T_AL_Alertas_con_LDAlertas(llegada, entregas));

    // Saving again finds this row and updates it instead of inserting another. One alert row and
    // two delivery rows remain, and the batch marks the alert delivered.
    logica->T_Envio_Alertas_AntiguasTimer();
    EXPECT_EQ(logica->Alertas_Sin_Guardar(), 0);
    ASSERT_TRUE(Esperar_Fin_Hilo(*logica, T_Fin_Hilo_Envio_Alertas_Antiguas,
                                 &Logica_Main::T_Fin_Hilo_Envio_Alertas_AntiguasTimer));
    EXPECT_EQ(Entero(QStringLiteral("SELECT COUNT(*) FROM AL_Alertas WHERE id_alerta = ?"), {clave}), 1);
    EXPECT_EQ(Entero(QStringLiteral("SELECT COUNT(*) FROM AL_LDAlertas WHERE id_alerta = ?"), {clave}), 2);
    EXPECT_EQ(bd().Consulta_T_AL_Alertas(clave).estado_alerta, _ESTADO_ALERTA__ENTREGADA_A_SERVIDOR_ALERTA);

    vg_criticos.clear();
    const QtMessageHandler anterior = qInstallMessageHandler(Guardar_Critico);
    logica->Cerrar();
    qInstallMessageHandler(anterior);
    // Nothing is left unsaved when closing, so no critical line about it is logged.
    EXPECT_TRUE(vg_criticos.filter(QStringLiteral("sin guardar al cerrar")).isEmpty())
        << vg_criticos.join(QLatin1Char('\n')).toStdString();
}

// El cierre intenta por última vez guardar las alertas enviadas sin guardar. La que sigue sin
// poder guardarse queda en el registro, como crítica, con sus momentos y sus números.
TEST_F(Logica_Main_Prueba, AlCerrarLasAlertasSinGuardarSeGuardanOSeAnotan)
{
    tipo_servidores_en_marcha servidores(_DIRECCION, Escenario_Alerta_Cortada());
    ASSERT_TRUE(servidores.escuchando);
    Añadir_Movil(QStringLiteral("600111222"));
    Añadir_Movil(QStringLiteral("600333444"));
    // Two passes with the same servers. In the first the database recovers before Cerrar and the
    // alert is saved with two delivery rows. In the second it stays blocked, and the alert goes to
    // the log as one critical line.
    for (const bool base_responde : {true, false}) {
        SCOPED_TRACE(base_responde ? "la base vuelve a responder" : "la base sigue sin responder");
        ASSERT_NO_FATAL_FAILURE(Rechazar_Alertas(true));
        auto logica = Crear_Logica();
        logica->L_AlertaClick();
        const std::int32_t provisional = logica->Alerta_Activa().id_alerta;
        ASSERT_TRUE(Esperar_Fin_Hilo(*logica, T_Fin_Hilo_Alerta, &Logica_Main::T_Fin_Hilo_AlertaTimer));
        ASSERT_EQ(logica->Alertas_Sin_Guardar(), 1);
        if (base_responde) {
            ASSERT_NO_FATAL_FAILURE(Rechazar_Alertas(false));
        }

        vg_criticos.clear();
        const QtMessageHandler anterior = qInstallMessageHandler(Guardar_Critico);
        logica->Cerrar();
        qInstallMessageHandler(anterior);
        // Either way Cerrar leaves nothing unsaved in memory.
        EXPECT_EQ(logica->Alertas_Sin_Guardar(), 0);
        EXPECT_EQ(
            Entero(QStringLiteral("SELECT COUNT(*) FROM AL_LDAlertas WHERE id_alerta = ?"), {provisional}),
            base_responde ? 2 : 0);
        const QStringList anotadas = vg_criticos.filter(QStringLiteral("sin guardar al cerrar"));
        if (base_responde) {
            EXPECT_TRUE(anotadas.isEmpty()) << anotadas.join(QLatin1Char('\n')).toStdString();
        } else {
            ASSERT_EQ(anotadas.size(), 1) << vg_criticos.join(QLatin1Char('\n')).toStdString();
            const QString &linea = anotadas.first();
            // The critical line carries the provisional key, state -1, the local moment, the UTC
            // moment derived from ahora and the numbers joined by commas.
            for (const QString &dato :
                 {QStringLiteral("clave provisional %1").arg(provisional), QStringLiteral("estado -1"),
                  QStringLiteral("momento local 2026-03-14 10:30:00"),
                  QStringLiteral("momento UTC ") +
                      Fecha_Hora_UTC(ahora).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                  QStringLiteral("números: 600111222, 600333444")})
                EXPECT_TRUE(linea.contains(dato)) << dato.toStdString() << "\n" << linea.toStdString();
            // Dropped here too, so the next pass can create the trigger again.
            ASSERT_NO_FATAL_FAILURE(Rechazar_Alertas(false));
        }
    }
}

// Dos alertas enviadas sin poder guardarse y un nuevo arranque: las claves que recibe el
// servidor no se repiten ni vuelven atrás.
TEST_F(Logica_Main_Prueba, LasClavesDeAlertasSinGuardarNoSeRepitenTrasArrancar)
{
    tipo_servidores_en_marcha servidores(_DIRECCION, Escenario());
    ASSERT_TRUE(servidores.escuchando);
    Añadir_Movil(QStringLiteral("600111222"));
    ASSERT_NO_FATAL_FAILURE(Rechazar_Alertas(true));
    {
        // Two alerts are sent while the database refuses them, and the block is lifted after each.
        // The logic is destroyed at the end of the block with both still unsaved.
        auto logica = Crear_Logica();
        for (int i = 0; i < 2; ++i) {
            ASSERT_NO_FATAL_FAILURE(Alerta_Completa(*logica));
            logica->T_Permitir_Nueva_AlertaTimer();
        }
        EXPECT_EQ(logica->Alertas_Sin_Guardar(), 2);
    } // se cierra sin haberlas podido guardar
    ASSERT_NO_FATAL_FAILURE(Rechazar_Alertas(false));
    auto logica = Crear_Logica();
    ASSERT_NO_FATAL_FAILURE(Alerta_Completa(*logica));
    // The keys the server saw across both runs rise strictly. The third alert is stored as
    // delivered under the key the server got.
    const QList<int> ids = Alertas_Recibidas(servidores);
    ASSERT_EQ(ids.size(), 3);
    EXPECT_LT(ids[0], ids[1]);
    EXPECT_LT(ids[1], ids[2]);
    EXPECT_EQ(logica->Alerta_Activa().id_alerta, ids[2]);
    EXPECT_EQ(bd().Consulta_T_AL_Alertas(ids[2]).estado_alerta, _ESTADO_ALERTA__ENTREGADA_A_SERVIDOR_ALERTA);
}

// El generador nunca vuelve atrás: ni al guardar una alerta que se envió sin poder guardarse
// después de que el generador avanzara (un re-registro), ni cuando una base antigua lo tiene por
// detrás de sus alertas, que no se pisan.
TEST_F(Logica_Main_Prueba, ElGeneradorDeAlertasNoVuelveAtras)
{
    tipo_servidores_en_marcha servidores(_DIRECCION, Escenario());
    ASSERT_TRUE(servidores.escuchando);
    Añadir_Movil(QStringLiteral("600111222"));
    {
        auto logica = Crear_Logica();
        // The generator is moved to 120 after the logic is created, so the alert sent next was
        // numbered before the jump.
        ASSERT_TRUE(bd().Actualizar_Generador(_TABLA_AL_ALERTAS, 120, true));
        ASSERT_NO_FATAL_FAILURE(Rechazar_Alertas(true));
        ASSERT_NO_FATAL_FAILURE(Alerta_Completa(*logica));
        ASSERT_EQ(logica->Alertas_Sin_Guardar(), 1);
        ASSERT_NO_FATAL_FAILURE(Rechazar_Alertas(false));
        // The follow-up timer is enough to retry the save. Afterwards the generator is still at
        // least 120, and the next alert gets a key above 120.
        logica->T_Solicitar_Estado_Alertas_EntregadasTimer(); // la guarda
        ASSERT_EQ(logica->Alertas_Sin_Guardar(), 0);
        EXPECT_GE(Generador_Alertas(), 120);
        logica->T_Permitir_Nueva_AlertaTimer();
        ASSERT_NO_FATAL_FAILURE(Alerta_Completa(*logica));
        EXPECT_GT(logica->Alerta_Activa().id_alerta, 120);
    }

    // Una base cuyo generador se quedó por detrás de sus alertas.
    const int alertas = Entero(QStringLiteral("SELECT COUNT(*) FROM AL_Alertas"));
    const int mayor = Entero(QStringLiteral("SELECT MAX(id_alerta) FROM AL_Alertas"));
    // Resetting the generator to 0 puts it behind the stored alerts. The next alert must still
    // take a key above the largest one, adding exactly one row, and every row ends in state 1.
    ASSERT_TRUE(base.SQL(QStringLiteral("SET GENERATOR GEN_ID_ALERTA TO 0")));
    // Set so the new logic accepts the click.
    vg_datos_enviar_alertas.permitir_nueva_alerta_real = true;
    auto logica = Crear_Logica();
    ASSERT_NO_FATAL_FAILURE(Alerta_Completa(*logica));
    EXPECT_GT(logica->Alerta_Activa().id_alerta, mayor);
    EXPECT_EQ(Entero(QStringLiteral("SELECT COUNT(*) FROM AL_Alertas")), alertas + 1);
    EXPECT_EQ(Entero(QStringLiteral("SELECT COUNT(*) FROM AL_Alertas WHERE estado_alerta = 1")), alertas + 1);
}

// El trabajador de una alerta acaba y, antes de que se tome su resultado, llega la siguiente
// pulsación: el resultado de la primera se toma antes de que la segunda ocupe su lugar. El
// servidor con guion tiene su propio hilo: la prueba espera al trabajador sin atender el bucle
// de eventos, que es donde llegaría su fin.
TEST_F(Logica_Main_Prueba, UnaAlertaTrasOtraCuyoTrabajadorAcaboSinTomarSuResultado)
{
    struct tipo_caso {
        const char *nombre;
        const char *direccion;
        bool sin_guardar;
        // When false, the first alert is expected in the resend queue instead of follow-up.
        bool en_seguimiento; // si no, en la cola de reenvío
    };
    const tipo_caso casos[] = {
        {"aceptada", _DIRECCION_GUION, false, true},
        {"sin servidor", _SIN_SERVIDOR, false, false},
        {"aceptada sin poder guardarse", _DIRECCION_GUION, true, true},
    };
    Añadir_Movil(QStringLiteral("600111222"));
    for (const tipo_caso &caso : casos) {
        SCOPED_TRACE(caso.nombre);
        Fijar_Direcciones(QString::fromLatin1(caso.direccion), QString::fromLatin1(caso.direccion));
        if (caso.sin_guardar) {
            ASSERT_NO_FATAL_FAILURE(Rechazar_Alertas(true));
        }
        vg_datos_enviar_alertas.permitir_nueva_alerta_real = true;
        auto logica = Crear_Logica_Viendo_Hilos();
        {
            std::optional<tipo_servidor_guion> servidor;
            // Both pointers refer to the same constant array, so comparing them tells the cases
            // apart.
            if (caso.direccion == _DIRECCION_GUION)
                servidor.emplace(
                    _DIRECCION_GUION, _PUERTO_EXTERNO__SERVIDOR_ALERTAS,
                    Contestar_Recepcion(_MENSAJE_DE_SERVIDOR_ALERTA_A_CLIENTE_ALERTA_PC__ALERTA_RECIBIDA));
            logica->L_AlertaClick();
            // Waits on the worker thread directly, without processing events, so the logic has not
            // handled its finish when the second click comes.
            ASSERT_TRUE(ultimo_hilo->wait(30000));
        }
        const std::int32_t primera = logica->Alerta_Activa().id_alerta;
        // 61 s later, with the block lifted, the second click finds no server, because the
        // scripted one was destroyed with its block.
        ahora = ahora.addSecs(61);
        logica->T_Permitir_Nueva_AlertaTimer();
        logica->L_AlertaClick(); // sin servidor que la escuche
        EXPECT_NE(logica->Alerta_Activa().id_alerta, primera);
        // The first alert's result was taken before the second took its place. Accepted alerts are
        // in follow-up, and the unreached one is in the resend queue.
        EXPECT_EQ(Contiene(logica->Alertas_Pendientes(), primera), caso.en_seguimiento);
        EXPECT_EQ(Contiene(logica->Alertas_Antiguas(), primera), !caso.en_seguimiento);
        if (caso.sin_guardar) {
            ASSERT_TRUE(Esperar_Fin_Hilo(*logica, T_Fin_Hilo_Alerta, &Logica_Main::T_Fin_Hilo_AlertaTimer));
            // Both alerts are now unsaved: the first was accepted but refused by the database, and
            // the second failed the same way.
            EXPECT_EQ(logica->Alertas_Sin_Guardar(), 2);
            ASSERT_NO_FATAL_FAILURE(Rechazar_Alertas(false));
        } else {
            EXPECT_EQ(bd().Consulta_T_AL_Alertas(primera).estado_alerta,
                      caso.en_seguimiento ? _ESTADO_ALERTA__ENTREGADA_A_SERVIDOR_ALERTA
                                          : _ESTADO_ALERTA__NO_ENTREGADA_A_SERVIDOR_ALERTA);
        }
    }
}

// Un lote de reenvío que ya acabó se toma antes de volver a enviar: el siguiente no lleva otra
// vez las mismas alertas.
TEST_F(Logica_Main_Prueba, UnLoteQueAcaboSeTomaAntesDelSiguiente)
{
    // The stored undelivered alert is loaded as old at start-up, and both addresses point to the
    // scripted server.
    Fijar_Direcciones(QString::fromLatin1(_DIRECCION_GUION), QString::fromLatin1(_DIRECCION_GUION));
    const std::int32_t antigua = Añadir_Alerta(-1, {{QStringLiteral("600000001"), -1}});
    auto logica = Crear_Logica_Viendo_Hilos();
    {
        tipo_servidor_guion servidor(
            _DIRECCION_GUION, _PUERTO_EXTERNO__SERVIDOR_ALERTAS,
            Contestar_Recepcion(
                _MENSAJE_DE_SERVIDOR_ALERTA_A_CLIENTE_ALERTA_PC__ALERTAS_ATRASADAS_RECIBIDAS));
        ASSERT_TRUE(servidor.listo);
        // Sends a batch with the old alert, then waits on its thread without handling events.
        logica->T_Envio_Alertas_AntiguasTimer();
        ASSERT_TRUE(ultimo_hilo->wait(30000));
    }
    // The second pulse must first take the finished batch. The queue empties, no second worker
    // starts, and the alert moves to follow-up as delivered.
    logica->T_Envio_Alertas_AntiguasTimer();
    EXPECT_TRUE(logica->Alertas_Antiguas().isEmpty());
    EXPECT_FALSE(logica->Hay_Hilos()) << "otro lote con las mismas alertas";
    EXPECT_FALSE(logica->Temporizador(T_Fin_Hilo_Envio_Alertas_Antiguas).activo);
    EXPECT_EQ(bd().Consulta_T_AL_Alertas(antigua).estado_alerta, _ESTADO_ALERTA__ENTREGADA_A_SERVIDOR_ALERTA);
    ASSERT_EQ(logica->Alertas_Pendientes().size(), 1);
    EXPECT_EQ(logica->Alertas_Pendientes()[0].alerta.id_alerta, antigua);
}

// El resultado de un trabajador se toma en cuanto acaba, sin esperar al tic del temporizador.
TEST_F(Logica_Main_Prueba, ElResultadoSeTomaEnCuantoAcabaElTrabajador)
{
    tipo_servidores_en_marcha servidores(_DIRECCION, Escenario());
    ASSERT_TRUE(servidores.escuchando);
    Añadir_Movil(QStringLiteral("600111222"));
    auto logica = Crear_Logica();
    logica->L_AlertaClick();
    const std::int32_t id = logica->Alerta_Activa().id_alerta;
    QElapsedTimer reloj;
    reloj.start();
    // Only event processing, with no timer handler, so the logic must take the result from the
    // thread's finish alone.
    while (logica->Temporizador(T_Fin_Hilo_Alerta).activo && reloj.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(logica->Temporizador(T_Fin_Hilo_Alerta).activo);
    EXPECT_EQ(efectos.conversaciones_terminadas, 1);
    EXPECT_FALSE(logica->Hay_Hilos());
    EXPECT_TRUE(Contiene(logica->Alertas_Pendientes(), id));
    EXPECT_EQ(bd().Consulta_T_AL_Alertas(id).estado_alerta, _ESTADO_ALERTA__ENTREGADA_A_SERVIDOR_ALERTA);
}

// Lo que adelanta la primera alerta no habla con el servicio: la única conexión que atiende su
// servidor (uno que atiende una sola) es la de la alerta, con su 2301. Sin nada adelantado, la
// alerta sale igual. El trabajador que adelanta lo que paga el primero se arranca una sola vez,
// no tras cada alerta.
TEST_F(Logica_Main_Prueba, LoQueAdelantaLaPrimeraAlertaNoHablaConElServicio)
{
    const QString direccion = QString::fromLatin1(_DIRECCION_UNA_CONEXION);
    Fijar_Direcciones(direccion, direccion);
    Añadir_Movil(QStringLiteral("600111222"));
    const struct {
        const char *nombre;
        bool preparar;
    } casos[] = {{"preparada", true}, {"sin preparar", false}};
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // Built without a worker factory, so the logic uses its own workers against the
        // one-connection server.
        auto logica = std::make_unique<Logica_Main>(bd(), efectos, nullptr, nullptr, tipo_registros_main{},
                                                    [this] { return ahora; });
        std::atomic<int> peticiones{0}, codigo{0};
        std::atomic<qint32> id_recibido{0};
        {
            tipo_servidor_guion servidor(
                _DIRECCION_UNA_CONEXION, _PUERTO_EXTERNO__SERVIDOR_ALERTAS, [&](QTcpSocket &socket) {
                    tipo_memory_stream peticion;
                    if (!Recibir(socket, peticion))
                        return;
                    ++peticiones;
                    const tipo_cabecera_peticion cabecera = Leer_Cabecera_Peticion(peticion);
                    codigo = cabecera.codigo_mensaje;
                    id_recibido = Leer_Alerta(peticion, cabecera.version_conexion).alerta.id_alerta;
                    tipo_memory_stream respuesta;
                    Construir_Fecha_Recepcion(
                        respuesta,
                        Cabecera_PC(_MENSAJE_DE_SERVIDOR_ALERTA_A_CLIENTE_ALERTA_PC__ALERTA_RECIBIDA),
                        1700000500);
                    Enviar(socket, respuesta);
                });
            ASSERT_TRUE(servidor.listo);
            // The flag decides whether FormCreate starts the warm-up worker. When it does, the
            // worker must connect without sending anything to the service, leaving the single
            // connection for the alert.
            logica->FormCreate(caso.preparar);
            tipo_hilo_calentamiento *const calentamiento = logica->Calentamiento();
            ASSERT_EQ(calentamiento != nullptr, caso.preparar);
            if (calentamiento) {
                ASSERT_TRUE(Esperar_Fin(*calentamiento));
                EXPECT_TRUE(calentamiento->Conectado());
            }
            Alerta_Completa(*logica);
            // Tras la alerta se prepara la siguiente, sin otro trabajador que adelante si ya lo hubo.
            if (calentamiento) {
                // After the alert the same warm-up object is kept.
                EXPECT_EQ(logica->Calentamiento(), calentamiento);
            }
        }
        // In both cases there is exactly one request: the 2301 for the active alert.
        EXPECT_EQ(peticiones.load(), 1);
        EXPECT_EQ(codigo.load(), 2301);
        EXPECT_EQ(id_recibido.load(), logica->Alerta_Activa().id_alerta);
        EXPECT_EQ(bd().Consulta_T_AL_Alertas(logica->Alerta_Activa().id_alerta).estado_alerta,
                  _ESTADO_ALERTA__ENTREGADA_A_SERVIDOR_ALERTA);
        logica->Cerrar();
        EXPECT_FALSE(logica->Hay_Hilos());
    }
}

// El cierre llega con la respuesta a la alerta ya recibida y aún sin tomar: se guarda, y la
// alerta no vuelve a salir como antigua en el próximo arranque.
TEST_F(Logica_Main_Prueba, AlCerrarSeTomaLaRespuestaYaRecibida)
{
    Fijar_Direcciones(QString::fromLatin1(_DIRECCION_GUION), QString::fromLatin1(_DIRECCION_GUION));
    Añadir_Movil(QStringLiteral("600111222"));
    auto logica = Crear_Logica_Viendo_Hilos();
    {
        tipo_servidor_guion servidor(
            _DIRECCION_GUION, _PUERTO_EXTERNO__SERVIDOR_ALERTAS,
            Contestar_Recepcion(_MENSAJE_DE_SERVIDOR_ALERTA_A_CLIENTE_ALERTA_PC__ALERTA_RECIBIDA));
        ASSERT_TRUE(servidor.listo);
        logica->L_AlertaClick();
        // The reply has arrived and the thread has ended, but the logic has not handled it when
        // Cerrar runs.
        ASSERT_TRUE(ultimo_hilo->wait(30000));
    }
    const std::int32_t id = logica->Alerta_Activa().id_alerta;

    logica->Cerrar();
    EXPECT_FALSE(logica->Hay_Hilos());
    const tipo_al_alertas guardada = bd().Consulta_T_AL_Alertas(id);
    EXPECT_EQ(guardada.estado_alerta, _ESTADO_ALERTA__ENTREGADA_A_SERVIDOR_ALERTA);
    EXPECT_NE(guardada.fecha_hora_servidor_UTC_alerta, 0);
    // A new logic over the same database does not reload the alert as an old one.
    EXPECT_FALSE(Contiene(Crear_Logica()->Alertas_Antiguas(), id));
}

// Tras un re-registro las colas salen de la base: la alerta que nunca llegó al servidor sale
// con su clave nueva, las del histórico vaciado no se preguntan más, lo que trae un lote de la
// numeración vieja no se toma y la siguiente alerta sigue a la movida.
TEST_F(Logica_Main_Prueba, TrasUnReRegistroLasColasSalenDeLaBase)
{
    tipo_escenario escenario = Escenario();
    // The 2303 batch reply is delayed, so the batch is still running when the renumbering happens.
    escenario.fallos.append({QStringLiteral("alertas"), 2303, tipo_clase_fallo::retraso, 1.0, 0, 64, 1});
    tipo_servidores_en_marcha servidores(_DIRECCION, escenario);
    ASSERT_TRUE(servidores.escuchando);
    Añadir_Movil(QStringLiteral("600000001"));
    const std::int32_t antigua = Añadir_Alerta(-1, {{QStringLiteral("600000001"), -1}});
    const std::int32_t seguida = Añadir_Alerta(1, {{QStringLiteral("600000002"), 2}});
    auto logica = Crear_Logica();
    ASSERT_EQ(logica->Alertas_Antiguas().size(), 1);
    ASSERT_EQ(logica->Alertas_Pendientes().size(), 1);
    logica->T_Envio_Alertas_AntiguasTimer(); // un lote con la clave vieja, que tarda

    // El registro confirma su transacción y avisa a la consola.
    QList<QPair<std::int32_t, std::int32_t>> movidas;
    // Renumbering from 120 moves the undelivered alert to 121, clears the other history and
    // returns the moves. The commit comes before Alertas_Renumeradas reloads the queues from the
    // database.
    ASSERT_TRUE(bd().Vaciar_Alertas_para_Nueva_Numeracion(120, movidas));
    ASSERT_TRUE(bd().Conexion().Commit());
    ASSERT_EQ(movidas, (QList<QPair<std::int32_t, std::int32_t>>{{antigua, 121}}));
    logica->Alertas_Renumeradas();
    ASSERT_EQ(logica->Alertas_Antiguas().size(), 1);
    EXPECT_EQ(logica->Alertas_Antiguas()[0].alerta.id_alerta, 121);
    EXPECT_EQ(logica->Alertas_Antiguas()[0].numeros[0], QStringLiteral("600000001"));
    EXPECT_TRUE(logica->Alertas_Pendientes().isEmpty());
    EXPECT_FALSE(logica->Temporizador(T_Solicitar_Estado_Alertas_Entregadas).activo);

    // The batch sent with the old key ends, and its result is not applied. The old rows are gone,
    // 121 still waits to be resent, and nothing enters follow-up.
    ASSERT_TRUE(Esperar_Fin_Hilo(*logica, T_Fin_Hilo_Envio_Alertas_Antiguas,
                                 &Logica_Main::T_Fin_Hilo_Envio_Alertas_AntiguasTimer));
    EXPECT_EQ(Entero(QStringLiteral("SELECT COUNT(*) FROM AL_Alertas WHERE id_alerta IN (?, ?)"),
                     {antigua, seguida}),
              0);
    ASSERT_EQ(logica->Alertas_Antiguas().size(), 1);
    EXPECT_TRUE(logica->Alertas_Pendientes().isEmpty());

    // The next batch carries 121 alone and is accepted, so 121 enters follow-up. The next alert
    // then takes 122.
    logica->T_Envio_Alertas_AntiguasTimer();
    ASSERT_TRUE(Esperar_Fin_Hilo(*logica, T_Fin_Hilo_Envio_Alertas_Antiguas,
                                 &Logica_Main::T_Fin_Hilo_Envio_Alertas_AntiguasTimer));
    const QList<QJsonObject> lotes = servidores.Mensajes("recibido");
    ASSERT_EQ(lotes.size(), 2);
    const QJsonArray ultimo_lote = lotes[1].value(QStringLiteral("alertas")).toArray();
    ASSERT_EQ(ultimo_lote.size(), 1);
    EXPECT_EQ(ultimo_lote[0].toObject().value(QStringLiteral("id_alerta")).toInt(), 121);
    EXPECT_EQ(bd().Consulta_T_AL_Alertas(121).estado_alerta, _ESTADO_ALERTA__ENTREGADA_A_SERVIDOR_ALERTA);
    ASSERT_EQ(logica->Alertas_Pendientes().size(), 1);
    EXPECT_EQ(logica->Alertas_Pendientes()[0].alerta.id_alerta, 121);

    Alerta_Completa(*logica);
    EXPECT_EQ(logica->Alerta_Activa().id_alerta, 122);
}

// ---------------------------------------------------------------- seguimiento

TEST(Espera_Estado_Entregas, TablaDeEsperas)
{
    // The wait depends on how many times confirmation was asked. Up to 3 gives 60 s, 4 to 6 five
    // minutes, 7 to 10 ten minutes, and from 11 on one hour.
    const std::pair<int, int> casos[] = {{0, 60000},  {3, 60000},   {4, 300000},   {6, 300000},
                                         {7, 600000}, {10, 600000}, {11, 3600000}, {400, 3600000}};
    for (const auto &[veces, intervalo] : casos)
        EXPECT_EQ(Intervalo_Estado_Entregas(veces), intervalo) << veces;
}

TEST(Espera_Estado_Entregas, EstadosFinales)
{
    // States such as 50 to 55, 90, 99, 199 and -100 are final. -1, 0 to 3 and values such as 56 or
    // 100 are not.
    for (const std::int16_t estado : {-100, 50, 51, 52, 53, 54, 55, 90, 99, 199})
        EXPECT_TRUE(Estado_Entrega_Final(estado)) << estado;
    for (const std::int16_t estado : {-1, 0, 1, 2, 3, 56, 100})
        EXPECT_FALSE(Estado_Entrega_Final(estado)) << estado;
}

TEST_F(Logica_Main_Prueba, EsperasEntrePreguntasPorUnaAlertaQueNoSeEntrega)
{
    tipo_servidores_en_marcha servidores(
        _DIRECCION, Escenario({{QStringLiteral("600111222"), _ESTADO_LDALERTA__INTENTANDO_AVISAR}}));
    ASSERT_TRUE(servidores.escuchando);
    Añadir_Movil(QStringLiteral("600111222"));
    auto logica = Crear_Logica();
    Alerta_Completa(*logica);
    // The first wait is the early 10 s. Each pass asks once and records the next wait and the
    // count.
    QList<int> esperas{logica->Temporizador(T_Solicitar_Estado_Alertas_Entregadas).intervalo / 1000};
    QList<int> veces;
    for (int i = 0; i < 13; ++i) {
        ASSERT_TRUE(logica->Temporizador(T_Solicitar_Estado_Alertas_Entregadas).activo);
        logica->T_Solicitar_Estado_Alertas_EntregadasTimer();
        EXPECT_FALSE(logica->Temporizador(T_Solicitar_Estado_Alertas_Entregadas).activo);
        ASSERT_TRUE(Esperar_Fin_Hilo(*logica, T_Fin_Hilo_Estado_de_Alertas_Entregadas,
                                     &Logica_Main::T_Fin_Hilo_Estado_de_Alertas_EntregadasTimer));
        esperas.append(logica->Temporizador(T_Solicitar_Estado_Alertas_Entregadas).intervalo / 1000);
        veces.append(logica->Alertas_Pendientes()[0].veces_pedida_confirmacion);
    }
    // Las dos preguntas adelantadas (a los 10 y 30 s de la respuesta del servidor) no cuentan:
    // desde la del minuto, las esperas de siempre.
    EXPECT_EQ(esperas, (QList<int>{10, 20, 30, 60, 60, 60, 300, 300, 300, 600, 600, 600, 600, 3600}));
    // After the third question the count is 1 and the wait 60 s. The count reaches 4 at the sixth
    // question (300 s), 7 at the ninth (600 s) and 11 at the thirteenth (3600 s).
    EXPECT_EQ(veces, (QList<int>{0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(Entero(QStringLiteral("SELECT estado_ldalerta FROM AL_LDAlertas")),
              _ESTADO_LDALERTA__INTENTANDO_AVISAR);
    // While a question runs the log shows NO for the next one; afterwards it shows the new wait.
    EXPECT_TRUE(efectos.lineas.contains(
        QStringLiteral("próxima solicitud de estado de entregas de alertas(segundos): NO")));
    EXPECT_TRUE(efectos.lineas.contains(
        QStringLiteral("próxima solicitud de estado de entregas de alertas(segundos): 3600")));
}

// Una alerta real que no llegó al servidor: el lote que por fin la entrega (3203) es su
// respuesta, y sus preguntas adelantadas empiezan entonces. Las alertas que esperaban desde
// antes del arranque van en el mismo lote y siguen con sus esperas de siempre.
TEST_F(Logica_Main_Prueba, ElLoteQueEntregaUnaAlertaRealEmpiezaSusPreguntasAdelantadas)
{
    Añadir_Movil(QStringLiteral("600111222"));
    const std::int32_t antigua = Añadir_Alerta(-1, {{QStringLiteral("600111222"), -1}});
    // El servidor corta la respuesta a la alerta; el móvil sigue "intentando avisar".
    tipo_escenario escenario =
        Escenario({{QStringLiteral("600111222"), _ESTADO_LDALERTA__INTENTANDO_AVISAR}});
    escenario.fallos.append({QStringLiteral("alertas"), 2301, tipo_clase_fallo::corte_a_media_trama});
    tipo_servidores_en_marcha servidores(_DIRECCION, escenario);
    ASSERT_TRUE(servidores.escuchando);
    auto logica = Crear_Logica();
    Alerta_Completa(*logica);
    const std::int32_t real = logica->Alerta_Activa().id_alerta;
    // After the cut reply the old queue holds the alert from before start-up and the real one.
    ASSERT_EQ(logica->Alertas_Antiguas().size(), 2);
    EXPECT_EQ(logica->Preguntas_Adelantadas(real), -1) << "aún no la tiene el servidor";

    logica->T_Envio_Alertas_AntiguasTimer();
    ASSERT_TRUE(Esperar_Fin_Hilo(*logica, T_Fin_Hilo_Envio_Alertas_Antiguas,
                                 &Logica_Main::T_Fin_Hilo_Envio_Alertas_AntiguasTimer));
    ASSERT_EQ(logica->Alertas_Pendientes().size(), 2);
    EXPECT_EQ(logica->Preguntas_Adelantadas(real), 0);
    // Only the real alert gets early questions. The one from before start-up keeps its usual
    // schedule.
    EXPECT_EQ(logica->Preguntas_Adelantadas(antigua), -1);
    EXPECT_EQ(logica->Temporizador(T_Solicitar_Estado_Alertas_Entregadas).intervalo, 10000);
    // La siguiente pregunta es por la real.
    logica->T_Solicitar_Estado_Alertas_EntregadasTimer();
    ASSERT_TRUE(Esperar_Fin_Hilo(*logica, T_Fin_Hilo_Estado_de_Alertas_Entregadas,
                                 &Logica_Main::T_Fin_Hilo_Estado_de_Alertas_EntregadasTimer));
    const QList<QJsonObject> recibidos = servidores.Mensajes("recibido");
    ASSERT_FALSE(recibidos.isEmpty());
    // 2304 is the delivery question, and it goes to the real alert first.
    EXPECT_EQ(recibidos.last().value(QStringLiteral("codigo")).toInt(), 2304);
    EXPECT_EQ(recibidos.last().value(QStringLiteral("id_alerta")).toInt(), real);
    EXPECT_EQ(logica->Preguntas_Adelantadas(real), 1);
    // After the first early question the next one is 20 s away, which is 30 s after the reply.
    EXPECT_EQ(logica->Temporizador(T_Solicitar_Estado_Alertas_Entregadas).intervalo, 20000);
    EXPECT_TRUE(efectos.lineas.contains(
        QStringLiteral("próxima solicitud de estado de entregas de alertas(segundos): 20")));
}

// El acuse de la última alerta real con los servidores de prueba: una alerta que un móvil
// recibe (99) lleva la marca durante media hora o hasta que se abre la consola; otra que ningún
// móvil recibe (todos con su estado final) lleva el aviso. Cada alerta nueva empieza de cero.
TEST_F(Logica_Main_Prueba, AcuseDeLaUltimaAlerta)
{
    struct tipo_caso {
        const char *nombre;
        QTime hora;              // de la pulsación
        qint16 primero, segundo; // lo que contesta el servidor por cada móvil
        tipo_acuse acuse;
        QString sugerencia;
        QString linea_estado;
    };
    const tipo_caso casos[] = {
        {"uno avisado", QTime(10, 30), _ESTADO_LDALERTA__AVISADO, _ESTADO_LDALERTA__INTENTANDO_AVISAR,
         tipo_acuse::Recibida, QStringLiteral("Alerta recibida por 1 móvil a las 10:30"),
         QStringLiteral("Última alerta: 14/03/2026 10:30, recibida por 1 de 2 móviles")},
        {"ninguno avisado", QTime(12, 15), 51, 53, tipo_acuse::Sin_Avisar,
         QStringLiteral("Ningún móvil ha recibido la alerta de las 12:15"),
         QStringLiteral("Última alerta: 14/03/2026 12:15, ningún móvil la ha recibido")},
    };
    const QString primero = QStringLiteral("600000001"), segundo = QStringLiteral("600000002");
    Añadir_Movil(primero);
    Añadir_Movil(segundo);
    auto logica = Crear_Logica();
    EXPECT_EQ(Texto_Ultima_Alerta(logica->Ultima_Alerta()),
              QStringLiteral("Última alerta: ninguna desde el arranque"));
    for (const tipo_caso &caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // ahora moves to each case's press time, which the suggestion and the status line print.
        const QDateTime pulsacion(ahora.date(), caso.hora);
        ahora = pulsacion;
        tipo_servidores_en_marcha servidores(_DIRECCION,
                                             Escenario({{primero, caso.primero}, {segundo, caso.segundo}}));
        ASSERT_TRUE(servidores.escuchando);
        // Lifts the block left by the previous case before each alert.
        logica->T_Permitir_Nueva_AlertaTimer();
        Alerta_Completa(*logica);
        // El servidor la tiene; ningún móvil todavía: sin acuse.
        EXPECT_EQ(logica->Acuse(true), tipo_estado_acuse{});
        EXPECT_EQ(logica->Ultima_Alerta().moviles, 2);
        // With the reply in and no mobile state yet there is no acknowledgement. Ten seconds later
        // the early question brings each mobile's state.
        ahora = pulsacion.addSecs(10);
        logica->T_Solicitar_Estado_Alertas_EntregadasTimer();
        ASSERT_TRUE(Esperar_Fin_Hilo(*logica, T_Fin_Hilo_Estado_de_Alertas_Entregadas,
                                     &Logica_Main::T_Fin_Hilo_Estado_de_Alertas_EntregadasTimer));
        const tipo_estado_acuse acuse = logica->Acuse(true);
        EXPECT_EQ(acuse.acuse, caso.acuse);
        EXPECT_EQ(acuse.sugerencia, caso.sugerencia);
        EXPECT_EQ(Texto_Ultima_Alerta(logica->Ultima_Alerta()), caso.linea_estado);
        // Media hora después la marca se ha ido; el aviso de ningún móvil sigue.
        ahora = pulsacion.addSecs(10 + 30 * 60);
        // 30 minutes after the question the "received" mark has expired, while the "nobody warned"
        // notice stays until the console is opened.
        EXPECT_EQ(logica->Acuse(true).acuse,
                  caso.acuse == tipo_acuse::Recibida ? tipo_acuse::Ninguno : tipo_acuse::Sin_Avisar);
        // Abrir la consola apaga uno y otro.
        logica->FormShow(false);
        EXPECT_EQ(logica->Acuse(true), tipo_estado_acuse{});
    }
}

// Lo que hace esperar al relevo por una versión nueva: una alerta que va hacia el servidor
// (saliendo, o en la cola de reenvío hasta que un lote la entrega) y el seguimiento de la
// última alerta real hasta que todos sus móviles tienen su estado final. Una alerta de antes
// del arranque que espera su entrega no hace esperar: su seguimiento sigue desde la base.
TEST_F(Logica_Main_Prueba, AlertaEnCaminoYSeguimientoHastaElEstadoFinal)
{
    struct tipo_caso {
        const char *nombre;
        qint16 estado_segundo; // lo que contesta el servidor por el segundo móvil
        bool cortada;          // el servidor corta la respuesta a la alerta
        bool pendiente_al_final;
    };
    const tipo_caso casos[] = {
        {"los dos avisados", _ESTADO_LDALERTA__AVISADO, false, false},
        {"uno sigue intentando avisar", _ESTADO_LDALERTA__INTENTANDO_AVISAR, false, true},
        {"respuesta cortada y entregada por un lote", _ESTADO_LDALERTA__AVISADO, true, false},
    };
    // El de la alerta de antes del arranque, que no está en la lista, sigue sin su estado final.
    const QString primero = QStringLiteral("600000001"), segundo = QStringLiteral("600000002"),
                  antiguo = QStringLiteral("600000003");
    Añadir_Movil(primero);
    Añadir_Movil(segundo);
    for (const tipo_caso &caso : casos) {
        SCOPED_TRACE(caso.nombre);
        Borrar_Alertas();
        Añadir_Alerta(1, {{antiguo, _ESTADO_LDALERTA__INTENTANDO_AVISAR}});
        tipo_escenario escenario = Escenario({{primero, _ESTADO_LDALERTA__AVISADO},
                                              {segundo, caso.estado_segundo},
                                              {antiguo, _ESTADO_LDALERTA__INTENTANDO_AVISAR}});
        if (caso.cortada)
            escenario.fallos.append({QStringLiteral("alertas"), 2301, tipo_clase_fallo::corte_a_media_trama});
        tipo_servidores_en_marcha servidores(_DIRECCION, escenario);
        ASSERT_TRUE(servidores.escuchando);
        vg_datos_enviar_alertas.permitir_nueva_alerta_real = true;
        auto logica = Crear_Logica();
        // The alert from before start-up is in follow-up but makes neither check true.
        ASSERT_EQ(logica->Alertas_Pendientes().size(), 1);
        EXPECT_FALSE(logica->Alerta_en_Camino());
        EXPECT_FALSE(logica->Seguimiento_Pendiente()) << "la de antes del arranque no hace esperar";

        logica->L_AlertaClick();
        EXPECT_TRUE(logica->Alerta_en_Camino()) << "saliendo";
        ASSERT_TRUE(Esperar_Fin_Hilo(*logica, T_Fin_Hilo_Alerta, &Logica_Main::T_Fin_Hilo_AlertaTimer));
        // Once the worker ends, only a cut reply leaves the alert on its way, waiting in the
        // resend queue.
        EXPECT_EQ(logica->Alerta_en_Camino(), caso.cortada) << "en la cola de reenvío";
        if (caso.cortada) {
            logica->T_Envio_Alertas_AntiguasTimer();
            EXPECT_TRUE(logica->Alerta_en_Camino());
            ASSERT_TRUE(Esperar_Fin_Hilo(*logica, T_Fin_Hilo_Envio_Alertas_Antiguas,
                                         &Logica_Main::T_Fin_Hilo_Envio_Alertas_AntiguasTimer));
            EXPECT_FALSE(logica->Alerta_en_Camino()) << "el lote la ha entregado";
        }
        EXPECT_TRUE(logica->Seguimiento_Pendiente()) << "ningún móvil tiene aún su estado final";

        // Las dos preguntas adelantadas y la primera de las de siempre.
        for (int pregunta = 0; pregunta < 3; ++pregunta) {
            // Two early questions and the first regular one. During each question the follow-up is
            // reported as pending.
            logica->T_Solicitar_Estado_Alertas_EntregadasTimer();
            EXPECT_TRUE(logica->Seguimiento_Pendiente()) << "preguntando";
            ASSERT_TRUE(Esperar_Fin_Hilo(*logica, T_Fin_Hilo_Estado_de_Alertas_Entregadas,
                                         &Logica_Main::T_Fin_Hilo_Estado_de_Alertas_EntregadasTimer));
        }
        // Only a mobile still trying to warn keeps the follow-up pending. The alert from before
        // start-up stays queued but does not count.
        EXPECT_EQ(logica->Seguimiento_Pendiente(), caso.pendiente_al_final);
        EXPECT_FALSE(logica->Alerta_en_Camino());
        EXPECT_FALSE(logica->Alertas_Pendientes().isEmpty())
            << "la de antes del arranque sigue en seguimiento";
    }
}

TEST_F(Logica_Main_Prueba, EntregasFinalesSalenDeLaEntrada)
{
    struct tipo_caso {
        const char *nombre;
        qint16 estado_tercero;
        int quedan_en_cola;
    };
    // With all three final, the entry leaves the queue and the question timer stops. With one
    // still trying, only that number stays in the entry.
    const tipo_caso casos[] = {
        {"dos de tres finales", _ESTADO_LDALERTA__INTENTANDO_AVISAR, 1},
        {"todos finales", _ESTADO_LDALERTA__AVISADO_TARDE, 0},
    };
    const QStringList numeros{QStringLiteral("600000001"), QStringLiteral("600000002"),
                              QStringLiteral("600000003")};
    for (const QString &numero : numeros)
        Añadir_Movil(numero);
    for (const tipo_caso &caso : casos) {
        SCOPED_TRACE(caso.nombre);
        Borrar_Alertas();
        tipo_servidores_en_marcha servidores(_DIRECCION, Escenario({{numeros[0], _ESTADO_LDALERTA__AVISADO},
                                                                    {numeros[1], _ESTADO_LDALERTA__AVISADO},
                                                                    {numeros[2], caso.estado_tercero}}));
        ASSERT_TRUE(servidores.escuchando);
        vg_datos_enviar_alertas.permitir_nueva_alerta_real = true;
        auto logica = Crear_Logica();
        Alerta_Completa(*logica);
        const std::int32_t id = logica->Alerta_Activa().id_alerta;
        // The early question. Its answer stores the state and the delivery moment of each warned
        // mobile.
        logica->T_Solicitar_Estado_Alertas_EntregadasTimer();
        ASSERT_TRUE(Esperar_Fin_Hilo(*logica, T_Fin_Hilo_Estado_de_Alertas_Entregadas,
                                     &Logica_Main::T_Fin_Hilo_Estado_de_Alertas_EntregadasTimer));
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(
                Entero(QStringLiteral(
                           "SELECT estado_ldalerta FROM AL_LDAlertas WHERE id_alerta = ? AND movil = ?"),
                       {id, numeros[i]}),
                _ESTADO_LDALERTA__AVISADO);
            EXPECT_NE(bd().Consulta_T_AL_LDAlertas(id, numeros[i]).fecha_hora_entrega_UTC, 0);
        }
        EXPECT_EQ(Entero(QStringLiteral(
                             "SELECT estado_ldalerta FROM AL_LDAlertas WHERE id_alerta = ? AND movil = ?"),
                         {id, numeros[2]}),
                  caso.estado_tercero);
        ASSERT_EQ(logica->Alertas_Pendientes().size(), caso.quedan_en_cola);
        if (caso.quedan_en_cola > 0) {
            const tipo_alertas_pendientes &entrada = logica->Alertas_Pendientes()[0];
            EXPECT_EQ(entrada.numero_de_numeros, 1);
            EXPECT_EQ(entrada.numeros[0], numeros[2]);
            EXPECT_EQ(entrada.veces_pedida_confirmacion, 0) << "la pregunta adelantada no cuenta";
            EXPECT_TRUE(logica->Temporizador(T_Solicitar_Estado_Alertas_Entregadas).activo);
        } else {
            EXPECT_FALSE(logica->Temporizador(T_Solicitar_Estado_Alertas_Entregadas).activo);
        }
    }
}

// Una respuesta 3204 que cubre menos posiciones que móviles se pidieron: las que faltan no
// son respuestas; sus móviles siguen en la entrada y sus filas quedan como estaban ("Avisando",
// "Intentando avisar"), sin volver a "Pendiente de aviso".
TEST_F(Logica_Main_Prueba, UnaConfirmacionCortaNoContestaLasPosicionesQueFaltan)
{
    const QStringList numeros{QStringLiteral("600000001"), QStringLiteral("600000002"),
                              QStringLiteral("600000003")};
    // A stored alert with three numbers in states -1, 2 and 2.
    const std::int32_t id = Añadir_Alerta(_ESTADO_ALERTA__ENTREGADA_A_SERVIDOR_ALERTA,
                                          {{numeros[0], -1}, {numeros[1], 2}, {numeros[2], 2}});
    Fijar_Direcciones(QString::fromLatin1(_DIRECCION_GUION), QString::fromLatin1(_DIRECCION_GUION));
    auto logica = Crear_Logica();
    ASSERT_EQ(logica->Alertas_Pendientes().size(), 1);
    // Each call starts a scripted server that answers the question with the given deliveries, one
    // entry per position. It then waits for the logic to take the answer.
    const auto preguntar = [&](const QList<tipo_entrega_movil> &entregas) {
        tipo_servidor_guion servidor(_DIRECCION_GUION, _PUERTO_EXTERNO__SERVIDOR_ALERTAS, [&](QTcpSocket &socket) {
            Contestar(socket, [&](tipo_memory_stream &mensaje) {
                Construir_Confirmacion_Entregas(
                    mensaje,
                    Cabecera_PC(
                        _MENSAJE_DE_SERVIDOR_ALERTA_A_CLIENTE_ALERTA_PC__CONFIRMACION_ENTREGAS_ALERTA_A_MOVIL),
                    entregas);
            });
        });
        ASSERT_TRUE(servidor.listo);
        logica->T_Solicitar_Estado_Alertas_EntregadasTimer();
        ASSERT_TRUE(Esperar_Fin_Hilo(*logica, T_Fin_Hilo_Estado_de_Alertas_Entregadas,
                                     &Logica_Main::T_Fin_Hilo_Estado_de_Alertas_EntregadasTimer));
    };
    const auto estado = [&](const QString &numero) {
        return Entero(
            QStringLiteral("SELECT estado_ldalerta FROM AL_LDAlertas WHERE id_alerta = ? AND movil = ?"),
            {id, numero});
    };
    // Una respuesta completa: el segundo móvil pasa a "Avisando".
    ASSERT_NO_FATAL_FAILURE(preguntar({{numeros[0], _ESTADO_LDALERTA__INTENTANDO_AVISAR, 0},
                                       {numeros[1], _ESTADO_LDALERTA__AVISANDO, 0},
                                       {numeros[2], _ESTADO_LDALERTA__INTENTANDO_AVISAR, 0}}));
    ASSERT_EQ(estado(numeros[1]), _ESTADO_LDALERTA__AVISANDO);
    // Una respuesta que solo cubre el primero.
    ASSERT_NO_FATAL_FAILURE(preguntar({{numeros[0], _ESTADO_LDALERTA__AVISADO, 1700000100}}));
    // The short answer covers only position 0. That mobile is warned with its moment and leaves
    // the entry; positions 1 and 2 keep their stored states and are still asked about.
    ASSERT_EQ(logica->Alertas_Pendientes().size(), 1);
    const tipo_alertas_pendientes &entrada = logica->Alertas_Pendientes()[0];
    EXPECT_EQ(QStringList(entrada.numeros.begin(), entrada.numeros.begin() + entrada.numero_de_numeros),
              (QStringList{numeros[1], numeros[2]}));
    EXPECT_EQ(bd().Consulta_T_AL_LDAlertas(id, numeros[0]).fecha_hora_entrega_UTC, 1700000100);
    EXPECT_EQ(estado(numeros[0]), _ESTADO_LDALERTA__AVISADO);
    EXPECT_EQ(estado(numeros[1]), _ESTADO_LDALERTA__AVISANDO);
    EXPECT_EQ(estado(numeros[2]), _ESTADO_LDALERTA__INTENTANDO_AVISAR);
}

TEST_F(Logica_Main_Prueba, ReconstruccionAlArrancar)
{
    tipo_servidores_en_marcha servidores(_DIRECCION, Escenario());
    ASSERT_TRUE(servidores.escuchando);
    // The numbers are given in descending order, yet the reconstructed entry starts with
    // 600000001.
    const std::int32_t primera =
        Añadir_Alerta(-1, {{QStringLiteral("600000002"), -1}, {QStringLiteral("600000001"), -1}});
    const std::int32_t sin_entregas = Añadir_Alerta(-1, {});
    const std::int32_t segunda = Añadir_Alerta(-1, {{QStringLiteral("600000003"), -1}});
    // Changing the name by SQL breaks this alert's check, so it is left out of the queues.
    const std::int32_t dañada = Añadir_Alerta(-1, {{QStringLiteral("600000004"), -1}});
    ASSERT_TRUE(
        base.SQL(QStringLiteral("UPDATE AL_Alertas SET nombre = 'otro' WHERE id_alerta = ?"), {dañada}));
    const std::int32_t entregada = Añadir_Alerta(1, {{QStringLiteral("600000005"), -1},
                                                     {QStringLiteral("600000006"), 99},
                                                     {QStringLiteral("600000007"), 2},
                                                     {QStringLiteral("600000008"), 1}});
    Añadir_Alerta(1, {{QStringLiteral("600000009"), 99}});

    auto logica = Crear_Logica();
    // The old queue holds the two undelivered alerts that have numbers, in key order. The one
    // without deliveries and the damaged one are not in it.
    ASSERT_EQ(logica->Alertas_Antiguas().size(), 2);
    EXPECT_EQ(logica->Alertas_Antiguas()[0].alerta.id_alerta, primera);
    EXPECT_EQ(logica->Alertas_Antiguas()[0].numero_de_numeros, 2);
    EXPECT_EQ(logica->Alertas_Antiguas()[0].numeros[0], QStringLiteral("600000001"));
    EXPECT_EQ(logica->Alertas_Antiguas()[1].alerta.id_alerta, segunda);
    EXPECT_TRUE(logica->Temporizador(T_Envio_Alertas_Antiguas).activo);
    EXPECT_EQ(logica->Temporizador(T_Envio_Alertas_Antiguas).intervalo, 1000);
    // Follow-up holds only the delivered alert, with its numbers in states -1 and 2. The number in
    // state 1, the warned one and the alert whose only number is warned are not in it, and the
    // count starts at 3.
    ASSERT_EQ(logica->Alertas_Pendientes().size(), 1);
    const tipo_alertas_pendientes &seguimiento = logica->Alertas_Pendientes()[0];
    EXPECT_EQ(seguimiento.alerta.id_alerta, entregada);
    EXPECT_EQ(
        QStringList(seguimiento.numeros.begin(), seguimiento.numeros.begin() + seguimiento.numero_de_numeros),
        (QStringList{QStringLiteral("600000005"), QStringLiteral("600000007")}));
    EXPECT_EQ(seguimiento.veces_pedida_confirmacion, 3);
    EXPECT_EQ(logica->Posicion_Tratada(), -1);
    EXPECT_TRUE(logica->Temporizador(T_Solicitar_Estado_Alertas_Entregadas).activo);
    // At start-up the batch is due in 1 s and the question in 5 s, and both waits are logged.
    EXPECT_EQ(logica->Temporizador(T_Solicitar_Estado_Alertas_Entregadas).intervalo, 5000);
    EXPECT_TRUE(efectos.lineas.contains(QStringLiteral("próximo envío de alertas antiguas(segundos): 1")));
    EXPECT_TRUE(efectos.lineas.contains(
        QStringLiteral("próxima solicitud de estado de entregas de alertas(segundos): 5")));

    // El lote de alertas antiguas: un 2303 con las dos.
    logica->T_Envio_Alertas_AntiguasTimer();
    // Firing the batch stops its timer and sets its next interval to 60 s.
    EXPECT_FALSE(logica->Temporizador(T_Envio_Alertas_Antiguas).activo);
    EXPECT_EQ(logica->Temporizador(T_Envio_Alertas_Antiguas).intervalo, 60000);
    ASSERT_TRUE(Esperar_Fin_Hilo(*logica, T_Fin_Hilo_Envio_Alertas_Antiguas,
                                 &Logica_Main::T_Fin_Hilo_Envio_Alertas_AntiguasTimer));
    const QList<QJsonObject> recibidos = servidores.Mensajes("recibido");
    ASSERT_EQ(recibidos.size(), 1);
    EXPECT_EQ(recibidos[0].value(QStringLiteral("codigo")).toInt(), 2303);
    EXPECT_EQ(recibidos[0].value(QStringLiteral("alertas")).toArray().size(), 2);
    EXPECT_TRUE(logica->Alertas_Antiguas().isEmpty());
    EXPECT_EQ(bd().Consulta_T_AL_Alertas(primera).estado_alerta, 1);
    EXPECT_EQ(bd().Consulta_T_AL_Alertas(segunda).estado_alerta, 1);
    EXPECT_NE(bd().Consulta_T_AL_Alertas(primera).fecha_hora_servidor_UTC_alerta, 0);
    // Both alerts of the batch share one server moment, taken from the batch reply.
    EXPECT_EQ(bd().Consulta_T_AL_Alertas(primera).fecha_hora_servidor_UTC_alerta,
              bd().Consulta_T_AL_Alertas(segunda).fecha_hora_servidor_UTC_alerta);
    EXPECT_EQ(
        Entero(QStringLiteral("SELECT estado_alerta FROM AL_Alertas WHERE id_alerta = ?"), {sin_entregas}),
        -1);
    // After the batch, both alerts enter follow-up behind the reconstructed one at count 0. The
    // next question goes to position 1 after 60 s.
    ASSERT_EQ(logica->Alertas_Pendientes().size(), 3);
    EXPECT_EQ(logica->Alertas_Pendientes()[1].alerta.id_alerta, primera);
    EXPECT_EQ(logica->Alertas_Pendientes()[1].veces_pedida_confirmacion, 0);
    EXPECT_EQ(logica->Alertas_Pendientes()[2].numero_de_numeros, 1);
    EXPECT_EQ(logica->Posicion_Tratada(), 1);
    EXPECT_EQ(logica->Temporizador(T_Solicitar_Estado_Alertas_Entregadas).intervalo, 60000);
}

TEST_F(Logica_Main_Prueba, LaPreguntaVaALaEntradaMenosPreguntada)
{
    tipo_servidores_en_marcha servidores(
        _DIRECCION, Escenario({{QStringLiteral("600000001"), _ESTADO_LDALERTA__INTENTANDO_AVISAR},
                               {QStringLiteral("600000002"), _ESTADO_LDALERTA__INTENTANDO_AVISAR}}));
    ASSERT_TRUE(servidores.escuchando);
    // A stored delivered alert whose number is still trying; reconstruction starts it at count 3.
    Añadir_Alerta(1, {{QStringLiteral("600000001"), 2}});
    auto logica = Crear_Logica();
    // La reconstruida (3 veces) se pregunta tres veces más; después entra una alerta nueva.
    for (int i = 0; i < 2; ++i) {
        logica->T_Solicitar_Estado_Alertas_EntregadasTimer();
        ASSERT_TRUE(Esperar_Fin_Hilo(*logica, T_Fin_Hilo_Estado_de_Alertas_Entregadas,
                                     &Logica_Main::T_Fin_Hilo_Estado_de_Alertas_EntregadasTimer));
    }
    // Two questions raise the count from 3 to 5.
    ASSERT_EQ(logica->Alertas_Pendientes()[0].veces_pedida_confirmacion, 5);
    Añadir_Movil(QStringLiteral("600000002"));
    Alerta_Completa(*logica);
    logica->T_Solicitar_Estado_Alertas_EntregadasTimer();
    ASSERT_TRUE(Esperar_Fin_Hilo(*logica, T_Fin_Hilo_Estado_de_Alertas_Entregadas,
                                 &Logica_Main::T_Fin_Hilo_Estado_de_Alertas_EntregadasTimer));
    // Sus dos preguntas adelantadas, a los 10 y 30 s de la respuesta, no cuentan.
    for (int i = 0; i < 2; ++i) {
        logica->T_Solicitar_Estado_Alertas_EntregadasTimer();
        ASSERT_TRUE(Esperar_Fin_Hilo(*logica, T_Fin_Hilo_Estado_de_Alertas_Entregadas,
                                     &Logica_Main::T_Fin_Hilo_Estado_de_Alertas_EntregadasTimer));
    }
    ASSERT_EQ(logica->Alertas_Pendientes()[1].veces_pedida_confirmacion, 1);
    // Cuentas 5 y 1: la siguiente pregunta es por la de cuenta 1, dentro de 60 s.
    EXPECT_EQ(logica->Posicion_Tratada(), 0);
    EXPECT_EQ(logica->Temporizador(T_Solicitar_Estado_Alertas_Entregadas).intervalo, 60000);
    // The server's message count before the question, used to pick out the one message it sends,
    // which must name the alert at position 1.
    const int antes = servidores.Mensajes("recibido").size();
    logica->T_Solicitar_Estado_Alertas_EntregadasTimer();
    ASSERT_TRUE(Esperar_Fin_Hilo(*logica, T_Fin_Hilo_Estado_de_Alertas_Entregadas,
                                 &Logica_Main::T_Fin_Hilo_Estado_de_Alertas_EntregadasTimer));
    const QList<QJsonObject> recibidos = servidores.Mensajes("recibido");
    ASSERT_EQ(recibidos.size(), antes + 1);
    EXPECT_EQ(recibidos.last().value(QStringLiteral("id_alerta")).toInt(),
              logica->Alertas_Pendientes()[1].alerta.id_alerta);
}

// Una alerta que llega mientras un lote falla se queda para el lote siguiente.
TEST_F(Logica_Main_Prueba, UnaAlertaNuevaDuranteUnLoteVaEnElSiguiente)
{
    // An old alert, with both addresses pointing where no server listens, so the batch and the new
    // alert both fail.
    Añadir_Alerta(-1, {{QStringLiteral("600000001"), -1}});
    Fijar_Direcciones(QString::fromLatin1(_SIN_SERVIDOR), QString::fromLatin1(_SIN_SERVIDOR));
    auto logica = Crear_Logica();
    logica->T_Envio_Alertas_AntiguasTimer();
    Alerta_Completa(*logica); // sin servidor: al reenvío
    ASSERT_TRUE(Esperar_Fin_Hilo(*logica, T_Fin_Hilo_Envio_Alertas_Antiguas,
                                 &Logica_Main::T_Fin_Hilo_Envio_Alertas_AntiguasTimer));
    // The failed batch keeps the old alert, and the unreached new alert joins it.
    ASSERT_EQ(logica->Alertas_Antiguas().size(), 2);

    // El siguiente lote lleva las dos y tarda; la alerta que falla mientras tanto se queda
    // en la cola cuando el lote se acepta.
    tipo_escenario escenario = Escenario();
    escenario.fallos.append({QStringLiteral("alertas"), 2301, tipo_clase_fallo::corte_a_media_trama});
    escenario.fallos.append({QStringLiteral("alertas"), 2303, tipo_clase_fallo::retraso, 1.0});
    tipo_servidores_en_marcha servidores(_DIRECCION, escenario);
    ASSERT_TRUE(servidores.escuchando);
    Fijar_Direcciones(QString::fromLatin1(_DIRECCION), QString::fromLatin1(_DIRECCION));
    // The batch with both alerts starts and is delayed by the server. The new alert sent meanwhile
    // has its reply cut.
    logica->T_Envio_Alertas_AntiguasTimer();
    logica->T_Permitir_Nueva_AlertaTimer();
    Alerta_Completa(*logica);
    ASSERT_TRUE(Esperar_Fin_Hilo(*logica, T_Fin_Hilo_Envio_Alertas_Antiguas,
                                 &Logica_Main::T_Fin_Hilo_Envio_Alertas_AntiguasTimer));
    // When the batch is accepted it takes only the two alerts it carried into follow-up. The alert
    // that failed during it stays for the next batch.
    ASSERT_EQ(logica->Alertas_Antiguas().size(), 1);
    EXPECT_EQ(logica->Alertas_Antiguas()[0].alerta.id_alerta, logica->Alerta_Activa().id_alerta);
    EXPECT_EQ(logica->Alertas_Pendientes().size(), 2);
}

// ---------------------------------------------------------------- fallos del servidor

TEST_F(Logica_Main_Prueba, LosFallosDelServidorNoPierdenNada)
{
    // Each case makes the conversations fail in its own way or answers the alert with 3205. The
    // batch, the question and the alert run at once against the same server.
    struct tipo_caso {
        const char *nombre;
        const char *direccion;
        std::optional<tipo_clase_fallo> fallo;
        bool rechazar_fecha;
    };
    const tipo_caso casos[] = {
        {"sin servidor", _SIN_SERVIDOR, {}, false},
        {"sin respuesta", _DIRECCION, tipo_clase_fallo::sin_respuesta, false},
        {"corte a media trama", _DIRECCION, tipo_clase_fallo::corte_a_media_trama, false},
        {"identidad errónea", _DIRECCION, tipo_clase_fallo::identidad_erronea, false},
        {"3205", _DIRECCION, {}, true},
    };
    Añadir_Movil(QStringLiteral("600000001"));
    const std::int32_t antigua = Añadir_Alerta(-1, {{QStringLiteral("600000001"), -1}});
    const std::int32_t seguida = Añadir_Alerta(1, {{QStringLiteral("600000001"), 2}});
    for (const tipo_caso &caso : casos) {
        SCOPED_TRACE(caso.nombre);
        tipo_escenario escenario = Escenario();
        // The fault is set on the alerts service with code 0. In these cases the batch, the
        // question and the alert all fail.
        if (caso.fallo)
            escenario.fallos.append({QStringLiteral("alertas"), 0, *caso.fallo});
        escenario.rechazar_fecha = caso.rechazar_fecha;
        tipo_servidores_en_marcha servidores(_DIRECCION, escenario);
        ASSERT_TRUE(servidores.escuchando);
        Fijar_Direcciones(QString::fromLatin1(caso.direccion), QString::fromLatin1(caso.direccion));
        vg_datos_enviar_alertas.permitir_nueva_alerta_real = true;
        auto logica = Crear_Logica();

        // Las tres conversaciones a la vez.
        logica->T_Envio_Alertas_AntiguasTimer();
        logica->T_Solicitar_Estado_Alertas_EntregadasTimer();
        logica->L_AlertaClick();
        const std::int32_t nueva = logica->Alerta_Activa().id_alerta;
        ASSERT_TRUE(Esperar_Fin_Hilo(*logica, T_Fin_Hilo_Envio_Alertas_Antiguas,
                                     &Logica_Main::T_Fin_Hilo_Envio_Alertas_AntiguasTimer));
        ASSERT_TRUE(Esperar_Fin_Hilo(*logica, T_Fin_Hilo_Estado_de_Alertas_Entregadas,
                                     &Logica_Main::T_Fin_Hilo_Estado_de_Alertas_EntregadasTimer));
        ASSERT_TRUE(Esperar_Fin_Hilo(*logica, T_Fin_Hilo_Alerta, &Logica_Main::T_Fin_Hilo_AlertaTimer));

        QList<std::int32_t> antiguas;
        for (const tipo_alertas_pendientes &entrada : logica->Alertas_Antiguas())
            antiguas.append(entrada.alerta.id_alerta);
        if (caso.rechazar_fecha) {
            // 3205 solo responde a la alerta; el lote y la pregunta van bien.
            EXPECT_TRUE(antiguas.isEmpty());
            // A 3205 rejects only the alert: it stays at state -1 and is not queued for resend.
            EXPECT_EQ(
                Entero(QStringLiteral("SELECT estado_alerta FROM AL_Alertas WHERE id_alerta = ?"), {nueva}),
                -1);
            continue;
        }
        // Nothing is lost. The old and new alerts wait to be resent in 5 s, and the followed alert
        // keeps its entry and stored state 2, with the next question in 60 s.
        EXPECT_EQ(antiguas, (QList<std::int32_t>{antigua, nueva}));
        EXPECT_TRUE(logica->Temporizador(T_Envio_Alertas_Antiguas).activo);
        EXPECT_EQ(logica->Temporizador(T_Envio_Alertas_Antiguas).intervalo, 5000);
        ASSERT_EQ(logica->Alertas_Pendientes().size(), 1);
        EXPECT_EQ(logica->Alertas_Pendientes()[0].alerta.id_alerta, seguida);
        EXPECT_EQ(logica->Alertas_Pendientes()[0].numero_de_numeros, 1);
        EXPECT_TRUE(logica->Temporizador(T_Solicitar_Estado_Alertas_Entregadas).activo);
        EXPECT_EQ(logica->Temporizador(T_Solicitar_Estado_Alertas_Entregadas).intervalo, 60000);
        EXPECT_EQ(
            Entero(QStringLiteral("SELECT estado_ldalerta FROM AL_LDAlertas WHERE id_alerta = ?"), {seguida}),
            2);
        // El siguiente intento del lote, un minuto después.
        logica->T_Envio_Alertas_AntiguasTimer();
        // A second failed batch keeps both alerts and sets the next attempt to 60 s.
        ASSERT_TRUE(Esperar_Fin_Hilo(*logica, T_Fin_Hilo_Envio_Alertas_Antiguas,
                                     &Logica_Main::T_Fin_Hilo_Envio_Alertas_AntiguasTimer));
        EXPECT_EQ(logica->Alertas_Antiguas().size(), 2);
        EXPECT_TRUE(logica->Temporizador(T_Envio_Alertas_Antiguas).activo);
        EXPECT_EQ(logica->Temporizador(T_Envio_Alertas_Antiguas).intervalo, 60000);
        // The new alert is deleted, so the next case starts with only the two stored alerts.
        ASSERT_TRUE(base.SQL(QStringLiteral("DELETE FROM AL_LDAlertas WHERE id_alerta = ?"), {nueva}));
        ASSERT_TRUE(base.SQL(QStringLiteral("DELETE FROM AL_Alertas WHERE id_alerta = ?"), {nueva}));
    }
}

TEST_F(Logica_Main_Prueba, CerrarConLosTrabajadoresParadosEnUnServidorMudo)
{
    tipo_escenario escenario = Escenario();
    escenario.fallos.append({QStringLiteral("alertas"), 0, tipo_clase_fallo::sin_respuesta});
    tipo_servidores_en_marcha servidores(_DIRECCION, escenario);
    ASSERT_TRUE(servidores.escuchando);
    Añadir_Movil(QStringLiteral("600000001"));
    Añadir_Alerta(-1, {{QStringLiteral("600000001"), -1}});
    Añadir_Alerta(1, {{QStringLiteral("600000001"), 2}});
    auto logica = Crear_Logica();
    // All four conversations start against the silent service, the acceptance question included.
    logica->T_Envio_Alertas_AntiguasTimer();
    logica->T_Solicitar_Estado_Alertas_EntregadasTimer();
    logica->T_Solicitar_ConfirmacionesTimer();
    logica->L_AlertaClick();
    // Que todos hayan enviado ya su petición y esperen la respuesta.
    QThread::msleep(1500);
    for (const tipo_temporizador_main fin :
         {T_Fin_Hilo_Alerta, T_Fin_Hilo_Envio_Alertas_Antiguas, T_Fin_Hilo_Estado_de_Alertas_Entregadas,
          T_Fin_Hilo_Confirmaciones})
        ASSERT_TRUE(logica->Temporizador(fin).activo);
    ASSERT_TRUE(logica->Hay_Hilos());

    // La alerta real tiene 3 s para llegar; los demás terminan en el acto, a la vez.
    QElapsedTimer cierre;
    cierre.start();
    logica->Cerrar();
    // The bounds show Cerrar waits for the real alert's grace time but not for each worker in
    // turn. Afterwards no worker is left and both queues are empty.
    EXPECT_GE(cierre.elapsed(), 2900);
    EXPECT_LT(cierre.elapsed(), 5000);
    EXPECT_FALSE(logica->Hay_Hilos());
    EXPECT_TRUE(logica->Alertas_Antiguas().isEmpty());
    EXPECT_TRUE(logica->Alertas_Pendientes().isEmpty());
}

// El cierre llega mientras la alerta real está saliendo y el servidor tarda un poco en
// contestar: el trabajador acaba, la alerta queda entregada y no vuelve a salir como antigua.
TEST_F(Logica_Main_Prueba, AlCerrarLaAlertaQueEstaSaliendoAcaba)
{
    Fijar_Direcciones(QString::fromLatin1(_DIRECCION_GUION), QString::fromLatin1(_DIRECCION_GUION));
    Añadir_Movil(QStringLiteral("600111222"));
    auto logica = Crear_Logica_Viendo_Hilos();
    std::atomic<bool> peticion_leida{false};
    const tipo_servidor_guion::tipo_guion contestar =
        Contestar_Recepcion(_MENSAJE_DE_SERVIDOR_ALERTA_A_CLIENTE_ALERTA_PC__ALERTA_RECIBIDA);
    QElapsedTimer cierre;
    {
        tipo_servidor_guion servidor(_DIRECCION_GUION, _PUERTO_EXTERNO__SERVIDOR_ALERTAS,
                                     [&](QTcpSocket &socket) {
                                         // The script reads the request, flags it and holds the
                                         // reply for 1.5 s, so Cerrar starts while the alert is on
                                         // its way.
                                         socket.waitForReadyRead(10000);
                                         peticion_leida = true;
                                         QThread::msleep(1500);
                                         contestar(socket);
                                     });
        ASSERT_TRUE(servidor.listo);
        logica->L_AlertaClick();
        QElapsedTimer espera;
        espera.start();
        while (!peticion_leida && espera.elapsed() < 10000)
            QThread::msleep(10);
        ASSERT_TRUE(peticion_leida);
        cierre.start();
        logica->Cerrar();
    }
    // Cerrar waits for the reply instead of abandoning the worker and still ends within 3.5 s. The
    // alert ends up delivered.
    EXPECT_LT(cierre.elapsed(), 3500);
    EXPECT_FALSE(logica->Hay_Hilos());
    const std::int32_t id = logica->Alerta_Activa().id_alerta;
    EXPECT_EQ(bd().Consulta_T_AL_Alertas(id).estado_alerta, _ESTADO_ALERTA__ENTREGADA_A_SERVIDOR_ALERTA);
    EXPECT_FALSE(Contiene(Crear_Logica()->Alertas_Antiguas(), id));
}

// ---------------------------------------------------------------- aceptación

TEST_F(Logica_Main_Prueba, PreguntaDeAceptacion)
{
    struct tipo_caso {
        const char *nombre;
        const char *direccion;
        bool en_bandeja;
        bool editando;
        bool arranca;
        std::int16_t acepta;
        bool activo_despues;
        int intervalo_despues;
    };
    // After an answer the next question is in 5 minutes; after a failure, or while the list is
    // edited, in 1 minute. Only an edited list keeps the question from starting.
    const tipo_caso casos[] = {
        {"contesta, ventana a la vista", _DIRECCION, false, false, true, _CLIENTE_MOVIL__ACEPTA_ALERTAS, true,
         300000},
        // La pregunta es también la comprobación del servidor: sigue en la bandeja.
        {"contesta, en la bandeja", _DIRECCION, true, false, true, _CLIENTE_MOVIL__ACEPTA_ALERTAS, true,
         300000},
        {"sin servidor", _SIN_SERVIDOR, false, false, true,
         _CLIENTE_MOVIL__PENDIENTE_DE_CONFIRMAR_SI_ACEPTA_ALERTAS, true, 60000},
        {"sin servidor, en la bandeja", _SIN_SERVIDOR, true, false, true,
         _CLIENTE_MOVIL__PENDIENTE_DE_CONFIRMAR_SI_ACEPTA_ALERTAS, true, 60000},
        {"lista en edición", _DIRECCION, false, true, false,
         _CLIENTE_MOVIL__PENDIENTE_DE_CONFIRMAR_SI_ACEPTA_ALERTAS, true, 60000},
    };
    tipo_escenario escenario = Escenario({{QStringLiteral("600000001"), _ESTADO_LDALERTA__AVISADO}});
    tipo_servidores_en_marcha servidores(_DIRECCION, escenario);
    ASSERT_TRUE(servidores.escuchando);
    const std::int32_t activo = Añadir_Movil(QStringLiteral("600000001"));
    const std::int32_t inactivo =
        Añadir_Movil(QStringLiteral("600000009"), 0, _CLIENTE_MOVIL__ACEPTA_ALERTAS);
    for (const tipo_caso &caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // Both mobiles are reset each case, the active one to acceptance 0 and the inactive one to
        // accepting, so each case starts from the same rows.
        for (const std::int32_t id : {activo, inactivo}) {
            tipo_al_moviles_a_llamar movil;
            movil.id_movil_a_llamar = id;
            movil.propietario = QStringLiteral("Dueño");
            movil.movil = id == activo ? QStringLiteral("600000001") : QStringLiteral("600000009");
            movil.activado = id == activo;
            movil.acepta_alertas = id == activo ? 0 : _CLIENTE_MOVIL__ACEPTA_ALERTAS;
            ASSERT_TRUE(bd().Insertar_T_AL_Moviles_a_Llamar(movil, true));
        }
        Fijar_Direcciones(QString::fromLatin1(caso.direccion), QString::fromLatin1(caso.direccion));
        efectos.bandeja = caso.en_bandeja;
        efectos.editando = caso.editando;
        efectos.refrescos = 0;
        efectos.lineas.clear();
        auto logica = Crear_Logica();
        // FormShow returns false here and schedules the question at 100 ms, which is logged as 0
        // s.
        EXPECT_FALSE(logica->FormShow(false));
        EXPECT_TRUE(logica->Temporizador(T_Solicitar_Confirmaciones).activo);
        EXPECT_EQ(logica->Temporizador(T_Solicitar_Confirmaciones).intervalo, 100);
        EXPECT_EQ(efectos.lineas.value(0), QStringLiteral("próximo solicitar confirmaciones(segundos): 0"));
        logica->T_Solicitar_ConfirmacionesTimer();
        EXPECT_EQ(logica->Temporizador(T_Fin_Hilo_Confirmaciones).activo, caso.arranca);
        if (caso.arranca) {
            EXPECT_FALSE(logica->Temporizador(T_Solicitar_Confirmaciones).activo);
            EXPECT_EQ(efectos.lineas.last(),
                      QStringLiteral("próximo solicitar confirmaciones(segundos): NO"));
            ASSERT_TRUE(Esperar_Fin_Hilo(*logica, T_Fin_Hilo_Confirmaciones,
                                         &Logica_Main::T_Fin_Hilo_ConfirmacionesTimer));
            // The list is refreshed once after the answer.
            EXPECT_EQ(efectos.refrescos, 1);
        }
        EXPECT_EQ(bd().Consulta_T_AL_Moviles_a_Llamar(activo).acepta_alertas, caso.acepta);
        // El que no recibe alertas también se pregunta (el escenario no lo conoce: -2).
        if (caso.arranca && caso.direccion == _DIRECCION) {
            // The direccion comparison above works by pointer, against the same constant array.
            EXPECT_EQ(bd().Consulta_T_AL_Moviles_a_Llamar(inactivo).acepta_alertas,
                      _CLIENTE_MOVIL__NO_EXISTE);
        }
        EXPECT_EQ(logica->Temporizador(T_Solicitar_Confirmaciones).activo, caso.activo_despues);
        if (caso.activo_despues) {
            EXPECT_EQ(logica->Temporizador(T_Solicitar_Confirmaciones).intervalo, caso.intervalo_despues);
        }
        // Lo que dice del servidor: las dos direcciones (iguales aquí) responden o no.
        if (caso.arranca) {
            const tipo_direccion_estado esperado = caso.direccion == _DIRECCION
                                                       ? tipo_direccion_estado::Responde
                                                       : tipo_direccion_estado::No_Responde;
            EXPECT_EQ(efectos.servidores.direcciones[0], esperado);
            EXPECT_EQ(efectos.servidores.direcciones[1], esperado);
        }
        efectos.servidores = {};
    }
}

// Sin móviles en la lista la pregunta sale igual: comprueba el servidor sin cambiar nada en él.
TEST_F(Logica_Main_Prueba, SinMovilesLaPreguntaCompruebaElServidor)
{
    tipo_servidores_en_marcha servidores(_DIRECCION, Escenario());
    ASSERT_TRUE(servidores.escuchando);
    Fijar_Direcciones(QString::fromLatin1(_DIRECCION), QString::fromLatin1(_DIRECCION));
    auto logica = Crear_Logica();
    // With an empty list the question still goes out, and the only message the server gets is one
    // 2302.
    logica->T_Solicitar_ConfirmacionesTimer();
    ASSERT_TRUE(
        Esperar_Fin_Hilo(*logica, T_Fin_Hilo_Confirmaciones, &Logica_Main::T_Fin_Hilo_ConfirmacionesTimer));
    EXPECT_EQ(servidores.Codigos_Recibidos(), QList<int>{2302});
    EXPECT_EQ(efectos.servidores.direcciones[0], tipo_direccion_estado::Responde);
    EXPECT_EQ(logica->Temporizador(T_Solicitar_Confirmaciones).intervalo, 300000);
}

// After the question has run, FormShow(true) returns true and FormShow(false) returns false,
// neither rescheduling it. Volver_de_Fuera makes the next FormShow schedule it again, and
// Movil_Guardado schedules it at 100 ms.
TEST_F(Logica_Main_Prueba, MostrarYOcultarLaVentana)
{
    // Al arrancar la pregunta (la comprobación del servidor) sale enseguida, se muestre la
    // consola o no.
    auto logica = Crear_Logica();
    EXPECT_TRUE(logica->Temporizador(T_Solicitar_Confirmaciones).activo);
    EXPECT_EQ(logica->Temporizador(T_Solicitar_Confirmaciones).intervalo, 100);
    // Hecha la pregunta, de vuelta de otra ventana no se pregunta otra vez.
    logica->T_Solicitar_ConfirmacionesTimer();
    EXPECT_TRUE(logica->FormShow(true));
    EXPECT_FALSE(logica->Temporizador(T_Solicitar_Confirmaciones).activo);
    EXPECT_FALSE(logica->FormShow(false));
    EXPECT_FALSE(logica->Temporizador(T_Solicitar_Confirmaciones).activo);
    // De vuelta de la bandeja, sí.
    logica->Volver_de_Fuera();
    EXPECT_FALSE(logica->FormShow(false));
    EXPECT_TRUE(logica->Temporizador(T_Solicitar_Confirmaciones).activo);
    // Con un móvil recién guardado se pregunta enseguida.
    logica->Movil_Guardado();
    EXPECT_TRUE(logica->Temporizador(T_Solicitar_Confirmaciones).activo);
    EXPECT_EQ(logica->Temporizador(T_Solicitar_Confirmaciones).intervalo, 100);
}

} // namespace
