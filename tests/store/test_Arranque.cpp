// Arranque del módulo de base de datos: carga de la configuración, primera vez, contador de
// arranques, versión del esquema, logotipos y bases que no se pueden abrir.
#include "Base_de_Pruebas.h"
#include "Gestion_de_Cifrado_Roreroro.h"

#include "Gestion_de_Textos.h"
#include "Qt_en_Pruebas.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

// Installs a fresh database in SetUp but does not start the module, so each test decides when the
// first start happens and what it changes beforehand.
class Arranque : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(base.Instalar(error)) << error.toStdString();
    }

    // Each call builds a new configuration and module over the same file, as a new program start
    // would. Because ASSERT_TRUE sits inside a void helper, a failed start only leaves this
    // helper, and the calling test keeps running.
    void Arrancar()
    {
        QString error;
        ASSERT_TRUE(base.Arrancar(error)) << error.toStdString();
    }

    TF_Consultas_BD &bd() { return *base.bd; }

    // Reads an entry through the running module, so Arrancar must have run at least once for
    // base.bd to be set.
    QString Valor(const char *concepto)
    {
        return bd().Consulta_T_Configuraciones(QString::fromUtf8(concepto)).valor;
    }

    // La entrada de la generación se firma y se comprueba con el texto base.
    QString Generacion()
    {
        // The generation entry is signed with the base text and not with the mixed text now in
        // use. The global text is therefore swapped for the read and put back afterwards. Without
        // restoring it, every later read of the other rows would be checked against the wrong
        // text.
        const QByteArray actual = vg_añadido_a_cadena_para_hash;
        vg_añadido_a_cadena_para_hash = Añadido_Base();
        QString valor = Valor(_CONCEPTO_CONFIGURACION__GENERACION);
        vg_añadido_a_cadena_para_hash = actual;
        return valor;
    }

    // A std::nullopt value deletes the entry if it exists. Otherwise the entry is updated in
    // place, or created when the lookup returns id -1, with id 0 marking a new row for insertion.
    void Poner(const char *concepto, const std::optional<QString> &valor)
    {
        tipo_configuraciones entrada = bd().Consulta_T_Configuraciones(QString::fromUtf8(concepto));
        if (!valor) {
            if (entrada.id_configuracion != -1) {
                ASSERT_TRUE(bd().Eliminar_T_Configuraciones(entrada.id_configuracion, true));
            }
            return;
        }
        if (entrada.id_configuracion == -1) {
            entrada.id_configuracion = 0;
            entrada.concepto = QString::fromUtf8(concepto);
        }
        entrada.valor = *valor;
        ASSERT_TRUE(bd().Insertar_T_Configuraciones(entrada, true));
    }

    // Todas las filas de Configuraciones pasan su comprobación con el texto mezclado actual,
    // salvo la de la generación, que va con el texto base.
    void Configuraciones_Validas()
    {
        // Reads the raw rows rather than going through Consulta_T_Configuraciones, so a row that
        // fails its check is reported instead of being skipped.
        tipo_consulta_bd consulta(bd().Conexion());
        ASSERT_TRUE(Ejecutar_Sentencia(consulta, QStringLiteral("SELECT * FROM Configuraciones")));
        int filas = 0;
        while (consulta.consulta.next()) {
            // Column 1 holds the concept name. GENERACION is skipped because it is signed with the
            // base text and would fail under the current one.
            if (consulta.consulta.value(1).toString() == QLatin1String("GENERACION"))
                continue;
            tipo_configuraciones fila;
            ++filas;
            EXPECT_TRUE(
                Cargar_Valores_en_Registro(_TABLA_CONFIGURACIONES, fila, consulta.consulta, QString(), false))
                << consulta.consulta.value(1).toString().toStdString();
        }
        consulta.consulta.finish();
        // Makes sure the loop checked at least one row, so an empty table cannot pass this check
        // by accident.
        EXPECT_GT(filas, 0);
    }

    tipo_base_prueba base;
};

