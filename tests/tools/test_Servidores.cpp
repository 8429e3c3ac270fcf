// orvalis-servidores como proceso real en 127.0.0.21, con un cliente hecho de las piezas del
// protocolo del proyecto.
#include "Escenario.h"
#include "Gestion_de_Streams.h"
#include "Intercambio_de_Tramas.h"
#include "NXA_Alerta_Android_Servidor_Alerta.h"
#include "NXA_Alerta_PC_Servidor_Actualizacion_Alerta.h"
#include "NXA_Alerta_PC_Servidor_Alerta.h"
#include "NXA_Servidores_de_Alerta.h"
#include "Qt_en_Pruebas.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// Loopback address shared by the spawned server (`--direccion`) and every client socket in these
// tests.
const QString _DIRECCION = QStringLiteral("127.0.0.21");
// Client identity written into each request header and expected back in each response. Its three
// values match the `cliente` block of the scenarios below, which is why the alert log marks
// `identidad_esperada` as true.
const tipo_identidad_cabecera _PC{QStringLiteral("700123456"), QStringLiteral("+34700123456"), 42};

// Converts UTF-8 literals to QString so that accented text such as "Núñez" or "Joyería" compares
// equal to what the server sends back.
QString T(const char *texto)
{
    return QString::fromUtf8(texto);
}

// Scenario shared by several tests. 600111222 accepts alerts and its delivery state changes from 2
// at second 0 to 99 at second 1.5. 600333444 does not accept and stays at 51. Any number not
// listed here, such as 699, is unknown to the server.
const char *_ESCENARIO_BASE = R"({
  "cliente": {"numero_nacional": "700123456", "numero_completo": "+34700123456", "id_cliente": 42},
  "alertas": {
    "moviles": {
      "600111222": {"acepta": 1, "entregas": [{"estado": 2, "segundos": 0}, {"estado": 99, "segundos": 1.5}]},
      "600333444": {"acepta": 0, "entregas": [{"estado": 51, "segundos": 0}]}
    }
  },
  "registro": {"tipo_de_registro": 1},
  "actualizaciones": {
    "sectores": [{"id_sector": 1, "nombre": "Farmacia"}, {"id_sector": 2, "nombre": "Joyería"}],
    "paises": [{"nombre": "España", "codigo_internacional": 34, "cifras_de_moviles": 9,
                "inicio1_moviles": 6, "inicio2_moviles": 7}],
    "ciudades": [{"pais": "España", "id_movil": 1, "nombre": "Lugo", "texto": "Policía", "numero": "092"}]
  }
})";

// Each test writes a scenario into a temporary folder and runs the real server binary on it. It
// then talks to the server over TCP and inspects the JSON-lines log the server writes. Tests that
// loop over cases call TearDown themselves, so the single QProcess can be started again for the
// next case.
class Servidores : public ::testing::Test {
protected:
    // Extra files are written before the scenario because the scenario can refer to them by name,
    // and the server cannot read a referenced file that is missing. A failed ASSERT here only
    // returns from this helper; the calling test carries on.
    void Arrancar(const QByteArray &escenario, const QMap<QString, QByteArray> &ficheros = {})
    {
        for (auto i = ficheros.begin(); i != ficheros.end(); ++i) {
            QFile fichero(carpeta.filePath(i.key()));
            ASSERT_TRUE(fichero.open(QIODevice::WriteOnly));
            fichero.write(i.value());
        }
        QFile fichero(carpeta.filePath(QStringLiteral("escenario.json")));
        ASSERT_TRUE(fichero.open(QIODevice::WriteOnly));
        fichero.write(escenario);
        // Closing flushes the scenario to disk before the server process is started and reads it.
        fichero.close();
        // The server's stderr goes straight to the test output, so its diagnostics show up beside
        // the test failures.
        proceso.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        proceso.start(QStringLiteral(ORVALIS_BINARIOS "/tools/servidores/orvalis-servidores"),
                      {QStringLiteral("--direccion"), _DIRECCION, QStringLiteral("--escenario"),
                       fichero.fileName(), QStringLiteral("--registro"),
                       carpeta.filePath(QStringLiteral("registro.jsonl"))});
        ASSERT_TRUE(proceso.waitForStarted(5000));
        QElapsedTimer reloj;
        reloj.start();
        // Polls for up to 10 s. Each attempt waits at most 200 ms to connect, then pauses 50 ms
        // before retrying. Only the alerts port is probed, and the helper returns on the first
        // successful connection.
        while (reloj.elapsed() < 10000) {
            QTcpSocket prueba;
            prueba.connectToHost(_DIRECCION, _PUERTO_EXTERNO__SERVIDOR_ALERTAS);
            if (prueba.waitForConnected(200))
                return;
            QThread::msleep(50);
        }
        // Reached only when no connection succeeded within the 10 s window.
        FAIL() << "los servidores no escuchan";
    }

