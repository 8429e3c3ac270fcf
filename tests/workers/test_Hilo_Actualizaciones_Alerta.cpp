// El trabajador de actualizaciones contra los servidores de prueba, con una base de datos real
// del motor embebido, un fichero de programa de verdad y la carpeta de arranque de sesión en
// una carpeta temporal. Direcciones 127.0.0.65-67.
#include "Ayudas_Hilos.h"
#include "Base_de_Pruebas.h"
#include "Cifrar_Descifrar.h"
#include "Firma_Programa.h"
#include "Hilo_Actualizaciones_Alerta.h"
#include "Jpeg_Prueba.h"
#include "Programa_con_Version.h"
#include "Qt_en_Pruebas.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <gtest/gtest.h>

#include <algorithm>

#include <future>
#include <utility>

namespace {

// The normal scenario servers listen on _SERVIDOR. _CAIDA is given as the second address, and no
// server listens there. _GUION hosts the scripted servers that send hand-built frames.
const QString _SERVIDOR = QStringLiteral("127.0.0.65");
const QString _CAIDA = QStringLiteral("127.0.0.66");
const QString _GUION = QStringLiteral("127.0.0.67");

// El programa instalado y una versión posterior.
const QByteArray _PROGRAMA_1 = Programa_con_Version(3, 0, 0, 0, "versión 1");
const QByteArray _PROGRAMA_2 = Programa_con_Version(3, 0, 1, 0, "versión 2");

// Builds a received announcement with fixed start and end times and viewing settings. Only the id,
// the type and the image vary between tests, and the default image is the valid test JPEG.
tipo_anuncio_recibido Anuncio(qint32 id, qint16 tipo, QByteArray imagen = Jpeg_Prueba())
{
    tipo_anuncio_recibido anuncio;
    anuncio.id_anuncio = id;
    anuncio.fecha_inicio_UTC = 1700000000;
    anuncio.fecha_fin_UTC = 4102444800;
    anuncio.tipo = tipo;
    anuncio.numero_de_visionados = 3;
    anuncio.minutos_entre_visionados = 60;
    anuncio.http = QStringLiteral("https://www.orvalis.es");
    anuncio.imagen = std::move(imagen);
    return anuncio;
}

// A file that can't be opened yields a fixed marker text rather than an empty array, so
// comparisons with expected program bytes fail visibly.
QByteArray Leer(const QString &ruta)
{
    QFile fichero(ruta);
    return fichero.open(QIODevice::ReadOnly) ? fichero.readAll() : QByteArray("(no existe)");
}

using tipo_resultado = tipo_resultado_hilo<tipo_datos_actualizaciones_alerta>;

// Each test gets a freshly installed and started database, the machine identity, both server
// addresses and a temporary folder with the installed program. It also gets a new signing key pair
// whose public half becomes the installation's update key. The installation settings and
// XDG_CONFIG_HOME are saved in SetUp and restored in TearDown, because the worker reads and writes
// process-wide state.
class Hilo_Actualizaciones_Alerta : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(base.Instalar(error)) << error.toStdString();
        ASSERT_TRUE(base.Arrancar(error)) << error.toStdString();
        Fijar_Identidad_PC();
        Fijar_Direcciones(_SERVIDOR, _CAIDA);
        Olvidar_Direcciones_Preferidas();
        // Pointing XDG_CONFIG_HOME into the temporary folder makes the session autostart entry
        // that the worker writes land there (see Acceso_Directo), not in the user's real
        // configuration.
        xdg_anterior = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(carpeta.filePath(QStringLiteral("config"))));
        QDir().mkpath(carpeta.filePath(QStringLiteral("programa")));
        programa = carpeta.filePath(QStringLiteral("programa/orvalis"));
        QFile fichero(programa);
        ASSERT_TRUE(fichero.open(QIODevice::WriteOnly));
        fichero.write(_PROGRAMA_1);
        fichero.close();
        // Owner execute permission is set so the install test can check that the replacement
        // program keeps it.
        fichero.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        editor = Crear_Par_Claves_Firma();
        ajustes_anteriores = vg_ajustes_instalacion;
        vg_ajustes_instalacion.clave_publica_actualizaciones = editor.publica;
        // The restart flag starts cleared and each list holds one empty entry. Tests can then tell
        // what the worker filled in, and a size of 1 afterwards means nothing was applied.
        vg_configuracion_alerta_pc.reiniciar_alerta = false;
        vg_configuracion_alerta_pc.vector_paises_con_servicio = {{}};
        vg_configuracion_alerta_pc.vector_ciudades_con_servicio = {{}};
        vg_configuracion_alerta_pc.vector_sectores_recibidos = {{}};
    }
    void TearDown() override
    {
        vg_ajustes_instalacion = ajustes_anteriores;
        // A variable that was absent before is unset again rather than set to an empty value.
        if (xdg_anterior.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", xdg_anterior);
    }

    // Runs the worker to completion on the given request type against the installed program. It
    // returns the worker's data, log lines and LED colours.
    tipo_resultado Ejecutar(std::int16_t tipo)
    {
        tipo_datos_actualizaciones_alerta datos;
        datos.tipo_de_solicitud = tipo;
        datos.ruta_y_nombre_aplicacion = programa;
        datos.entregada_a_servidor = datos.rechazado = true; // el trabajador las pone a false al crearse
        return Ejecutar_Hilo<tipo_hilo_Actualizaciones_Alerta>(datos, *base.bd);
    }

    // A base scenario whose single update has number `numero`, 5 by default. The install test
    // expects that number in the executable column of the new version row.
    tipo_escenario Con_Programa(const QByteArray &fichero, qint32 numero = 5)
    {
        tipo_escenario escenario = Escenario_Base();
        escenario.actualizaciones = {{numero, fichero, false}};
        return escenario;
    }

    // Regular and hidden files in the program folder. After an install there must be the program
    // plus one backup; after a rejection, only the program.
    QStringList Ficheros_Programa() const
    {
        return QDir(carpeta.filePath(QStringLiteral("programa"))).entryList(QDir::Files | QDir::Hidden);
    }
    int Filas_Versiones() { return base.Valor(QStringLiteral("SELECT COUNT(*) FROM AL_Versiones")).toInt(); }
    QString Acceso_Directo() const
    {
        return carpeta.filePath(QStringLiteral("config/autostart/Orvalis.desktop"));
    }

    tipo_base_prueba base;
    QTemporaryDir carpeta;
    QString programa;
    tipo_par_claves_firma editor;
    tipo_ajustes_instalacion ajustes_anteriores;
    QByteArray xdg_anterior;
};

