/*
 * Deletes files, optionally overwriting them first, and writes XDG autostart entries.
 * Borrar_Ficheros matches a pattern and sends each file to Wipe_Fichero or plain removal.
 * Wipe_Fichero opens and locks the file, repeats Sobrescribir passes built on Escribir_Todo, then
 * truncates and unlinks it. Crear_Acceso_Directo quotes the command with Argumento_Exec, escapes
 * values with Escapar_Valor and writes the entry through QSaveFile.
 */
#include "Gestion_de_Ficheros.h"

#include "Registro_Diagnostico.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>

#include <array>
#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Escribe `longitud` bytes de `datos` aunque write() los acepte por partes.
bool Escribir_Todo(int descriptor, const char *datos, size_t longitud)
{
    // Advances past each partial write; EINTR retries, while any other error or a zero-byte write
    // stops with false.
    while (longitud > 0) {
        const ssize_t escritos = ::write(descriptor, datos, longitud);
        if (escritos < 0 && errno == EINTR)
            continue;
        if (escritos <= 0)
            return false;
        datos += escritos;
        longitud -= size_t(escritos);
    }
    return true;
}

// Una pasada: 0x80 sobre todo el fichero, llevada al disco antes de darla por hecha.
bool Sobrescribir(int descriptor, const std::array<char, _TAMAÑO_DE_BUFFER> &buffer)
{
    // The size comes from fstat on every pass, and writing restarts at offset 0. A 10000-byte file
    // is written in steps of 4096, 4096 and 1808, then fdatasync must succeed for the pass to
    // count.
    struct stat estado {};
    if (::fstat(descriptor, &estado) != 0 || ::lseek(descriptor, 0, SEEK_SET) != 0)
        return false;
    for (off_t quedan = estado.st_size; quedan > 0;) {
        const size_t paso = quedan < off_t(buffer.size()) ? size_t(quedan) : buffer.size();
        if (!Escribir_Todo(descriptor, buffer.data(), paso))
            return false;
        quedan -= off_t(paso);
    }
    return ::fdatasync(descriptor) == 0;
}

// Texto de una entrada de escritorio: barra invertida, saltos de línea y tabuladores escapados.
QString Escapar_Valor(const QString &valor)
{
    QString resultado;
    for (const QChar caracter : valor) {
        switch (caracter.unicode()) {
        case '\\':
            resultado += QLatin1String("\\\\");
            break;
        case '\n':
            resultado += QLatin1String("\\n");
            break;
        case '\r':
            resultado += QLatin1String("\\r");
            break;
        case '\t':
            resultado += QLatin1String("\\t");
            break;
        default:
            resultado += caracter;
        }
    }
    return resultado;
}

// Un argumento de Exec entre comillas: '"', '`', '$' y '\' van precedidos de '\', y '%'
// se dobla para que no se tome por un código de campo.
QString Argumento_Exec(const QString &argumento)
{
    // Example: a$b%c becomes "a\$b%%c", quotes included.
    QString resultado = QStringLiteral("\"");
    for (const QChar caracter : argumento) {
        if (caracter == QLatin1Char('"') || caracter == QLatin1Char('`') || caracter == QLatin1Char('$') ||
            caracter == QLatin1Char('\\'))
            resultado += QLatin1Char('\\');
        else if (caracter == QLatin1Char('%'))
            resultado += QLatin1Char('%');
        resultado += caracter;
    }
    return resultado + QLatin1Char('"');
}

} // namespace

void Borrar_Ficheros(const QString &camino, const QString &nombre, bool hacer_wipe)
{
    const QDir carpeta(camino);
    const QFileInfoList ficheros =
        carpeta.entryInfoList({nombre}, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &fichero : ficheros) {
        // Un enlace simbólico se borra él mismo; su destino no se sobrescribe.
        const bool borrado = hacer_wipe && !fichero.isSymLink() ? Wipe_Fichero(fichero.filePath(), 1)
                                                                : QFile::remove(fichero.filePath());
        // A failure is only logged, and the loop goes on with the next file.
        if (!borrado)
            qCInfo(log_componentes) << "No se ha podido borrar" << fichero.filePath();
    }
}

