/*
 * Tests the file helpers Wipe_Fichero, Borrar_Ficheros, Camino_Inicio and Crear_Acceso_Directo
 * inside a scratch folder that Carpeta_Temporal creates for each test and QTemporaryDir deletes
 * afterwards. Hard links act as witnesses: they share data with the removed name, so an empty
 * witness shows the content was cleared before unlinking. Entorno_Temporal swaps HOME and
 * XDG_CONFIG_HOME and restores them when it goes out of scope. Generated shortcuts are parsed back
 * by Entrada_Escritorio under the XDG escape and quoting rules and checked with
 * desktop-file-validate. Textos_Raros supplies empty, huge and broken strings that every helper
 * must survive.
 */
#include "Gestion_de_Ficheros.h"

#include "Entorno_Temporal.h"
#include "Qt_en_Pruebas.h"
#include "Textos_Raros.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Each test gets its own empty temporary folder; all names passed to the helpers are relative to
// it.
class Carpeta_Temporal : public ::testing::Test {
protected:
    QString Ruta(const QString &nombre) const { return carpeta.filePath(nombre); }
    void Escribir(const QString &nombre, const QByteArray &contenido) const
    {
        // Missing parent folders are created first so nested names such as "orvalis/x" work. An
        // ASSERT here aborts only this helper, not the calling test.
        QDir().mkpath(QFileInfo(Ruta(nombre)).path());
        QFile fichero(Ruta(nombre));
        ASSERT_TRUE(fichero.open(QIODevice::WriteOnly));
        fichero.write(contenido);
    }
    QByteArray Leer(const QString &nombre) const
    {
        QFile fichero(Ruta(nombre));
        return fichero.open(QIODevice::ReadOnly) ? fichero.readAll() : QByteArray();
    }
    bool Existe(const QString &nombre) const
    {
        // isSymLink is checked too because exists() follows links and is false for a dangling one.
        return QFileInfo(Ruta(nombre)).exists() || QFileInfo(Ruta(nombre)).isSymLink();
    }
    void Enlace_Duro(const QString &origen, const QString &enlace) const
    {
        // POSIX link() gives the same inode a second name, which is used as a witness of the
        // content.
        ASSERT_EQ(
            ::link(QFile::encodeName(Ruta(origen)).constData(), QFile::encodeName(Ruta(enlace)).constData()),
            0);
    }
    QTemporaryDir carpeta;
};

using Wipe_Fichero_Prueba = Carpeta_Temporal;

TEST_F(Wipe_Fichero_Prueba, Vacia_y_Borra_Con_Cualquier_Numero_de_Pasadas)
{
    // Zero passes are included: even then the file must end up removed and its shared content
    // emptied.
    for (const quint8 pasadas : {0, 1, 3}) {
        // Sizes 0, 1, exactly one buffer and two buffers plus 1808 bytes cover the empty file and
        // a partial last chunk.
        for (const int tamano : {0, 1, _TAMAÑO_DE_BUFFER, 2 * _TAMAÑO_DE_BUFFER + 1808}) {
            Escribir(QStringLiteral("secreto.bin"), QByteArray(tamano, 'S'));
            // El enlace duro ve el mismo contenido: tras el borrado queda vacío.
            Enlace_Duro(QStringLiteral("secreto.bin"), QStringLiteral("testigo.bin"));
            EXPECT_TRUE(Wipe_Fichero(Ruta(QStringLiteral("secreto.bin")), pasadas))
                << int(pasadas) << " " << tamano;
            EXPECT_FALSE(Existe(QStringLiteral("secreto.bin")));
            EXPECT_EQ(Leer(QStringLiteral("testigo.bin")), QByteArray());
            // The witness is removed so that link() in the next round does not fail on an existing
            // name.
            QFile::remove(Ruta(QStringLiteral("testigo.bin")));
        }
    }
}