TEST_F(Hilo_Actualizaciones_Alerta,
       Una_Version_Firmada_Se_Instala_Con_Su_Fila_Su_Acceso_Directo_Y_El_Reinicio)
{
    // La última versión guardada tiene un momento por delante del reloj: la nueva va un segundo después.
    tipo_al_versiones futura;
    futura.id_version = 0;
    futura.BBDD = 1;
    futura.ejecutable = 3;
    // The last row is 1000 seconds ahead of the clock. If the clock reads T, that row holds T+1000
    // and the new row must hold T+1001, not T.
    futura.fecha_hora_UTC = QDateTime::currentSecsSinceEpoch() + 1000;
    ASSERT_TRUE(base.bd->Insertar_T_AL_Versiones(futura, true));
    const int filas = Filas_Versiones();

    tipo_servidores_en_marcha servidores(_SERVIDOR,
                                         Con_Programa(Firmar_Programa(_PROGRAMA_2, editor.secreta)));
    ASSERT_TRUE(servidores.escuchando) << servidores.error.toStdString();
    const tipo_resultado r = Ejecutar(_TIPO_DE_SOLICITUD__ACTUALIZACION_ALERTA);

    EXPECT_TRUE(r.datos.entregada_a_servidor);
    EXPECT_FALSE(r.datos.rechazado);
    EXPECT_EQ(Leer(programa), _PROGRAMA_2);
    EXPECT_TRUE(QFile::permissions(programa) & QFileDevice::ExeOwner);
    // The old program stays beside the new one under the program name followed by 14 digits.
    const QStringList ficheros = Ficheros_Programa();
    ASSERT_EQ(ficheros.size(), 2) << ficheros.join(QLatin1Char(' ')).toStdString();
    // Whichever of the two names is not the program name is the backup, and it must hold the
    // previous version.
    const QString apartado = ficheros[0] == QStringLiteral("orvalis") ? ficheros[1] : ficheros[0];
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^orvalis\\d{14}$")).match(apartado).hasMatch())
        << apartado.toStdString();
    EXPECT_EQ(Leer(carpeta.filePath(QStringLiteral("programa/")) + apartado), _PROGRAMA_1);

    // Exactly one new version row is written. It has executable 5 from the scenario, the schema
    // version 1 copied from the last row, and a time one second after it.
    EXPECT_EQ(Filas_Versiones(), filas + 1);
    const tipo_al_versiones ultima = base.bd->Consulta_T_AL_Versiones_Ultima();
    EXPECT_EQ(ultima.ejecutable, 5);
    EXPECT_EQ(ultima.BBDD, 1);
    EXPECT_EQ(ultima.fecha_hora_UTC, futura.fecha_hora_UTC + 1);

    // Code 2111 reaches the server here, and every rejection case checks that it is absent.
    EXPECT_TRUE(servidores.Codigos_Recibidos().contains(2111));
    const QByteArray acceso = Leer(Acceso_Directo());
    // The autostart entry runs the program path in quotes with the --sesion argument, and its
    // working directory is the program folder.
    EXPECT_TRUE(acceso.contains("Exec=\"" + QFile::encodeName(programa) + "\" \"--sesion\"\n"))
        << acceso.toStdString();
    EXPECT_TRUE(acceso.contains("Path=" + QFile::encodeName(carpeta.filePath(QStringLiteral("programa/")))))
        << acceso.toStdString();
    // Of these tests, only the two where the new version is installed expect the restart flag set.
    // Every rejection case expects it cleared.
    EXPECT_TRUE(vg_configuracion_alerta_pc.reiniciar_alerta);
    EXPECT_EQ(r.lineas.value(r.lineas.size() - 1), QStringLiteral("Fin de conexión"));
    EXPECT_EQ(r.colores, (std::vector{tipo_color_led::Verde_Lima, tipo_color_led::Rojo}));
}