TEST_F(Arranque, PrimeraVezFirmaUnaGeneracionNuevaYSoloUnaVez)
{
    // The first start draws exactly one random value, 123456789 (the fixture default). It stores
    // that value as the generation and derives the global text from it. The rows that came with
    // the install, including both logos, must still read correctly afterwards.
    Arrancar();
    EXPECT_EQ(base.generaciones_sacadas, 1);
    EXPECT_EQ(Generacion(), QStringLiteral("123456789"));
    EXPECT_EQ(vg_añadido_a_cadena_para_hash, Añadido_de_Generacion(QStringLiteral("123456789")));
    Configuraciones_Validas();
    // Las filas que trajo la instalación se leen con la generación nueva.
    EXPECT_FALSE(vg_configuracion_alertas.logo[1].Imagen().isNull());
    EXPECT_FALSE(vg_configuracion_alertas.logo[2].Imagen().isNull());
    const tipo_al_versiones version = bd().Consulta_T_AL_Versiones_Ultima();
    EXPECT_EQ(version.BBDD, 1);
    EXPECT_EQ(version.ejecutable, 3);
    EXPECT_EQ(vg_configuracion_alerta_pc.id_update_programa, 3);
    EXPECT_EQ(vg_configuracion_alerta_pc.tecla_alerta, QStringLiteral("Shift+Ctrl+F12"));
    EXPECT_EQ(vg_configuracion_alerta_pc.nombre_impresora_POS, QStringLiteral("NO tengo impresora POS"));
    EXPECT_FALSE(vg_datos_enviar_alertas.hay_contraseña_alerta);

    // Changing the random value to 42 exposes any second draw. Starts 2 and 3 must keep the
    // generation at 123456789 and the draw count at 1, while the start counter reads 2 and then 3.
    base.aleatorio = 42;
    for (int arranque = 2; arranque <= 3; ++arranque) {
        Arrancar();
        EXPECT_EQ(base.generaciones_sacadas, 1);
        EXPECT_EQ(Generacion(), QStringLiteral("123456789"));
        EXPECT_FALSE(vg_configuracion_alertas.logo[1].Imagen().isNull());
        EXPECT_EQ(Valor(_CONCEPTO_CONFIGURACION__NUMERO_DE_CONEXIONES), QString::number(arranque));
    }
}

TEST_F(Arranque, ContadorDeArranques)
{
    Arrancar();
    EXPECT_EQ(Valor(_CONCEPTO_CONFIGURACION__NUMERO_DE_CONEXIONES), QStringLiteral("1"));
    // Each case damages the start counter, then runs two starts. The expected 1 and then 2 show
    // that an unreadable counter restarts at 1 instead of stopping the start.
    const struct {
        const char *nombre;
        std::function<void()> estropear;
    } casos[] = {
        {"con letras",
         [this] { Poner(_CONCEPTO_CONFIGURACION__NUMERO_DE_CONEXIONES, QStringLiteral("tres")); }},
        {"dañado",
         [this] {
             // Changing crc leaves the value "1" untouched but makes the row fail its check, so
             // the row counts as damaged rather than as text that cannot be parsed.
             ASSERT_TRUE(base.SQL(QStringLiteral(
                 "UPDATE Configuraciones SET crc=crc+4294967296 WHERE denominacion='numero_de_conexiones'")));
         }},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.nombre);
        caso.estropear();
        Arrancar();
        EXPECT_EQ(Valor(_CONCEPTO_CONFIGURACION__NUMERO_DE_CONEXIONES), QStringLiteral("1"));
        Arrancar();
        EXPECT_EQ(Valor(_CONCEPTO_CONFIGURACION__NUMERO_DE_CONEXIONES), QStringLiteral("2"));
    }
}

