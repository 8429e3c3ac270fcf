// orvalis-instalar en el escritorio de un usuario: instalación por usuario, desinstalación sin
// rastro y atajo de teclado de GNOME. Cada prueba usa una carpeta personal temporal con sus
// carpetas XDG y un almacén de gsettings propio: la del usuario que ejecuta las pruebas no se
// toca nunca.
#include "Atajo_GNOME.h"

#include "Ajustes_Instalacion.h"
#include "Arranque_BD.h"
#include "Consultas_BD.h"
#include "Formulario_Configuracion.h"
#include "Gestion_de_Bases_de_Datos.h"
#include "Qt_en_Pruebas.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Every installer run in these tests goes through tipo_usuario::Instalar with this built binary,
// so each test exercises the real command-line tool in a child process.
const QString _INSTALAR = QStringLiteral(ORVALIS_BINARIOS "/tools/orvalis-instalar");
// The dconf path this installation uses for its own custom keybinding; the tests compare
// gsettings' list of custom keybinding paths against it.
const QString _RUTA_PROPIA = QString::fromLatin1(_RUTA_ATAJO_GNOME);
// The path of another program's custom keybinding, written in Atajo_GNOME_Prueba::SetUp; every
// GNOME test checks that it stays in the list and that its keys never change.
const QString _RUTA_AJENA =
    QStringLiteral("/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/custom0/");

// Exit code and merged stdout/stderr of one child process, so a failing assertion can print
// everything the tool said.
struct tipo_resultado {
    // Stays -1 when the child did not end with a normal exit (for example when it crashed), so
    // that case never looks like a success or a specific error code.
    int codigo = -1;
    QString salida;
};

// A file that cannot be opened reads as an empty array, so a missing file compares equal to an
// empty one; tests that care about existence check it separately.
QByteArray Leer(const QString &fichero)
{
    QFile entrada(fichero);
    return entrada.open(QIODevice::ReadOnly) ? entrada.readAll() : QByteArray();
}

// Creates the parent folders first, because the seeded entries live in folders that do not exist
// in a fresh temporary root; returns true only if every byte was written.
bool Escribir(const QString &fichero, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(fichero).absolutePath());
    QFile salida(fichero);
    return salida.open(QIODevice::WriteOnly) && salida.write(bytes) == bytes.size();
}

// Una carpeta personal temporal. Con `xdg`, los datos y la configuración van fuera de ella,
// en XDG_DATA_HOME y XDG_CONFIG_HOME; si no, en ~/.local/share y ~/.config. Ya tiene entradas
// de otro programa, que nunca deben cambiar.
struct tipo_usuario {
    // Owns the whole sandbox: every path below lives under it, and it is deleted with its contents
    // when the struct is destroyed.
    QTemporaryDir raiz;
    QString casa, datos, configuracion;
    // A copy of the test process environment, adjusted in the constructor; each child started by
    // Ejecutar gets it unless a different environment is passed.
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();