// Si la última versión no se puede leer, no se guarda una fila nueva con una versión del
// esquema inventada (0 haría repetir sus conversiones al arrancar); la versión se instala igual.
TEST_F(Hilo_Actualizaciones_Alerta, Sin_Poder_Leer_La_Ultima_Version_No_Se_Guarda_Otra)
{
    const int filas = Filas_Versiones();
    ASSERT_GT(filas, 0);
    // Cada fila que se lee da un error (una columna calculada que divide por cero).
    ASSERT_TRUE(base.SQL(QStringLiteral("ALTER TABLE AL_Versiones ADD PRUEBA_FALLO COMPUTED BY (1/0)")));
    tipo_servidores_en_marcha servidores(_SERVIDOR,
                                         Con_Programa(Firmar_Programa(_PROGRAMA_2, editor.secreta)));
    ASSERT_TRUE(servidores.escuchando) << servidores.error.toStdString();
    const tipo_resultado r = Ejecutar(_TIPO_DE_SOLICITUD__ACTUALIZACION_ALERTA);
    // The failing column is dropped right after the run, so the later reads in this test work
    // again.
    ASSERT_TRUE(base.SQL(QStringLiteral("ALTER TABLE AL_Versiones DROP PRUEBA_FALLO")));

    EXPECT_EQ(Leer(programa), _PROGRAMA_2);
    EXPECT_TRUE(vg_configuracion_alerta_pc.reiniciar_alerta);
    EXPECT_EQ(Filas_Versiones(), filas);
    EXPECT_EQ(base.Valor(QStringLiteral("SELECT COUNT(*) FROM AL_Versiones WHERE BBDD = 0")).toInt(), 0);
    EXPECT_EQ(r.lineas.value(r.lineas.size() - 1), QStringLiteral("Fin de conexión"));
}

// Un fichero que no se puede verificar o descomprimir no cambia nada en el disco ni en la base.
TEST_F(Hilo_Actualizaciones_Alerta, Una_Version_Sin_La_Firma_Del_Editor_No_Toca_Nada)
{
    // Each case gives the file, the installation's public key, a lowered decompression limit (0
    // leaves the default) and the exact log line expected. The cases cover a foreign signature, no
    // signature, no public key, an oversized program, an empty block, an equal or lower version,
    // and a program without a version note.
    const tipo_par_claves_firma otro = Crear_Par_Claves_Firma();
    const struct {
        const char *nombre;
        QByteArray fichero;
        QByteArray clave_publica;
        qint64 tamano_maximo;
        QString linea;
    } casos[] = {
        {"firmada por otro", Firmar_Programa(_PROGRAMA_2, otro.secreta), editor.publica, 0,
         QStringLiteral("ERROR fichero actualización rechazado: la firma no es del editor")},
        {"sin firma", "versión 2 sin firmar", editor.publica, 0,
         QStringLiteral("ERROR fichero actualización rechazado: el fichero no lleva firma")},
        {"instalación sin clave pública", Firmar_Programa(_PROGRAMA_2, editor.secreta), QByteArray(), 0,
         QStringLiteral("ERROR fichero actualización rechazado: la instalación no tiene clave pública de "
                        "actualizaciones")},
        {"más grande que el máximo", Firmar_Programa(QByteArray(4096, 'x'), editor.secreta), editor.publica,
         1024, QStringLiteral("ERROR fichero actualización demasiado grande")},
        {"bloque vacío", QByteArray(), editor.publica, 0, QStringLiteral("ERROR fichero actualización 0")},
        {"la misma versión", Firmar_Programa(Programa_con_Version(3, 0, 0, 0, "otra"), editor.secreta),
         editor.publica, 0,
         QStringLiteral(
             "ERROR fichero actualización rechazado: la versión 3.0.0.0 no es mayor que la instalada "
             "3.0.0.0")},
        {"una versión anterior", Firmar_Programa(Programa_con_Version(2, 9, 9, 9, "vieja"), editor.secreta),
         editor.publica, 0,
         QStringLiteral(
             "ERROR fichero actualización rechazado: la versión 2.9.9.9 no es mayor que la instalada "
             "3.0.0.0")},
        {"sin versión", Firmar_Programa("programa sin nota de versión", editor.secreta), editor.publica, 0,
         QStringLiteral("ERROR fichero actualización rechazado: el programa nuevo no lleva versión")},
    };
    for (const auto &caso : casos) {
        const int filas = Filas_Versiones();
        // The key and the limit go into the global settings before the worker is created. The
        // limit is put back after each run so it doesn't carry into the next case.
        vg_ajustes_instalacion.clave_publica_actualizaciones = caso.clave_publica;
        // With the limit lowered to 1024, the 4096-byte signed program is refused as too large.
        if (caso.tamano_maximo > 0)
            vg_ajustes_instalacion.tamano_maximo_descompresion = caso.tamano_maximo;
        tipo_escenario escenario = Con_Programa(caso.fichero);
        escenario.anuncios = {Anuncio(20, 0)}; // no llega: el bucle acaba en la actualización
        tipo_servidores_en_marcha servidores(_SERVIDOR, escenario);
        const tipo_resultado r = Ejecutar(_TIPO_DE_SOLICITUD__ACTUALIZACION_ALERTA);
        vg_ajustes_instalacion.tamano_maximo_descompresion = ajustes_anteriores.tamano_maximo_descompresion;

        EXPECT_TRUE(r.lineas.contains(caso.linea)) << caso.nombre << "\n"
                                                   << r.lineas.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(r.lineas.value(r.lineas.size() - 1), QStringLiteral("Fin de conexión")) << caso.nombre;
        // A rejected file must leave the program bytes, the folder listing, the version rows, the
        // autostart entry and the restart flag as they were. No announcement slot is filled.
        EXPECT_EQ(Leer(programa), _PROGRAMA_1) << caso.nombre;
        EXPECT_EQ(Ficheros_Programa(), QStringList{QStringLiteral("orvalis")}) << caso.nombre;
        EXPECT_EQ(Filas_Versiones(), filas) << caso.nombre;
        EXPECT_FALSE(servidores.Codigos_Recibidos().contains(2111)) << caso.nombre;
        EXPECT_FALSE(QFile::exists(Acceso_Directo())) << caso.nombre;
        EXPECT_FALSE(vg_configuracion_alerta_pc.reiniciar_alerta) << caso.nombre;
        EXPECT_EQ(r.datos.id_anuncio_recibido[0], -1) << caso.nombre;
    }
}