TEST_F(Arranque, EntradasSeCarganEnLosRegistrosDelProceso)
{
    // The hash of "secreto" counts as a password that is set. The hash of an empty string, in the
    // second case, must count as no password.
    const QString hash_secreto = Texto_Hash_Contraseña(QStringLiteral("secreto"));
    const struct {
        const char *nombre;
        std::vector<std::pair<const char *, std::optional<QString>>> entradas;
        std::int16_t pci, pcm, pi1m, pi2m;
        std::int32_t id;
        int longitud_movil;
        bool hay_contraseña;
    } casos[] = {
        {"números y Roreroro",
         {{"PCI", QStringLiteral("57")},
          {"PCM", QStringLiteral("10")},
          {"PI1M", QStringLiteral("3")},
          {"PI2M", QStringLiteral(" 6 ")},
          {"ID", QStringLiteral("42")},
          {"PAIS", QStringLiteral("roReRoro")},
          {"cntrsn", hash_secreto}},
         57,
         10,
         3,
         6,
         42,
         10,
         true},
        {"letras donde van números",
         {{"PCI", QStringLiteral("cincuenta")},
          {"PCM", QStringLiteral("99999")},
          {"PI1M", QStringLiteral("3x")},
          {"PI2M", QString()},
          {"ID", QStringLiteral("x12")},
          {"PAIS", QStringLiteral("Colombia")},
          {"cntrsn", Texto_Hash_Contraseña(QString())}},
         -1,
         -1,
         -1,
         -1,
         0,
         9,
         false},
        {"entradas ausentes",
         {{"PCI", std::nullopt},
          {"PCM", std::nullopt},
          {"PI1M", std::nullopt},
          {"PI2M", std::nullopt},
          {"ID", std::nullopt},
          {"PAIS", std::nullopt},
          {"cntrsn", std::nullopt}},
         -1,
         -1,
         -1,
         -1,
         0,
         9,
         false},
    };
    // One start creates base.bd so Poner can work. The cases then run in order on the same base,
    // and each one writes or deletes all seven entries, so no value carries over from an earlier
    // case.
    Arrancar();
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.nombre);
        for (const auto &[concepto, valor] : caso.entradas)
            Poner(concepto, valor);
        // A new start makes the loader read the entries just written. Values such as " 6 " are
        // trimmed, while "cincuenta", "3x", an empty text or 99999 (too large for a 16-bit field)
        // give -1. "x12" gives id 0. A PAIS of roReRoro gives mobile length 10, and Colombia or no
        // entry gives 9.
        Arrancar();
        EXPECT_EQ(vg_datos_movil.codigo_internacional, caso.pci);
        EXPECT_EQ(vg_datos_movil.cifras_de_moviles, caso.pcm);
        EXPECT_EQ(vg_datos_movil.inicio1_moviles, caso.pi1m);
        EXPECT_EQ(vg_datos_movil.inicio2_moviles, caso.pi2m);
        EXPECT_EQ(vg_datos_cliente.id_cliente, caso.id);
        EXPECT_EQ(vg_datos_enviar_alertas.longitud_numero_movil_en_pais, caso.longitud_movil);
        EXPECT_EQ(vg_datos_enviar_alertas.hay_contraseña_alerta, caso.hay_contraseña);
    }
}

