#include "Sustitucion_Programa.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString Texto_Errno(int numero)
{
    return QString::fromLocal8Bit(std::strerror(numero));
}

// Renombra sin pisar un fichero que ya exista con el nombre de destino.
bool Renombrar_Sin_Pisar(const QByteArray &origen, const QByteArray &destino)
{
    if (::renameat2(AT_FDCWD, origen.constData(), AT_FDCWD, destino.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // Sistema de ficheros sin RENAME_NOREPLACE: enlace nuevo y baja del viejo.
    if (::link(origen.constData(), destino.constData()) != 0)
        return false;
    return ::unlink(origen.constData()) == 0;
}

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
    const int descriptor = ::open(carpeta.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
        ::fsync(descriptor);
        ::close(descriptor);
    }
}

} // namespace

QString Nombre_Programa_Apartado(const QString &ruta_programa, const QDateTime &momento_local)
{
    const QFileInfo info(ruta_programa);
    const QString sello = momento_local.toString(QStringLiteral("yyyyMMddHHmmss"));
    const QString nombre = info.fileName();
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

    // 1. La versión nueva, al lado y en el disco.
    mode_t permisos = 0755;
    struct stat estado {};
    const bool habia_programa = ::stat(destino.constData(), &estado) == 0;
    if (habia_programa)
        permisos = (estado.st_mode & 07777) | S_IXUSR | S_IXGRP | S_IXOTH;
    QByteArray temporal = carpeta + "/." + QFile::encodeName(info.fileName()) + ".nuevo.XXXXXX";
    const int descriptor = ::mkostemp(temporal.data(), O_CLOEXEC);
    if (descriptor < 0) {
        resultado.error = QStringLiteral("no se puede crear el fichero temporal en %1: %2")
                              .arg(QFile::decodeName(carpeta), Texto_Errno(errno));
        return resultado;
    }
    const bool escrito = Escribir_Todo(descriptor, programa) && ::fchmod(descriptor, permisos) == 0 &&
                         ::fsync(descriptor) == 0;
    const int error_escritura = errno;
    if (::close(descriptor) != 0 || !escrito) {
        ::unlink(temporal.constData());
        resultado.error =
            QStringLiteral("no se puede escribir %1: %2")
                .arg(QFile::decodeName(temporal), Texto_Errno(escrito ? errno : error_escritura));
        return resultado;
    }

    // 2. El programa en uso, apartado.
    if (habia_programa) {
        if (!Renombrar_Sin_Pisar(destino, apartado)) {
            const int error = errno;
            ::unlink(temporal.constData());
            resultado.error =
                QStringLiteral("no se puede apartar %1 como %2: %3")
                    .arg(QFile::decodeName(destino), QFile::decodeName(apartado), Texto_Errno(error));
            return resultado;
        }
        resultado.ruta_apartada = QFile::decodeName(apartado);
    }

    // 3. La nueva en su sitio; si no entra, la anterior vuelve.
    if (::rename(temporal.constData(), destino.constData()) != 0) {
        const int error = errno;
        ::unlink(temporal.constData());
        resultado.error = QStringLiteral("no se puede poner %1 en su sitio: %2")
                              .arg(QFile::decodeName(destino), Texto_Errno(error));
        if (!habia_programa || ::rename(apartado.constData(), destino.constData()) == 0)
            resultado.ruta_apartada.clear();
        else
            resultado.error += QStringLiteral("; tampoco se puede devolver %1 a su nombre: %2")
                                   .arg(QFile::decodeName(apartado), Texto_Errno(errno));
        Sincronizar_Carpeta(carpeta);
        return resultado;
    }
    Sincronizar_Carpeta(carpeta);
    resultado.correcta = true;
    return resultado;
}