// The scripted server sends the authorization, then an update whose compressed payload is cut in
// half. The worker must log a damaged file and change nothing on disk or in the database.
TEST_F(Hilo_Actualizaciones_Alerta, Un_Fichero_Comprimido_Cortado_No_Toca_Nada)
{
    Fijar_Direcciones(_GUION, _CAIDA);
    // qCompress puts a 4-byte length header before the compressed stream, and mid(4) drops that
    // header.
    const QByteArray comprimido = qCompress(Firmar_Programa(QByteArray(4096, 'y'), editor.secreta)).mid(4);
    tipo_servidor_guion servidor(_GUION, _PUERTO_EXTERNO__SERVIDOR_ACTUALIZACIONES, [&](QTcpSocket &socket) {
        Contestar(socket, [](tipo_memory_stream &m) {
            Construir_Solo_Cabecera_Respuesta(
                m, Cabecera_PC(_MENSAJE_DE_SERVIDOR_ACTUALIZACION_ALERTA_A_CLIENTE_ALERTA_PC__AUTORIZACION));
        });
        tipo_memory_stream actualizacion;
        Construir_Actualizacion_Recibida(
            actualizacion,
            Cabecera_PC(_MENSAJE_DE_SERVIDOR_ACTUALIZACION_ALERTA_A_CLIENTE_ALERTA_PC__ACTUALIZACION), 6,
            comprimido.left(comprimido.size() / 2));
        Enviar(socket, actualizacion);
        tipo_memory_stream nada;
        Recibir(socket, nada); // el cliente cierra sin confirmar
    });
    ASSERT_TRUE(servidor.listo);
    const int filas = Filas_Versiones();
    const tipo_resultado r = Ejecutar(_TIPO_DE_SOLICITUD__ACTUALIZACION_ALERTA);
    EXPECT_TRUE(r.lineas.contains(QStringLiteral("ERROR fichero actualización dañado")))
        << r.lineas.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Leer(programa), _PROGRAMA_1);
    EXPECT_EQ(Filas_Versiones(), filas);
    EXPECT_FALSE(vg_configuracion_alerta_pc.reiniciar_alerta);
}