TEST_F(Arranque, TextosDelClienteYIdentidadDelPC)
{
    Arrancar();
    const std::pair<const char *, QString *> textos[] = {
        {"identificacion_movil_c", &vg_datos_movil.numero_de_movil.numero_completo},
        {"identificacion_movil_n", &vg_datos_movil.numero_de_movil.numero_nacional},
        {"DOCUMENTO FISCAL CLIENTE", &vg_datos_cliente.documento_identificacion},
        {"NOMBRE CLIENTE", &vg_datos_cliente.nombre},
        {"DIRECCION CLIENTE", &vg_datos_cliente.direccion},
        {"CIUDAD CLIENTE", &vg_datos_cliente.ciudad},
        {"DEPARTAMENTO CLIENTE", &vg_datos_cliente.departamento},
        {"PAIS", &vg_datos_cliente.pais},
        {"SECTOR CLIENTE", &vg_datos_cliente.sector},
        {"EMAIL CLIENTE", &vg_datos_cliente.email},
        {"CIUDAD CSP", &vg_datos_cliente.ciudad_con_servicio_profesional},
    };
    // Each value mixes guillemets and an apostrophe, so the round trip must keep non-ASCII
    // characters and quotes exactly as written.
    for (const auto &[concepto, miembro] : textos)
        Poner(concepto, QStringLiteral("«%1» d'O").arg(QString::fromLatin1(concepto)));
    // A null install date must show as "Desconocida" after the next start.
    base.identidad.fecha_instalacion = QDateTime();
    Arrancar();
    for (const auto &[concepto, miembro] : textos)
        EXPECT_EQ(*miembro, QStringLiteral("«%1» d'O").arg(QString::fromLatin1(concepto))) << concepto;
    // The identity texts are cleaned up on load. The runs of spaces in "Equipo   de prueba"
    // collapse into single spaces, and the leading space and trailing newline around the MAC are
    // dropped.
    EXPECT_EQ(vg_datos_movil.modelo_de_movil, Limpiar_Texto(base.identidad.nombre_procesador));
    EXPECT_EQ(vg_datos_movil.sistema_operativo, QStringLiteral("Equipo de prueba"));
    EXPECT_EQ(vg_datos_movil.MAC_red, QStringLiteral("00-1A-2B-3C-4D-5E"));
    EXPECT_EQ(vg_datos_movil.fecha_instalacion_windows, QStringLiteral("Desconocida"));
    EXPECT_EQ(vg_configuracion_alerta_pc.formato_fecha_hora, QStringLiteral("ddddd tt"));
    EXPECT_FALSE(vg_configuracion_alerta_pc.reiniciar_alerta);

    // With the date set again, 2021-03-04 05:06:07 must be formatted day first, as "04/03/2021
    // 05:06:07".
    base.identidad.fecha_instalacion = QDateTime(QDate(2021, 3, 4), QTime(5, 6, 7));
    Arrancar();
    EXPECT_EQ(vg_datos_movil.fecha_instalacion_windows, QStringLiteral("04/03/2021 05:06:07"));
}

TEST_F(Arranque, GeneracionDanadaSeRehaceUnaVezYQuedaEstable)
{
    Arrancar();
    // Damages the generation's check value. On the next start a new value, 777000, is drawn (draw
    // count 2), and every other row is re-signed, which is why Configuraciones_Validas passes and
    // the tecla entry still reads. A third start draws nothing more.
    ASSERT_TRUE(base.SQL(
        QStringLiteral("UPDATE Configuraciones SET crc=crc+4294967296 WHERE denominacion='GENERACION'")));
    base.aleatorio = 777000;
    Arrancar();
    EXPECT_EQ(base.generaciones_sacadas, 2);
    EXPECT_EQ(Generacion(), QStringLiteral("777000"));
    Configuraciones_Validas();
    EXPECT_EQ(Valor(_CONCEPTO_CONFIGURACION__TECLA_ALERTA), QStringLiteral("Shift+Ctrl+F12"));
    Arrancar();
    EXPECT_EQ(base.generaciones_sacadas, 2);
    EXPECT_EQ(vg_añadido_a_cadena_para_hash, Añadido_de_Generacion(QStringLiteral("777000")));
}