    // Returns early when the process is not running. A second call, such as the fixture's own call
    // after a loop has already stopped the server, therefore does nothing. A running server must
    // exit normally with code 0 within 10 s after terminate().
    void TearDown() override
    {
        if (proceso.state() == QProcess::NotRunning)
            return;
        proceso.terminate();
        EXPECT_TRUE(proceso.waitForFinished(10000));
        EXPECT_EQ(proceso.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(proceso.exitCode(), 0);
    }

    // Parses the server log one JSON object per line. A missing file yields an empty list, blank
    // lines (including the one after the final newline) are skipped, and a line that is not a JSON
    // object becomes an empty object.
    QList<QJsonObject> Registro()
    {
        QFile fichero(carpeta.filePath(QStringLiteral("registro.jsonl")));
        QList<QJsonObject> lineas;
        if (!fichero.open(QIODevice::ReadOnly))
            return lineas;
        for (const QByteArray &linea : fichero.readAll().split('\n'))
            if (!linea.isEmpty())
                lineas << QJsonDocument::fromJson(linea).object();
        return lineas;
    }

    void Conectar(QTcpSocket &socket, quint16 puerto)
    {
        socket.connectToHost(_DIRECCION, puerto);
        ASSERT_TRUE(socket.waitForConnected(3000));
    }

    // Una petición y su respuesta en una conexión nueva; false si no llega respuesta válida.
    bool Conversar(quint16 puerto, tipo_memory_stream peticion, tipo_memory_stream &respuesta,
                   const tipo_limites_recepcion &limites = {})
    {
        QTcpSocket socket;
        Conectar(socket, puerto);
        if (!Enviar(socket, peticion))
            return false;
        // Uses the default reception options and the caller's limits. A failed send or an invalid
        // or missing reply both come back as false.
        return Recibir(socket, respuesta, {}, limites);
    }

    // Reads the header, then checks that the code is the expected one and that the header
    // validates against the version required for that code and against _PC. The header is returned
    // and the stream is left for the caller to read the body.
    tipo_cabecera_respuesta Respuesta_Correcta(tipo_memory_stream &respuesta, qint16 codigo)
    {
        tipo_cabecera_respuesta cabecera = Leer_Cabecera_Respuesta(respuesta);
        EXPECT_EQ(cabecera.codigo_mensaje_servidor, codigo);
        EXPECT_EQ(Comprobar_Cabecera(cabecera, Version_Requerida(codigo), _PC),
                  tipo_comprobacion_cabecera::correcta);
        return cabecera;
    }

    QTemporaryDir carpeta;
    QProcess proceso;
};

// Builds a fixed-position alert with the given id and numbers. The second timestamp, 1700003600,
// is the one the log reports as `fecha_hora_cliente_LOCAL_alerta`.
tipo_mensaje_alerta Alerta(qint32 id_alerta, QStringList numeros)
{
    tipo_mensaje_alerta alerta;
    alerta.tipo_alerta = _TIPO_ALERTA__POSICION_FIJA_REAL;
    alerta.fecha_instalacion_windows = T("01/02/2020 10:00:00");
    alerta.MAC_red = T("00-1A-2B-3C-4D-5E");
    alerta.nombre = T("Farmacia Núñez");
    alerta.direccion = T("C/ Mayor 1");
    alerta.alerta = {id_alerta, 1700000000, 1700003600, std::move(numeros)};
    return alerta;
}

TEST_F(Servidores, UnaAlertaSeContestaCon3201YQuedaEnElRegistro)
{
    Arrancar(_ESCENARIO_BASE);
    tipo_memory_stream peticion, respuesta;
    Construir_Alerta(peticion, _PC, Alerta(7, {T("600111222"), T("600333444")}));
    // The time is taken before sending, so the reception time reported by the server must fall
    // between this value and the moment of the check.
    const qint64 antes = QDateTime::currentSecsSinceEpoch();
    ASSERT_TRUE(Conversar(_PUERTO_EXTERNO__SERVIDOR_ALERTAS, peticion, respuesta));
    Respuesta_Correcta(respuesta, 3201);
    const qint64 recepcion = Leer_Fecha_Recepcion(respuesta);
    EXPECT_GE(recepcion, antes);
    EXPECT_LE(recepcion, QDateTime::currentSecsSinceEpoch());

    const QList<QJsonObject> registro = Registro();
    // One log entry for the received 2301 request and one for the 3201 reply, in that order.
    ASSERT_EQ(registro.size(), 2);
    const QJsonObject &recibida = registro[0];
    EXPECT_EQ(recibida[QStringLiteral("servicio")].toString(), T("alertas"));
    EXPECT_EQ(recibida[QStringLiteral("sentido")].toString(), T("recibido"));
    EXPECT_EQ(recibida[QStringLiteral("codigo")].toInt(), 2301);
    EXPECT_EQ(recibida[QStringLiteral("version")].toInt(), 1);
    EXPECT_EQ(recibida[QStringLiteral("nombre")].toString(), T("Farmacia Núñez"));
    EXPECT_EQ(recibida[QStringLiteral("id_alerta_en_PC")].toInt(), 7);
    EXPECT_EQ(recibida[QStringLiteral("fecha_hora_cliente_LOCAL_alerta")].toInteger(), 1700003600);
    EXPECT_EQ(recibida[QStringLiteral("numeros")].toArray().size(), 2);
    EXPECT_TRUE(recibida[QStringLiteral("identidad_esperada")].toBool());
    EXPECT_TRUE(recibida[QStringLiteral("traza")].toString().startsWith(
        T("(1-3) ALERTA POSICION FIJA REAL de cliente 700123456(+34700123456):42")));
    EXPECT_EQ(registro[1][QStringLiteral("codigo")].toInt(), 3201);
    EXPECT_EQ(registro[1][QStringLiteral("sentido")].toString(), T("enviado"));
    // The logged reply must carry the same reception time the client decoded from the reply.
    EXPECT_EQ(registro[1][QStringLiteral("fecha_recepcion_UTC")].toInteger(), recepcion);
}

TEST_F(Servidores, AceptacionEntregasEnElTiempoYLote)
{
    Arrancar(_ESCENARIO_BASE);
    tipo_memory_stream peticion, respuesta;
    Construir_Solicitud_Aceptacion(peticion, _PC,
                                   {T("Bar"), T("Plaza"), {T("600333444"), T("699"), T("600111222")}});
    ASSERT_TRUE(Conversar(_PUERTO_EXTERNO__SERVIDOR_ALERTAS, peticion, respuesta));
    Respuesta_Correcta(respuesta, 3202);
    // Results follow the request order. 600333444 has `acepta` 0, so it gets 0. 699 is not in the
    // scenario, so it gets -2. 600111222 accepts, so it gets 1.
    EXPECT_EQ(Leer_Respuesta_Aceptacion(respuesta), (QList<qint16>{0, -2, 1}));

    tipo_memory_stream alerta;
    Construir_Alerta(alerta, _PC, Alerta(8, {T("600111222")}));
    ASSERT_TRUE(Conversar(_PUERTO_EXTERNO__SERVIDOR_ALERTAS, alerta, respuesta));
    // The comma expression reads and discards the header, then passes the same stream on, so only
    // the reception date is decoded.
    const qint64 recepcion = Leer_Fecha_Recepcion((Leer_Cabecera_Respuesta(respuesta), respuesta));

    // Each call opens a new connection and asks for the states of alert 8 for three numbers: one
    // accepting, one refusing and one unknown.
    const auto estados = [&] {
        tipo_memory_stream solicitud, confirmacion;
        Construir_Solicitud_Estado_Alerta(solicitud, _PC, {8, {T("600111222"), T("600333444"), T("699")}});
        EXPECT_TRUE(Conversar(_PUERTO_EXTERNO__SERVIDOR_ALERTAS, solicitud, confirmacion));
        const tipo_cabecera_respuesta cabecera = Respuesta_Correcta(confirmacion, 3204);
        return Leer_Confirmacion_Entregas(confirmacion, cabecera.version_conexion);
    };
    QList<tipo_entrega_movil> entregas = estados();
    ASSERT_EQ(entregas.size(), 3);
    EXPECT_EQ(entregas[0].estado_ldalerta, _ESTADO_LDALERTA__INTENTANDO_AVISAR);
    EXPECT_EQ(entregas[1].estado_ldalerta, _ESTADO_LDALERTA__MOVIL_NO_HA_DADO_PERMISO);
    EXPECT_EQ(entregas[2].estado_ldalerta, _ESTADO_LDALERTA__MOVIL_NO_REGISTRADO);
    // 1.7 s is past the 1.5 s at which the scenario moves 600111222 to state 99, so its state
    // becomes "notified". The delivery time, in whole seconds, lands 1 to 3 s after reception.
    QThread::msleep(1700);
    entregas = estados();
    ASSERT_EQ(entregas.size(), 3);
    EXPECT_EQ(entregas[0].numero, T("600111222"));
    EXPECT_EQ(entregas[0].estado_ldalerta, _ESTADO_LDALERTA__AVISADO);
    EXPECT_GE(entregas[0].fecha_entrega_UTC, recepcion + 1);
    EXPECT_LE(entregas[0].fecha_entrega_UTC, recepcion + 3);

    tipo_memory_stream lote;
    // A batch of old alerts holding one alert, with id 3, timestamps 10 and 20, and one number.
    // The reply only has to carry a positive reception time.
    Construir_Alertas_Antiguas(lote, _PC, {T("Bar"), T("Plaza"), {{3, 10, 20, {T("600111222")}}}});
    ASSERT_TRUE(Conversar(_PUERTO_EXTERNO__SERVIDOR_ALERTAS, lote, respuesta));
    Respuesta_Correcta(respuesta, 3203);
    EXPECT_GT(Leer_Fecha_Recepcion(respuesta), 0);
}

TEST_F(Servidores, Registro)
{
    struct {
        const char *nombre;
        const char *registro;
        qint16 codigo;
        qint32 motivo_o_tipo;
    } const casos[] = {
        {"primer registro", R"({"tipo_de_registro": 1})", 3499, 1},
        {"re-registro", R"({"tipo_de_registro": 99, "id_alerta_maximo_enviado": 120,
                            "datos_cliente": {"nombre": "Bar", "email": "a@b.es", "sector": "Hostelería"}})",
         3499, 99},
        {"rechazo", R"({"rechazar": true, "motivo": -2})", -3499, -2},
    };
    for (const auto &caso : casos) {
        // The scenario is built by concatenation and carries only `id_cliente` 77, so each case
        // differs only in its `registro` block.
        Arrancar(QByteArray(R"({"cliente": {"id_cliente": 77}, "registro": )") + caso.registro + "}");
        tipo_mensaje_registro_movil registro;
        registro.pais = T("España");
        registro.ciudad_con_servicio = T("Lugo");
        tipo_memory_stream peticion, respuesta;
        // The request carries `id_cliente` 0. For accepted registrations the reply header must
        // carry 77, taken from the scenario.
        Construir_Registro_Movil(peticion, {T("700999888"), T("+34700999888"), 0}, registro);
        ASSERT_TRUE(Conversar(_PUERTO_EXTERNO__SERVIDOR_REGISTRO_DE_MOVILES, peticion, respuesta))
            << caso.nombre;
        const tipo_cabecera_respuesta cabecera = Leer_Cabecera_Respuesta(respuesta);
        EXPECT_EQ(cabecera.codigo_mensaje_servidor, caso.codigo) << caso.nombre;
        EXPECT_EQ(cabecera.version_conexion, Version_Requerida(caso.codigo)) << caso.nombre;
        EXPECT_EQ(cabecera.identidad.numero_completo, T("+34700999888")) << caso.nombre;
        if (caso.codigo == 3499) {
            EXPECT_EQ(cabecera.identidad.id_cliente, 77);
            const tipo_movil_registrado registrado =
                Leer_Movil_Registrado(respuesta, cabecera.version_conexion);
            EXPECT_EQ(registrado.tipo_de_registro, caso.motivo_o_tipo);
            if (caso.motivo_o_tipo == 99) {
                EXPECT_EQ(registrado.numero_permisos, 0);
                EXPECT_EQ(registrado.datos_cliente.sector, T("Hostelería"));
                EXPECT_EQ(registrado.id_alerta_maximo_enviado, 120);
            }
            // After the registered-mobile body only the frame's trailing byte remains, so the
            // reply holds no unread extra fields.
            EXPECT_EQ(respuesta.posicion, respuesta.tamano() - 1); // solo queda el byte de la cola
        } else {
            EXPECT_EQ(Leer_Motivo_No_Registrado(respuesta), caso.motivo_o_tipo);
        }
        // Stops the server before the next case starts another one from the same QProcess and
        // folder.
        TearDown();
    }
}