TEST_F(Wipe_Fichero_Prueba, Sin_Abrirlo_No_Escribe_Nada_y_Devuelve_False)
{
    const QByteArray contenido("datos que no se deben tocar");
    Escribir(QStringLiteral("destino.txt"), contenido);
    ASSERT_TRUE(QFile::link(Ruta(QStringLiteral("destino.txt")), Ruta(QStringLiteral("enlace.txt"))));
    ASSERT_TRUE(QDir().mkpath(Ruta(QStringLiteral("carpeta"))));

    // A missing path and a folder both yield false, and the folder is left in place.
    EXPECT_FALSE(Wipe_Fichero(Ruta(QStringLiteral("no_existe.txt")), 1));
    EXPECT_FALSE(Wipe_Fichero(Ruta(QStringLiteral("carpeta")), 1));
    EXPECT_TRUE(Existe(QStringLiteral("carpeta")));
    // Un enlace simbólico no lleva a sobrescribir su destino.
    EXPECT_FALSE(Wipe_Fichero(Ruta(QStringLiteral("enlace.txt")), 1));
    EXPECT_TRUE(Existe(QStringLiteral("enlace.txt")));
    EXPECT_EQ(Leer(QStringLiteral("destino.txt")), contenido);

    // En uso con bloqueo exclusivo por otro.
    const int otro = ::open(QFile::encodeName(Ruta(QStringLiteral("destino.txt"))).constData(), O_RDONLY);
    ASSERT_GE(otro, 0);
    ASSERT_EQ(::flock(otro, LOCK_EX), 0);
    EXPECT_FALSE(Wipe_Fichero(Ruta(QStringLiteral("destino.txt")), 2));
    ::close(otro);
    EXPECT_EQ(Leer(QStringLiteral("destino.txt")), contenido);

    // Only the false result and the absence of a crash are checked for the odd names.
    for (const QString &nombre : Textos_Raros())
        EXPECT_FALSE(Wipe_Fichero(nombre, 1));
}

using Borrar_Ficheros_Prueba = Carpeta_Temporal;

TEST_F(Borrar_Ficheros_Prueba, Borra_Lo_Que_Cumple_El_Patron_Con_y_Sin_Sobrescribir)
{
    for (const bool hacer_wipe : {false, true}) {
        const QByteArray contenido("programa viejo");
        // The pattern matches case-insensitively, so the upper-case name goes. Orvalis.exe lacks
        // the 2 and the .txt has the wrong extension, so both stay. A folder named like a match
        // stays. A matching symbolic link is removed without touching fuera/datos.txt.
        Escribir(QStringLiteral("orvalis/Orvalis20240331153000.exe"), contenido);
        Escribir(QStringLiteral("orvalis/ORVALIS20250101000000.EXE"), contenido);
        Escribir(QStringLiteral("orvalis/Orvalis.exe"), contenido);
        Escribir(QStringLiteral("orvalis/Orvalis2024.txt"), contenido);
        Escribir(QStringLiteral("fuera/datos.txt"), contenido);
        ASSERT_TRUE(QDir().mkpath(Ruta(QStringLiteral("orvalis/Orvalis2099.exe"))));
        ASSERT_TRUE(QFile::link(Ruta(QStringLiteral("fuera/datos.txt")),
                                Ruta(QStringLiteral("orvalis/Orvalis2030.exe"))));
        Enlace_Duro(QStringLiteral("orvalis/Orvalis20240331153000.exe"), QStringLiteral("testigo.exe"));

        Borrar_Ficheros(Ruta(QStringLiteral("orvalis/")), QStringLiteral("Orvalis2*.exe"), hacer_wipe);

        EXPECT_FALSE(Existe(QStringLiteral("orvalis/Orvalis20240331153000.exe"))) << hacer_wipe;
        EXPECT_FALSE(Existe(QStringLiteral("orvalis/ORVALIS20250101000000.EXE"))) << hacer_wipe;
        EXPECT_FALSE(Existe(QStringLiteral("orvalis/Orvalis2030.exe"))) << hacer_wipe;
        EXPECT_TRUE(Existe(QStringLiteral("orvalis/Orvalis.exe")));
        EXPECT_TRUE(Existe(QStringLiteral("orvalis/Orvalis2024.txt")));
        EXPECT_TRUE(Existe(QStringLiteral("orvalis/Orvalis2099.exe")));
        EXPECT_EQ(Leer(QStringLiteral("fuera/datos.txt")), contenido);
        // Solo al sobrescribir se vacía también lo que comparte el fichero borrado.
        EXPECT_EQ(Leer(QStringLiteral("testigo.exe")), hacer_wipe ? QByteArray() : contenido);

        // The whole folder is dropped so the second round starts from the same files.
        ASSERT_TRUE(QDir(Ruta(QStringLiteral("orvalis"))).removeRecursively());
        QFile::remove(Ruta(QStringLiteral("testigo.exe")));
    }
}

