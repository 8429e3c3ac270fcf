// Cabeceras, comprobación de identidad y los mensajes de los tres servicios.
#include "Bytes_de_Campos.h"
#include "NXA_Alerta_Android_Servidor_Alerta.h"
#include "NXA_Alerta_PC_Servidor_Actualizacion_Alerta.h"
#include "NXA_Alerta_PC_Servidor_Alerta.h"
#include "Qt_en_Pruebas.h"

#include <gtest/gtest.h>

namespace {

// Pins the byte layout and round trip of the service messages. Construir_* functions write a
// header and body into a tipo_memory_stream, the matching Leer_* functions read them back, and
// posicion is expected to reach the end. Expected bytes are built with Bytes from the same field
// values, so each test fixes field order, integer widths and byte order. Request headers carry a
// code, version 1, update id 3 and the caller's identity; response headers carry code, version and
// identity, which Comprobar_Cabecera checks. Reads of truncated input are expected to give zeros
// and bounded lists instead of failing. _PC is the identity used throughout.
const tipo_identidad_cabecera _PC{T("612345678"), T("+34612345678"), 42};

QByteArray Cabecera_Peticion(qint16 codigo)
{
    // Request header as expected on the wire: qint16 code, qint32 version 1, qint32 update id 3,
    // the national and full numbers, then id_cliente.
    return Bytes(codigo, qint32{1}, qint32{3}, _PC.numero_nacional, _PC.numero_completo, _PC.id_cliente);
}

tipo_cabecera_respuesta Cabecera_Respuesta(qint16 codigo, qint32 version = 1)
{
    // Response header carrying the _PC identity. The version defaults to 1, which
    // Version_Requerida gives for most codes.
    return {codigo, version, _PC};
}

// ---- Cabeceras e identidad ----

TEST(Cabeceras, LaPeticionLlevaVersion1EIdActualizacion3)
{
    tipo_memory_stream stream;
    Construir_Solo_Cabecera(
        stream, _MENSAJE_DE_CLIENTE_ALERTA_PC_A_SERVIDOR_ACTUALIZACION_ALERTA__SOLICITUD_SECTORES, _PC);
    // 2104 is 0x0838, written as bytes 38 08, followed by 01000000 and 03000000. So integers go
    // out little-endian.
    EXPECT_EQ(stream.datos.left(10), QByteArray::fromHex("3808"
                                                         "01000000"
                                                         "03000000"));
    EXPECT_EQ(stream.datos, Cabecera_Peticion(2104));

    const tipo_cabecera_peticion leida = Leer_Cabecera_Peticion(stream);
    EXPECT_EQ(leida.codigo_mensaje, 2104);
    EXPECT_EQ(leida.identidad.numero_completo, _PC.numero_completo);
    EXPECT_EQ(leida.identidad.id_cliente, 42);
    // The reader must consume exactly the header bytes and nothing of what would follow.
    EXPECT_EQ(stream.posicion, stream.tamano());
}

TEST(Cabeceras, ElRegistroYSuRechazoNoLlevanIdCliente)
{
    tipo_memory_stream peticion;
    // The registration request puts the body strings right after the two numbers, with no
    // id_cliente between them, unlike Cabecera_Peticion.
    Construir_Registro_Movil(peticion, _PC, {});
    EXPECT_TRUE(peticion.datos.startsWith(Bytes(qint16{4399}, qint32{1}, qint32{3}, _PC.numero_nacional,
                                                _PC.numero_completo, QString(), QString())));

    tipo_memory_stream rechazo;
    Construir_Movil_No_Registrado(rechazo, Cabecera_Respuesta(-3499),
                                  _REGISTRO_MOVIL__NUMERO_MOVIL_INCORRECTO);
    // The rejection carries code −3499, version 1, the two numbers and then motivo −2. It has no
    // update id and no id_cliente.
    EXPECT_EQ(rechazo.datos,
              Bytes(qint16{-3499}, qint32{1}, _PC.numero_nacional, _PC.numero_completo, qint32{-2}));
    const tipo_cabecera_respuesta cabecera = Leer_Cabecera_Respuesta(rechazo);
    // The motive is read right after the header, so for this code the header reader must not
    // consume four bytes as id_cliente. Otherwise it would swallow the −2.
    EXPECT_EQ(Leer_Motivo_No_Registrado(rechazo), -2);
    EXPECT_EQ(cabecera.identidad.id_cliente, 0);
}

TEST(Cabeceras, ComprobacionDeIdentidadExacta)
{
    // Version is checked before identity, so a bad version with a bad identity reports
    // version_incorrecta. Identity strings are compared exactly: a trailing space, a 0034 prefix
    // instead of +34, or a difference in letter case all fail.
    struct {
        const char *nombre;
        tipo_cabecera_respuesta cabecera;
        qint32 version_esperada;
        tipo_comprobacion_cabecera resultado;
    } const casos[] = {
        {"todo igual", {3201, 1, _PC}, 1, tipo_comprobacion_cabecera::correcta},
        {"3204 de versión 2", {3204, 2, _PC}, 2, tipo_comprobacion_cabecera::correcta},
        {"versión 2 donde se espera 1", {3201, 2, _PC}, 1, tipo_comprobacion_cabecera::version_incorrecta},
        {"versión mala e identidad mala", {3201, 0, {}}, 1, tipo_comprobacion_cabecera::version_incorrecta},
        {"otro id_cliente",
         {3201, 1, {_PC.numero_nacional, _PC.numero_completo, 43}},
         1,
         tipo_comprobacion_cabecera::identidad_incorrecta},
        {"nacional con un espacio",
         {3201, 1, {T("612345678 "), _PC.numero_completo, 42}},
         1,
         tipo_comprobacion_cabecera::identidad_incorrecta},
        {"completo distinto",
         {3201, 1, {_PC.numero_nacional, T("0034612345678"), 42}},
         1,
         tipo_comprobacion_cabecera::identidad_incorrecta},
        {"mayúsculas",
         {3201, 1, {T("ABC"), T("abc"), 42}},
         1,
         tipo_comprobacion_cabecera::identidad_incorrecta},
    };
    const tipo_identidad_cabecera pc_letras{T("ABC"), T("ABC"), 42};
    for (const auto &caso : casos) {
        // The letter-case case needs an expected identity made of letters, chosen here by the case
        // name.
        const auto &pc = QByteArray(caso.nombre) == "mayúsculas" ? pc_letras : _PC;
        EXPECT_EQ(Comprobar_Cabecera(caso.cabecera, caso.version_esperada, pc), caso.resultado)
            << caso.nombre;
    }
    // The error text is the fixed prefix followed by the decimal version, negative values
    // included.
    EXPECT_EQ(Texto_Error_Version(2), T("ERROR v.c. 2"));
    EXPECT_EQ(Texto_Error_Version(-7), T("ERROR v.c. -7"));
}

TEST(Cabeceras, VersionRequeridaPorRespuesta)
{
    // Every listed code, negatives and −32767 included, needs version 1. Only 3204 and 3499 need
    // 2.
    for (qint16 codigo : {3201, 3202, 3203, 3205, -3499, 1201, -1201, 1211, 1212, 1215, 1216, -32767})
        EXPECT_EQ(Version_Requerida(codigo), 1) << codigo;
    EXPECT_EQ(Version_Requerida(3204), 2);
    EXPECT_EQ(Version_Requerida(3499), 2);
}

TEST(Cabeceras, UnaRespuestaCortaSeLeeACerosYFallaLaComprobacion)
{
    // Empty input, a code alone, and a code plus version plus one stray byte: each ends before the
    // identity fields.
    for (const QByteArray &bytes :
         {QByteArray(), QByteArray::fromHex("8110"), QByteArray::fromHex("811001000000ff")}) {
        tipo_memory_stream stream = Stream_de(bytes);
        const tipo_cabecera_respuesta cabecera = Leer_Cabecera_Respuesta(stream);
        EXPECT_TRUE(cabecera.identidad.numero_nacional.isEmpty());
        EXPECT_EQ(cabecera.identidad.id_cliente, 0);
        // Zeroed or empty identity fields never match _PC, so a truncated header cannot pass the
        // check.
        EXPECT_NE(Comprobar_Cabecera(cabecera, 1, _PC), tipo_comprobacion_cabecera::correcta);
    }
}

// ---- Servicio de alertas ----

tipo_mensaje_alerta Alerta_de_Ejemplo(qint16 tipo, QStringList numeros)
{
    // Fills each alert field with fixed values. The inner alert gets id 7, two epoch times 3600 s
    // apart, and the given phone list.
    tipo_mensaje_alerta alerta;
    alerta.tipo_alerta = tipo;
    alerta.fecha_instalacion_windows = T("01/02/2020 10:00:00");
    alerta.MAC_red = T("00-1A-2B-3C-4D-5E");
    alerta.nombre = T("Farmacia Núñez");
    alerta.direccion = T("C/ Mayor 1");
    alerta.alerta = {7, 1700000000, 1700003600, std::move(numeros)};
    return alerta;
}

TEST(Mensajes_Alertas, AlertaCampoACampo)
{
    tipo_memory_stream stream;
    Construir_Alerta(stream, _PC,
                     Alerta_de_Ejemplo(_TIPO_ALERTA__POSICION_FIJA_REAL, {T("600111222"), T("600333444")}));
    // Wire order differs from the initializer: after tipo and the four texts come the two qint64
    // times, then the qint32 id 7, then a qint16 count of numbers.
    EXPECT_EQ(stream.datos,
              Cabecera_Peticion(2301) + Bytes(qint16{1}, T("01/02/2020 10:00:00"), T("00-1A-2B-3C-4D-5E"),
                                              T("Farmacia Núñez"), T("C/ Mayor 1"), qint64{1700000000},
                                              qint64{1700003600}, qint32{7}, qint16{2}, T("600111222"),
                                              T("600333444")));
}

TEST(Mensajes_Alertas, AlertaSinMovilesTerminaEnLaCuenta0YLaDePruebaSoloCambiaElTipo)
{
    tipo_memory_stream real, prueba;
    Construir_Alerta(real, _PC, Alerta_de_Ejemplo(_TIPO_ALERTA__POSICION_FIJA_REAL, {}));
    Construir_Alerta(prueba, _PC, Alerta_de_Ejemplo(_TIPO_ALERTA__POSICION_FIJA_DE_PRUEBA, {}));
    EXPECT_TRUE(real.datos.endsWith(Bytes(qint32{7}, qint16{0})));
    // tipo is the first body field, so it starts right after the request header. Overwriting its
    // two bytes with 61 must yield the test message, which shows the two kinds differ in nothing
    // else.
    const qsizetype campo_7 = Cabecera_Peticion(2301).size();
    QByteArray diferencia = real.datos;
    diferencia.replace(campo_7, 2, Bytes(qint16{61}));
    EXPECT_EQ(diferencia, prueba.datos);
}

TEST(Mensajes_Alertas, LasPeticionesSeLeenComoSeEscriben)
{
    tipo_memory_stream stream;
    // Two old alerts with one and two numbers. The empty case below shows that the alert count
    // goes out as a qint32 after the address.
    const tipo_mensaje_alertas_antiguas antiguas{
        T("Bar"), T("Plaza 2"), {{3, 10, 20, {T("1")}}, {4, 30, 40, {T("2"), T("3")}}}};
    Construir_Alertas_Antiguas(stream, _PC, antiguas);
    Leer_Cabecera_Peticion(stream);
    const tipo_mensaje_alertas_antiguas leidas = Leer_Alertas_Antiguas(stream);
    ASSERT_EQ(leidas.alertas.size(), 2);
    EXPECT_EQ(leidas.alertas[1].numeros, (QStringList{T("2"), T("3")}));
    // The third initializer value, 40, is read back as fecha_hora_cliente_LOCAL_alerta.
    EXPECT_EQ(leidas.alertas[1].fecha_hora_cliente_LOCAL_alerta, 40);
    EXPECT_EQ(stream.posicion, stream.tamano());

    tipo_memory_stream vacia;
    Construir_Alertas_Antiguas(vacia, _PC, {T("Bar"), T("Plaza 2"), {}});
    EXPECT_TRUE(vacia.datos.endsWith(Bytes(T("Plaza 2"), qint32{0})));

    tipo_memory_stream estado;
    Construir_Solicitud_Estado_Alerta(estado, _PC, {9, {T("600111222")}});
    // State request: qint32 id 9, qint16 count 1, then the number.
    EXPECT_EQ(estado.datos, Cabecera_Peticion(2304) + Bytes(qint32{9}, qint16{1}, T("600111222")));

    tipo_memory_stream aceptacion;
    Construir_Solicitud_Aceptacion(aceptacion, _PC, {T("Bar"), T("Plaza 2"), {T("1"), T("2")}});
    // Acceptance request: name, address, a qint16 count of 2, then the numbers.
    EXPECT_EQ(aceptacion.datos,
              Cabecera_Peticion(2302) + Bytes(T("Bar"), T("Plaza 2"), qint16{2}, T("1"), T("2")));
}

TEST(Mensajes_Alertas, EntregasSoloLlevanMomentoEnLosEstadosQueLoTienen)
{
    // Whether a delivery carries a qint64 time depends on state and version. With version 1, only
    // states 99 and 199 carry one. Version 2 adds −100, 50 to 55 and 90. States −1, 1, 2 and 7
    // never carry one.
    struct {
        qint16 estado;
        bool version_1;
        bool version_2;
    } const casos[] = {
        {-100, false, true}, {-1, false, false}, {1, false, false}, {2, false, false}, {50, false, true},
        {51, false, true},   {52, false, true},  {53, false, true}, {54, false, true}, {55, false, true},
        {90, false, true},   {99, true, true},   {199, true, true}, {7, false, false},
    };
    for (const auto &caso : casos) {
        EXPECT_EQ(Estado_Lleva_Fecha(caso.estado, 1), caso.version_1) << caso.estado;
        EXPECT_EQ(Estado_Lleva_Fecha(caso.estado, 2), caso.version_2) << caso.estado;
    }
}

TEST(Mensajes_Alertas, ConfirmacionDeEntregasCampoACampo)
{
    // Count 3. A has state −1 and no time; B has state 99 and C has state 51, so each of them is
    // followed by a qint64.
    const QByteArray cuerpo = Bytes(qint16{3}, T("A"), qint16{-1}, T("B"), qint16{99}, qint64{1700000100},
                                    T("C"), qint16{51}, qint64{1700000200});
    tipo_memory_stream stream = Stream_de(
        Bytes(qint16{3204}, qint32{2}, _PC.numero_nacional, _PC.numero_completo, _PC.id_cliente) + cuerpo);
    const tipo_cabecera_respuesta cabecera = Leer_Cabecera_Respuesta(stream);
    ASSERT_EQ(Comprobar_Cabecera(cabecera, 2, _PC), tipo_comprobacion_cabecera::correcta);
    const QList<tipo_entrega_movil> entregas = Leer_Confirmacion_Entregas(stream, cabecera.version_conexion);
    ASSERT_EQ(entregas.size(), 3);
    EXPECT_EQ(entregas[0].numero, T("A"));
    // An entry whose state carries no time reads as 0.
    EXPECT_EQ(entregas[0].fecha_entrega_UTC, 0);
    EXPECT_EQ(entregas[1].fecha_entrega_UTC, 1700000100);
    EXPECT_EQ(entregas[2].estado_ldalerta, 51);
    EXPECT_EQ(entregas[2].fecha_entrega_UTC, 1700000200);
    EXPECT_EQ(stream.posicion, stream.tamano());

    // El servidor de prueba escribe lo mismo.
    tipo_memory_stream escrita;
    Construir_Confirmacion_Entregas(escrita, Cabecera_Respuesta(3204, 2), entregas);
    // Writing the entries back under a version 2 header must reproduce the whole input, header
    // included.
    EXPECT_EQ(escrita.datos, stream.datos);
}

TEST(Mensajes_Alertas, RespuestasCortasDanCerosYListasAcotadas)
{
    tipo_memory_stream aceptacion = Stream_de(Bytes(qint16{3}, qint16{1}));
    // The declared count is 3 but only one element is present. The missing elements read as 0 and
    // the list keeps the declared length.
    EXPECT_EQ(Leer_Respuesta_Aceptacion(aceptacion), (QList<qint16>{1, 0, 0}));

    tipo_memory_stream fecha = Stream_de(QByteArray::fromHex("0102"));
    // Two bytes cannot hold the date field, so it reads as 0.
    EXPECT_EQ(Leer_Fecha_Recepcion(fecha), 0);

    // Una cuenta de dos mil millones (o de 32767 móviles) en un mensaje corto no crea esos elementos.
    tipo_memory_stream entregas = Stream_de(Bytes(qint16{32767}, T("600"), qint16{-1}));
    // The count 32767 cannot be satisfied by the data that follows. The result is expected to stay
    // at 256 entries or fewer.
    EXPECT_LE(Leer_Confirmacion_Entregas(entregas, 2).size(), 256);
    // Empty name and address followed by an alert count of 2000000000 with no alerts behind it.
    tipo_memory_stream antiguas = Stream_de(Bytes(QString(), QString(), qint32{2000000000}));
    EXPECT_LE(Leer_Alertas_Antiguas(antiguas).alertas.size(), 256);
}

// ---- Servicio de registro ----

TEST(Mensajes_Registro, ElRegistroDeUnPCLlevaSomos0YIMEIVacio)
{
    tipo_mensaje_registro_movil registro;
    registro.pais = T("España");
    registro.ciudad_con_servicio = T("Madrid");
    registro.somos = _SOMOS__MOVIL; // no cuenta: el PC siempre es PC
    registro.IMEI = T("123");
    registro.equipo = {T("Portátil"), T("Debian 12"), T("00-1A-2B-3C-4D-5E"), T("01/02/2020")};
    tipo_memory_stream stream;
    Construir_Registro_Movil(stream, _PC, registro);
    // Body: country, city, a qint32 somos written as 0, an empty string in place of the IMEI, then
    // the four equipment strings.
    EXPECT_EQ(stream.datos, Bytes(qint16{4399}, qint32{1}, qint32{3}, _PC.numero_nacional,
                                  _PC.numero_completo, T("España"), T("Madrid"), qint32{0}, QString(),
                                  T("Portátil"), T("Debian 12"), T("00-1A-2B-3C-4D-5E"), T("01/02/2020")));
}

TEST(Mensajes_Registro, MovilRegistradoSegunLaClaseDeRegistro)
{
    const tipo_datos_cliente_mensaje datos{T("B123"), T("Bar"),    T("Plaza 2"), T("Lugo"),
                                           T("Lugo"), T("España"), T("a@b.es"),  T("Hostelería")};
    struct {
        const char *nombre;
        QByteArray cuerpo;
        qint16 tipo;
        qint32 id_alerta_maximo;
        QString email;
    } const casos[] = {
        {"primer registro: nada tras la clase", Bytes(qint16{1}, qint16{77}), 1, 0, QString()},
        {"re-registro con cambio de móvil",
         Bytes(qint16{99}, qint16{0}, T("B123"), T("Bar"), T("Plaza 2"), T("Lugo"), T("Lugo"), T("España"),
               T("a@b.es"), T("Hostelería"), qint64{1600000000}, qint32{321}, qint32{5}),
         99, 321, T("a@b.es")},
        {"clase desconocida: nada más", Bytes(qint16{5}, qint16{0}, T("x")), 5, 0, QString()},
    };
    for (const auto &caso : casos) {
        // Code 3499 with version 2 gives a response header that carries id_cliente 42.
        tipo_memory_stream stream =
            Stream_de(Bytes(qint16{3499}, qint32{2}, _PC.numero_nacional, _PC.numero_completo, qint32{42}) +
                      caso.cuerpo);
        const tipo_cabecera_respuesta cabecera = Leer_Cabecera_Respuesta(stream);
        const qint64 tras_cabecera = stream.posicion;
        const tipo_movil_registrado registro = Leer_Movil_Registrado(stream, cabecera.version_conexion);
        EXPECT_EQ(registro.tipo_de_registro, caso.tipo) << caso.nombre;
        EXPECT_EQ(registro.id_alerta_maximo_enviado, caso.id_alerta_maximo) << caso.nombre;
        EXPECT_EQ(registro.datos_cliente.email, caso.email) << caso.nombre;
        // Classes that are not re-registrations are expected to stop right after the qint16 class,
        // leaving later bytes such as the 77 in the first case unread.
        if (!Es_Reregistro(caso.tipo)) {
            EXPECT_EQ(stream.posicion, tras_cabecera + 2) << caso.nombre;
        } else {
            // A re-registration must consume the whole body, and rebuilding it from what was read
            // must give identical bytes.
            EXPECT_EQ(stream.posicion, stream.tamano()) << caso.nombre;
            EXPECT_EQ(registro.datos_cliente.sector, datos.sector);
            tipo_memory_stream escrita;
            Construir_Movil_Registrado(escrita, cabecera, registro);
            EXPECT_EQ(escrita.datos, stream.datos);
        }
    }
}

TEST(Mensajes_Registro, LosPermisosSeLeenYSeCuentan)
{
    tipo_memory_stream stream =
        Stream_de(Bytes(qint16{10}, qint16{2}, qint32{1}, T("a"), qint16{2}, T("b"), T("c"), qint32{3},
                        T("d"), qint16{4}, T("e"), T("f"), T("DOC")));
    const tipo_movil_registrado registro = Leer_Movil_Registrado(stream, 2);
    EXPECT_EQ(registro.numero_permisos, 2);
    ASSERT_EQ(registro.permisos.size(), 2);
    EXPECT_EQ(registro.permisos[1].texto_3, T("f"));
    EXPECT_EQ(registro.datos_cliente.documento_identificacion, T("DOC"));
}

// ---- Servicio de actualizaciones ----

TEST(Mensajes_Actualizacion, IdentificacionCampoACampo)
{
    tipo_mensaje_actualizacion mensaje;
    // The IMEI is not used: the body begins with the fixed text Desconocido.
    mensaje.IMEI = T("no cuenta");
    mensaje.equipo = {T("M"), T("S"), T("MAC"), T("F")};
    mensaje.datos_cliente = {T("1"), T("2"), T("3"), T("4"), T("5"), T("6"), T("7"), T("8")};
    tipo_memory_stream stream;
    Construir_Actualizacion(stream, _PC, mensaje);
    // The tail holds a qint32 0 followed by three −1 values, none of them taken from mensaje.
    EXPECT_EQ(stream.datos,
              Cabecera_Peticion(2101) + Bytes(T("Desconocido"), T("M"), T("S"), T("MAC"), T("F"), T("1"),
                                              T("2"), T("3"), T("4"), T("5"), T("6"), T("7"), T("8"),
                                              qint32{0}, qint32{-1}, qint32{-1}, qint32{-1}));
    Leer_Cabecera_Peticion(stream);
    EXPECT_EQ(Leer_Actualizacion(stream).datos_cliente.sector, T("8"));
}

TEST(Mensajes_Actualizacion, ActualizacionYAnuncio)
{
    tipo_memory_stream stream;
    // Update body: qint32 number, qint32 byte length of the file (4 here), then the raw file
    // bytes.
    Construir_Actualizacion_Recibida(stream, Cabecera_Respuesta(1211), 12, QByteArray("zlib"));
    // The skipped header is built with the same strings as the real one and fixed-width integers,
    // so its size equals the real header's size and mid starts at the body.
    EXPECT_EQ(stream.datos.mid(
                  Bytes(qint16{0}, qint32{0}, _PC.numero_nacional, _PC.numero_completo, qint32{0}).size()),
              Bytes(qint32{12}, qint32{4}) + "zlib");
    Leer_Cabecera_Respuesta(stream);
    tipo_actualizacion_recibida actualizacion = Leer_Actualizacion_Recibida(stream);
    EXPECT_EQ(actualizacion.numero_actualizacion, 12);
    EXPECT_EQ(actualizacion.fichero.datos, QByteArray("zlib"));

    tipo_memory_stream sin_fichero;
    Construir_Actualizacion_Recibida(sin_fichero, Cabecera_Respuesta(1211), 13, QByteArray());
    Leer_Cabecera_Respuesta(sin_fichero);
    // An empty file round-trips to an empty stream.
    EXPECT_EQ(Leer_Actualizacion_Recibida(sin_fichero).fichero.tamano(), 0);

    // longitud_imagen 6 matches the six bytes of the image, two of them non-ASCII.
    tipo_anuncio_recibido anuncio{
        5, 100, 200, _TIPO_ANUNCIO__ANUNCIO, 3, 60, T("https://x.es"), QByteArray("\xFF\xD8jpeg"), 6};
    tipo_memory_stream con_anuncio;
    Construir_Anuncio(con_anuncio, Cabecera_Respuesta(1212), anuncio);
    Leer_Cabecera_Respuesta(con_anuncio);
    const tipo_anuncio_recibido leido = Leer_Anuncio(con_anuncio);
    EXPECT_EQ(leido.http, anuncio.http);
    EXPECT_EQ(leido.imagen, anuncio.imagen);
    EXPECT_EQ(leido.longitud_imagen, 6);
    EXPECT_EQ(leido.minutos_entre_visionados, 60);
    // Reading the advertisement must consume the image and every field after it.
    EXPECT_EQ(con_anuncio.posicion, con_anuncio.tamano());
}

TEST(Mensajes_Actualizacion, ListasConElementoDeRelleno)
{
    // Each list starts with an empty filler element. The written counts leave it out, as the
    // message's end shows: qint32 1 for the single real city.
    const QList<tipo_sector_en_mensaje> sectores{{}, {1, T("Farmacia")}, {2, T("Joyería")}};
    const QList<tipo_pais_en_mensaje> paises{{}, {T("España"), 34, 9, 6, 7}};
    const QList<tipo_ciudad_en_mensaje> ciudades{{}, {T("España"), 3, T("Madrid"), T("Policía"), T("091")}};

    tipo_memory_stream stream;
    Construir_Sectores(stream, Cabecera_Respuesta(1215), sectores);
    Leer_Cabecera_Respuesta(stream);
    // Starting from a stale entry shows that Leer_Sectores replaces the list rather than appending
    // to it.
    QList<tipo_sector_en_mensaje> sectores_leidos{{9, T("viejo")}};
    Leer_Sectores(stream, sectores_leidos);
    EXPECT_EQ(sectores_leidos, sectores);

    tipo_memory_stream listas;
    Construir_Paises_y_Ciudades(listas, Cabecera_Respuesta(1216), paises, ciudades);
    EXPECT_TRUE(
        listas.datos.endsWith(Bytes(qint32{1}, T("España"), qint32{3}, T("Madrid"), T("Policía"), T("091"))));
    Leer_Cabecera_Respuesta(listas);
    QList<tipo_pais_en_mensaje> paises_leidos;
    QList<tipo_ciudad_en_mensaje> ciudades_leidas;
    Leer_Paises_y_Ciudades(listas, paises_leidos, ciudades_leidas);
    EXPECT_EQ(paises_leidos, paises);
    EXPECT_EQ(ciudades_leidas, ciudades);

    // 0 países y 0 ciudades dejan las dos listas con el relleno solo.
    tipo_memory_stream vacias = Stream_de(Bytes(qint32{0}, qint32{0}));
    // The lists still hold the earlier results here, yet come back holding only the filler.
    Leer_Paises_y_Ciudades(vacias, paises_leidos, ciudades_leidas);
    EXPECT_EQ(paises_leidos.size(), 1);
    EXPECT_EQ(ciudades_leidas.size(), 1);

    // Una cuenta absurda en un mensaje corto no llena la memoria.
    tipo_memory_stream absurda = Stream_de(Bytes(qint32{2147483647}, qint32{1}));
    Leer_Sectores(absurda, sectores_leidos);
    // 257 is the filler plus at most 256 read entries.
    EXPECT_LE(sectores_leidos.size(), 257);
}

} // namespace