// Two announcements of type 0 and one of type 7 are sent. Each is stored and confirmed with 2112
// after the opening 2101.
TEST_F(Hilo_Actualizaciones_Alerta, Los_Anuncios_Se_Guardan_Y_Se_Confirman)
{
    tipo_escenario escenario = Escenario_Base();
    escenario.anuncios = {Anuncio(10, 0), Anuncio(11, 0), Anuncio(12, 7)};
    {
        tipo_servidores_en_marcha servidores(_SERVIDOR, escenario);
        const tipo_resultado r = Ejecutar(_TIPO_DE_SOLICITUD__ACTUALIZACION_ALERTA);
        EXPECT_TRUE(r.datos.entregada_a_servidor);
        // Each slot keeps the last id received for its type. Ids 10 and 11 are both type 0, so
        // slot 0 ends at 11.
        EXPECT_EQ(r.datos.id_anuncio_recibido, (std::array<std::int32_t, 3>{11, -1, -1}))
            << "el de tipo 7 se guarda y se confirma, pero no tiene casilla";
        EXPECT_EQ(servidores.Codigos_Recibidos(), (QList<int>{2101, 2112, 2112, 2112}));
        const QJsonArray ultimos =
            servidores.Mensajes("recibido").first().value(QStringLiteral("ultimos_anuncios")).toArray();
        // On the first run nothing was received before, so 2101 reports -1 in all three slots. On
        // the second run slot 0 reports the 11 kept from the first run.
        EXPECT_EQ(ultimos, (QJsonArray{-1, -1, -1}));
        const tipo_al_anuncios guardado = base.bd->Consulta_T_AL_Anuncios(11);
        EXPECT_EQ(guardado.id_anuncio, 11);
        EXPECT_EQ(guardado.http, QStringLiteral("https://www.orvalis.es"));
        ASSERT_TRUE(guardado.imagen.has_value());
        EXPECT_EQ(*guardado.imagen, Jpeg_Prueba());
        EXPECT_EQ(base.bd->Consulta_T_AL_Anuncios(12).tipo, 7);
        EXPECT_FALSE(vg_configuracion_alerta_pc.reiniciar_alerta);
    }
    { // La vez siguiente, 2101 dice cuál fue el último de cada tipo.
        tipo_servidores_en_marcha servidores(_SERVIDOR, escenario);
        Ejecutar(_TIPO_DE_SOLICITUD__ACTUALIZACION_ALERTA);
        const QJsonArray ultimos =
            servidores.Mensajes("recibido").first().value(QStringLiteral("ultimos_anuncios")).toArray();
        EXPECT_EQ(ultimos, (QJsonArray{11, -1, -1}));
    }
}

// The first announcement's image is not a JPEG. It is neither stored nor confirmed, and the second
// announcement is never reached.
TEST_F(Hilo_Actualizaciones_Alerta, Un_Anuncio_Sin_Imagen_JPEG_No_Se_Guarda_Ni_Se_Confirma)
{
    tipo_escenario escenario = Escenario_Base();
    escenario.anuncios = {Anuncio(30, 0, QByteArray("esto no es un JPEG")), Anuncio(31, 0)};
    tipo_servidores_en_marcha servidores(_SERVIDOR, escenario);
    const tipo_resultado r = Ejecutar(_TIPO_DE_SOLICITUD__ACTUALIZACION_ALERTA);
    EXPECT_TRUE(r.lineas.contains(QStringLiteral("ERROR en fichero anuncio 18: no es una imagen JPEG")))
        << r.lineas.join(QLatin1Char('\n')).toStdString();
    // An id of -1 from Consulta_T_AL_Anuncios marks an announcement that is not stored.
    EXPECT_EQ(base.bd->Consulta_T_AL_Anuncios(30).id_anuncio, -1);
    EXPECT_EQ(base.bd->Consulta_T_AL_Anuncios(31).id_anuncio, -1) << "el bucle acaba en el anuncio malo";
    EXPECT_FALSE(servidores.Codigos_Recibidos().contains(2112));
    EXPECT_EQ(r.datos.id_anuncio_recibido[0], -1);
}

// Las respuestas a 2101 y lo que el programador ve de cada una.
TEST_F(Hilo_Actualizaciones_Alerta, Rechazo_E_Identidad_De_La_Autorizacion)
{
    {
        tipo_escenario escenario = Escenario_Base();
        // A refusal of 2101 still counts as delivered, and it also sets the rejected flag.
        escenario.rechazar_actualizacion = true;
        tipo_servidores_en_marcha servidores(_SERVIDOR, escenario);
        const tipo_resultado r = Ejecutar(_TIPO_DE_SOLICITUD__ACTUALIZACION_ALERTA);
        EXPECT_TRUE(r.datos.entregada_a_servidor);
        EXPECT_TRUE(r.datos.rechazado);
    }
    { // 1201 con otra identidad: no cuenta como entregada, pero el bucle sigue y toma lo que es suyo.
        tipo_escenario escenario = Escenario_Base();
        escenario.fallos = {{QStringLiteral("actualizaciones"), 2101, tipo_clase_fallo::identidad_erronea}};
        escenario.anuncios = {Anuncio(40, 0)};
        tipo_servidores_en_marcha servidores(_SERVIDOR, escenario);
        const tipo_resultado r = Ejecutar(_TIPO_DE_SOLICITUD__ACTUALIZACION_ALERTA);
        EXPECT_FALSE(r.datos.entregada_a_servidor);
        EXPECT_FALSE(r.datos.rechazado);
        EXPECT_EQ(r.datos.id_anuncio_recibido[0], 40);
        EXPECT_EQ(r.lineas.value(r.lineas.size() - 1), QStringLiteral("Fin de conexión"));
    }
    { // 1201 de otra versión.
        tipo_escenario escenario = Escenario_Base();
        escenario.fallos = {
            {QStringLiteral("actualizaciones"), 2101, tipo_clase_fallo::version_erronea, 0, 4}};
        tipo_servidores_en_marcha servidores(_SERVIDOR, escenario);
        const tipo_resultado r = Ejecutar(_TIPO_DE_SOLICITUD__ACTUALIZACION_ALERTA);
        EXPECT_FALSE(r.datos.entregada_a_servidor);
        EXPECT_FALSE(r.datos.rechazado);
        EXPECT_EQ(r.lineas.value(r.lineas.size() - 1), QStringLiteral("ERROR v.c. 4"));
    }
    { // Sin respuesta.
        tipo_escenario escenario = Escenario_Base();
        escenario.fallos = {{QStringLiteral("actualizaciones"), 2101, tipo_clase_fallo::corte_a_media_trama}};
        tipo_servidores_en_marcha servidores(_SERVIDOR, escenario);
        const tipo_resultado r = Ejecutar(_TIPO_DE_SOLICITUD__ACTUALIZACION_ALERTA);
        EXPECT_FALSE(r.datos.entregada_a_servidor);
        EXPECT_EQ(r.lineas.value(r.lineas.size() - 1), QStringLiteral("ERROR esperando respuesta"));
    }
}