TEST_F(Servidores, ConversacionDeActualizacion)
{
    // 17,000 bytes of repeated text, so the decompressed result can be compared byte for byte with
    // what was put in the scenario.
    const QByteArray programa = QByteArray("programa firmado ").repeated(1000);
    Arrancar(R"({
      "cliente": {"numero_nacional": "700123456", "numero_completo": "+34700123456", "id_cliente": 42},
      "actualizaciones": {
        "programas": [{"numero": 9, "fichero": "programa.bin"}],
        "anuncios": [
          {"id_anuncio": 3, "tipo": 0, "http": "https://x.es", "imagen": "foto.jpg", "numero_de_visionados": 2},
          {"id_anuncio": 4, "tipo": 0},
          {"id_anuncio": 1, "tipo": 2}
        ]
      }
    })",
             {{QStringLiteral("programa.bin"), programa},
              {QStringLiteral("foto.jpg"), QByteArray("\xFF\xD8jpeg\xFF\xD9")}});

    QTcpSocket socket;
    Conectar(socket, _PUERTO_EXTERNO__SERVIDOR_ACTUALIZACIONES);
    tipo_mensaje_actualizacion identificacion;
    // Announcement 3 is reported as already stored; the server must not send it again.
    identificacion.ultimos_anuncios = {3, -1, -1}; // el anuncio 3 ya está guardado
    tipo_memory_stream peticion;
    Construir_Actualizacion(peticion, _PC, identificacion);
    ASSERT_TRUE(Enviar(socket, peticion));

    QList<qint16> codigos;
    // Every server message is read on one connection. 1201 opens the sequence and is not
    // acknowledged. A 1211 program is acknowledged with 2111 and a 1212 announcement with 2112.
    // Any other code ends the loop.
    for (;;) {
        tipo_memory_stream mensaje;
        ASSERT_TRUE(Recibir(socket, mensaje));
        // The expected code is whatever this header reports, so the check here only validates
        // version and identity.
        const tipo_cabecera_respuesta cabecera =
            Respuesta_Correcta(mensaje, Leer_Cabecera_Respuesta(mensaje).codigo_mensaje_servidor);
        codigos << cabecera.codigo_mensaje_servidor;
        tipo_memory_stream acuse;
        if (cabecera.codigo_mensaje_servidor == 1201)
            continue;
        if (cabecera.codigo_mensaje_servidor == 1211) {
            tipo_actualizacion_recibida actualizacion = Leer_Actualizacion_Recibida(mensaje);
            EXPECT_EQ(actualizacion.numero_actualizacion, 9);
            tipo_memory_stream inflado;
            // Decompression is capped at 1 MiB, well above the 17,000-byte program.
            ASSERT_EQ(Descomprime_Stream(actualizacion.fichero, inflado, 1 << 20),
                      tipo_resultado_descompresion::correcto);
            EXPECT_TRUE(inflado.datos == programa);
            Construir_Solo_Cabecera(acuse, 2111, _PC);
        } else if (cabecera.codigo_mensaje_servidor == 1212) {
            const tipo_anuncio_recibido anuncio = Leer_Anuncio(mensaje);
            EXPECT_NE(anuncio.id_anuncio, 3);
            Construir_Solo_Cabecera(acuse, 2112, _PC);
        } else {
            break;
        }
        ASSERT_TRUE(Enviar(socket, acuse));
    }
    // Expected sequence: the opener, the single program, two announcements (4 and 1, since 3 is
    // skipped), then -32767, which ends the conversation.
    EXPECT_EQ(codigos, (QList<qint16>{1201, 1211, 1212, 1212, -32767}));

    // Collects the announcement ids of sent 1212 entries in log order. This shows which
    // announcements went out and in what order.
    const auto enviados = [&] {
        QList<int> lista;
        for (const QJsonObject &linea : Registro())
            if (linea[QStringLiteral("sentido")].toString() == T("enviado") &&
                linea[QStringLiteral("codigo")].toInt() == 1212)
                lista << linea[QStringLiteral("id_anuncio")].toInt();
        return lista;
    };
    EXPECT_EQ(enviados(), (QList<int>{4, 1}));
}