    // The default "memory" GSettings backend keeps each gsettings call's writes inside that
    // process. The GNOME fixture passes "keyfile" so writes persist between separate processes.
    explicit tipo_usuario(bool xdg, const QString &almacen_gsettings = QStringLiteral("memory"))
    {
        casa = raiz.filePath(QStringLiteral("casa"));
        // Example: with xdg false and the root at /tmp/X, datos is /tmp/X/casa/.local/share; with
        // xdg true it is /tmp/X/xdg/datos, outside the home folder.
        datos = xdg ? raiz.filePath(QStringLiteral("xdg/datos")) : casa + QStringLiteral("/.local/share");
        configuracion = xdg ? raiz.filePath(QStringLiteral("xdg/config")) : casa + QStringLiteral("/.config");
        entorno.insert(QStringLiteral("HOME"), casa);
        // Drops every variable that could steer a child towards the real user's XDG folders,
        // desktop session or session bus, so only HOME and the variables set below decide where
        // things go.
        for (const char *variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME",
                                     "XDG_CURRENT_DESKTOP", "XDG_SESSION_TYPE", "DBUS_SESSION_BUS_ADDRESS"})
            entorno.remove(QString::fromLatin1(variable));
        // Only in the XDG case do the children see explicit data and config folders; otherwise
        // they must fall back to the defaults under HOME.
        if (xdg) {
            entorno.insert(QStringLiteral("XDG_DATA_HOME"), datos);
            entorno.insert(QStringLiteral("XDG_CONFIG_HOME"), configuracion);
        }
        entorno.insert(QStringLiteral("GSETTINGS_BACKEND"), almacen_gsettings);
        // El almacén en fichero de gsettings vive en XDG_CONFIG_HOME: siempre dentro de la raíz.
        if (almacen_gsettings != QLatin1String("memory"))
            entorno.insert(QStringLiteral("XDG_CONFIG_HOME"), configuracion);
        // Another program's autostart entry, menu entry and icon, written before any snapshot;
        // since Listado includes them, any change or removal by the installer shows up as a
        // difference.
        Escribir(configuracion + QStringLiteral("/autostart/otro.desktop"),
                 "[Desktop Entry]\nType=Application\nName=Otro\nExec=/usr/bin/otro\n");
        Escribir(datos + QStringLiteral("/applications/otro.desktop"),
                 "[Desktop Entry]\nType=Application\nName=Otro\nExec=/usr/bin/otro\nIcon=otro\n");
        Escribir(datos + QStringLiteral("/icons/hicolor/48x48/apps/otro.png"), "PNG de otro");
    }

    // Waits up to 120 s for the child and reads the output only after it ends; the output is
    // decoded as UTF-8.
    tipo_resultado Ejecutar(const QString &programa, const QStringList &argumentos,
                            const QProcessEnvironment *otro_entorno = nullptr) const
    {
        QProcess proceso;
        proceso.setProcessEnvironment(otro_entorno ? *otro_entorno : entorno);
        proceso.setProcessChannelMode(QProcess::MergedChannels);
        proceso.start(programa, argumentos);
        proceso.waitForFinished(120000);
        return {proceso.exitStatus() == QProcess::NormalExit ? proceso.exitCode() : -1,
                QString::fromUtf8(proceso.readAll())};
    }

    tipo_resultado Instalar(const QStringList &argumentos,
                            const QProcessEnvironment *otro_entorno = nullptr) const
    {
        return Ejecutar(_INSTALAR, argumentos, otro_entorno);
    }

    // Runs gsettings in the sandbox environment. A non-zero exit fails the test, but the trimmed
    // output is still returned, so callers such as Lista get text to parse either way.
    QString Gsettings(const QStringList &argumentos) const
    {
        const tipo_resultado resultado = Ejecutar(QStringLiteral("gsettings"), argumentos);
        EXPECT_EQ(resultado.codigo, 0) << resultado.salida.toStdString();
        return resultado.salida.trimmed();
    }

    // Todo lo que hay bajo la raíz: tipo, permisos y, de cada fichero, su suma.
    QMap<QString, QString> Listado() const
    {
        // Maps each path under the root to its Qt permission flags in hex and, for files, the
        // SHA-1 of the content. For example, a file readable and writable only by its owner has
        // flags 0x4000|0x2000|0x0400|0x0200, which is listed as "6600 <sha1>".
        QMap<QString, QString> listado;
        // Hidden and System are needed so that dot-folders such as .local and .config, and
        // symlinks, are part of the snapshot.
        QDirIterator recorrido(raiz.path(),
                               QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                               QDirIterator::Subdirectories);
        while (recorrido.hasNext()) {
            const QFileInfo elemento(recorrido.next());
            QString descripcion = QString::number(int(elemento.permissions()), 16);
            if (elemento.isFile())
                descripcion +=
                    QLatin1Char(' ') + QString::fromLatin1(QCryptographicHash::hash(Leer(elemento.filePath()),
                                                                                    QCryptographicHash::Sha1)
                                                               .toHex());
            // Keys are relative to the root, so two snapshots of the same sandbox compare entry by
            // entry.
            listado.insert(QDir(raiz.path()).relativeFilePath(elemento.filePath()), descripcion);
        }
        return listado;
    }

    // Un programa de prueba que anota con qué argumentos se le llama, en `llamada` a su lado.
    QString Programa_de_Prueba() const
    {
        // The script writes $0 and each argument on its own line into "llamada" beside itself.
        // When the installed copy runs, $0 is the installed path, so the file lands in the
        // installation folder, which is where the shortcut test reads it.
        QString programa = raiz.filePath(QStringLiteral("fuente/orvalis"));
        Escribir(programa, "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > \"$(dirname \"$0\")/llamada\"\n");
        // Adds owner execute so the script can be started directly through its #! line, as a real
        // binary would be.
        QFile::setPermissions(programa, QFile::permissions(programa) | QFileDevice::ExeOwner);
        return programa;
    }
};

// Builds a failure message only. Keys new or changed in despues get "+ " and keys absent from
// despues get "- ". Example: antes {a:1}, despues {a:2, b:3} gives "+ a\n+ b".
QString Rastro(const QMap<QString, QString> &antes, const QMap<QString, QString> &despues)
{
    QStringList diferencias;
    for (auto elemento = despues.cbegin(); elemento != despues.cend(); ++elemento)
        if (antes.value(elemento.key()) != elemento.value())
            diferencias << QStringLiteral("+ ") + elemento.key();
    for (auto elemento = antes.cbegin(); elemento != antes.cend(); ++elemento)
        if (!despues.contains(elemento.key()))
            diferencias << QStringLiteral("- ") + elemento.key();
    return diferencias.join(QLatin1Char('\n'));
}

// The parameter is the xdg flag passed to tipo_usuario: false uses the folders under HOME, true
// uses explicit XDG folders.
class Instalacion_Usuario : public ::testing::TestWithParam<bool> {};