TEST_F(Arranque, PrimeraVezQueFallaNoDejaNadaAMedias)
{
    // Base como recién instalada pero con el texto de un logotipo y filas ya leídas: todas
    // firmadas con el texto base y sin generación.
    Arrancar();
    // Copies the first logo and three rows before the global text is switched, so they can be
    // written back signed with the base text, as a fresh install leaves them.
    tipo_imagenes_alertas logo = bd().Consulta_T_Imagenes_Alertas(QStringLiteral("LOGO01"));
    ASSERT_NE(logo.id_imagen_alertas, -1);
    std::vector<tipo_configuraciones> filas;
    for (const char *concepto : {"tecla", "IMPRESORA", "cntrsn"})
        filas.push_back(bd().Consulta_T_Configuraciones(QString::fromUtf8(concepto)));
    // Insertar signs with the global text, so setting it to the base text here makes every
    // following write look like an untouched install.
    vg_añadido_a_cadena_para_hash = Añadido_Base();
    ASSERT_TRUE(bd().Insertar_T_Imagenes_Alertas(logo, true));
    for (auto &fila : filas)
        ASSERT_TRUE(bd().Insertar_T_Configuraciones(fila, true));
    // With GENERACION and the counter deleted, the next start takes the first-time path.
    ASSERT_TRUE(base.SQL(QStringLiteral(
        "DELETE FROM Configuraciones WHERE denominacion IN ('GENERACION','numero_de_conexiones')")));
    // La entrada de la generación no se puede escribir.
    ASSERT_TRUE(base.SQL(QStringLiteral(
        "ALTER TABLE Configuraciones ADD CONSTRAINT CK_PRUEBA CHECK (denominacion<>'GENERACION')")));

    base.aleatorio = 1111;
    Arrancar();
    // The CHECK constraint blocks the generation write, so the test expects that nothing is left
    // half done. The generation stays absent, the global text stays at the base text, and the logo
    // and rows still pass their check.
    EXPECT_EQ(Generacion(), QString());
    EXPECT_EQ(vg_añadido_a_cadena_para_hash, Añadido_Base());
    EXPECT_FALSE(vg_configuracion_alertas.logo[1].Imagen().isNull());
    EXPECT_EQ(vg_configuracion_alerta_pc.tecla_alerta, QStringLiteral("Shift+Ctrl+F12"));
    Configuraciones_Validas();

    // Cuando se puede, la primera vez se completa y el logotipo sigue legible.
    ASSERT_TRUE(base.SQL(QStringLiteral("ALTER TABLE Configuraciones DROP CONSTRAINT CK_PRUEBA")));
    base.aleatorio = 2222;
    Arrancar();
    EXPECT_EQ(Generacion(), QStringLiteral("2222"));
    EXPECT_FALSE(vg_configuracion_alertas.logo[1].Imagen().isNull());
    Configuraciones_Validas();
}

TEST_F(Arranque, VersionDelEsquema)
{
    // Each case lists rows as (BBDD, ejecutable, momento). The row with the latest momento
    // decides. With BBDD 0, a row with BBDD 1 and the same ejecutable is added, so
    // {1,4,100},{0,8,200} ends with 3 rows and a latest of 1/8. With BBDD 1, nothing is added. An
    // empty table stays empty.
    const struct {
        const char *nombre;
        std::vector<std::array<std::int32_t, 3>> filas; // BBDD, ejecutable, momento
        int filas_despues;
        std::int32_t bbdd_ultima, ejecutable_ultima;
    } casos[] = {
        {"al día", {{1, 5, 100}}, 1, 1, 5},
        {"sin filas", {}, 0, -1, -1},
        {"versión anterior", {{0, 9, 100}}, 2, 1, 9},
        {"la más nueva manda", {{1, 4, 100}, {0, 8, 200}}, 3, 1, 8},
    };
    Arrancar();
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // Each case starts from an empty version table, so rows from the previous case do not
        // count.
        ASSERT_TRUE(base.SQL(QStringLiteral("DELETE FROM AL_Versiones")));
        for (const auto &f : caso.filas) {
            tipo_al_versiones version;
            version.id_version = 0;
            version.BBDD = f[0];
            version.ejecutable = f[1];
            version.fecha_hora_UTC = f[2];
            ASSERT_TRUE(bd().Insertar_T_AL_Versiones(version, true));
        }
        Arrancar();
        EXPECT_EQ(base.Valor(QStringLiteral("SELECT COUNT(*) FROM AL_Versiones")).toInt(),
                  caso.filas_despues);
        const tipo_al_versiones ultima = bd().Consulta_T_AL_Versiones_Ultima();
        // Id -1 means no row was found, so the fields are mapped to -1 instead of being compared.
        EXPECT_EQ(ultima.id_version == -1 ? -1 : ultima.BBDD, caso.bbdd_ultima);
        EXPECT_EQ(ultima.id_version == -1 ? -1 : ultima.ejecutable, caso.ejecutable_ultima);
    }
}

TEST_F(Arranque, SinElSegundoLogotipoQuedaVacioYSeSigue)
{
    Arrancar();
    // Without LOGO02, the first logo still loads at 240x120 and the second stays null. A counter
    // of 2 shows that the start ran to the end.
    ASSERT_TRUE(base.SQL(QStringLiteral("DELETE FROM Imagenes_alertas WHERE nombre='LOGO02'")));
    Arrancar();
    EXPECT_FALSE(vg_configuracion_alertas.logo[1].Imagen().isNull());
    EXPECT_EQ(vg_configuracion_alertas.logo[1].Imagen().size(), QSize(240, 120));
    EXPECT_TRUE(vg_configuracion_alertas.logo[2].Imagen().isNull());
    EXPECT_EQ(Valor(_CONCEPTO_CONFIGURACION__NUMERO_DE_CONEXIONES), QStringLiteral("2"));
}