// The scripted server answers the authorization and then closes. The worker ends the loop without
// an error: the second-to-last line reports the reply and the last line is "Fin de conexión".
TEST_F(Hilo_Actualizaciones_Alerta, Si_El_Servidor_Cierra_Tras_Autorizar_El_Bucle_Acaba_Sin_Error)
{
    Fijar_Direcciones(_GUION, _CAIDA);
    tipo_servidor_guion servidor(_GUION, _PUERTO_EXTERNO__SERVIDOR_ACTUALIZACIONES, [](QTcpSocket &socket) {
        Contestar(socket, [](tipo_memory_stream &m) {
            Construir_Solo_Cabecera_Respuesta(
                m, Cabecera_PC(_MENSAJE_DE_SERVIDOR_ACTUALIZACION_ALERTA_A_CLIENTE_ALERTA_PC__AUTORIZACION));
        });
    });
    ASSERT_TRUE(servidor.listo);
    const tipo_resultado r = Ejecutar(_TIPO_DE_SOLICITUD__ACTUALIZACION_ALERTA);
    EXPECT_TRUE(r.datos.entregada_a_servidor);
    ASSERT_GE(r.lineas.size(), 2);
    EXPECT_TRUE(r.lineas[r.lineas.size() - 2].startsWith(QStringLiteral("Responde: (1) cliente")));
    EXPECT_EQ(r.lineas.last(), QStringLiteral("Fin de conexión"));
}

// A countries request fills both the country and the city lists, and a sectors request fills the
// sector list. Each replaces the global list with the scenario's list, including its empty first
// entry, so the sizes are 2 and 3.
TEST_F(Hilo_Actualizaciones_Alerta, Las_Listas_De_Paises_Ciudades_Y_Sectores)
{
    tipo_escenario escenario = Escenario_Base();
    escenario.paises = {{}, {QStringLiteral("España"), 34, 9, 6, 7}};
    escenario.ciudades = {{},
                          {QStringLiteral("España"), 1, QStringLiteral("Lugo"), QStringLiteral("Policía"),
                           QStringLiteral("982")}};
    escenario.sectores = {{}, {1, QStringLiteral("Farmacia")}, {2, QStringLiteral("Joyería")}};
    {
        tipo_servidores_en_marcha servidores(_SERVIDOR, escenario);
        const tipo_resultado paises = Ejecutar(_TIPO_DE_SOLICITUD__PAISES);
        EXPECT_TRUE(paises.datos.entregada_a_servidor);
        EXPECT_FALSE(paises.datos.rechazado);
        ASSERT_EQ(vg_configuracion_alerta_pc.vector_paises_con_servicio.size(), 2);
        EXPECT_EQ(vg_configuracion_alerta_pc.vector_paises_con_servicio[1].codigo_internacional, 34);
        ASSERT_EQ(vg_configuracion_alerta_pc.vector_ciudades_con_servicio.size(), 2);
        EXPECT_EQ(vg_configuracion_alerta_pc.vector_ciudades_con_servicio[1].nombre, QStringLiteral("Lugo"));
        const tipo_resultado sectores = Ejecutar(_TIPO_DE_SOLICITUD__SECTORES);
        EXPECT_TRUE(sectores.datos.entregada_a_servidor);
        ASSERT_EQ(vg_configuracion_alerta_pc.vector_sectores_recibidos.size(), 3);
        EXPECT_EQ(vg_configuracion_alerta_pc.vector_sectores_recibidos[2].nombre, QStringLiteral("Joyería"));
    }
    // A reply with another identity or another version makes a countries request count as
    // delivered and rejected, and the list keeps its single entry. The last line shows that the
    // same request was then tried on the second address, where no server listens.
    const struct {
        const char *nombre;
        tipo_clase_fallo fallo;
        qint32 version;
        QString linea;
    } rechazos[] = {
        {"otra identidad", tipo_clase_fallo::identidad_erronea, 0, QStringLiteral("Responde: ")},
        {"otra versión", tipo_clase_fallo::version_erronea, 2, QStringLiteral("ERROR v.c. 2")},
    };
    for (const auto &caso : rechazos) {
        // The list is reset before each case, so a size of 1 proves nothing was applied.
        vg_configuracion_alerta_pc.vector_paises_con_servicio = {{}};
        escenario.fallos = {{QStringLiteral("actualizaciones"), 0, caso.fallo, 0, caso.version}};
        tipo_servidores_en_marcha servidores(_SERVIDOR, escenario);
        const tipo_resultado r = Ejecutar(_TIPO_DE_SOLICITUD__PAISES);
        EXPECT_TRUE(r.datos.entregada_a_servidor) << caso.nombre;
        EXPECT_TRUE(r.datos.rechazado) << caso.nombre;
        EXPECT_EQ(vg_configuracion_alerta_pc.vector_paises_con_servicio.size(), 1) << caso.nombre;
        EXPECT_TRUE(std::any_of(r.lineas.begin(), r.lineas.end(), [&](const QString &linea) {
            return linea.startsWith(caso.linea);
        })) << caso.nombre;
        EXPECT_EQ(r.lineas.value(r.lineas.size() - 1),
                  QStringLiteral("Error al conectar con 127.0.0.66:33000"))
            << caso.nombre << ": la misma petición se ha probado en la otra dirección";
    }
}