TEST_P(Instalacion_Usuario, InstalarYDesinstalarNoDejaRastroFueraDeLosDatos)
{
    const tipo_usuario usuario(GetParam());
    // A baseline taken before any install; the final check requires the sandbox to be back to
    // exactly this.
    const QMap<QString, QString> antes = usuario.Listado();

    // Sin argumentos: el programa compilado, en la carpeta de datos del usuario.
    const tipo_resultado instalada = usuario.Instalar({});
    ASSERT_EQ(instalada.codigo, 0) << instalada.salida.toStdString();
    const QString carpeta = usuario.datos + QStringLiteral("/orvalis");
    const QString programa = carpeta + QStringLiteral("/orvalis");
    // Compares bytes with the program in the build tree, so the installed copy must be that binary
    // and not a wrapper.
    EXPECT_EQ(Leer(programa), Leer(QStringLiteral(ORVALIS_BINARIOS "/src/program/orvalis")));
    EXPECT_TRUE(QFileInfo(programa).isExecutable());
    // Each created item must belong to the user running the tests.
    for (const QString &fichero :
         {carpeta, programa, carpeta + QStringLiteral("/orvalis.ini"),
          carpeta + QStringLiteral("/ORVALIS.FDB"), carpeta + QStringLiteral("/firebird.conf")}) {
        struct stat estado {};
        ASSERT_EQ(::stat(QFile::encodeName(fichero).constData(), &estado), 0) << fichero.toStdString();
        EXPECT_EQ(estado.st_uid, ::getuid()) << fichero.toStdString();
    }
    // The ini holds the database password, so it must be owner read/write only (listed as 6600).
    EXPECT_EQ(QFile::permissions(carpeta + QStringLiteral("/orvalis.ini")),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                  QFileDevice::WriteUser);

    const QString menu = usuario.datos + QStringLiteral("/applications/Orvalis.desktop");
    const QString inicio = usuario.configuracion + QStringLiteral("/autostart/Orvalis.desktop");
    // La entrada de inicio de sesión arranca por el servicio de usuario cuando lo hay.
    for (const auto &[entrada, argumentos] :
         {std::pair{menu, QByteArray()}, std::pair{inicio, QByteArray(" \"--sesion\"")}}) {
        // Example: for the autostart entry this is Exec="<programa>" "--sesion"; for the menu
        // entry the line ends right after the closing quote.
        const QByteArray exec = "Exec=\"" + QFile::encodeName(programa) + "\"" + argumentos + "\n";
        // desktop-file-validate must exit 0 and print nothing, so warnings fail the test as well
        // as errors.
        const tipo_resultado validacion =
            usuario.Ejecutar(QStringLiteral("desktop-file-validate"), {entrada});
        EXPECT_EQ(validacion.codigo, 0) << validacion.salida.toStdString();
        EXPECT_TRUE(validacion.salida.isEmpty()) << validacion.salida.toStdString();
        EXPECT_TRUE(Leer(entrada).contains(exec)) << entrada.toStdString() << Leer(entrada).toStdString();
    }
    EXPECT_TRUE(Leer(menu).contains("\nIcon=orvalis\n"));
    // El servicio de usuario arranca el programa instalado y systemd lo da por bueno (sin
    // gestor de servicios: con una carpeta de ejecución propia).
    const QString servicio = usuario.configuracion + QStringLiteral("/systemd/user/orvalis.service");
    EXPECT_TRUE(Leer(servicio).contains("\nExecStart=\"" + QFile::encodeName(programa) + "\"\n"))
        << Leer(servicio).toStdString();
    // Tras una actualización, la copia nueva toma el servicio con sus propios avisos.
    EXPECT_TRUE(Leer(servicio).contains("\nNotifyAccess=all\n")) << Leer(servicio).toStdString();
    // A private runtime folder with owner-only access, given as XDG_RUNTIME_DIR only to the
    // systemd-analyze call through otro_entorno; the sandbox environment itself is left unchanged.
    QTemporaryDir ejecucion;
    QFile::setPermissions(ejecucion.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment entorno_verificar = usuario.entorno;
    entorno_verificar.insert(QStringLiteral("XDG_RUNTIME_DIR"), ejecucion.path());
    const tipo_resultado verificado =
        usuario.Ejecutar(QStringLiteral("systemd-analyze"),
                         {QStringLiteral("verify"), QStringLiteral("--user"), servicio}, &entorno_verificar);
    // Empty output is required too, so systemd warnings about the unit also fail.
    EXPECT_EQ(verificado.codigo, 0) << verificado.salida.toStdString();
    EXPECT_TRUE(verificado.salida.isEmpty()) << verificado.salida.toStdString();
    // The icon and firebird.conf must be byte-for-byte copies of the files in the source tree.
    EXPECT_EQ(Leer(usuario.datos + QStringLiteral("/icons/hicolor/scalable/apps/orvalis.svg")),
              Leer(QStringLiteral(ORVALIS_RAIZ "/tools/instalar/orvalis.svg")));
    EXPECT_EQ(Leer(carpeta + QStringLiteral("/firebird.conf")),
              Leer(QStringLiteral(ORVALIS_RAIZ "/tools/instalar/firebird.conf")));

    // Desinstalar conserva la base y los ajustes, y lo dice.
    const tipo_resultado desinstalada = usuario.Instalar({QStringLiteral("--desinstalar")});
    ASSERT_EQ(desinstalada.codigo, 0) << desinstalada.salida.toStdString();
    EXPECT_TRUE(desinstalada.salida.contains(QStringLiteral("Se conservan los datos")));
    // The suggested command quotes the folder with Entre_Comillas_Shell, so a path with spaces can
    // be pasted back into a shell as it is.
    EXPECT_TRUE(desinstalada.salida.contains(QStringLiteral("orvalis-instalar --desinstalar ") +
                                             Entre_Comillas_Shell(carpeta) +
                                             QStringLiteral(" --borrar-datos")))
        << desinstalada.salida.toStdString();
    EXPECT_TRUE(desinstalada.salida.contains(carpeta + QStringLiteral("/ORVALIS.FDB")));
    const QMap<QString, QString> sin_programa = usuario.Listado();
    // The expected listing is the baseline plus only the data that uninstalling keeps: the folder,
    // the ini and the database. Their values come from the current listing, so only their presence
    // is checked; a missing one has no key in sin_programa and the comparison fails.
    QMap<QString, QString> con_datos = antes;
    for (const QString &dato : {QStringLiteral("/orvalis"), QStringLiteral("/orvalis/orvalis.ini"),
                                QStringLiteral("/orvalis/ORVALIS.FDB")}) {
        const QString relativa = QDir(usuario.raiz.path()).relativeFilePath(usuario.datos + dato);
        con_datos.insert(relativa, sin_programa.value(relativa));
    }
    // Any other leftover, such as the program, firebird.conf, a desktop entry, the service or the
    // icon, appears in Rastro as a "+" line.
    EXPECT_EQ(sin_programa, con_datos) << Rastro(con_datos, sin_programa).toStdString();

    // Volver a instalar aprovecha los datos conservados; después se borra todo.
    const tipo_resultado reinstalada = usuario.Instalar({});
    ASSERT_EQ(reinstalada.codigo, 0) << reinstalada.salida.toStdString();
    EXPECT_TRUE(reinstalada.salida.contains(QStringLiteral("Se conserva la base de datos")));
    const tipo_resultado borrada =
        usuario.Instalar({QStringLiteral("--desinstalar"), QStringLiteral("--borrar-datos")});
    ASSERT_EQ(borrada.codigo, 0) << borrada.salida.toStdString();
    // After deleting the data, nothing may remain and the other program's seeded entries must be
    // unchanged.
    EXPECT_EQ(usuario.Listado(), antes) << Rastro(antes, usuario.Listado()).toStdString();
}

// Runs the test twice and names the cases PorDefecto (folders under HOME) and ConXDG (explicit XDG
// folders).
INSTANTIATE_TEST_SUITE_P(CarpetasXDG, Instalacion_Usuario, ::testing::Values(false, true),
                         [](const auto &caso) { return caso.param ? "ConXDG" : "PorDefecto"; });

TEST(Instalacion_Usuario_Otras, LasEntradasDeOtraInstalacionSeDejan)
{
    const tipo_usuario usuario(false);
    const QMap<QString, QString> antes = usuario.Listado();
    const QString programa = usuario.Programa_de_Prueba();
    const QString otra = usuario.raiz.filePath(QStringLiteral("otra instalación"));

    // Uninstalling when nothing is installed exits with 1 and an explanation.
    const tipo_resultado sin_nada = usuario.Instalar({QStringLiteral("--desinstalar")});
    EXPECT_EQ(sin_nada.codigo, 1);
    EXPECT_TRUE(sin_nada.salida.contains(QStringLiteral("No hay ninguna instalación")))
        << sin_nada.salida.toStdString();

    // The first installation goes to the default data folder; the second, in another folder with
    // --escritorio, takes over the desktop entries.
    ASSERT_EQ(usuario.Instalar({QStringLiteral("--programa"), programa}).codigo, 0);
    // Una instalación en otra carpeta, con --escritorio, se queda con las entradas.
    ASSERT_EQ(usuario.Instalar({otra, QStringLiteral("--programa"), programa, QStringLiteral("--escritorio")})
                  .codigo,
              0);
    const QString menu = usuario.datos + QStringLiteral("/applications/Orvalis.desktop");
    const QString inicio = usuario.configuracion + QStringLiteral("/autostart/Orvalis.desktop");
    const QString icono = usuario.datos + QStringLiteral("/icons/hicolor/scalable/apps/orvalis.svg");
    const QString servicio = usuario.configuracion + QStringLiteral("/systemd/user/orvalis.service");

    // Removing the default installation must leave the entries that now start the other one: the
    // output reports "arranca otra instalación" three times, and the menu entry, autostart entry,
    // icon and service must all still exist.
    const tipo_resultado primera =
        usuario.Instalar({QStringLiteral("--desinstalar"), QStringLiteral("--borrar-datos")});
    ASSERT_EQ(primera.codigo, 0) << primera.salida.toStdString();
    EXPECT_EQ(primera.salida.count(QStringLiteral("arranca otra instalación")), 3)
        << primera.salida.toStdString();
    for (const QString &fichero : {menu, inicio, icono, servicio})
        EXPECT_TRUE(QFileInfo::exists(fichero)) << fichero.toStdString();
    EXPECT_TRUE(Leer(menu).contains(QFile::encodeName(otra)));
    EXPECT_TRUE(Leer(servicio).contains(QFile::encodeName(otra)));
    EXPECT_FALSE(QFileInfo::exists(usuario.datos + QStringLiteral("/orvalis")));

    const tipo_resultado segunda =
        usuario.Instalar({otra, QStringLiteral("--desinstalar"), QStringLiteral("--borrar-datos")});
    ASSERT_EQ(segunda.codigo, 0) << segunda.salida.toStdString();
    // Afterwards the sandbox is the baseline plus the fake program, which Programa_de_Prueba wrote
    // outside both installations. It was never run, so it has no "llamada" beside it.
    QMap<QString, QString> esperado = antes;
    esperado.insert(QStringLiteral("fuente"), usuario.Listado().value(QStringLiteral("fuente")));
    esperado.insert(QStringLiteral("fuente/orvalis"),
                    usuario.Listado().value(QStringLiteral("fuente/orvalis")));
    EXPECT_EQ(usuario.Listado(), esperado) << Rastro(esperado, usuario.Listado()).toStdString();
}

// Con el programa de la instalación en marcha no se desinstala nada (con o sin borrar datos):
// el mensaje dice cómo cerrarlo. Cerrado, sí. El "programa" es una copia de sleep: un proceso
// cuyo ejecutable es el de la instalación, como el programa de verdad.
TEST(Instalacion_Usuario_Otras, NoSeDesinstalaConElProgramaEnMarcha)
{
    const tipo_usuario usuario(false);
    const QString carpeta = usuario.raiz.filePath(QStringLiteral("instalación"));
    // Installs /bin/sleep as the program, so the running copy below is a process whose executable
    // file is the installed one.
    ASSERT_EQ(usuario.Instalar({carpeta, QStringLiteral("--programa"), QStringLiteral("/bin/sleep")}).codigo,
              0);
    const QString programa = carpeta + QStringLiteral("/orvalis");
    const QString base = carpeta + QStringLiteral("/ORVALIS.FDB");
    QProcess en_marcha;
    en_marcha.start(programa, {QStringLiteral("120")});
    ASSERT_TRUE(en_marcha.waitForStarted(5000));
    const QString pid = QString::number(en_marcha.processId());
    // Both forms must be refused with exit 1 while the copy runs, and the message must carry the
    // "kill <pid>" line for that process; the program and the database must stay in place.
    for (const QStringList &orden :
         {QStringList{carpeta, QStringLiteral("--desinstalar")},
          QStringList{carpeta, QStringLiteral("--desinstalar"), QStringLiteral("--borrar-datos")}}) {
        SCOPED_TRACE(orden.join(QLatin1Char(' ')).toStdString());
        const tipo_resultado rechazada = usuario.Instalar(orden);
        EXPECT_EQ(rechazada.codigo, 1);
        EXPECT_TRUE(rechazada.salida.contains(QStringLiteral("está en marcha")) &&
                    rechazada.salida.contains(QStringLiteral("kill ") + pid))
            << rechazada.salida.toStdString();
        EXPECT_TRUE(QFileInfo::exists(programa));
        EXPECT_TRUE(QFileInfo::exists(base));
    }
    // Kill the copy and wait for it to end; only then must the full uninstall succeed and remove
    // the folder.
    en_marcha.kill();
    ASSERT_TRUE(en_marcha.waitForFinished(5000));
    const tipo_resultado desinstalada =
        usuario.Instalar({carpeta, QStringLiteral("--desinstalar"), QStringLiteral("--borrar-datos")});
    EXPECT_EQ(desinstalada.codigo, 0) << desinstalada.salida.toStdString();
    EXPECT_FALSE(QFileInfo::exists(carpeta));
}

// Borrar los datos borra solo una base que esté dentro de la carpeta de la instalación; la que
// los ajustes nombran en otro sitio (también a través de un enlace) se deja, y se dice.
TEST(Instalacion_Usuario_Otras, BorrarDatosSoloBorraLaBaseDeLaCarpeta)
{
    const tipo_usuario usuario(false);
    const QString fuera = usuario.raiz.filePath(QStringLiteral("otros datos/CONTABILIDAD.FDB"));
    ASSERT_TRUE(Escribir(fuera, "datos de otro programa"));
    // The same outside database is named two ways: by its own path, and through a symlink placed
    // inside the installation folder.
    for (const bool por_enlace : {false, true}) {
        SCOPED_TRACE(por_enlace ? "por un enlace dentro de la carpeta" : "por su ruta");
        const QString carpeta = usuario.raiz.filePath(QStringLiteral("instalación"));
        ASSERT_EQ(
            usuario.Instalar({carpeta, QStringLiteral("--programa"), usuario.Programa_de_Prueba()}).codigo,
            0);
        QString ubicacion = fuera;
        if (por_enlace) {
            ubicacion = carpeta + QStringLiteral("/enlace.FDB");
            ASSERT_TRUE(QFile::link(fuera, ubicacion));
        }
        {
            QSettings ini(carpeta + QStringLiteral("/orvalis.ini"), QSettings::IniFormat);
            ini.setValue(QStringLiteral("base_de_datos/ubicacion"), ubicacion);
        }
        const tipo_resultado borrada =
            usuario.Instalar({carpeta, QStringLiteral("--desinstalar"), QStringLiteral("--borrar-datos")});
        EXPECT_EQ(borrada.codigo, 0) << borrada.salida.toStdString();
        // The outside file must keep its content, the output must name the location it leaves, and
        // the ini must still be removed.
        EXPECT_EQ(Leer(fuera), QByteArray("datos de otro programa"));
        EXPECT_TRUE(borrada.salida.contains(QStringLiteral("Se deja la base de datos %1").arg(ubicacion)))
            << borrada.salida.toStdString();
        EXPECT_FALSE(QFileInfo::exists(carpeta + QStringLiteral("/orvalis.ini")));
        // Clears whatever the uninstall left, such as the symlink, so the next pass installs into
        // a fresh folder.
        QDir(carpeta).removeRecursively();
    }
}

// Atajo de GNOME, sobre un almacén de gsettings en un fichero de la carpeta temporal.
class Atajo_GNOME_Prueba : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A folder name with a space, single quotes and $HOME, so any missing shell quoting in the
        // command or the messages would break the checks.
        carpeta = usuario.raiz.filePath(QStringLiteral("mi 'tienda' $HOME"));
        // En una sesión Wayland la instalación dice cómo poner el atajo.
        QProcessEnvironment wayland = usuario.entorno;
        // The Wayland session type is set only for this install, so the output must contain the
        // --atajo-gnome command with the quoted folder.
        wayland.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
        const tipo_resultado instalada =
            usuario.Instalar({carpeta, QStringLiteral("--programa"), usuario.Programa_de_Prueba()}, &wayland);
        ASSERT_EQ(instalada.codigo, 0) << instalada.salida.toStdString();
        EXPECT_TRUE(instalada.salida.contains(QStringLiteral("orvalis-instalar --atajo-gnome ") +
                                              Entre_Comillas_Shell(carpeta)))
            << instalada.salida.toStdString();
        // Un atajo personalizado de otro programa, que nunca debe cambiar.
        usuario.Gsettings(
            {QStringLiteral("set"), Ajeno(), QStringLiteral("name"), QStringLiteral("'Captura'")});
        usuario.Gsettings({QStringLiteral("set"), Ajeno(), QStringLiteral("command"),
                           QStringLiteral("'gnome-screenshot'")});
        usuario.Gsettings(
            {QStringLiteral("set"), Ajeno(), QStringLiteral("binding"), QStringLiteral("'<Super>p'")});
        usuario.Gsettings({QStringLiteral("set"), QString::fromLatin1(_ESQUEMA_TECLAS_GNOME),
                           QStringLiteral("custom-keybindings"), Literal_GVariant(QStringList{_RUTA_AJENA})});
    }

    // Built as schema:path, the form gsettings uses for a relocatable schema; Propio is built the
    // same way for this installation's path.
    static QString Ajeno()
    {
        return QString::fromLatin1(_ESQUEMA_ATAJO_GNOME) + QLatin1Char(':') + _RUTA_AJENA;
    }
    static QString Propio()
    {
        return QString::fromLatin1(_ESQUEMA_ATAJO_GNOME) + QLatin1Char(':') + _RUTA_PROPIA;
    }

    // A literal that cannot be parsed becomes ["ilegible"], which matches no expected list, so a
    // parse failure shows up as a mismatch and is never mistaken for an empty list.
    QStringList Lista() const
    {
        return Leer_Lista_GVariant(
                   usuario.Gsettings({QStringLiteral("get"), QString::fromLatin1(_ESQUEMA_TECLAS_GNOME),
                                      QStringLiteral("custom-keybindings")}))
            .value_or(QStringList{QStringLiteral("ilegible")});
    }

    QString Clave(const QString &esquema, const char *clave) const
    {
        return Leer_Texto_GVariant(
                   usuario.Gsettings({QStringLiteral("get"), esquema, QString::fromLatin1(clave)}))
            .value_or(QStringLiteral("ilegible"));
    }

    void El_Ajeno_Sigue_Igual() const
    {
        EXPECT_EQ(Clave(Ajeno(), "name"), QStringLiteral("Captura"));
        EXPECT_EQ(Clave(Ajeno(), "command"), QStringLiteral("gnome-screenshot"));
        EXPECT_EQ(Clave(Ajeno(), "binding"), QStringLiteral("<Super>p"));
    }

    // El primer arranque del programa (firma con una generación nueva) y una tecla nueva.
    void Cambiar_Tecla(const QString &tecla) const
    {
        TF_Configuracion configuracion;
        TF_Consultas_BD bd(QStringLiteral("prueba-tecla"));
        QString error;
        ASSERT_TRUE(Arrancar_Base_de_Datos(bd, Leer_Ajustes_Instalacion(carpeta), configuracion, error))
            << error.toStdString();
        tipo_configuraciones entrada =
            bd.Consulta_T_Configuraciones(QString::fromLatin1(_CONCEPTO_CONFIGURACION__TECLA_ALERTA));
        entrada.valor = tecla;
        ASSERT_TRUE(bd.Insertar_T_Configuraciones(entrada, true));
    }

    // The keyfile backend stores gsettings in a file under XDG_CONFIG_HOME inside the root, so
    // values written by one process (gsettings, the installer) are seen by the next.
    tipo_usuario usuario{true, QStringLiteral("keyfile")};
    // Set in SetUp to the folder of the installation made there.
    QString carpeta;
};

