// El trabajador de alertas contra los servidores de prueba y, para las respuestas que esos
// servidores no dan, contra un servidor con guion. Direcciones 127.0.0.55-57.
#include "Ayudas_Hilos.h"
#include "Hilo_Conexion_Alerta.h"
#include "NXA_Alerta_PC_Servidor_Alerta.h"
#include "Qt_en_Pruebas.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonArray>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The three loopback addresses are used only by this file. _SERVIDOR hosts the test servers and
// _GUION hosts the scripted server. No test here ever starts a listener on _CAIDA, so a connection
// to it always fails.
const QString _SERVIDOR = QStringLiteral("127.0.0.55");
const QString _CAIDA = QStringLiteral("127.0.0.56");
const QString _GUION = QStringLiteral("127.0.0.57");

// Valores que el trabajador no debe tocar cuando no toma la respuesta.
constexpr qint64 _SIN_TOCAR = 777;

using tipo_resultado = tipo_resultado_hilo<tipo_datos_conexion_alerta>;

// Datos builds the exchange record with fixed client timestamps. It presets both delivery
// timestamps and the estado of every given number to _SIN_TOCAR, so a test can tell whether the
// worker wrote them. numero_de_numeros follows the list size, and slots past it keep their
// defaults.
tipo_datos_conexion_alerta Datos(std::int16_t tipo, const QStringList &numeros = {})
{
    tipo_datos_conexion_alerta datos;
    datos.tipo_de_solicitud = tipo;
    datos.id_alerta_en_PC = 7;
    datos.fecha_hora_cliente_UTC_alerta = 1700000000;
    datos.fecha_hora_cliente_LOCAL_alerta = 1700003600;
    datos.fecha_hora_cliente_alerta_entregada_a_Servidor_UTC = _SIN_TOCAR;
    datos.fecha_hora_servidor_UTC_recepcion_alerta = _SIN_TOCAR;
    datos.numero_de_numeros = static_cast<std::int16_t>(numeros.size());
    for (qsizetype i = 0; i < numeros.size(); ++i) {
        datos.numeros[i].numero = numeros[i];
        datos.numeros[i].estado = static_cast<std::int16_t>(_SIN_TOCAR);
    }
    return datos;
}

// Each pending alert's timestamps are offset by its id, so alerts in one batch differ. For
// example, id 3 gives UTC 1700000003 and local 1700003603. The numbers are copied into the fixed
// array from its first slot.
tipo_alertas_pendientes Pendiente(std::int32_t id_alerta, const QStringList &numeros)
{
    tipo_alertas_pendientes pendiente;
    pendiente.alerta.id_alerta = id_alerta;
    pendiente.alerta.fecha_hora_cliente_UTC_alerta = 1700000000 + id_alerta;
    pendiente.alerta.fecha_hora_cliente_LOCAL_alerta = 1700003600 + id_alerta;
    pendiente.numero_de_numeros = static_cast<std::int16_t>(numeros.size());
    std::copy(numeros.begin(), numeros.end(), pendiente.numeros.begin());
    return pendiente;
}

// The worker runs through Ejecutar_Hilo. The result bundles the final record with the lines it
// reported (lineas) and the LED colours it set (colores).
tipo_resultado Ejecutar(const tipo_datos_conexion_alerta &datos)
{
    return Ejecutar_Hilo<tipo_hilo_conexion_alerta>(datos);
}

class Hilo_Conexion_Alerta : public ::testing::Test {
protected:
    // Each test starts with the PC identity set and _SERVIDOR tried before _CAIDA.
    // Olvidar_Direcciones_Preferidas runs so that nothing remembered from an earlier run changes
    // which address is tried first, because several tests check the order of the connection lines.
    void SetUp() override
    {
        Fijar_Identidad_PC();
        Fijar_Direcciones(_SERVIDOR, _CAIDA);
        Olvidar_Direcciones_Preferidas();
    }
};

// ¿Hay una línea con este principio?
bool Hay_Linea(const QStringList &lineas, const QString &principio)
{
    // Matching by prefix lets a line with text appended after a fixed start still count. An empty
    // list gives false.
    return std::any_of(lineas.begin(), lineas.end(),
                       [&](const QString &linea) { return linea.startsWith(principio); });
}

