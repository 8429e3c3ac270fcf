/*
 * Replaces the program file with new bytes so that a file exists at the program's path at every
 * step, and can later put the previous file back. Sustituir_Programa removes leftover temporaries
 * and writes the new image to a hidden temporary beside the program, then flushes it to disk. It
 * reads the embedded versions through Version_Programa and refuses any version that is not greater
 * than both the installed one and the one noted as failed. It then hard-links the current file to
 * a timestamped name and renames the temporary over the path. Devolver_Programa_Anterior takes the
 * ruta_apartada from that result, writes the current version into the hidden ".version-fallida"
 * note that Version_Fallida reads back on the next replacement, and renames the set-aside file
 * back. Outcomes come back in result structs with a Spanish error text.
 */
#include "Sustitucion_Programa.h"

#include "Version_Programa.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Corre en el trabajador de actualizaciones: strerror no es segura entre hilos; la strerror_r de
// GNU devuelve el texto (en el búfer o en una cadena fija).
QString Texto_Errno(int numero)
{
    char bufer[256];
    return QString::fromLocal8Bit(strerror_r(numero, bufer, sizeof(bufer)));
}

// Los temporales de una sustitución anterior que no acabó (el proceso murió a medias).
void Borrar_Temporales_Antiguos(const QDir &carpeta, const QString &nombre_programa)
{
    // The pattern matches the names built for the temporary once mkostemp has filled in the
    // XXXXXX, for example ".prog.nuevo.a1B2c3" for a program called "prog". Hidden is needed
    // because those names start with a dot. Failures to remove a leftover are ignored.
    const QStringList restos =
        carpeta.entryList({QLatin1Char('.') + nombre_programa + QStringLiteral(".nuevo.*")},
                          QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &resto : restos)
        QFile::remove(carpeta.filePath(resto));
}

QString Version_Completa(const QString &ruta)
{
    // Callers treat an empty result as "no version", for the new file and the installed one alike.
    return Version_Programa(ruta, true, true, true);
}

// Loops because write may take fewer bytes than asked. EINTR retries the same remaining chunk, and
// any other error returns false with errno still set, which Sustituir_Programa saves right after
// the call chain. Empty data returns true without calling write.
bool Escribir_Todo(int descriptor, const QByteArray &datos)
{
    const char *p = datos.constData();
    qsizetype quedan = datos.size();
    while (quedan > 0) {
        const ssize_t escritos = ::write(descriptor, p, static_cast<size_t>(quedan));
        if (escritos < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += escritos;
        quedan -= escritos;
    }
    return true;
}

void Sincronizar_Carpeta(const QByteArray &carpeta)
{
    // Opens the directory itself and fsyncs it so that new links and renames reach the disk. If
    // the open fails, nothing is done, and the result of fsync is not checked.
    const int descriptor = ::open(carpeta.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
        ::fsync(descriptor);
        ::close(descriptor);
    }
}

} // namespace

