// orvalis-instalar: crea una instalación nueva, nunca sobrescribe una base existente y deja
// orvalis.ini legible solo por su dueño.
#include "Base_de_Pruebas.h"
#include "Gestion_de_Cifrado_Roreroro.h"

#include "Ajustes_Instalacion.h"
#include "Qt_en_Pruebas.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Runs the installer tool as a child process and checks what it leaves in the target folder: an
// owner-only orvalis.ini, an executable copy of the given program, settings holding the given
// server address, and an embedded database with its schema and initial rows. Instalar starts the
// tool in an isolated environment and returns its exit code with merged output, while Permisos_Ini
// and Contar read back the ini permissions and a single count from the database. The first test
// installs twice into each folder and marks the database between runs to show that the second run
// keeps it. The second test checks that rejected argument sets exit with 2, print the usage text
// and create nothing.
struct tipo_resultado {
    // Left at -1 when the process did not exit normally, so a crash is never mistaken for a real
    // exit code.
    int codigo = -1;
    QString salida;
};

// La herramienta con una carpeta personal vacía (nada de lo que haga llega a la del usuario
// que ejecuta las pruebas) y máscara 0, para que los permisos sean solo los que ella pone.
tipo_resultado Instalar(const QStringList &argumentos)
{
    // Static, so every call in the run shares one empty home folder, created on first use and
    // removed at program exit.
    static const QTemporaryDir casa;
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    entorno.insert(QStringLiteral("HOME"), casa.path());
    // Without these variables, the data and config folders fall back to the empty HOME, and the
    // tool cannot reach the user's session bus.
    for (const char *variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "DBUS_SESSION_BUS_ADDRESS"})
        entorno.remove(QString::fromLatin1(variable));
    // The memory backend keeps any GSettings writes inside the child process, so they vanish when
    // it exits.
    entorno.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
    QProcess proceso;
    proceso.setProcessEnvironment(entorno);
    // Runs in the child before exec: with a zero mask, the created files get exactly the mode the
    // tool asks for.
    proceso.setChildProcessModifier([] { ::umask(0); });
    proceso.setProgram(QStringLiteral(ORVALIS_BINARIOS "/tools/orvalis-instalar"));
    proceso.setArguments(argumentos);
    proceso.setProcessChannelMode(QProcess::MergedChannels);
    proceso.start();
    proceso.waitForFinished(60000);
    // Merged channels mean this holds stderr as well as stdout, so failure messages show up in
    // assertion output.
    return {proceso.exitStatus() == QProcess::NormalExit ? proceso.exitCode() : -1,
            QString::fromLocal8Bit(proceso.readAll())};
}

QFileDevice::Permissions Permisos_Ini(const QString &carpeta)
{
    return QFile::permissions(carpeta + QStringLiteral("/orvalis.ini"));
}

// On Unix, the owner and current-user flags cover the same bits when the test user owns the file,
// so this is mode 0600.
constexpr QFileDevice::Permissions _SOLO_DUEÑO =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;

// Returns -1 if the statement fails or yields no row; finish and Commit release the result and end
// the transaction so the connection holds nothing open afterwards.
int Contar(tipo_conexion_bd &conexion, const QString &sql)
{
    tipo_consulta_bd consulta(conexion);
    int n = -1;
    if (Ejecutar_Sentencia(consulta, sql) && consulta.consulta.next())
        n = consulta.consulta.value(0).toInt();
    consulta.consulta.finish();
    conexion.Commit();
    return n;
}