TEST_F(Servidores, ListasYRechazoDeLaActualizacion)
{
    // Inserts `"rechazar": true` into the `actualizaciones` object. The sector and country lists
    // are still served, but the update identification is answered with -1201.
    Arrancar(QByteArray(_ESCENARIO_BASE)
                 .replace(R"("actualizaciones": {)", R"("actualizaciones": {"rechazar": true,)"));
    tipo_memory_stream peticion, respuesta;
    Construir_Solo_Cabecera(peticion, 2104, _PC);
    ASSERT_TRUE(Conversar(_PUERTO_EXTERNO__SERVIDOR_ACTUALIZACIONES, peticion, respuesta));
    Respuesta_Correcta(respuesta, 1215);
    QList<tipo_sector_en_mensaje> sectores;
    Leer_Sectores(respuesta, sectores);
    // The scenario lists two sectors, yet three come back with Joyería last, so the reply holds
    // one entry ahead of the scenario's.
    ASSERT_EQ(sectores.size(), 3);
    EXPECT_EQ(sectores[2].nombre, T("Joyería"));

    tipo_memory_stream listas;
    // Assigning an empty stream resets the request before it is reused. The assignment's result is
    // what gets built into.
    Construir_Solo_Cabecera(peticion = {}, 2105, _PC);
    ASSERT_TRUE(Conversar(_PUERTO_EXTERNO__SERVIDOR_ACTUALIZACIONES, peticion, listas));
    Respuesta_Correcta(listas, 1216);
    QList<tipo_pais_en_mensaje> paises;
    QList<tipo_ciudad_en_mensaje> ciudades;
    Leer_Paises_y_Ciudades(listas, paises, ciudades);
    // Likewise one country and one city in the scenario become two of each, with Spain (code 34)
    // and the "092" city last.
    ASSERT_EQ(paises.size(), 2);
    EXPECT_EQ(paises[1].codigo_internacional, 34);
    ASSERT_EQ(ciudades.size(), 2);
    EXPECT_EQ(ciudades[1].numero, T("092"));

    tipo_memory_stream identificacion;
    Construir_Actualizacion(identificacion, _PC, {});
    ASSERT_TRUE(Conversar(_PUERTO_EXTERNO__SERVIDOR_ACTUALIZACIONES, identificacion, respuesta));
    Respuesta_Correcta(respuesta, -1201);
}