TEST_F(Atajo_GNOME_Prueba, PoneSuAtajoLoSustituyeYLoQuitaSinTocarLosDemas)
{
    const tipo_resultado primera = usuario.Instalar({QStringLiteral("--atajo-gnome"), carpeta});
    ASSERT_EQ(primera.codigo, 0) << primera.salida.toStdString();
    // The installation appends its own path after the other program's path; the binding comes from
    // the default key Shift+Ctrl+F12.
    EXPECT_EQ(Lista(), (QStringList{_RUTA_AJENA, _RUTA_PROPIA}));
    EXPECT_EQ(Clave(Propio(), "binding"), QStringLiteral("<Shift><Control>F12"));
    EXPECT_EQ(Clave(Propio(), "name"), QString::fromUtf8(_NOMBRE_ATAJO_GNOME));
    El_Ajeno_Sigue_Igual();

    // La orden, partida como la parte GNOME (reglas del shell), llama al programa instalado.
    const tipo_resultado llamada =
        usuario.Ejecutar(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), Clave(Propio(), "command")});
    ASSERT_EQ(llamada.codigo, 0) << llamada.salida.toStdString();
    // The fake program wrote $0 (the installed copy) and its single argument --alerta, one per
    // line.
    EXPECT_EQ(Leer(carpeta + QStringLiteral("/llamada")),
              QFile::encodeName(carpeta) + "/orvalis\n--alerta\n");

    // Tras el primer arranque (filas firmadas con otra generación) y con otra tecla, la segunda
    // vez sustituye su propio atajo.
    Cambiar_Tecla(QStringLiteral("Ctrl+Alt+A"));
    const tipo_resultado segunda = usuario.Instalar({QStringLiteral("--atajo-gnome"), carpeta});
    ASSERT_EQ(segunda.codigo, 0) << segunda.salida.toStdString();
    // The second run replaces its own entry: the list still has two paths, and the binding follows
    // the new key, Ctrl+Alt+A becoming <Control><Alt>a.
    EXPECT_EQ(Lista(), (QStringList{_RUTA_AJENA, _RUTA_PROPIA}));
    EXPECT_EQ(Clave(Propio(), "binding"), QStringLiteral("<Control><Alt>a"));
    El_Ajeno_Sigue_Igual();

    // Desinstalar quita solo el atajo propio.
    const tipo_resultado desinstalada = usuario.Instalar({QStringLiteral("--desinstalar"), carpeta});
    ASSERT_EQ(desinstalada.codigo, 0) << desinstalada.salida.toStdString();
    EXPECT_TRUE(desinstalada.salida.contains(QStringLiteral("Quitado el atajo de GNOME")));
    EXPECT_EQ(Lista(), QStringList{_RUTA_AJENA});
    // Once the own entry is removed, its binding reads back empty.
    EXPECT_EQ(Clave(Propio(), "binding"), QString());
    El_Ajeno_Sigue_Igual();
}