TEST_F(Hilo_Conexion_Alerta, Una_Alerta_Real_Aceptada_Queda_Entregada_Con_Los_Dos_Momentos)
{
    tipo_servidores_en_marcha servidores(_SERVIDOR, Escenario_Base());
    ASSERT_TRUE(servidores.escuchando) << servidores.error.toStdString();
    // Both timestamps are whole epoch seconds. They must fall between the second read before the
    // run and the second read after it.
    const qint64 antes = QDateTime::currentSecsSinceEpoch();
    const tipo_resultado r = Ejecutar(
        Datos(_TIPO_DE_SOLICITUD__ALERTA_REAL, {QStringLiteral("600111222"), QStringLiteral("600333444")}));
    const qint64 despues = QDateTime::currentSecsSinceEpoch();
    EXPECT_TRUE(r.datos.ha_conectado);
    EXPECT_TRUE(r.datos.entregada_a_servidor);
    EXPECT_GE(r.datos.fecha_hora_servidor_UTC_recepcion_alerta, antes);
    EXPECT_LE(r.datos.fecha_hora_servidor_UTC_recepcion_alerta, despues);
    EXPECT_GE(r.datos.fecha_hora_cliente_alerta_entregada_a_Servidor_UTC, antes);
    EXPECT_LE(r.datos.fecha_hora_cliente_alerta_entregada_a_Servidor_UTC, despues);
    // Comparing the whole vector checks that a successful delivery changes the LED exactly twice:
    // first to Verde_Lima, then to Rojo.
    EXPECT_EQ(r.colores, (std::vector{tipo_color_led::Verde_Lima, tipo_color_led::Rojo}));
    ASSERT_EQ(r.lineas.size(), 4) << r.lineas.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(r.lineas[0], QStringLiteral("Conectado a 127.0.0.55:33200"));
    EXPECT_TRUE(r.lineas[1].startsWith(
        QStringLiteral("Enviando: (1-3) ALERTA POSICION FIJA REAL de cliente 600000001(+34600000001):42")))
        << r.lineas[1].toStdString();
    EXPECT_EQ(r.lineas[2], QStringLiteral("Envío correcto"));
    EXPECT_TRUE(r.lineas[3].startsWith(
        QStringLiteral("Responde: (1) alerta de cliente 600000001(+34600000001):42 recibida")))
        << r.lineas[3].toStdString();

    // The server logs the decoded request. Code 2301 with tipo_alerta 1 marks a real alert. The
    // name and id 42 come from the scenario's client, and identidad_esperada shows that the server
    // recognised the PC identity set in SetUp.
    const QList<QJsonObject> recibidos = servidores.Mensajes("recibido");
    ASSERT_EQ(recibidos.size(), 1);
    const QJsonObject &alerta = recibidos.first();
    EXPECT_EQ(alerta.value(QStringLiteral("codigo")).toInt(), 2301);
    EXPECT_EQ(alerta.value(QStringLiteral("tipo_alerta")).toInt(), 1);
    EXPECT_EQ(alerta.value(QStringLiteral("nombre")).toString(), QStringLiteral("Farmacia Núñez"));
    EXPECT_EQ(alerta.value(QStringLiteral("id_cliente")).toInt(), 42);
    EXPECT_TRUE(alerta.value(QStringLiteral("identidad_esperada")).toBool());
}