TEST_F(Servidores, FallosAPeticion)
{
    struct {
        const char *fallo;
        bool llega;                          // Recibir devuelve true
        tipo_comprobacion_cabecera cabecera; // si llega
        qint64 milisegundos_minimos;
    } const casos[] = {
        {R"("fallo": "sin_respuesta")", false, {}, 0},
        {R"("fallo": "retraso", "segundos": 1.2)", true, tipo_comprobacion_cabecera::correcta, 1100},
        {R"("fallo": "corte_a_media_trama")", false, {}, 0},
        {R"("fallo": "parada_a_media_trama", "segundos": 30)", false, {}, 0},
        {R"("fallo": "identidad_erronea")", true, tipo_comprobacion_cabecera::identidad_incorrecta, 0},
        {R"("fallo": "version_erronea", "version": 2)", true, tipo_comprobacion_cabecera::version_incorrecta,
         0},
    };
    // Tight limits make the silent and stalled cases give up quickly. Even the 30-second stall has
    // to end within the 5000 ms bound checked below.
    tipo_limites_recepcion limites;
    limites.milisegundos_por_espera = 200;
    limites.esperas_primeros_bytes = 10;
    limites.milisegundos_sin_datos = 600;
    for (const auto &caso : casos) {
        // Each case injects one fault on service `alertas` for code 2301, applied to a single
        // request (`veces` 1).
        Arrancar(QByteArray(R"({"cliente": {"numero_nacional": "700123456", "numero_completo": "+34700123456",
                                            "id_cliente": 42},
                                "fallos": [{"servicio": "alertas", "codigo": 2301, "veces": 1, )") +
                 caso.fallo + "}]}");
        tipo_memory_stream peticion, respuesta;
        Construir_Alerta(peticion, _PC, Alerta(1, {}));
        QElapsedTimer reloj;
        reloj.start();
        const bool llega = Conversar(_PUERTO_EXTERNO__SERVIDOR_ALERTAS, peticion, respuesta, limites);
        EXPECT_EQ(llega, caso.llega) << caso.fallo;
        EXPECT_GE(reloj.elapsed(), caso.milisegundos_minimos) << caso.fallo;
        EXPECT_LT(reloj.elapsed(), 5000) << caso.fallo;
        // The header is only checked when a reply arrived and one was expected. The expected
        // status then tells identity and version faults apart.
        if (llega && caso.llega) {
            EXPECT_EQ(Comprobar_Cabecera(Leer_Cabecera_Respuesta(respuesta), 1, _PC), caso.cabecera)
                << caso.fallo;
        }

        // "veces": 1: la siguiente petición se contesta bien.
        tipo_memory_stream otra;
        // Repeats the same request with default limits; the fault has already been used up, so
        // this reply must be correct.
        ASSERT_TRUE(Conversar(_PUERTO_EXTERNO__SERVIDOR_ALERTAS, peticion, otra)) << caso.fallo;
        EXPECT_EQ(Comprobar_Cabecera(Leer_Cabecera_Respuesta(otra), 1, _PC),
                  tipo_comprobacion_cabecera::correcta);
        TearDown();
    }
}

TEST_F(Servidores, BytesAleatoriosNoPasanLaComprobacion)
{
    Arrancar(
        R"({"cliente": {"numero_nacional": "700123456", "numero_completo": "+34700123456", "id_cliente": 42},
                 "fallos": [{"servicio": "registro", "fallo": "bytes_aleatorios", "bytes": 200}]})");
    // Five tries on the registration port. Recibir may reject the random frame outright, but any
    // header it does accept must never validate as correct for version 2 and _PC.
    for (int i = 0; i < 5; ++i) {
        tipo_memory_stream peticion, respuesta;
        Construir_Registro_Movil(peticion, _PC, {});
        if (Conversar(_PUERTO_EXTERNO__SERVIDOR_REGISTRO_DE_MOVILES, peticion, respuesta)) {
            EXPECT_NE(Comprobar_Cabecera(Leer_Cabecera_Respuesta(respuesta), 2, _PC),
                      tipo_comprobacion_cabecera::correcta);
        }
    }
}