// Lo que la consola lee en una sesión Wayland: si algún atajo personalizado de GNOME lanza la
// alerta de esta instalación (el propio, o uno que el usuario puso a mano), con el almacén de
// gsettings de la prueba y el escritorio de cada caso.
TEST_F(Atajo_GNOME_Prueba, LaConsolaVeSiAlgunAtajoLanzaSuAlerta)
{
    const QString programa = carpeta + QStringLiteral("/orvalis");
    // Comprobar_Atajo_Alerta runs inside the test process, so these variables are saved, set with
    // qputenv and restored at the end.
    const QStringList variables{QStringLiteral("HOME"), QStringLiteral("XDG_CONFIG_HOME"),
                                QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("XDG_CURRENT_DESKTOP")};
    QMap<QString, QByteArray> antes;
    for (const QString &variable : variables)
        antes.insert(variable, qgetenv(qPrintable(variable)));
    // Copies HOME, XDG_CONFIG_HOME and GSETTINGS_BACKEND from the sandbox, so the check reads the
    // sandbox store; XDG_CURRENT_DESKTOP is set per case in the lambda.
    for (const QString &variable : variables.mid(0, 3))
        qputenv(qPrintable(variable), usuario.entorno.value(variable).toUtf8());
    const auto comprobar = [&programa](const char *escritorio) {
        qputenv("XDG_CURRENT_DESKTOP", escritorio);
        return Comprobar_Atajo_Alerta(programa);
    };
    // Solo el atajo ajeno: en GNOME no hay atajo; en otro escritorio no se puede saber.
    EXPECT_EQ(comprobar("ubuntu:GNOME"), tipo_atajo_alerta::Sin_Atajo);
    EXPECT_EQ(comprobar("KDE"), tipo_atajo_alerta::Sin_Comprobar);
    // El que pone la instalación.
    ASSERT_EQ(usuario.Instalar({QStringLiteral("--atajo-gnome"), carpeta}).codigo, 0);
    EXPECT_EQ(comprobar("GNOME"), tipo_atajo_alerta::Puesto);
    // Sin él, uno puesto a mano con la orden de esta instalación, o con la de otra.
    ASSERT_EQ(usuario.Instalar({QStringLiteral("--desinstalar"), carpeta}).codigo, 0);
    // A command built with Orden_Alerta for this program counts as Puesto even on another
    // program's entry; the same flag on another path does not.
    usuario.Gsettings({QStringLiteral("set"), Ajeno(), QStringLiteral("command"),
                       Literal_GVariant(Orden_Alerta(programa))});
    EXPECT_EQ(comprobar("GNOME"), tipo_atajo_alerta::Puesto);
    usuario.Gsettings({QStringLiteral("set"), Ajeno(), QStringLiteral("command"),
                       QStringLiteral("'/opt/otra/orvalis --alerta'")});
    EXPECT_EQ(comprobar("GNOME"), tipo_atajo_alerta::Sin_Atajo);
    // A null saved value means the variable was unset before the test, so it is unset again
    // instead of being set to an empty string.
    for (auto variable = antes.cbegin(); variable != antes.cend(); ++variable)
        if (variable.value().isNull())
            qunsetenv(qPrintable(variable.key()));
        else
            qputenv(qPrintable(variable.key()), variable.value());
}