// Lo que cambia de una petición a otra frente a los servidores de prueba.
TEST_F(Hilo_Conexion_Alerta, Cada_Peticion_Con_Su_Respuesta)
{
    // Each mobile gets its own acceptance state and a delivery entry with a distinct estado (99,
    // 2, 52). The confirmation block can then check the order of the states, and the
    // delivery-state block can check which entry landed in which slot. Every block starts a fresh
    // server pair, so Mensajes sees only that block's request.
    tipo_escenario escenario = Escenario_Base();
    escenario.moviles.insert(QStringLiteral("600111222"), {_CLIENTE_MOVIL__ACEPTA_ALERTAS, {{99, 0}}});
    escenario.moviles.insert(QStringLiteral("600333444"), {_CLIENTE_MOVIL__NO_ACEPTA_ALERTAS, {{2, 0}}});
    escenario.moviles.insert(QStringLiteral("600555666"),
                             {_CLIENTE_MOVIL__PENDIENTE_DE_CONFIRMAR_SI_ACEPTA_ALERTAS, {{52, 0}}});
    const QStringList tres{QStringLiteral("600111222"), QStringLiteral("600333444"),
                           QStringLiteral("600555666")};

    { // Alerta de prueba: solo cambia el tipo de alerta.
        tipo_servidores_en_marcha servidores(_SERVIDOR, escenario);
        const tipo_resultado r = Ejecutar(Datos(_TIPO_DE_SOLICITUD__ALERTA_DE_PRUEBA, tres));
        EXPECT_TRUE(r.datos.entregada_a_servidor);
        ASSERT_EQ(servidores.Mensajes("recibido").size(), 1);
        // The same request as a real alert, except that tipo_alerta is 61 instead of 1.
        EXPECT_EQ(servidores.Mensajes("recibido").first().value(QStringLiteral("tipo_alerta")).toInt(), 61);
    }
    { // ¿Aceptan mis alertas? Un estado por número, en orden.
        tipo_servidores_en_marcha servidores(_SERVIDOR, escenario);
        const tipo_resultado r =
            Ejecutar(Datos(_TIPO_DE_SOLICITUD__CONFIRMACION_DE_ACEPTACION_DE_ALERTAS, tres));
        EXPECT_TRUE(r.datos.entregada_a_servidor);
        // The states come back in the same order as the numbers were sent, one per number.
        EXPECT_EQ(r.datos.numeros[0].estado, _CLIENTE_MOVIL__ACEPTA_ALERTAS);
        EXPECT_EQ(r.datos.numeros[1].estado, _CLIENTE_MOVIL__NO_ACEPTA_ALERTAS);
        EXPECT_EQ(r.datos.numeros[2].estado, _CLIENTE_MOVIL__PENDIENTE_DE_CONFIRMAR_SI_ACEPTA_ALERTAS);
    }
    { // Alertas antiguas: también sin ninguna se envía, con la cuenta 0.
        tipo_servidores_en_marcha servidores(_SERVIDOR, escenario);
        // With no pending alerts, the request is still sent with an empty array. Both timestamps
        // are overwritten, so neither stays 777.
        const tipo_resultado r = Ejecutar(Datos(_TIPO_DE_SOLICITUD__ALERTAS_ANTIGUAS_NO_ENTREGADAS));
        EXPECT_TRUE(r.datos.entregada_a_servidor);
        EXPECT_NE(r.datos.fecha_hora_servidor_UTC_recepcion_alerta, _SIN_TOCAR);
        EXPECT_NE(r.datos.fecha_hora_cliente_alerta_entregada_a_Servidor_UTC, _SIN_TOCAR);
        ASSERT_EQ(servidores.Mensajes("recibido").size(), 1);
        EXPECT_TRUE(
            servidores.Mensajes("recibido").first().value(QStringLiteral("alertas")).toArray().isEmpty());
    }
    { // Un lote de dos alertas antiguas.
        tipo_servidores_en_marcha servidores(_SERVIDOR, escenario);
        tipo_datos_conexion_alerta datos = Datos(_TIPO_DE_SOLICITUD__ALERTAS_ANTIGUAS_NO_ENTREGADAS);
        // Alert 3 carries one number and alert 4 carries three. Checking the second entry's id and
        // number count shows that each alert keeps its own numbers in the batch.
        datos.alertas_pendientes = {Pendiente(3, {tres[0]}), Pendiente(4, tres)};
        EXPECT_TRUE(Ejecutar(datos).datos.entregada_a_servidor);
        const QJsonArray alertas =
            servidores.Mensajes("recibido").first().value(QStringLiteral("alertas")).toArray();
        ASSERT_EQ(alertas.size(), 2);
        EXPECT_EQ(alertas[1].toObject().value(QStringLiteral("id_alerta")).toInt(), 4);
        EXPECT_EQ(alertas[1].toObject().value(QStringLiteral("numeros")).toArray().size(), 3);
    }
    { // Estado de entrega: los números de la alerta pasan al registro y cada uno recibe el suyo.
        tipo_servidores_en_marcha servidores(_SERVIDOR, escenario);
        // Datos is given no numbers here, so the three numbers must come from the pending alert.
        // numero_de_numeros becomes 3. Estado 99 is expected with a positive delivery time, while
        // estado 2 is expected with none.
        tipo_datos_conexion_alerta datos = Datos(_TIPO_DE_SOLICITUD__ESTADO_DE_ALERTAS_ENTREGADAS);
        datos.alertas_pendientes = {Pendiente(9, tres)};
        const tipo_resultado r = Ejecutar(datos);
        EXPECT_TRUE(r.datos.entregada_a_servidor);
        EXPECT_EQ(r.datos.numero_de_numeros, 3);
        EXPECT_EQ(r.datos.numeros[2].numero, tres[2]);
        EXPECT_EQ(r.datos.numeros[0].estado, 99);
        EXPECT_GT(r.datos.numeros[0].fecha_entrega_UTC, 0);
        EXPECT_EQ(r.datos.numeros[1].estado, 2);
        EXPECT_EQ(r.datos.numeros[1].fecha_entrega_UTC, 0) << "el estado 2 no lleva momento";
        EXPECT_EQ(r.datos.numeros[2].estado, 52);
    }
    { // Fecha rechazada (3205): entregada, sin momento del servidor y sin tocar el del cliente.
        // rechazar_fecha is set on the shared scenario, which is safe only because this is the
        // last block. The worker still counts the alert as delivered, but it writes 0 as the
        // server time and leaves the client time at 777.
        escenario.rechazar_fecha = true;
        tipo_servidores_en_marcha servidores(_SERVIDOR, escenario);
        const tipo_resultado r = Ejecutar(Datos(_TIPO_DE_SOLICITUD__ALERTA_REAL, tres));
        EXPECT_TRUE(r.datos.entregada_a_servidor);
        EXPECT_EQ(r.datos.fecha_hora_servidor_UTC_recepcion_alerta, 0);
        EXPECT_EQ(r.datos.fecha_hora_cliente_alerta_entregada_a_Servidor_UTC, _SIN_TOCAR);
    }
}