TEST(Instalar, CreaLaInstalacionYNoSobrescribeLaBase)
{
    QTemporaryDir temporal;
    // A shell script that only exits 0, used to check that the tool copies the bytes and keeps the
    // file executable.
    const QString programa = temporal.filePath(QStringLiteral("orvalis"));
    {
        QFile fichero(programa);
        ASSERT_TRUE(fichero.open(QIODevice::WriteOnly));
        fichero.write("#!/bin/sh\nexit 0\n");
        fichero.setPermissions(fichero.permissions() | QFileDevice::ExeOwner);
    }
    for (const QString &nombre :
         {QStringLiteral("instalacion"), QStringLiteral("con 'comilla' y espacios/más")}) {
        SCOPED_TRACE(nombre.toStdString());
        const QString carpeta = temporal.filePath(nombre);
        const tipo_resultado primera =
            Instalar({carpeta, QStringLiteral("--programa"), programa, QStringLiteral("--servidores"),
                      QStringLiteral("127.0.0.5")});
        ASSERT_EQ(primera.codigo, 0) << primera.salida.toStdString();

        EXPECT_EQ(Permisos_Ini(carpeta), _SOLO_DUEÑO);
        QFile copia(carpeta + QStringLiteral("/orvalis"));
        ASSERT_TRUE(copia.open(QIODevice::ReadOnly));
        EXPECT_EQ(copia.readAll(), QByteArray("#!/bin/sh\nexit 0\n"));
        EXPECT_TRUE(copia.permissions() & QFileDevice::ExeOwner);
        const tipo_ajustes_instalacion ajustes = Leer_Ajustes_Instalacion(carpeta);
        // The single address given with --servidores must fill both server entries.
        EXPECT_EQ(ajustes.direcciones_servidores[0], QStringLiteral("127.0.0.5"));
        EXPECT_EQ(ajustes.direcciones_servidores[1], QStringLiteral("127.0.0.5"));
        const tipo_ubicacion_base_datos ubicacion = ajustes.ubicacion_base_datos();
        ASSERT_TRUE(ubicacion.embebida());
        EXPECT_EQ(ubicacion.fichero, carpeta + QStringLiteral("/ORVALIS.FDB"));

        {
            // Esquema y filas iniciales, firmadas con el texto base.
            tipo_conexion_bd conexion(QStringLiteral("instalada"));
            QString error;
            ASSERT_TRUE(
                conexion.Abrir(ubicacion, ajustes.usuario_base_datos, ajustes.contrasena_base_datos, error))
                << error.toStdString();
            // Seven user tables, seven generators and seven primary keys outside the RDB$ and MON$
            // system tables.
            EXPECT_EQ(Contar(conexion,
                             QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG=0")),
                      7);
            EXPECT_EQ(Contar(conexion,
                             QStringLiteral("SELECT COUNT(*) FROM RDB$GENERATORS WHERE RDB$SYSTEM_FLAG=0")),
                      7);
            EXPECT_EQ(
                Contar(conexion,
                       QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_CONSTRAINTS WHERE "
                                      "RDB$CONSTRAINT_TYPE='PRIMARY KEY' AND RDB$RELATION_NAME NOT "
                                      "STARTING WITH 'RDB$' AND RDB$RELATION_NAME NOT STARTING WITH 'MON$'")),
                7);
            EXPECT_EQ(Contar(conexion, QStringLiteral("SELECT COUNT(*) FROM RDB$DATABASE WHERE "
                                                      "RDB$CHARACTER_SET_NAME='UTF8'")),
                      1);

            // Table descriptions and text field lengths must be loaded before Leer_Primera_Fila,
            // and the hash suffix must be the base text so the expected password hash matches the
            // stored one.
            Cargar_Datos_Tablas_Alerta();
            tipo_consulta_bd consulta(conexion);
            ASSERT_TRUE(Cargar_Longitud_Campos_Texto(consulta, error));
            vg_añadido_a_cadena_para_hash = Añadido_Base();
            const std::pair<QString, QString> entradas[] = {
                {QStringLiteral("IMPRESORA"), QStringLiteral("NO tengo impresora POS")},
                {QStringLiteral("tecla"), QStringLiteral("Shift+Ctrl+F12")},
                {QStringLiteral("cntrsn"), Texto_Hash_Contraseña(QString())},
            };
            for (const auto &[concepto, valor] : entradas) {
                tipo_configuraciones fila;
                EXPECT_EQ(
                    Leer_Primera_Fila(_TABLAS[_TABLA_CONFIGURACIONES], Campos_Registro(fila), consulta,
                                      QStringLiteral("SELECT * FROM Configuraciones WHERE denominacion=?"),
                                      {concepto}),
                    tipo_lectura::fila);
                EXPECT_EQ(fila.valor, valor);
            }
            for (const QString &logo : {QStringLiteral("LOGO01"), QStringLiteral("LOGO02")}) {
                tipo_imagenes_alertas fila;
                EXPECT_EQ(Leer_Primera_Fila(_TABLAS[_TABLA_IMAGENES_ALERTAS], Campos_Registro(fila), consulta,
                                            QStringLiteral("SELECT * FROM Imagenes_alertas WHERE nombre=?"),
                                            {logo}),
                          tipo_lectura::fila);
                // Each logo must be stored as data that decodes as a JPG image.
                EXPECT_FALSE(QImage::fromData(fila.imagen.value_or(QByteArray()), "JPG").isNull())
                    << logo.toStdString();
            }
            tipo_al_versiones version;
            EXPECT_EQ(Leer_Primera_Fila(_TABLAS[_TABLA_AL_VERSIONES], Campos_Registro(version), consulta,
                                        QStringLiteral("SELECT * FROM AL_Versiones")),
                      tipo_lectura::fila);
            EXPECT_EQ(version.BBDD, 1);
            // A marker row written after the first install; finding it after the second install
            // proves the database was kept, not recreated.
            tipo_configuraciones marca;
            marca.id_configuracion = 0;
            marca.concepto = QStringLiteral("marca");
            ASSERT_TRUE(Insertar(_TABLA_CONFIGURACIONES, marca, consulta, true));
        }

        // Una segunda instalación en la misma carpeta conserva la base y los ajustes, y vuelve
        // a dejar privado un orvalis.ini que alguien había abierto a todos.
        ASSERT_TRUE(QFile::setPermissions(carpeta + QStringLiteral("/orvalis.ini"),
                                          _SOLO_DUEÑO | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        // Only the folder is passed, so the server address checked below must come from the kept
        // settings.
        const tipo_resultado segunda = Instalar({carpeta});
        EXPECT_EQ(segunda.codigo, 0) << segunda.salida.toStdString();
        EXPECT_TRUE(segunda.salida.contains(QStringLiteral("Se conserva la base de datos")))
            << segunda.salida.toStdString();
        EXPECT_EQ(Permisos_Ini(carpeta), _SOLO_DUEÑO);
        EXPECT_EQ(Leer_Ajustes_Instalacion(carpeta).direcciones_servidores[0], QStringLiteral("127.0.0.5"));
        tipo_conexion_bd conexion(QStringLiteral("instalada"));
        QString error;
        ASSERT_TRUE(
            conexion.Abrir(ubicacion, ajustes.usuario_base_datos, ajustes.contrasena_base_datos, error));
        EXPECT_EQ(Contar(conexion,
                         QStringLiteral("SELECT COUNT(*) FROM Configuraciones WHERE denominacion='marca'")),
                  1);
    }
}

TEST(Instalar, ArgumentosQueNoVanJuntosExplicanElUso)
{
    QTemporaryDir temporal;
    const QString carpeta = temporal.filePath(QStringLiteral("instalacion"));
    // Each list combines arguments the tool refuses to accept together.
    const QStringList casos[] = {
        {carpeta, temporal.filePath(QStringLiteral("otra"))},
        {QStringLiteral("--desinstalar"), QStringLiteral("--atajo-gnome"), carpeta},
        {QStringLiteral("--borrar-datos"), carpeta},
        {QStringLiteral("--desinstalar"), QStringLiteral("--servidores"), QStringLiteral("127.0.0.5"),
         carpeta},
        {QStringLiteral("--atajo-gnome"), QStringLiteral("--programa"), QStringLiteral("/bin/true"), carpeta},
    };
    for (const QStringList &argumentos : casos) {
        SCOPED_TRACE(argumentos.join(QLatin1Char(' ')).toStdString());
        const tipo_resultado resultado = Instalar(argumentos);
        // Exit code 2 with usage text that mentions --servidores; the folder must not exist
        // afterwards, so the refusal happens before anything is written.
        EXPECT_EQ(resultado.codigo, 2);
        EXPECT_TRUE(resultado.salida.contains(QStringLiteral("--servidores")))
            << resultado.salida.toStdString();
        EXPECT_FALSE(QFileInfo::exists(carpeta));
    }
}

} // namespace