TEST(Atajo_GNOME_Textos, OrdenesQueLanzanLaAlerta)
{
    const QString programa = QStringLiteral("/home/ana/.local/share/orvalis/orvalis");
    const struct {
        const char *orden;
        bool lanza;
    } casos[] = {
        {"'/home/ana/.local/share/orvalis/orvalis' --alerta", true},
        {"/home/ana/.local/share/orvalis/orvalis --alerta", true},
        {"/home/ana/.local/share/orvalis/../orvalis/orvalis --alerta", true},
        {"/home/ana/.local/share/orvalis/orvalis", false},
        {"/home/ana/.local/share/orvalis/orvalis --estado", false},
        {"/opt/orvalis/orvalis --alerta", false},
        {"gnome-screenshot", false},
        {"", false},
    };
    // Quoted, unquoted and ..-containing paths to the same program launch the alert; a missing or
    // different argument, another path, another command or an empty command do not.
    for (const auto &caso : casos)
        EXPECT_EQ(Orden_Lanza_Alerta(QString::fromUtf8(caso.orden), programa), caso.lanza) << caso.orden;
}

TEST_F(Atajo_GNOME_Prueba, SinLoNecesarioNoTocaNada)
{
    const QString vacia = usuario.raiz.filePath(QStringLiteral("vacía"));
    QDir().mkpath(vacia);
    const struct {
        const char *caso;
        QString carpeta;
        const char *variable;
        QString valor;
        QString mensaje;
    } casos[] = {
        {"sin instalación",
         usuario.raiz.filePath(QStringLiteral("nada")),
         nullptr,
         {},
         QStringLiteral("No hay ninguna base de datos")},
        {"sin el esquema de GNOME", carpeta, "XDG_DATA_DIRS", vacia,
         QStringLiteral("no tiene los atajos de teclado de GNOME")},
        {"sin gsettings", carpeta, "PATH", vacia, QStringLiteral("No se encuentra gsettings")},
    };
    // Each case changes one thing: a folder with no installation, XDG_DATA_DIRS pointing to an
    // empty folder (no schema), or PATH pointing to one (no gsettings). Each must exit with 1 and
    // its own message.
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.caso);
        QProcessEnvironment entorno = usuario.entorno;
        if (caso.variable)
            entorno.insert(QString::fromLatin1(caso.variable), caso.valor);
        const tipo_resultado resultado =
            usuario.Instalar({QStringLiteral("--atajo-gnome"), caso.carpeta}, &entorno);
        EXPECT_EQ(resultado.codigo, 1);
        EXPECT_TRUE(resultado.salida.contains(caso.mensaje)) << resultado.salida.toStdString();
        // Lista runs gsettings with the unmodified sandbox environment, so it can still read the
        // store in the cases that hide gsettings.
        EXPECT_EQ(Lista(), QStringList{_RUTA_AJENA});
        El_Ajeno_Sigue_Igual();
    }

    // Una entrada de la tecla alterada fuera del programa no pasa su suma.
    {
        // Changes the key row with direct SQL, bypassing the program's checksum; --atajo-gnome
        // must then refuse with exit 1 and leave the keybinding list unchanged.
        tipo_conexion_bd conexion(QStringLiteral("alterar"));
        const tipo_ajustes_instalacion ajustes = Leer_Ajustes_Instalacion(carpeta);
        QString error;
        ASSERT_TRUE(conexion.Abrir(ajustes.ubicacion_base_datos(), ajustes.usuario_base_datos,
                                   ajustes.contrasena_base_datos, error));
        tipo_consulta_bd consulta(conexion);
        ASSERT_TRUE(Ejecutar_Sentencia(
            consulta,
            QStringLiteral("UPDATE Configuraciones SET valor='Ctrl+B' WHERE denominacion='tecla'")));
        ASSERT_TRUE(conexion.Commit());
    }
    const tipo_resultado alterada = usuario.Instalar({QStringLiteral("--atajo-gnome"), carpeta});
    EXPECT_EQ(alterada.codigo, 1);
    EXPECT_TRUE(alterada.salida.contains(QStringLiteral("falta o está dañada")))
        << alterada.salida.toStdString();
    EXPECT_EQ(Lista(), QStringList{_RUTA_AJENA});
}

