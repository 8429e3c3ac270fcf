/*
 * Drives Pasa_Datos_de_Stream_a_Texto_Alertas, which turns one protocol message into a single
 * trace line, using messages built field by field through Bytes. Peticion and Respuesta write the
 * common header, and each case appends the fields of its own code. Comprobar runs one case and
 * checks that the stream ends rewound to 0 with its bytes unchanged. Fields missing from the end
 * of a message are read as 0 or as empty text, so truncated and damaged messages still produce a
 * line. Dates are formatted by the QLocale passed in.
 */
#include "Bytes_de_Campos.h"
#include "Convertir_Stream_a_Texto_Alertas.h"
#include "Qt_en_Pruebas.h"

#include <gtest/gtest.h>

namespace {

// Spanish formatting gives the dd/MM/yyyy HH:mm:ss form seen in the expected texts below.
const QLocale _ESPAÑA(QLocale::Spanish, QLocale::Spain);
const QString _N = T("612345678");
// When the full number differs from the short one, the trace prints it in parentheses, as in
// 612345678(+34612345678). When the two are equal, the trace prints only the short number.
const QString _C = T("+34612345678");

// 1700000000 = 14/11/2023 22:13:20 UTC
constexpr qint64 _MOMENTO = 1700000000;

// Request header: code, connection version, a fixed 3, the two numbers and the client id 42. The
// trace begins with (version-3) and ends the client with :42.
QByteArray Peticion(qint16 codigo, qint32 version = 1, const QString &completo = _C)
{
    return Bytes(codigo, version, qint32{3}, _N, completo, qint32{42});
}

// Reply header: the same without the third integer, so reply traces begin with just (version).
QByteArray Respuesta(qint16 codigo, qint32 version = 1, const QString &completo = _C)
{
    return Bytes(codigo, version, _N, completo, qint32{42});
}

struct caso_traza {
    const char *nombre;
    QByteArray mensaje;
    const char *texto;
};

void Comprobar(const caso_traza &caso)
{
    tipo_memory_stream stream = Stream_de(caso.mensaje);
    // Starting at position 3 shows that the converter reads from the start of the data whatever
    // the current position, then leaves the position at 0.
    stream.posicion = 3;
    EXPECT_EQ(Pasa_Datos_de_Stream_a_Texto_Alertas(stream, _ESPAÑA), T(caso.texto)) << caso.nombre;
    EXPECT_EQ(stream.posicion, 0) << caso.nombre;
    EXPECT_EQ(stream.datos, caso.mensaje) << caso.nombre;
}

// The expected text shows which of the appended fields the trace prints and in what order.
TEST(Convertir_Stream_a_Texto_Alertas, Peticiones)
{
    const caso_traza casos[] = {
        {"2104", Peticion(2104), "(1-3) cliente 612345678(+34612345678):42 solicita sectores"},
        {"2105 con números iguales", Peticion(2105, 1, _N),
         "(1-3) cliente 612345678:42 solicita paises con servicio profesional"},
        {"2111", Peticion(2111), "(1-3) cliente 612345678(+34612345678):42 ha recibido la actualización"},
        {"2112", Peticion(2112), "(1-3) cliente 612345678(+34612345678):42 ha recibido el anuncio"},
        {"2101",
         Peticion(2101) + Bytes(T("Desconocido"), T("Mod"), T("SO"), T("MAC"), T("F"), T("D"), T("Nom"),
                                T("Dir"), T("Ciu"), T("Dep"), T("País"), T("e@x"), T("Sec"), qint32{0},
                                qint32{-1}, qint32{7}, qint32{-1}),
         "(1-3) cliente 612345678(+34612345678):42 - IMEI: Desconocido - modelo: Mod - SO: SO - MAC: MAC - "
         "instalacion_windows= F - documento: D - nombre: Nom - dirección(fija o variable): Dir - ciudad: "
         "Ciu - "
         "departamento: Dep - país: País - email: e@x - sector: Sec - somos PC - id_anuncio=-1 - "
         "id_anuncio=7 - "
         "id_anuncio=-1"},
        {"2101 de otro remitente",
         Peticion(2101) + Bytes(QString(), QString(), QString(), QString(), QString(), QString(), QString(),
                                QString(), QString(), QString(), QString(), QString(), QString(), qint32{9}),
         "(1-3) cliente 612345678(+34612345678):42 - IMEI:  - modelo:  - SO:  - MAC:  - instalacion_windows= "
         " - "
         "documento:  - nombre:  - dirección(fija o variable):  - ciudad:  - departamento:  - país:  - "
         "email:  - "
         "sector:  - somos ¡¡ERROR!! - id_anuncio=0 - id_anuncio=0 - id_anuncio=0"},
        {"2301 real",
         Peticion(2301) + Bytes(qint16{1}, T("F"), T("MAC"), T("Bar"), T("Plaza"), _MOMENTO, _MOMENTO + 3600,
                                qint32{7}, qint16{2}, T("600"), T("700")),
         "(1-3) ALERTA POSICION FIJA REAL de cliente 612345678(+34612345678):42 - instalacion_windows: F - "
         "MAC: MAC - "
         "Nombre: Bar - Dirección: Plaza cliente UTC: 14/11/2023 22:13:20 - cliente LOCAL: 14/11/2023 "
         "23:13:20 "
         "id_AL: 7 - numero_de_móviles: 2 - Tlf: 600 - Tlf: 700"},
        {"2301 versión 2 con posición",
         Peticion(2301, 2) + Bytes(qint16{65}, QString(), QString(), QString(), QString(), qint64{0},
                                   qint64{0}, qint32{1}, qint32{5}, _MOMENTO, qint32{-37037902},
                                   qint32{404167754}, qint16{0}),
         "(2-3) ALERTA posición variable de prueba de cliente 612345678(+34612345678):42 - "
         "instalacion_windows:  - "
         "MAC:  - Nombre:  - Dirección:  cliente UTC: 01/01/1970 00:00:00 - cliente LOCAL: 01/01/1970 "
         "00:00:00 "
         "id_AL: 1 - id_pos=5 el 14/11/2023 22:13:20 LL(-3,7037902,40,4167754) - numero_de_móviles: 0"},
        {"2301 de tipo desconocido", Peticion(2301) + Bytes(qint16{2}),
         "(1-3) Alerta ????? de cliente 612345678(+34612345678):42 - instalacion_windows:  - MAC:  - Nombre: "
         " - "
         "Dirección:  cliente UTC: 01/01/1970 00:00:00 - cliente LOCAL: 01/01/1970 00:00:00 id_AL: 0 - "
         "numero_de_móviles: 0"},
        {"2301 versión 3", Peticion(2301, 3), "ERROR versión conexión 3 en mensaje 2301"},
        {"2302", Peticion(2302) + Bytes(T("Bar"), T("Plaza"), qint16{2}, T("600"), T("700")),
         "(1-3) Confirmar si móviles aceptan alerta de cliente 612345678(+34612345678):42 - Comerciante= Bar "
         "- "
         "Dirección= Plaza - numero_de_numeros=2 - Tlf.: 600 - Tlf.: 700"},
        {"2303",
         Peticion(2303) + Bytes(T("Bar"), T("Plaza"), qint32{2}, qint32{3}, _MOMENTO, _MOMENTO, qint16{1},
                                T("600"), qint32{4}, _MOMENTO, _MOMENTO, qint16{0}),
         "(1-3) Alertas antiguas de cliente 612345678(+34612345678):42 - Comerciante= Bar - Dirección= Plaza "
         "- "
         "numero_de_alertas=2 (id_alerta_PC=3)(cliente UTC: 14/11/2023 22:13:20 - cliente LOCAL: 14/11/2023 "
         "22:13:20)(1 móviles): numero= 600 (id_alerta_PC=4)(cliente UTC: 14/11/2023 22:13:20 - cliente "
         "LOCAL: "
         "14/11/2023 22:13:20)(0 móviles):"},
        {"2304", Peticion(2304) + Bytes(qint32{9}, qint16{1}, T("600")),
         "(1-3) Cliente 612345678(+34612345678):42 solicita estados de alerta entregada =>  id_AL=9(1 "
         "móviles): "
         "numero= 600"},
        {"4399 de un PC",
         Bytes(qint16{4399}, qint32{1}, qint32{3}, _N, _C, T("España"), T("Lugo"), qint32{0}, QString(),
               T("M"), T("S"), T("MAC"), T("F")),
         "(1-3)612345678(+34612345678) intentando registrarse. País: España - ciudad con servicio: Lugo - "
         "somos PC  - "
         "IMEI:  - modelo: M - SO: S - MAC: MAC - instalacion_windows= F"},
        {"4399 con números iguales de un móvil",
         Bytes(qint16{4399}, qint32{1}, qint32{3}, _N, _N, T("España"), T("Lugo"), qint32{1}, T("35")),
         "(1-3)612345678 intentando registrarse. País: España - ciudad con servicio: Lugo - somos móvil  - "
         "IMEI: 35 "
         "- modelo:  - SO:  - MAC:  - instalacion_windows= "},
        {"4398", Peticion(4398) + Bytes(T("España"), T("Lugo"), qint32{5}),
         "(1-3)612345678(+34612345678):42 intentando des-registrarse. País: España - ciudad con servicio: "
         "Lugo - "
         "somos ¡¡ERROR!!  - IMEI:  - modelo:  - SO:  - MAC:  - instalacion_windows= "},
        {"4390", Peticion(4390) + Bytes(qint32{12}),
         "(1-3)612345678(+34612345678):42 pide confirmación de instalación de app de 12 números de móvil"},
    };
    // In 2101 a flag of 0 prints PC and 9 prints ¡¡ERROR!!, and ids absent from the message print
    // as 0. 4399 carries no client id, so its line has no :42; there a flag of 0 prints PC and 1
    // prints móvil, and in 4398 a flag of 5 prints ¡¡ERROR!!.
    for (const auto &caso : casos)
        Comprobar(caso);
}

// For 1211 and 1212 the trailing bytes never reach the text; 1212 reports only their count, as
// 4Bytes.
TEST(Convertir_Stream_a_Texto_Alertas, MensajesDelServidor)
{
    const caso_traza casos[] = {
        {"1201", Respuesta(1201), "(1) cliente 612345678(+34612345678):42 se autoriza"},
        {"1201 con números iguales", Respuesta(1201, 1, _N), "(1) cliente 612345678:42 se autoriza"},
        {"-1201", Respuesta(-1201), "(1) cliente 612345678(+34612345678):42 rechazado"},
        {"1211", Respuesta(1211) + Bytes(qint32{8}, qint32{3}) + "abc",
         "(1) se envía actualización 8 a cliente 612345678(+34612345678):42"},
        {"1212 con enlace",
         Respuesta(1212) +
             Bytes(qint32{5}, _MOMENTO, _MOMENTO + 86400, qint16{0}, qint16{3}, qint32{60},
                   T("https://orvalis.es"), qint32{4}) +
             "\xFF\xD8\xFF\xD9",
         "(1) cliente 612345678(+34612345678):42 id_anuncio: 5 desde 14/11/2023 22:13:20 hasta 15/11/2023 "
         "22:13:20 "
         "anuncio 3 veces cada 60 minutos  ir a https://orvalis.es. Imagen= 4Bytes"},
        {"1212 sin enlace de tipo 2",
         Respuesta(1212) +
             Bytes(qint32{5}, qint64{0}, qint64{0}, qint16{2}, qint16{1}, qint32{0}, QString(), qint32{0}),
         "(1) cliente 612345678(+34612345678):42 id_anuncio: 5 desde 01/01/1970 00:00:00 hasta 01/01/1970 "
         "00:00:00 "
         "pendiente¿¿?? 1 veces cada 0 minutos . Imagen= 0Bytes"},
        {"1212 de tipo desconocido", Respuesta(1212) + Bytes(qint32{5}, qint64{0}, qint64{0}, qint16{1}),
         "(1) cliente 612345678(+34612345678):42 id_anuncio: 5 desde 01/01/1970 00:00:00 hasta 01/01/1970 "
         "00:00:00 "
         "ERROR 0 veces cada 0 minutos . Imagen= 0Bytes"},
        {"1215", Respuesta(1215) + Bytes(qint32{2}, qint32{1}, T("a"), qint32{2}, T("b")),
         "(1) cliente 612345678(+34612345678):42 2 sectores"},
        {"1216",
         Respuesta(1216) +
             Bytes(qint32{1}, T("España"), qint16{34}, qint16{9}, qint16{6}, qint16{7}, qint32{3}),
         "(1) cliente 612345678(+34612345678):42 1 paises con móviles profesionales y 3 ciudades."},
        {"-32767", Respuesta(-32767), "(1) se cierra la conexión con cliente 612345678(+34612345678):42"},
        {"3201", Respuesta(3201) + Bytes(_MOMENTO),
         "(1) alerta de cliente 612345678(+34612345678):42 recibida en servidor el 14/11/2023 22:13:20"},
        {"3202", Respuesta(3202) + Bytes(qint16{3}, qint16{1}, qint16{-1}, qint16{0}),
         "(1) Respuesta de alertas aceptadas/rechazadas al cliente 42 (3: sí, no, pte.)"},
        {"3202 con estados raros", Respuesta(3202) + Bytes(qint16{2}, qint16{-2}, qint16{5}),
         "(1) Respuesta de alertas aceptadas/rechazadas al cliente 42 (2: no existe, ??\?)"},
        {"3203", Respuesta(3203) + Bytes(_MOMENTO),
         "(1) alertas atrasadas de cliente 612345678(+34612345678):42 recibida en servidor el 14/11/2023 "
         "22:13:20"},
        {"3205", Respuesta(3205),
         "(1) alerta de cliente 612345678(+34612345678):42 recibida MAL en servidor"},
        {"3499 primer registro", Respuesta(3499, 2) + Bytes(qint16{1}),
         "(2) Móvil 612345678(+34612345678):42 registrado"},
        {"3499 re-registro de versión 1",
         Respuesta(3499, 1) + Bytes(qint16{10}, qint16{1}, qint32{1}, T("a"), qint16{2}, T("b"), T("c"),
                                    T("D"), T("N"), T("Dir"), T("C"), T("Dep"), T("P"), T("E"), T("S"),
                                    _MOMENTO, qint32{77}),
         "(1) Móvil 612345678(+34612345678):42 reregistrado con mismo móvil. 1 permisos (1, a, 2, b, c) - "
         "documento: D - nombre: N - direccion: Dir - ciudad: C - departamento: Dep - país: P - email: E - "
         "sector: "
         "S, último id_alerta_PC recibido: 77"},
        {"3499 clase 99", Respuesta(3499, 2) + Bytes(qint16{99}, qint16{0}),
         "(2) Móvil 612345678(+34612345678):42 reregistrado con cambio de móvil. 0 permisos - documento:  - "
         "nombre:  "
         "- direccion:  - ciudad:  - departamento:  - país:  - email:  - sector: , último id_alerta_PC "
         "recibido: 0"},
        {"3499 clase desconocida", Respuesta(3499, 2) + Bytes(qint16{3}),
         "(2) Móvil 612345678(+34612345678):42 registro ¡¡ERROR!!"},
        {"-3499 con números distintos", Bytes(qint16{-3499}, qint32{1}, _N, _C, qint32{-2}),
         "(1) Móvil 612345678(+34612345678) NO registrado por número incorrecto."},
        {"-3499 con números iguales", Bytes(qint16{-3499}, qint32{1}, _N, _N, qint32{-1}),
         "(1) Móvil 612345678) NO registrado por número ya registrado."},
        {"-3499 motivo 0", Bytes(qint16{-3499}, qint32{1}, _N, _N, qint32{0}),
         "(1) Móvil 612345678) NO registrado."},
        {"-3499 otro motivo", Bytes(qint16{-3499}, qint32{1}, _N, _N, qint32{4}),
         "(1) Móvil 612345678) NO registrado por ???"},
        {"3498", Respuesta(3498), "(1) Móvil 612345678(+34612345678):42 des-registrado"},
        {"-3498", Respuesta(-3498), "(1) Móvil 612345678(+34612345678):42 NO des-registrado"},
        {"3490", Respuesta(3490),
         "(1) Móvil 612345678(+34612345678):42 confirmación de instalación de app en contactos"},
        {"3491", Respuesta(3491),
         "(1) Móvil 612345678(+34612345678):42 confirmación de instalación de app en contactos: ¡¡DATOS "
         "ERRONEOS!!"},
        {"3499 de versión 3", Respuesta(3499, 3), "ERROR versión conexión 3 en mensaje 3499"},
        {"1201 de versión 2", Respuesta(1201, 2), "ERROR versión conexión 2 en mensaje 1201"},
    };
    // In 3499, class 1 prints registrado, 10 prints reregistrado con mismo móvil, 99 prints
    // reregistrado con cambio de móvil and 3 prints ¡¡ERROR!!. The timestamp before 77 is read but
    // not printed. -3499 has no client id, and its last integer selects the reason. Version 3 is
    // refused for 3499 and version 2 for 1201, so the accepted versions depend on the code.
    for (const auto &caso : casos)
        Comprobar(caso);
}

// Each 3204 entry is a number and a state, followed by a timestamp only for some states. In
// version 1 these are 99 and 199; version 2 adds -100, 50 to 55 and 90.
TEST(Convertir_Stream_a_Texto_Alertas, EntradasDeConfirmacionDeEntregas)
{
    struct {
        qint16 estado;
        const char *version_1;
        const char *version_2;
    } const casos[] = {
        {-100, " (600 pendiente hace mucho)", " (600 pendiente hace mucho 14/11/2023 22:13:20)"},
        {-1, " (600 pendiente)", " (600 pendiente)"},
        {1, " (600 avisando)", " (600 avisando)"},
        {2, " (600 intentando avisar)", " (600 intentando avisar)"},
        {50, " (600 sin app)", " (600 sin app 14/11/2023 22:13:20)"},
        {51, " (600 no dio permiso)", " (600 no dio permiso 14/11/2023 22:13:20)"},
        {52, " (600 rechazada)", " (600 rechazada 14/11/2023 22:13:20)"},
        {53, " (600 dejó de ayudar)", " (600 dejó de ayudar 14/11/2023 22:13:20)"},
        {54, " (600 rechazada por timeout)", " (600 rechazada por timeout 14/11/2023 22:13:20)"},
        {55, " (600 finaliza en origen)", " (600 finaliza en origen 14/11/2023 22:13:20)"},
        {90, " (600 terminada por servidor por fin de tiempo)",
         " (600 terminada por servidor por fin de tiempo 14/11/2023 22:13:20)"},
        {99, " (600 AVISADO 14/11/2023 22:13:20)", " (600 AVISADO 14/11/2023 22:13:20)"},
        {199, " (600 AVISADO TARDE 14/11/2023 22:13:20)", " (600 AVISADO TARDE 14/11/2023 22:13:20)"},
        {7, "600(-ERROR-)", "600(-ERROR-)"},
    };
    // %1 takes the version, so a version 2 reply begins with (2).
    const QString inicio = T("(%1) Alertas entregadas al cliente 612345678(+34612345678):42 ");
    for (const auto &caso : casos) {
        for (qint32 version : {1, 2}) {
            // Tras la entrada va otra con estado -1: si se lee un momento de más o de menos, la
            // segunda sale mal.
            const bool con_momento =
                QByteArray(version == 1 ? caso.version_1 : caso.version_2).contains("2023");
            QByteArray mensaje = Respuesta(3204, version) + Bytes(qint16{2}, T("600"), caso.estado);
            // Whether a timestamp follows comes from the expected text itself: only entries whose
            // text contains 2023 are given one.
            if (con_momento)
                mensaje += Bytes(_MOMENTO);
            mensaje += Bytes(T("700"), qint16{-1});
            tipo_memory_stream stream = Stream_de(mensaje);
            // State 7 prints 600(-ERROR-) with no leading space and reads no timestamp, yet the
            // 700 entry after it still comes out right.
            EXPECT_EQ(Pasa_Datos_de_Stream_a_Texto_Alertas(stream, _ESPAÑA),
                      inicio.arg(version) + T(version == 1 ? caso.version_1 : caso.version_2) +
                          T(" (700 pendiente)"))
                << caso.estado << " v" << version;
        }
    }
}

// A message too short for its 2-byte code reads code 0. The byte count in the error covers the
// whole message, so 9999 reports 2 + 10 = 12.
TEST(Convertir_Stream_a_Texto_Alertas, MensajesDesconocidosYDanados)
{
    const caso_traza casos[] = {
        {"código 9999 en 12 bytes", Bytes(qint16{9999}) + QByteArray(10, '\0'),
         "¡¡¡¡¡ ERROR mensaje no reconocido 9999(12 bytes) !!!!!"},
        {"vacío", QByteArray(), "¡¡¡¡¡ ERROR mensaje no reconocido 0(0 bytes) !!!!!"},
        {"un byte", QByteArray("\x51", 1), "¡¡¡¡¡ ERROR mensaje no reconocido 0(1 bytes) !!!!!"},
        {"sin versión", Bytes(qint16{3201}), "ERROR versión conexión 0 en mensaje 3201"},
        {"3201 cortado tras el número", Bytes(qint16{3201}, qint32{1}, _N),
         "(1) alerta de cliente 612345678():0 recibida en servidor el 01/01/1970 00:00:00"},
        {"3202 con la cuenta y sin respuestas", Respuesta(3202) + Bytes(qint16{2}),
         "(1) Respuesta de alertas aceptadas/rechazadas al cliente 42 (2: pte., pte.)"},
        {"momento no representable", Respuesta(3201) + Bytes(qint64{9223372036854775807LL}),
         "(1) alerta de cliente 612345678(+34612345678):42 recibida en servidor el "},
    };
    // With no version field the version reads as 0, and 3201 refuses it. When the message is cut
    // after the number, the full number prints empty, the id prints 0 and the timestamp prints
    // 01/01/1970. A timestamp too large to form a date leaves the date text empty.
    for (const auto &caso : casos)
        Comprobar(caso);
}

// The same stream is converted twice, which works only because each call reads from the start.
// German separates the date with dots and the time with colons; Finnish uses dots for both.
TEST(Convertir_Stream_a_Texto_Alertas, SeparadoresRegionales)
{
    tipo_memory_stream stream = Stream_de(Respuesta(3201) + Bytes(_MOMENTO));
    const QString aleman =
        Pasa_Datos_de_Stream_a_Texto_Alertas(stream, QLocale(QLocale::German, QLocale::Germany));
    EXPECT_TRUE(aleman.endsWith(T("14.11.2023 22:13:20"))) << aleman.toStdString();
    const QString finlandes =
        Pasa_Datos_de_Stream_a_Texto_Alertas(stream, QLocale(QLocale::Finnish, QLocale::Finland));
    EXPECT_TRUE(finlandes.endsWith(T("14.11.2023 22.13.20"))) << finlandes.toStdString();
    // The C locale still gives 19 characters for time 0, the same width as 14/11/2023 22:13:20.
    EXPECT_EQ(Texto_Momento_Regional(0, QLocale::c()).size(), 19);
}

// Cada cuenta sale tal como se lee, también negativa; solo el recorrido de los elementos se limita.
TEST(Convertir_Stream_a_Texto_Alertas, CuentasNegativasSalenComoSeLeen)
{
    // A negative count prints as read and no entries follow it, so the 600 after -2 in 2302 never
    // appears. 2303 with one alert still prints that alert with -2 móviles.
    const caso_traza casos[] = {
        {"2302 con -2", Peticion(2302) + Bytes(T("Bar"), T("Plaza"), qint16{-2}, T("600")),
         "(1-3) Confirmar si móviles aceptan alerta de cliente 612345678(+34612345678):42 - Comerciante= Bar "
         "- Dirección= Plaza - numero_de_numeros=-2"},
        {"2301 con -1",
         Peticion(2301) + Bytes(qint16{1}, T("F"), T("MAC"), T("Bar"), T("Plaza"), _MOMENTO, _MOMENTO,
                                qint32{7}, qint16{-1}),
         "(1-3) ALERTA POSICION FIJA REAL de cliente 612345678(+34612345678):42 - instalacion_windows: F - "
         "MAC: MAC - Nombre: Bar - Dirección: Plaza cliente UTC: 14/11/2023 22:13:20 - cliente LOCAL: "
         "14/11/2023 22:13:20 id_AL: 7 - numero_de_móviles: -1"},
        {"2303 con -3 alertas", Peticion(2303) + Bytes(T("Bar"), T("Plaza"), qint32{-3}),
         "(1-3) Alertas antiguas de cliente 612345678(+34612345678):42 - Comerciante= Bar - Dirección= Plaza "
         "- numero_de_alertas=-3"},
        {"2303 con una alerta de -2 móviles",
         Peticion(2303) + Bytes(T("Bar"), T("Plaza"), qint32{1}, qint32{3}, _MOMENTO, _MOMENTO, qint16{-2}),
         "(1-3) Alertas antiguas de cliente 612345678(+34612345678):42 - Comerciante= Bar - Dirección= Plaza "
         "- numero_de_alertas=1 (id_alerta_PC=3)(cliente UTC: 14/11/2023 22:13:20 - cliente LOCAL: "
         "14/11/2023 "
         "22:13:20)(-2 móviles):"},
        {"2304 con -5", Peticion(2304) + Bytes(qint32{9}, qint16{-5}),
         "(1-3) Cliente 612345678(+34612345678):42 solicita estados de alerta entregada =>  id_AL=9(-5 "
         "móviles):"},
        {"3202 con -2", Respuesta(3202) + Bytes(qint16{-2}, qint16{1}),
         "(1) Respuesta de alertas aceptadas/rechazadas al cliente 42 (-2: )"},
    };
    // 3202 with -2 prints an empty list, and the 1 after the count is not printed as an answer.
    for (const auto &caso : casos)
        Comprobar(caso);
}

} // namespace