// Peticiones que no se pueden hacer: un tipo desconocido y una pregunta de estado sin alerta.
// Ni siquiera se conecta.
TEST_F(Hilo_Conexion_Alerta, Una_Peticion_Imposible_No_Envia_Nada)
{
    // Type 5 matches no request type. A delivery-state request with no pending alert has nothing
    // to ask about. In both cases the only line is "ERROR tipo", no connection is made, and the
    // server logs nothing.
    for (const std::int16_t tipo : {std::int16_t{5}, _TIPO_DE_SOLICITUD__ESTADO_DE_ALERTAS_ENTREGADAS}) {
        tipo_servidores_en_marcha servidores(_SERVIDOR, Escenario_Base());
        const tipo_resultado r = Ejecutar(Datos(tipo));
        EXPECT_FALSE(r.datos.ha_conectado) << tipo;
        EXPECT_FALSE(r.datos.entregada_a_servidor) << tipo;
        EXPECT_EQ(r.lineas, QStringList{QStringLiteral("ERROR tipo")}) << tipo;
        EXPECT_TRUE(servidores.Mensajes("recibido").isEmpty()) << tipo;
    }
}

// Un registro con más números de los que caben solo envía los diez primeros.
TEST_F(Hilo_Conexion_Alerta, Nunca_Se_Leen_Mas_De_Diez_Numeros)
{
    tipo_servidores_en_marcha servidores(_SERVIDOR, Escenario_Base());
    tipo_datos_conexion_alerta datos = Datos(_TIPO_DE_SOLICITUD__ALERTA_REAL, {QStringLiteral("600111222")});
    // Only the first slot is filled, but the count claims 25. The server receives exactly 10
    // numbers, so the worker caps the count at ten before reading the array.
    datos.numero_de_numeros = 25;
    EXPECT_TRUE(Ejecutar(datos).datos.entregada_a_servidor);
    ASSERT_EQ(servidores.Mensajes("recibido").size(), 1);
    EXPECT_EQ(servidores.Mensajes("recibido").first().value(QStringLiteral("numeros")).toArray().size(), 10);
}

TEST_F(Hilo_Conexion_Alerta, Sin_Servidores_Las_Dos_Direcciones_Fallan)
{
    // No scripted server is started, so both addresses refuse the connection. There is one error
    // line per address, in the order tried, and the LED only ever turns Rojo.
    Fijar_Direcciones(_CAIDA, _GUION);
    const tipo_resultado r = Ejecutar(Datos(_TIPO_DE_SOLICITUD__ALERTA_REAL, {QStringLiteral("600111222")}));
    EXPECT_FALSE(r.datos.ha_conectado);
    EXPECT_FALSE(r.datos.entregada_a_servidor);
    EXPECT_EQ(r.lineas, (QStringList{QStringLiteral("Error al conectar con 127.0.0.56:33200"),
                                     QStringLiteral("Error al conectar con 127.0.0.57:33200")}));
    EXPECT_EQ(r.colores, std::vector{tipo_color_led::Rojo});
}