// Una imagen JPEG grande de ruido: tarda en decodificarse.
QByteArray Jpeg_Grande()
{
    // A 3000×3000 image filled with pseudo-random pixels compresses poorly, so the JPEG at quality
    // 100 is large. Each pixel is the top 24 bits of a linear congruential step, seed = seed ×
    // 1664525 + 1013904223 modulo 2^32, and the fixed seed gives the same image on every run.
    QImage imagen(3000, 3000, QImage::Format_RGB32);
    quint32 semilla = 12345;
    for (int y = 0; y < imagen.height(); ++y) {
        auto *linea = reinterpret_cast<quint32 *>(imagen.scanLine(y));
        for (int x = 0; x < imagen.width(); ++x) {
            semilla = semilla * 1664525U + 1013904223U;
            linea[x] = semilla >> 8;
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    imagen.save(&buffer, "JPEG", 100);
    return bytes;
}

// El dueño destruye el trabajador mientras recibe un anuncio grande, tras otro ya guardado: el
// trabajador para y se espera antes de que desaparezca ninguno de sus miembros (los sanitizers
// vigilan que no se toque ninguno destruido).
TEST_F(Hilo_Actualizaciones_Alerta, Destruirlo_A_Media_De_Un_Anuncio_Grande_Es_Seguro)
{
    Fijar_Direcciones(_GUION, _CAIDA);
    const QByteArray grande = Jpeg_Grande();
    // The large announcement's frame is written either whole or only half.
    for (const bool trama_entera : {true, false}) {
        SCOPED_TRACE(trama_entera ? "trama entera" : "media trama");
        std::promise<void> enviado_prometido;
        std::future<void> enviado = enviado_prometido.get_future();
        tipo_servidor_guion servidor(
            _GUION, _PUERTO_EXTERNO__SERVIDOR_ACTUALIZACIONES, [&](QTcpSocket &socket) {
                Contestar(socket, [](tipo_memory_stream &m) {
                    Construir_Solo_Cabecera_Respuesta(
                        m, Cabecera_PC(
                               _MENSAJE_DE_SERVIDOR_ACTUALIZACION_ALERTA_A_CLIENTE_ALERTA_PC__AUTORIZACION));
                });
                const tipo_cabecera_respuesta cabecera =
                    Cabecera_PC(_MENSAJE_DE_SERVIDOR_ACTUALIZACION_ALERTA_A_CLIENTE_ALERTA_PC__ANUNCIO);
                tipo_memory_stream primero;
                // The first announcement is sent and its confirmation read, so announcement 50 is
                // stored before the large one begins.
                Construir_Anuncio(primero, cabecera, Anuncio(50, 0));
                Enviar(socket, primero);
                tipo_memory_stream confirmacion;
                Recibir(socket, confirmacion);
                tipo_memory_stream segundo;
                Construir_Anuncio(segundo, cabecera, Anuncio(51, 0, grande));
                // The large announcement is encrypted and framed by hand so that only half the
                // frame can be written. The promise is set only after the written bytes have been
                // flushed, and the half-frame case waits on it.
                Cifrar(segundo, 0);
                const QByteArray trama = Trama_de_Mensaje(segundo.datos);
                socket.write(trama_entera ? trama : trama.left(trama.size() / 2));
                while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(5000)) {
                }
                enviado_prometido.set_value();
                socket.waitForDisconnected(30000); // el cliente corta al destruirse el trabajador
            });
        ASSERT_TRUE(servidor.listo);

        tipo_memo_prueba memo;
        tipo_datos_actualizaciones_alerta datos;
        datos.tipo_de_solicitud = _TIPO_DE_SOLICITUD__ACTUALIZACION_ALERTA;
        datos.ruta_y_nombre_aplicacion = programa;
        datos.MemoInfo = &memo;
        // The worker is created with new and started directly, not through Ejecutar_Hilo, so the
        // test can delete it while it runs. Its log goes into `memo`, which the wait below reads.
        auto *hilo = new tipo_hilo_Actualizaciones_Alerta(*base.bd, datos);
        hilo->start();
        // Con la trama entera, hasta que el trabajador tiene el anuncio grande y se pone a
        // decodificar su imagen; con media, hasta que espera el resto.
        const auto listo = [&] {
            if (!trama_entera)
                return enviado.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready;
            const QStringList lineas = memo.textos();
            return std::any_of(lineas.cbegin(), lineas.cend(), [](const QString &linea) {
                return linea.startsWith(QStringLiteral("Recibido: ")) &&
                       linea.contains(QStringLiteral("id_anuncio: 51"));
            });
        };
        // The wait is bounded to 60 seconds, after which the test fails, so a worker that never
        // gets that far doesn't hang it.
        const QDeadlineTimer plazo(60000);
        while (!listo() && !plazo.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        ASSERT_FALSE(plazo.hasExpired()) << "el anuncio grande no ha llegado";
        EXPECT_TRUE(hilo->isRunning());
        QElapsedTimer reloj;
        reloj.start();
        // Deleting the running worker must return within 10 seconds. Announcement 50 stays stored,
        // 51 is not stored, and slot 0 of `datos` holds 50.
        delete hilo;
        EXPECT_LT(reloj.elapsed(), 10000);
        EXPECT_EQ(base.bd->Consulta_T_AL_Anuncios(50).id_anuncio, 50);
        EXPECT_EQ(base.bd->Consulta_T_AL_Anuncios(51).id_anuncio, -1);
        EXPECT_EQ(datos.id_anuncio_recibido[0], 50);
    }
}

// Lo que el trabajador lee de los registros del proceso es la copia de cuando se creó, y las
// listas recibidas se ponen en el registro del proceso en el hilo del dueño: mientras el dueño
// no atiende su bucle, no cambian; si se le pide terminar, se ponen al destruirlo.
TEST_F(Hilo_Actualizaciones_Alerta, Copia_Lo_Que_Lee_Al_Crearse_Y_Aplica_Las_Listas_En_El_Hilo_Del_Dueño)
{
    // The client name is checked at the end, after the identity has been set again.
    const QString nombre = vg_datos_cliente.nombre;
    for (const bool terminar : {false, true}) {
        SCOPED_TRACE(terminar ? "con petición de terminar" : "atendido");
        // Un servidor en su propio hilo: contesta aunque el dueño no atienda su bucle.
        tipo_servidor_guion servidor(
            _GUION, _PUERTO_EXTERNO__SERVIDOR_ACTUALIZACIONES, [](QTcpSocket &socket) {
                Contestar(socket, [](tipo_memory_stream &m) {
                    Construir_Sectores(
                        m,
                        Cabecera_PC(_MENSAJE_DE_SERVIDOR_ACTUALIZACION_ALERTA_A_CLIENTE_ALERTA_PC__SECTORES),
                        QList<tipo_sectores_recibidos>{{}, {1, QStringLiteral("Farmacia")}});
                });
                socket.waitForDisconnected(30000);
            });
        ASSERT_TRUE(servidor.listo);
        Fijar_Direcciones(_GUION, _CAIDA);
        vg_configuracion_alerta_pc.vector_sectores_recibidos = {{}};
        tipo_datos_actualizaciones_alerta datos;
        datos.tipo_de_solicitud = _TIPO_DE_SOLICITUD__SECTORES;
        // The worker is created first, and only then are the client id and both addresses changed.
        // It must still reach _GUION and not be rejected, which shows it uses what it copied at
        // construction.
        auto hilo = std::make_unique<tipo_hilo_Actualizaciones_Alerta>(*base.bd, datos);
        // Una ventana cambia los datos del cliente y las direcciones mientras el trabajador corre.
        vg_datos_cliente.id_cliente = 7;
        Fijar_Direcciones(_CAIDA, _CAIDA);
        hilo->start();
        // wait(3000) returning false means the thread is still running after three seconds.
        // Meanwhile the global list still holds its single entry.
        EXPECT_FALSE(hilo->wait(3000)) << "el trabajador espera al dueño para poner las listas";
        EXPECT_EQ(vg_configuracion_alerta_pc.vector_sectores_recibidos.size(), 1);
        // With Terminate the received list is applied when the worker is destroyed. Otherwise the
        // test waits for the worker to finish with Esperar_Fin before destroying it. Both paths
        // must end with the two-entry list.
        if (terminar) {
            hilo->Terminate();
            hilo.reset();
        } else {
            ASSERT_TRUE(Esperar_Fin(*hilo));
            hilo.reset();
        }
        EXPECT_TRUE(datos.entregada_a_servidor);
        EXPECT_FALSE(datos.rechazado) << "la identidad es la de cuando se creó";
        ASSERT_EQ(vg_configuracion_alerta_pc.vector_sectores_recibidos.size(), 2);
        EXPECT_EQ(vg_configuracion_alerta_pc.vector_sectores_recibidos[1].nombre, QStringLiteral("Farmacia"));
        // The identity changed during this pass is set again, so the next pass starts from the
        // fixture's identity.
        Fijar_Identidad_PC();
    }
    EXPECT_EQ(vg_datos_cliente.nombre, nombre);
}

} // namespace