int Comparar_Versiones(const QString &una, const QString &otra)
{
    const QStringList a = una.split(QLatin1Char('.'));
    const QStringList b = otra.split(QLatin1Char('.'));
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
        const qlonglong x = a.value(i).toLongLong();
        const qlonglong y = b.value(i).toLongLong();
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

QString Nombre_Programa_Apartado(const QString &ruta_programa, const QDateTime &momento_local)
{
    const QFileInfo info(ruta_programa);
    const QString sello = momento_local.toString(QStringLiteral("yyyyMMddHHmmss"));
    const QString nombre = info.fileName();
    // The stamp goes before the last dot. Because punto must be greater than 0, a name like
    // ".prog" gets the stamp at its end rather than after an empty stem. If the stamped name
    // already exists, for example two replacements in the same second, the link step fails and the
    // replacement is abandoned.
    const qsizetype punto = nombre.lastIndexOf(QLatin1Char('.'));
    const QString nuevo = punto > 0 ? nombre.left(punto) + sello + nombre.mid(punto) : nombre + sello;
    return info.dir().filePath(nuevo);
}

tipo_resultado_sustitucion Sustituir_Programa(const QString &ruta_programa, const QByteArray &programa,
                                              const QDateTime &momento_local)
{
    tipo_resultado_sustitucion resultado;
    const QFileInfo info(ruta_programa);
    const QByteArray carpeta = QFile::encodeName(info.absolutePath());
    const QByteArray destino = QFile::encodeName(info.absoluteFilePath());
    const QByteArray apartado =
        QFile::encodeName(Nombre_Programa_Apartado(info.absoluteFilePath(), momento_local));

    // Leftovers are removed before a new temporary is created, so interrupted runs do not pile up.
    Borrar_Temporales_Antiguos(info.absoluteDir(), info.fileName());

    // 1. La versión nueva, al lado y en el disco.
    mode_t permisos = 0755;
    struct stat estado {};
    const bool habia_programa = ::stat(destino.constData(), &estado) == 0;
    // Without an installed program the mode is 0755. Otherwise the old permission bits, including
    // setuid, setgid and sticky through 07777, are kept and every execute bit is added: 0640
    // becomes 0751.
    if (habia_programa)
        permisos = (estado.st_mode & 07777) | S_IXUSR | S_IXGRP | S_IXOTH;
    // Must be a mutable buffer because mkostemp rewrites the XXXXXX in place. The temporary sits
    // in the same directory so that the rename in step 4 stays within one filesystem.
    QByteArray temporal = carpeta + "/." + QFile::encodeName(info.fileName()) + ".nuevo.XXXXXX";
    const int descriptor = ::mkostemp(temporal.data(), O_CLOEXEC);
    if (descriptor < 0) {
        resultado.error = QStringLiteral("no se puede crear el fichero temporal en %1: %2")
                              .arg(QFile::decodeName(carpeta), Texto_Errno(errno));
        return resultado;
    }
    // The && chain stops at the first failure. fchmod comes before fsync so that the mode is
    // flushed together with the data. errno is saved on the next line before close can change it.
    const bool escrito = Escribir_Todo(descriptor, programa) && ::fchmod(descriptor, permisos) == 0 &&
                         ::fsync(descriptor) == 0;
    const int error_escritura = errno;
    // close runs in every case, and a close error counts as a failure even after a good write. The
    // message then uses close's errno, and otherwise it uses the error saved from the write chain.
    if (::close(descriptor) != 0 || !escrito) {
        ::unlink(temporal.constData());
        resultado.error =
            QStringLiteral("no se puede escribir %1: %2")
                .arg(QFile::decodeName(temporal), Texto_Errno(escrito ? errno : error_escritura));
        return resultado;
    }

    // 2. Solo una versión mayor que la instalada: una versión anterior firmada no vuelve. Tampoco
    // la que ya no arrancó una vez, hasta que llegue una mayor que ella.
    const QString version_nueva = Version_Completa(QFile::decodeName(temporal));
    const QString version_actual = habia_programa ? Version_Completa(info.absoluteFilePath()) : QString();
    const QString version_fallida = Version_Fallida(info.absoluteFilePath());
    // The checks run in order: no version, then not above the installed one, then not above the
    // failed one. With "2.0" installed and "2.1" noted as failed, a new "2.1" passes the first
    // comparison but is refused by the second, while "2.2" is accepted. An empty installed or
    // failed version skips its check.
    if (version_nueva.isEmpty())
        resultado.error = QStringLiteral("el programa nuevo no lleva versión");
    else if (!version_actual.isEmpty() && Comparar_Versiones(version_nueva, version_actual) <= 0)
        resultado.error = QStringLiteral("la versión %1 no es mayor que la instalada %2")
                              .arg(version_nueva, version_actual);
    else if (!version_fallida.isEmpty() && Comparar_Versiones(version_nueva, version_fallida) <= 0)
        resultado.error = QStringLiteral("la versión %1 no es mayor que la %2, que no llegó a arrancar")
                              .arg(version_nueva, version_fallida);
    if (!resultado.error.isEmpty()) {
        ::unlink(temporal.constData());
        // rechazada is set only for version refusals. I/O failures leave it false, so callers can
        // tell a refusal from an error.
        resultado.rechazada = true;
        return resultado;
    }

    // 3. El programa en uso recibe además su nombre apartado: el suyo no deja de existir.
    if (habia_programa) {
        // The link gives the running file a second name without copying it, so the file under the
        // program's own name is never missing.
        if (::link(destino.constData(), apartado.constData()) != 0) {
            const int error = errno;
            ::unlink(temporal.constData());
            resultado.error =
                QStringLiteral("no se puede apartar %1 como %2: %3")
                    .arg(QFile::decodeName(destino), QFile::decodeName(apartado), Texto_Errno(error));
            return resultado;
        }
        // Set only when a program existed; this is the path the caller hands to
        // Devolver_Programa_Anterior.
        resultado.ruta_apartada = QFile::decodeName(apartado);
    }

    // 4. La nueva ocupa su sitio de un solo paso; si no entra, el nombre apartado se quita.
    if (::rename(temporal.constData(), destino.constData()) != 0) {
        const int error = errno;
        ::unlink(temporal.constData());
        if (habia_programa)
            ::unlink(apartado.constData());
        // Cleared because that name was just unlinked, so no restore should be attempted from it.
        resultado.ruta_apartada.clear();
        resultado.error = QStringLiteral("no se puede poner %1 en su sitio: %2")
                              .arg(QFile::decodeName(destino), Texto_Errno(error));
        // The directory is flushed on this path too, so the removal of the set-aside name and the
        // temporary is also recorded.
        Sincronizar_Carpeta(carpeta);
        return resultado;
    }
    Sincronizar_Carpeta(carpeta);
    resultado.correcta = true;
    return resultado;
}

QString Ruta_Version_Fallida(const QString &ruta_programa)
{
    const QFileInfo info(ruta_programa);
    return info.dir().filePath(QLatin1Char('.') + info.fileName() + QStringLiteral(".version-fallida"));
}

QString Version_Fallida(const QString &ruta_programa)
{
    QFile fichero(Ruta_Version_Fallida(ruta_programa));
    // A missing or unreadable note yields an empty string, which means no failed-version limit
    // applies.
    if (!fichero.open(QIODevice::ReadOnly))
        return {};
    // Reads at most 64 bytes as Latin-1. trimmed() removes the newline that
    // Devolver_Programa_Anterior writes after the version.
    return QString::fromLatin1(fichero.read(64)).trimmed();
}

tipo_resultado_vuelta Devolver_Programa_Anterior(const QString &ruta_programa, const QString &ruta_apartada)
{
    tipo_resultado_vuelta resultado;
    // This is the version at the program path now, meaning the one that did not start. If it has
    // no version, no note is written.
    resultado.version_fallida = Version_Completa(ruta_programa);
    if (!resultado.version_fallida.isEmpty()) {
        // QSaveFile writes to a temporary and only replaces the note on commit, so a half-written
        // note is never left behind. If writing the note fails, the error is recorded but the
        // restore still goes ahead.
        QSaveFile nota(Ruta_Version_Fallida(ruta_programa));
        if (!nota.open(QIODevice::WriteOnly) || nota.write(resultado.version_fallida.toLatin1() + '\n') < 0 ||
            !nota.commit())
            resultado.error = QStringLiteral("no se puede anotar la versión fallida en %1: %2")
                                  .arg(nota.fileName(), nota.errorString());
    }
    const QByteArray destino = QFile::encodeName(QFileInfo(ruta_programa).absoluteFilePath());
    // With an empty ruta_apartada the program file is left as it is. A rename failure replaces any
    // earlier note error in resultado.error, and errno is read right after the rename.
    if (ruta_apartada.isEmpty() ||
        ::rename(QFile::encodeName(ruta_apartada).constData(), destino.constData()) != 0) {
        const QString motivo =
            ruta_apartada.isEmpty() ? QStringLiteral("no hay programa apartado") : Texto_Errno(errno);
        resultado.error = QStringLiteral("no se puede devolver %1 a %2: %3")
                              .arg(ruta_apartada, QFile::decodeName(destino), motivo);
        return resultado;
    }
    // Flushed only after a successful rename back.
    Sincronizar_Carpeta(QFile::encodeName(QFileInfo(ruta_programa).absolutePath()));
    resultado.correcta = true;
    return resultado;
}