TEST_F(Hilo_Conexion_Alerta, Con_La_Primera_Direccion_Caida_Usa_La_Segunda)
{
    // After the first address fails, the worker moves to the second. The first two lines show that
    // order.
    Fijar_Direcciones(_CAIDA, _SERVIDOR);
    tipo_servidores_en_marcha servidores(_SERVIDOR, Escenario_Base());
    const tipo_resultado r = Ejecutar(Datos(_TIPO_DE_SOLICITUD__ALERTA_REAL, {QStringLiteral("600111222")}));
    EXPECT_TRUE(r.datos.entregada_a_servidor);
    ASSERT_GE(r.lineas.size(), 2);
    EXPECT_EQ(r.lineas[0], QStringLiteral("Error al conectar con 127.0.0.56:33200"));
    EXPECT_EQ(r.lineas[1], QStringLiteral("Conectado a 127.0.0.55:33200"));
}

// Cada fallo del servidor (con la otra dirección caída) deja la alerta sin entregar, los
// resultados como estaban y la línea que dice qué paso falló.
TEST_F(Hilo_Conexion_Alerta, Los_Fallos_Del_Servidor_Dejan_La_Alerta_Sin_Entregar)
{
    // Each case runs against a fresh server with one failure on the alertas service. The expected
    // line tells which step failed. The identity error is written in upper case for 3201 and in
    // lower case for 3202 and 3203, and a version error quotes the version the server sent.
    const QString sin_respuesta = QStringLiteral("ERROR no hemos recibido confirmación de alerta recibida");
    const struct {
        const char *nombre;
        std::int16_t tipo;
        tipo_clase_fallo fallo;
        double segundos;
        qint32 version;
        QString linea;
    } casos[] = {
        {"sin respuesta", _TIPO_DE_SOLICITUD__ALERTA_REAL, tipo_clase_fallo::sin_respuesta, 0, 0,
         sin_respuesta},
        {"respuesta a los 11 s", _TIPO_DE_SOLICITUD__ALERTA_REAL, tipo_clase_fallo::retraso, 11, 0,
         sin_respuesta},
        {"trama cortada", _TIPO_DE_SOLICITUD__ALERTA_REAL, tipo_clase_fallo::corte_a_media_trama, 0, 0,
         sin_respuesta},
        {"trama detenida", _TIPO_DE_SOLICITUD__ALERTA_REAL, tipo_clase_fallo::parada_a_media_trama, 15, 0,
         sin_respuesta},
        {"otra identidad (3201)", _TIPO_DE_SOLICITUD__ALERTA_REAL, tipo_clase_fallo::identidad_erronea, 0, 0,
         QStringLiteral("ERROR C.H. incorrecto")},
        {"otra identidad (3202)", _TIPO_DE_SOLICITUD__CONFIRMACION_DE_ACEPTACION_DE_ALERTAS,
         tipo_clase_fallo::identidad_erronea, 0, 0, QStringLiteral("ERROR c.h. incorrecto")},
        {"otra identidad (3203)", _TIPO_DE_SOLICITUD__ALERTAS_ANTIGUAS_NO_ENTREGADAS,
         tipo_clase_fallo::identidad_erronea, 0, 0, QStringLiteral("ERROR c.h. incorrecto")},
        {"versión 2 en 3201", _TIPO_DE_SOLICITUD__ALERTA_REAL, tipo_clase_fallo::version_erronea, 0, 2,
         QStringLiteral("ERROR v.c. 2")},
        {"versión 3 en 3202", _TIPO_DE_SOLICITUD__CONFIRMACION_DE_ACEPTACION_DE_ALERTAS,
         tipo_clase_fallo::version_erronea, 0, 3, QStringLiteral("ERROR v.c. 3")},
    };
    // For the 11 s delay to count as no reply, the worker must stop waiting before that reply
    // arrives. The whole run, including the retry on _CAIDA, must stay under 13 s. The 15 s stall
    // has to be abandoned within the same limit.
    for (const auto &caso : casos) {
        tipo_escenario escenario = Escenario_Base();
        tipo_fallo_escenario fallo;
        fallo.servicio = QStringLiteral("alertas");
        fallo.clase = caso.fallo;
        fallo.segundos = caso.segundos;
        fallo.version = caso.version;
        escenario.fallos = {fallo};
        tipo_servidores_en_marcha servidores(_SERVIDOR, escenario);
        QElapsedTimer reloj;
        reloj.start();
        const tipo_resultado r = Ejecutar(Datos(caso.tipo, {QStringLiteral("600111222")}));
        EXPECT_TRUE(r.datos.ha_conectado) << caso.nombre;
        EXPECT_FALSE(r.datos.entregada_a_servidor) << caso.nombre;
        EXPECT_EQ(r.datos.fecha_hora_servidor_UTC_recepcion_alerta, _SIN_TOCAR) << caso.nombre;
        EXPECT_EQ(r.datos.fecha_hora_cliente_alerta_entregada_a_Servidor_UTC, _SIN_TOCAR) << caso.nombre;
        EXPECT_EQ(r.datos.numeros[0].estado, _SIN_TOCAR) << caso.nombre;
        EXPECT_TRUE(r.lineas.contains(caso.linea)) << caso.nombre;
        // The server fails on _SERVIDOR, and the worker then retries on _CAIDA. The _CAIDA
        // connection error line is the proof that the retry happened.
        EXPECT_TRUE(r.lineas.contains(QStringLiteral("Error al conectar con 127.0.0.56:33200")))
            << caso.nombre << ": la misma petición se ha probado en la otra dirección";
        EXPECT_EQ(r.colores.back(), tipo_color_led::Rojo) << caso.nombre;
        EXPECT_LT(reloj.elapsed(), 13000) << caso.nombre << ": la espera de la respuesta tiene un límite";
    }
}