TEST_F(Borrar_Ficheros_Prueba, Ocultos_Camino_Sin_Barra_y_Carpetas_Que_No_Existen)
{
    Escribir(QStringLiteral("t/.oculto.tmp"), "x");
    Escribir(QStringLiteral("t/visible.tmp"), "x");
    // The folder is given without a trailing slash, and hidden dotfiles still match *.tmp.
    Borrar_Ficheros(Ruta(QStringLiteral("t")), QStringLiteral("*.tmp"), true);
    EXPECT_FALSE(Existe(QStringLiteral("t/.oculto.tmp")));
    EXPECT_FALSE(Existe(QStringLiteral("t/visible.tmp")));

    Escribir(QStringLiteral("t/quedar.tmp"), "x");
    Borrar_Ficheros(Ruta(QStringLiteral("no_existe/")), QStringLiteral("*"), false);
    // A missing folder, a pattern climbing with ../ and the odd patterns must not remove
    // quedar.tmp; that is all that is checked here.
    Borrar_Ficheros(Ruta(QStringLiteral("t/")), QStringLiteral("../*"), false);
    for (const QString &patron : Textos_Raros())
        Borrar_Ficheros(Ruta(QStringLiteral("t/")), patron, true);
    EXPECT_TRUE(Existe(QStringLiteral("t/quedar.tmp")));
}

TEST(Camino_Inicio, Carpeta_Autostart_de_XDG)
{
    Entorno_Temporal entorno;
    entorno.Poner("HOME", QByteArray("/home/dependiente"));
    // An absolute XDG_CONFIG_HOME is used with or without a trailing slash. Unset, empty or
    // relative values fall back to HOME plus /.config. The result always ends in /autostart/.
    const std::pair<std::optional<QByteArray>, QString> casos[] = {
        {QByteArray("/srv/conf"), QStringLiteral("/srv/conf/autostart/")},
        {QByteArray("/srv/conf/"), QStringLiteral("/srv/conf/autostart/")},
        {std::nullopt, QStringLiteral("/home/dependiente/.config/autostart/")},
        {QByteArray(), QStringLiteral("/home/dependiente/.config/autostart/")},
        {QByteArray("relativa/conf"), QStringLiteral("/home/dependiente/.config/autostart/")},
    };
    for (const auto &[xdg, esperado] : casos) {
        entorno.Poner("XDG_CONFIG_HOME", xdg);
        EXPECT_EQ(Camino_Inicio(), esperado) << xdg.value_or("(sin definir)").toStdString();
    }
}