bool Wipe_Fichero(const QString &nombre_fichero, quint8 numero_de_veces)
{
    const QByteArray ruta = QFile::encodeName(nombre_fichero);
    // An empty path, or one with an embedded NUL, cannot be handed to open(), so the call returns
    // false at once.
    if (ruta.isEmpty() || ruta.contains('\0'))
        return false;
    const int descriptor = ::open(ruta.constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0)
        return false;
    struct stat estado {};
    // Only regular files are overwritten; flock with LOCK_NB fails at once if another lock is
    // held, and nothing is written.
    if (::fstat(descriptor, &estado) != 0 || !S_ISREG(estado.st_mode) ||
        ::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        ::close(descriptor);
        return false;
    }

    std::array<char, _TAMAÑO_DE_BUFFER> buffer;
    buffer.fill(char(0x80));
    bool completo = true;
    // Stops at the first failed pass; with numero_de_veces 0 nothing is written, but the file is
    // still truncated and unlinked.
    for (int pasada = 0; pasada < numero_de_veces && completo; ++pasada)
        completo = Sobrescribir(descriptor, buffer);

    // Pase lo que pase con las pasadas, el fichero queda vacío y se borra.
    if (::ftruncate(descriptor, 0) != 0)
        completo = false;
    ::close(descriptor);
    // Unlinking happens after close; a failure here makes the result false even if every pass
    // succeeded.
    if (::unlink(ruta.constData()) != 0)
        completo = false;
    return completo;
}

QString Camino_Inicio()
{
    // Una ruta relativa en XDG_CONFIG_HOME no vale y se toma la de por defecto.
    QString configuracion = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (configuracion.isEmpty() || QDir::isRelativePath(configuracion))
        configuracion = QDir::homePath() + QStringLiteral("/.config");
    // cleanPath drops doubled slashes, so XDG_CONFIG_HOME=/x/ gives /x/autostart/.
    return QDir::cleanPath(configuracion + QStringLiteral("/autostart")) + QLatin1Char('/');
}

bool Crear_Acceso_Directo(const QString &ruta_del_exe, const QString &argumentos_a_pasar_al_exe,
                          const QString &directorio_de_trabajo, const QString &nombre_del_link,
                          const QString &directorio_destino,
                          const QList<std::pair<QString, QString>> &claves_adicionales)
{
    // completeBaseName removes only the last suffix, e.g. a.b.lnk gives a.b; an empty name or
    // program writes nothing.
    const QString raiz = QFileInfo(nombre_del_link).completeBaseName();
    if (raiz.isEmpty() || ruta_del_exe.isEmpty())
        return false;

    QStringList orden{Argumento_Exec(ruta_del_exe)};
    for (const QString &argumento : QProcess::splitCommand(argumentos_a_pasar_al_exe))
        orden.append(Argumento_Exec(argumento));

    QString entrada = QStringLiteral("[Desktop Entry]\n"
                                     "Type=Application\n"
                                     "Version=1.0\n");
    entrada += QStringLiteral("Name=") + Escapar_Valor(raiz) + QLatin1Char('\n');
    // The joined command is escaped again, so each backslash that Argumento_Exec added appears
    // doubled in the file.
    entrada += QStringLiteral("Exec=") + Escapar_Valor(orden.join(QLatin1Char(' '))) + QLatin1Char('\n');
    if (!directorio_de_trabajo.isEmpty())
        entrada += QStringLiteral("Path=") + Escapar_Valor(directorio_de_trabajo) + QLatin1Char('\n');
    entrada += QStringLiteral("Terminal=false\n"
                              "X-GNOME-Autostart-enabled=true\n");
    // Keys are written as given; only their values are escaped.
    for (const auto &[clave, valor] : claves_adicionales)
        entrada += clave + QLatin1Char('=') + Escapar_Valor(valor) + QLatin1Char('\n');

    if (!QDir().mkpath(directorio_destino))
        return false;
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves an existing entry as it was.
    QSaveFile fichero(QDir(directorio_destino).filePath(raiz + QStringLiteral(".desktop")));
    if (!fichero.open(QIODevice::WriteOnly))
        return false;
    fichero.write(entrada.toUtf8());
    if (!fichero.commit()) {
        qCWarning(log_componentes) << "No se ha podido escribir el acceso directo en" << directorio_destino
                                   << fichero.errorString();
        return false;
    }
    return true;
}