// Los logotipos no se pueden leer (una columna que falla al traer cada fila): el arranque
// sigue, sin ellos, y lo dice en el registro.
TEST_F(Arranque, LogotiposQueNoSePuedenLeerFaltanYSeSigue)
{
    Arrancar();
    // A computed column that divides by zero makes each fetch from the table fail, while the table
    // itself still exists.
    ASSERT_TRUE(base.SQL(QStringLiteral("ALTER TABLE Imagenes_alertas ADD ROTA COMPUTED BY (1/0)")));
    Arrancar();
    EXPECT_TRUE(vg_configuracion_alertas.logo[1].Imagen().isNull());
    EXPECT_TRUE(vg_configuracion_alertas.logo[2].Imagen().isNull());
    EXPECT_EQ(Valor(_CONCEPTO_CONFIGURACION__NUMERO_DE_CONEXIONES), QStringLiteral("2"));
}

// Un proceso aparte que tiene la base abierta con su propio motor embebido.
class tipo_otro_proceso {
public:
    // Starts isql-fb on the file and sends one query. It then waits until the output contains
    // "abierta", or until 10 s pass with no new output, so the file is held open before the test
    // goes on.
    explicit tipo_otro_proceso(const QString &fichero)
    {
        proceso.setProgram(QStandardPaths::findExecutable(QStringLiteral("isql-fb")));
        proceso.setArguments({QStringLiteral("-q"), fichero});
        proceso.start();
        proceso.waitForStarted();
        proceso.write("SELECT 'abierta' FROM RDB$DATABASE;\n");
        while (!proceso.readAllStandardOutput().contains("abierta") && proceso.waitForReadyRead(10000)) {
        }
    }
    // Closing standard input ends isql, which releases the file. The wait is capped at 10 s.
    ~tipo_otro_proceso()
    {
        proceso.closeWriteChannel();
        proceso.waitForFinished(10000);
    }

private:
    QProcess proceso;
};

// Returns true only when gfix exits with code 0.
bool Gfix(const QString &modo, const QString &fichero)
{
    return QProcess::execute(QStandardPaths::findExecutable(QStringLiteral("gfix")),
                             {QStringLiteral("-mode"), modo, fichero}) == 0;
}

TEST_F(Arranque, BaseQueNoSePuedeUsarDaUnMensajeClaroYNoPierdeNada)
{
    Arrancar();
    base.Parar();
    const QString bueno = base.Fichero();
    const QString ausente = base.carpeta.filePath(QStringLiteral("NO_ESTA.FDB"));
    const QString basura = base.carpeta.filePath(QStringLiteral("BASURA.FDB"));
    {
        // A 64 KiB file of 'x' bytes stands for a file that exists but is not a database.
        QFile fichero(basura);
        ASSERT_TRUE(fichero.open(QIODevice::WriteOnly));
        fichero.write(QByteArray(64 * 1024, 'x'));
    }
    // The case that holds the file open needs isql-fb on the path.
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("isql-fb")).isEmpty());

    const struct {
        const char *nombre;
        QString fichero;
        std::function<std::unique_ptr<tipo_otro_proceso>()> preparar;
        std::function<void()> deshacer;
    } casos[] = {
        {"fichero ausente", ausente, [] { return nullptr; }, [] {}},
        {"no es una base Firebird", basura, [] { return nullptr; }, [] {}},
        {"abierta por otro proceso", bueno, [&] { return std::make_unique<tipo_otro_proceso>(bueno); },
         [] {}},
        {"de solo lectura", bueno,
         [&] {
             EXPECT_TRUE(Gfix(QStringLiteral("read_only"), bueno));
             return nullptr;
         },
         [&] { EXPECT_TRUE(Gfix(QStringLiteral("read_write"), bueno)); }},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // preparar returns the other process, or nullptr. The process is kept alive for the whole
        // failed attempt.
        auto otro = caso.preparar();
        {
            // A separate module, under its own connection name, works on a copy of the settings,
            // so base.ajustes still points at the good file.
            TF_Configuracion configuracion([this] { return base.identidad; });
            TF_Consultas_BD bd(QStringLiteral("fallida"));
            tipo_ajustes_instalacion ajustes = base.ajustes;
            ajustes.base_datos = caso.fichero;
            QString error;
            EXPECT_FALSE(Arrancar_Base_de_Datos(bd, ajustes, configuracion, error));
            // The message must name the file and add at least 30 characters of explanation, but it
            // must not contain the password.
            EXPECT_TRUE(error.contains(caso.fichero)) << error.toStdString();
            EXPECT_GT(error.size(), caso.fichero.size() + 30) << error.toStdString();
            EXPECT_FALSE(error.contains(ajustes.contrasena_base_datos));
        }
        // The other process is released before deshacer sets the file back to read_write, so the
        // next case starts from a usable file.
        otro.reset();
        caso.deshacer();
    }
    // A failed start must not create the missing file.
    EXPECT_FALSE(QFile::exists(ausente));
    // The good base is intact. The counter reads 2 because the failed attempts did not count as
    // starts.
    Arrancar();
    EXPECT_EQ(Valor(_CONCEPTO_CONFIGURACION__TECLA_ALERTA), QStringLiteral("Shift+Ctrl+F12"));
    EXPECT_EQ(Valor(_CONCEPTO_CONFIGURACION__NUMERO_DE_CONEXIONES), QStringLiteral("2"));
}