TEST_F(Hilo_Conexion_Alerta, Bytes_Al_Azar_No_Se_Toman_Por_Respuesta)
{
    // The server answers with 200 random bytes. Because the content changes on every run, the case
    // runs three times. Any of four rejection lines is accepted, since garbage can fail at
    // different checks; what must never happen is delivery or a written server time.
    tipo_escenario escenario = Escenario_Base();
    tipo_fallo_escenario fallo;
    fallo.servicio = QStringLiteral("alertas");
    fallo.clase = tipo_clase_fallo::bytes_aleatorios;
    fallo.bytes = 200;
    escenario.fallos = {fallo};
    for (int vez = 0; vez < 3; ++vez) {
        tipo_servidores_en_marcha servidores(_SERVIDOR, escenario);
        const tipo_resultado r =
            Ejecutar(Datos(_TIPO_DE_SOLICITUD__ALERTA_REAL, {QStringLiteral("600111222")}));
        EXPECT_FALSE(r.datos.entregada_a_servidor);
        EXPECT_EQ(r.datos.fecha_hora_servidor_UTC_recepcion_alerta, _SIN_TOCAR);
        EXPECT_TRUE(
            Hay_Linea(r.lineas, QStringLiteral("ERROR no hemos recibido confirmación de alerta recibida")) ||
            Hay_Linea(r.lineas, QStringLiteral("ERROR mensaje no esperado")) ||
            Hay_Linea(r.lineas, QStringLiteral("ERROR v.c.")) ||
            Hay_Linea(r.lineas, QStringLiteral("ERROR C.H. incorrecto")))
            << r.lineas.join(QLatin1Char('\n')).toStdString();
    }
}