// Lectura de una entrada de escritorio según las reglas de escape y comillas de XDG.
class Entrada_Escritorio {
public:
    // If the file cannot be opened, cabecera and valores stay empty. Lines without a key before
    // '=' are skipped, and a repeated key keeps its last value.
    explicit Entrada_Escritorio(const QString &ruta)
    {
        QFile fichero(ruta);
        if (!fichero.open(QIODevice::ReadOnly))
            return;
        const QStringList lineas = QString::fromUtf8(fichero.readAll()).split(QLatin1Char('\n'));
        cabecera = lineas.value(0);
        for (const QString &linea : lineas.mid(1)) {
            const qsizetype igual = linea.indexOf(QLatin1Char('='));
            if (igual > 0)
                valores.insert(linea.left(igual), Desescapar(linea.mid(igual + 1)));
        }
    }
    // Los argumentos de Exec; vacío si la línea no sigue las reglas.
    QStringList Argumentos() const
    {
        // Every argument must be double-quoted. Inside the quotes a backslash takes the next
        // character literally and %% stands for one %. A lone % field code, text outside quotes or
        // a missing closing quote yields an empty list. For example, "/opt/x" "100%%" gives /opt/x
        // and 100%.
        const QString exec = valores.value(QStringLiteral("Exec"));
        QStringList argumentos;
        for (qsizetype i = 0; i < exec.size();) {
            if (exec.at(i) == QLatin1Char(' ')) {
                ++i;
                continue;
            }
            if (exec.at(i) != QLatin1Char('"'))
                return {};
            QString argumento;
            for (++i; i < exec.size() && exec.at(i) != QLatin1Char('"'); ++i) {
                if (exec.at(i) == QLatin1Char('\\') && i + 1 < exec.size())
                    ++i;
                else if (exec.at(i) == QLatin1Char('%') && exec.mid(i, 2) == QLatin1String("%%"))
                    ++i;
                else if (exec.at(i) == QLatin1Char('%'))
                    return {};
                argumento += exec.at(i);
            }
            if (i >= exec.size())
                return {};
            ++i;
            argumentos.append(argumento);
        }
        return argumentos;
    }
    QString cabecera;
    QHash<QString, QString> valores;

private:
    static QString Desescapar(const QString &valor)
    {
        QString resultado;
        for (qsizetype i = 0; i < valor.size(); ++i) {
            // Performs the first unescaping layer: \s, \n, \t and \r become their characters, any
            // other escaped character stands for itself, and a trailing lone backslash is kept. A
            // literal backslash in an argument is therefore written as four backslashes: this step
            // halves them, and Argumentos halves them again.
            if (valor.at(i) != QLatin1Char('\\') || i + 1 == valor.size()) {
                resultado += valor.at(i);
                continue;
            }
            const QChar siguiente = valor.at(++i);
            resultado += siguiente == QLatin1Char('n')   ? QChar(QLatin1Char('\n'))
                         : siguiente == QLatin1Char('t') ? QChar(QLatin1Char('\t'))
                         : siguiente == QLatin1Char('r') ? QChar(QLatin1Char('\r'))
                         : siguiente == QLatin1Char('s') ? QChar(QLatin1Char(' '))
                                                         : siguiente;
        }
        return resultado;
    }
};

// desktop-file-validate, el validador de freedesktop.org: su salida si encuentra errores.
QString Errores_de_Validacion(const QString &ruta)
{
    const QString validador = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    // A missing validator is returned as non-empty text so the comparison with an empty string
    // fails instead of passing silently.
    if (validador.isEmpty())
        return QStringLiteral("falta desktop-file-validate (paquete desktop-file-utils)");
    QProcess proceso;
    proceso.start(validador, {ruta});
    proceso.waitForFinished();
    const QString salida =
        QString::fromUtf8(proceso.readAllStandardOutput() + proceso.readAllStandardError());
    // The validator can print warnings and still exit with 0, so only a non-zero exit or an
    // "error:" line counts.
    return proceso.exitCode() == 0 && !salida.contains(QLatin1String("error:")) ? QString() : salida;
}

using Crear_Acceso_Directo_Prueba = Carpeta_Temporal;