TEST(Atajo_GNOME_Textos, AceleradoresDeLaTeclaDeAlerta)
{
    // Modifiers come out in the order Shift, Control, Alt whatever the input order, letters are
    // lowercased, and named keys are mapped, e.g. "pgdn" becomes Next and "Num +" becomes KP_Add.
    // A repeated modifier, only modifiers, an unknown key or an empty text give an empty string.
    const std::pair<const char *, const char *> casos[] = {
        {"Shift+Ctrl+F12", "<Shift><Control>F12"},
        {"Ctrl+Alt+A", "<Control><Alt>a"},
        {"alt+ctrl+shift+pgdn", "<Shift><Control><Alt>Next"},
        {"Ctrl+Space", "<Control>space"},
        {"Shift+;", "<Shift>semicolon"},
        {"Num +", "KP_Add"},
        {"Enter", "Return"},
        {"F1", "F1"},
        {"Alt+Alt", ""},
        {"Ctrl+Shift", ""},
        {"Ctrl+Nada", ""},
        {"", ""},
    };
    for (const auto &[atajo, acelerador] : casos)
        EXPECT_EQ(Acelerador_GNOME(QString::fromUtf8(atajo)), QString::fromUtf8(acelerador)) << atajo;
}

TEST(Atajo_GNOME_Textos, ListasDeGsettings)
{
    const struct {
        const char *literal;
        std::optional<QStringList> lista;
    } casos[] = {
        {"@as []", QStringList{}},
        {" [ ] ", QStringList{}},
        {"['/a/', '/b/']", QStringList{QStringLiteral("/a/"), QStringLiteral("/b/")}},
        {R"(["it's", 'x\'y\\z', '\u00e9'])",
         QStringList{QStringLiteral("it's"), QStringLiteral("x'y\\z"), QStringLiteral("é")}},
        {"['a' 'b']", std::nullopt},
        {"['a',", std::nullopt},
        {"['a'] x", std::nullopt},
        {"'a'", std::nullopt},
        {R"(['\u12'])", std::nullopt},
    };
    for (const auto &caso : casos)
        EXPECT_EQ(Leer_Lista_GVariant(QString::fromUtf8(caso.literal)), caso.lista) << caso.literal;

    // Quotes, a backslash, non-ASCII letters, tab, newline and a double quote must survive
    // Literal_GVariant followed by the matching reader, both as a list and one by one.
    const QStringList raros{QStringLiteral("a'b"), QStringLiteral("c\\d"), QStringLiteral("ñ é"),
                            QStringLiteral("tab\tsalto\n"), QStringLiteral("\"")};
    EXPECT_EQ(Leer_Lista_GVariant(Literal_GVariant(raros)), raros);
    for (const QString &texto : raros)
        EXPECT_EQ(Leer_Texto_GVariant(Literal_GVariant(texto)), texto) << texto.toStdString();
}

} // namespace