// Las líneas críticas del registro de diagnóstico mientras se recogen.
QStringList lineas_criticas;

// Con una generación dañada, las filas de celulares ya no pasan su comprobación: el arranque lo
// dice (en el registro del proceso y con una línea crítica). Sin filas, o con una que se
// comprueba, no dice nada.
TEST_F(Arranque, CelularesQueNoSePuedenComprobarSeDicenAlArrancar)
{
    Arrancar();
    EXPECT_FALSE(vg_datos_enviar_alertas.destinatarios_sin_verificar) << "sin filas";
    tipo_al_moviles_a_llamar movil;
    movil.id_movil_a_llamar = 0;
    movil.propietario = QStringLiteral("Dueño");
    movil.movil = QStringLiteral("600000001");
    movil.activado = 1;
    // One phone row signed with the current generation. After a restart it must count as verified,
    // and no warning is raised.
    ASSERT_TRUE(bd().Insertar_T_AL_Moviles_a_Llamar(movil, true));
    Arrancar();
    EXPECT_FALSE(vg_datos_enviar_alertas.destinatarios_sin_verificar);
    EXPECT_EQ(Contar_Moviles_a_Llamar(bd()).verificadas, 1);

    ASSERT_TRUE(base.SQL(
        QStringLiteral("UPDATE Configuraciones SET crc=crc+4294967296 WHERE denominacion='GENERACION'")));
    base.aleatorio = 777000;
    lineas_criticas.clear();
    // QtMessageHandler is a plain function pointer, so the lambda cannot capture anything and
    // writes to the namespace-level list instead. The previous handler is restored straight after
    // the start, before the checks.
    const QtMessageHandler anterior =
        qInstallMessageHandler([](QtMsgType tipo, const QMessageLogContext &, const QString &texto) {
            if (tipo == QtCriticalMsg)
                lineas_criticas << texto;
        });
    Arrancar();
    qInstallMessageHandler(anterior);
    EXPECT_TRUE(vg_datos_enviar_alertas.destinatarios_sin_verificar);
    // After the generation is redrawn, the row still exists but no longer verifies, and the
    // critical log must say "ningún celular".
    EXPECT_EQ(Contar_Moviles_a_Llamar(bd()).filas, 1);
    EXPECT_EQ(Contar_Moviles_a_Llamar(bd()).verificadas, 0);
    EXPECT_TRUE(lineas_criticas.join(QLatin1Char('\n')).contains(QStringLiteral("ningún celular")))
        << lineas_criticas.join(QLatin1Char('\n')).toStdString();
}

} // namespace