// El dueño que cierra pide terminar mientras el trabajador espera la respuesta.
TEST_F(Hilo_Conexion_Alerta, Pedir_Terminar_Mientras_Espera_La_Respuesta_Acaba_En_Un_Segundo)
{
    tipo_escenario escenario = Escenario_Base();
    tipo_fallo_escenario fallo;
    fallo.servicio = QStringLiteral("alertas");
    escenario.fallos = {fallo}; // sin respuesta
    tipo_servidores_en_marcha servidores(_SERVIDOR, escenario);
    tipo_memo_prueba memo;
    tipo_datos_conexion_alerta datos = Datos(_TIPO_DE_SOLICITUD__ALERTA_REAL, {QStringLiteral("600111222")});
    // With MemoInfo set, the test can watch the lines while the thread runs. It pumps events for
    // up to 5 s until "Envío correcto" appears, then sleeps 300 ms so that the worker is waiting
    // for the reply. The thread was built on datos, and the final checks read datos, so the worker
    // writes its results into that record.
    datos.MemoInfo = &memo;
    tipo_hilo_conexion_alerta hilo(datos);
    hilo.start();
    QElapsedTimer espera;
    espera.start();
    while (!memo.textos().contains(QStringLiteral("Envío correcto")) && espera.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(memo.textos().contains(QStringLiteral("Envío correcto")));
    QThread::msleep(300);
    QElapsedTimer reloj;
    reloj.start();
    hilo.Terminate();
    ASSERT_TRUE(hilo.wait(3000)); // sin atender el bucle de eventos, como al cerrar la ventana
    // Terminate must end the wait for the reply in under 1.3 s. The connection stays recorded, but
    // the alert does not count as delivered.
    EXPECT_LT(reloj.elapsed(), 1300);
    EXPECT_TRUE(datos.ha_conectado);
    EXPECT_FALSE(datos.entregada_a_servidor);
}

// ---------------------------------------------------------------- respuestas a medida

TEST_F(Hilo_Conexion_Alerta, Un_Codigo_Que_No_Toca_No_Se_Toma)
{
    // The scripted server on _GUION is tried first, and _CAIDA fails after it. It answers a real
    // alert with an acceptance response, which the worker rejects and reports by its code.
    Fijar_Direcciones(_GUION, _CAIDA);
    tipo_servidor_guion servidor(_GUION, _PUERTO_EXTERNO__SERVIDOR_ALERTAS, [](QTcpSocket &socket) {
        Contestar(socket, [](tipo_memory_stream &m) {
            Construir_Respuesta_Aceptacion(
                m, Cabecera_PC(_MENSAJE_DE_SERVIDOR_ALERTA_A_CLIENTE_ALERTA_PC__RESPUESTA_ACEPTACION_ALERTA),
                {1});
        });
    });
    ASSERT_TRUE(servidor.listo);
    const tipo_resultado r = Ejecutar(Datos(_TIPO_DE_SOLICITUD__ALERTA_REAL, {QStringLiteral("600111222")}));
    EXPECT_FALSE(r.datos.entregada_a_servidor);
    EXPECT_TRUE(r.lineas.contains(QStringLiteral("ERROR mensaje no esperado 3202")));
}

TEST_F(Hilo_Conexion_Alerta, Una_Aceptacion_Con_Otra_Cuenta_De_Respuestas_No_Se_Toma)
{
    // The reply carries two acceptance states for three numbers asked. The worker rejects it and
    // names both counts, and no estado is written.
    Fijar_Direcciones(_GUION, _CAIDA);
    tipo_servidor_guion servidor(_GUION, _PUERTO_EXTERNO__SERVIDOR_ALERTAS, [](QTcpSocket &socket) {
        Contestar(socket, [](tipo_memory_stream &m) {
            Construir_Respuesta_Aceptacion(
                m, Cabecera_PC(_MENSAJE_DE_SERVIDOR_ALERTA_A_CLIENTE_ALERTA_PC__RESPUESTA_ACEPTACION_ALERTA),
                {1, 1});
        });
    });
    ASSERT_TRUE(servidor.listo);
    const tipo_resultado r = Ejecutar(Datos(_TIPO_DE_SOLICITUD__CONFIRMACION_DE_ACEPTACION_DE_ALERTAS,
                                            {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    EXPECT_FALSE(r.datos.entregada_a_servidor);
    EXPECT_EQ(r.datos.numeros[0].estado, _SIN_TOCAR);
    EXPECT_TRUE(r.lineas.contains(QStringLiteral("ERROR solicitadas 3 confirmaciones y responde con 2")));
}

// Las respuestas de estado de entrega se casan por posición.
TEST_F(Hilo_Conexion_Alerta, El_Estado_De_Entrega_Se_Casa_Por_Posicion)
{
    // The twelve numbers run from "600000000" to "600000011", because arg pads i to two digits;
    // for example, i = 3 gives "600000003". A slot whose entry carries another number keeps estado
    // 51 with time 0 instead of taking 99. In the batch of twelve, only the first ten entries are
    // used. Under version 1 nothing is taken and no ERROR line appears.
    Fijar_Direcciones(_GUION, _CAIDA);
    const QStringList tres{QStringLiteral("600111222"), QStringLiteral("600333444"),
                           QStringLiteral("600555666")};
    QStringList doce;
    for (int i = 0; i < 12; ++i)
        doce << QStringLiteral("6000000%1").arg(i, 2, 10, QLatin1Char('0'));
    const auto entrada = [](const QString &numero, qint16 estado, qint64 fecha) {
        return tipo_entrega_movil{numero, estado, fecha};
    };
    // Una posición que la respuesta no cubre sigue como estaba y no cuenta como contestada.
    struct tipo_esperado {
        qint16 estado;
        qint64 fecha;
        bool contestado = true;
    };
    const struct {
        const char *nombre;
        QStringList numeros;
        QList<tipo_entrega_movil> entregas;
        qint32 version;
        bool entregada;
        std::vector<tipo_esperado> esperado;
    } casos[] = {
        {"todas casan",
         tres,
         {entrada(tres[0], 99, 1700000100), entrada(tres[1], -1, 0), entrada(tres[2], 51, 1700000200)},
         2,
         true,
         {{99, 1700000100}, {-1, 0}, {51, 1700000200}}},
        {"la segunda trae otro número",
         tres,
         {entrada(tres[0], 99, 1700000100), entrada(QStringLiteral("699999999"), 99, 1700000150),
          entrada(tres[2], 199, 1700000200)},
         2,
         true,
         {{99, 1700000100}, {51, 0}, {199, 1700000200}}},
        {"una entrada para tres números: las otras quedan sin contestar",
         tres,
         {entrada(tres[0], 54, 1700000100)},
         2,
         true,
         {{54, 1700000100}, {777, 777, false}, {777, 777, false}}},
        {"doce entradas para diez números: sobran dos", doce.mid(0, 10),
         [&] {
             QList<tipo_entrega_movil> entregas;
             for (const QString &n : doce)
                 entregas << entrada(n, 99, 1700000000);
             return entregas;
         }(),
         2, true, std::vector<tipo_esperado>(10, {99, 1700000000})},
        {"versión 1: no se toma nada",
         tres,
         {entrada(tres[0], 99, 1700000100), entrada(tres[1], 99, 1700000100),
          entrada(tres[2], 99, 1700000100)},
         1,
         false,
         {{777, 777, false}, {777, 777, false}, {777, 777, false}}},
    };
    for (const auto &caso : casos) {
        tipo_servidor_guion servidor(_GUION, _PUERTO_EXTERNO__SERVIDOR_ALERTAS, [&](QTcpSocket &socket) {
            Contestar(socket, [&](tipo_memory_stream &m) {
                Construir_Confirmacion_Entregas(
                    m,
                    Cabecera_PC(
                        _MENSAJE_DE_SERVIDOR_ALERTA_A_CLIENTE_ALERTA_PC__CONFIRMACION_ENTREGAS_ALERTA_A_MOVIL,
                        caso.version),
                    caso.entregas);
            });
        });
        ASSERT_TRUE(servidor.listo) << caso.nombre;
        // Restos de un uso anterior del registro.
        tipo_datos_conexion_alerta datos =
            Datos(_TIPO_DE_SOLICITUD__ESTADO_DE_ALERTAS_ENTREGADAS, caso.numeros);
        // Every slot is prefilled with time 777 and contestado set to true, as leftovers from an
        // earlier use. Slots that the reply does not cover must end with contestado false while
        // estado and time stay at 777, so the worker clears only that flag.
        for (tipo_numeros &n : datos.numeros) {
            n.fecha_entrega_UTC = 777;
            n.contestado = true;
        }
        datos.alertas_pendientes = {Pendiente(9, caso.numeros)};
        const tipo_resultado r = Ejecutar(datos);
        EXPECT_EQ(r.datos.entregada_a_servidor, caso.entregada) << caso.nombre;
        // numero_de_numeros follows the pending alert's count even when the reply is not taken.
        EXPECT_EQ(r.datos.numero_de_numeros, caso.numeros.size()) << caso.nombre;
        for (std::size_t i = 0; i < caso.esperado.size(); ++i) {
            EXPECT_EQ(r.datos.numeros[i].estado, caso.esperado[i].estado)
                << caso.nombre << ", entrada " << i + 1;
            EXPECT_EQ(r.datos.numeros[i].fecha_entrega_UTC, caso.esperado[i].fecha)
                << caso.nombre << ", entrada " << i + 1;
            EXPECT_EQ(r.datos.numeros[i].contestado, caso.esperado[i].contestado)
                << caso.nombre << ", entrada " << i + 1;
        }
        if (!caso.entregada) {
            EXPECT_FALSE(Hay_Linea(r.lineas, QStringLiteral("ERROR")))
                << caso.nombre << ": una 3204 rechazada no deja línea de error";
        }
    }
}

} // namespace