// Each malformed scenario must make Leer_Escenario return no value and put an error containing the
// expected text. The bundled demonstration scenario, by contrast, must load.
TEST(Escenario, ErroresDeEscenario)
{
    QTemporaryDir carpeta;
    struct {
        const char *nombre;
        const char *json;
        const char *error;
    } const casos[] = {
        {"no es JSON", "{", "no es un objeto JSON"},
        {"clave desconocida", R"({"alerta": {}})", "clave desconocida \"alerta\""},
        {"fallo desconocido", R"({"fallos": [{"servicio": "alertas", "fallo": "explotar"}]})",
         "fallo desconocido"},
        {"servicio desconocido", R"({"fallos": [{"servicio": "pagos", "fallo": "retraso"}]})",
         "servicio desconocido"},
        {"fichero que falta", R"({"actualizaciones": {"programas": [{"numero": 1, "fichero": "no.bin"}]}})",
         "no se puede leer el fichero"},
        {"tipo equivocado", R"({"cliente": {"id_cliente": "42"}})", "debe ser un número"},
    };
    for (const auto &caso : casos) {
        QFile fichero(carpeta.filePath(QStringLiteral("e.json")));
        // Truncate is needed because the same file is rewritten for each case, and a shorter JSON
        // would otherwise keep the tail of the previous one.
        ASSERT_TRUE(fichero.open(QIODevice::WriteOnly | QIODevice::Truncate));
        fichero.write(caso.json);
        fichero.close();
        QString error;
        EXPECT_FALSE(Leer_Escenario(fichero.fileName(), error).has_value()) << caso.nombre;
        EXPECT_TRUE(error.contains(T(caso.error))) << caso.nombre << ": " << error.toStdString();
    }
    QString error;
    EXPECT_TRUE(
        Leer_Escenario(QStringLiteral(ORVALIS_RAIZ "/tools/escenarios/demostracion.json"), error).has_value())
        << error.toStdString();
}

TEST(Escenario, EstadoDeEntregaSegunElTiempo)
{
    const tipo_movil_escenario movil{1, {{2, 0}, {99, 40}}};
    struct {
        double segundos;
        qint16 estado;
    } const casos[] = {{0, 2}, {39.9, 2}, {40, 99}, {1000, 99}};
    for (const auto &caso : casos)
        EXPECT_EQ(Estado_Entrega(movil, caso.segundos).estado, caso.estado) << caso.segundos;
    // Before the time of the first listed entry (5 s, asked at 1 s), the state is "pending notice"
    // rather than any listed state.
    EXPECT_EQ(Estado_Entrega({1, {{99, 5}}}, 1).estado, _ESTADO_LDALERTA__PENDIENTE_AVISO);
}

} // namespace