TEST_F(Crear_Acceso_Directo_Prueba, Entrada_Valida_Que_Arranca_El_Programa_Con_Sus_Argumentos)
{
    struct caso {
        QString exe;
        QString argumentos;
        QStringList esperado;
    };
    // Quotes, backtick, dollar, backslash, percent and spaces all need escaping inside Exec to
    // come back unchanged.
    const QString raro = QStringLiteral("/opt/a\"b`c$d\\e%f'g;h&i|j*k?l<m>n#o(p)q~r s/orvalis");
    const caso casos[] = {
        {QStringLiteral("/opt/orvalis/orvalis"), QString(), {QStringLiteral("/opt/orvalis/orvalis")}},
        {QStringLiteral("/home/ana/Mis programas/orvalis"),
         QStringLiteral("--minimizado"),
         {QStringLiteral("/home/ana/Mis programas/orvalis"), QStringLiteral("--minimizado")}},
        {raro,
         QStringLiteral("uno \"dos tres\" $HOME"),
         {raro, QStringLiteral("uno"), QStringLiteral("dos tres"), QStringLiteral("$HOME")}},
        {QStringLiteral("/opt/ñandú/😀/orvalis"),
         QStringLiteral("100%"),
         {QStringLiteral("/opt/ñandú/😀/orvalis"), QStringLiteral("100%")}},
    };
    const QString destino = Ruta(QStringLiteral("config/autostart"));
    for (const auto &c : casos) {
        // The .lnk name becomes Orvalis.desktop, and the trailing backslash of Path must survive
        // unescaping literally.
        ASSERT_TRUE(Crear_Acceso_Directo(c.exe, c.argumentos, QStringLiteral("/opt/mi carpeta\\"),
                                         QStringLiteral("Orvalis.lnk"), destino));
        const QString ruta = destino + QStringLiteral("/Orvalis.desktop");
        const Entrada_Escritorio entrada(ruta);
        EXPECT_EQ(entrada.cabecera, QStringLiteral("[Desktop Entry]"));
        EXPECT_EQ(entrada.valores.value(QStringLiteral("Type")), QStringLiteral("Application"));
        EXPECT_EQ(entrada.valores.value(QStringLiteral("Name")), QStringLiteral("Orvalis"));
        EXPECT_EQ(entrada.valores.value(QStringLiteral("Path")), QStringLiteral("/opt/mi carpeta\\"));
        EXPECT_EQ(entrada.valores.value(QStringLiteral("X-GNOME-Autostart-enabled")), QStringLiteral("true"));
        EXPECT_EQ(entrada.Argumentos(), c.esperado)
            << entrada.valores.value(QStringLiteral("Exec")).toStdString();
        EXPECT_EQ(Errores_de_Validacion(ruta), QString());
    }
    // Cada vez se sustituye el mismo fichero, sin dejar restos.
    EXPECT_EQ(QDir(destino).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("Orvalis.desktop")});
}

TEST_F(Crear_Acceso_Directo_Prueba, Nombre_del_Fichero_y_Fallos)
{
    const QString exe = QStringLiteral("/opt/orvalis/orvalis");
    const QString destino = Ruta(QStringLiteral("a"));
    // A final .lnk or .desktop extension becomes .desktop, and earlier dots stay. Any folder part
    // is dropped, so "../../fuera.lnk" still lands inside destino.
    const std::pair<QString, QString> nombres[] = {
        {QStringLiteral("Orvalis"), QStringLiteral("Orvalis.desktop")},
        {QStringLiteral("Orvalis.desktop"), QStringLiteral("Orvalis.desktop")},
        {QStringLiteral("Mi.Orvalis.lnk"), QStringLiteral("Mi.Orvalis.desktop")},
        {QStringLiteral("../../fuera.lnk"), QStringLiteral("fuera.desktop")},
    };
    for (const auto &[nombre, fichero] : nombres) {
        EXPECT_TRUE(Crear_Acceso_Directo(exe, QString(), QString(), nombre, destino)) << nombre.toStdString();
        EXPECT_TRUE(QFileInfo::exists(destino + QLatin1Char('/') + fichero)) << nombre.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(Ruta(QStringLiteral("fuera.desktop"))));

    // A name with nothing before .lnk and an empty executable both fail.
    EXPECT_FALSE(Crear_Acceso_Directo(exe, QString(), QString(), QStringLiteral(".lnk"), destino));
    EXPECT_FALSE(
        Crear_Acceso_Directo(QString(), QString(), QString(), QStringLiteral("Orvalis.lnk"), destino));
    // A destination that is a regular file makes the call fail and leaves the file untouched.
    Escribir(QStringLiteral("fichero"), "no soy una carpeta");
    EXPECT_FALSE(Crear_Acceso_Directo(exe, QString(), QString(), QStringLiteral("Orvalis.lnk"),
                                      Ruta(QStringLiteral("fichero"))));
    EXPECT_EQ(Leer(QStringLiteral("fichero")), QByteArray("no soy una carpeta"));

    const QString raros_destino = Ruta(QStringLiteral("raros"));
    // The results are ignored; these calls only have to survive the odd texts.
    for (const QString &texto : Textos_Raros()) {
        Crear_Acceso_Directo(texto, texto, texto, QStringLiteral("Orvalis.lnk"), raros_destino);
        Crear_Acceso_Directo(exe, QString(), QString(), texto, raros_destino);
    }
}

} // namespace
