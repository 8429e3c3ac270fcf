/*
 * Finds or creates a per-user directory that is a real directory, owned by the effective user,
 * with no group or other permissions. It tries the session runtime directory first, then one in
 * the temporary directory, then one in the home directory.
 */
#include "Carpeta_Privada.h"

#include "Registro_Diagnostico.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

bool Carpeta_Privada(const QString &ruta)
{
    struct stat datos;
    return !ruta.isEmpty() && lstat(QFile::encodeName(ruta).constData(), &datos) == 0 &&
           S_ISDIR(datos.st_mode) && datos.st_uid == geteuid() && (datos.st_mode & 077) == 0;
}

QString Carpeta_Privada_Usuario()
{
    QString sesion = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (Carpeta_Privada(sesion))
        return sesion;
    const QString usuario = QString::number(geteuid());
    for (const QString &propia : {QDir::tempPath() + QStringLiteral("/orvalis-") + usuario,
                                  QDir::homePath() + QStringLiteral("/.orvalis-") + usuario}) {
        // mkdir errors are ignored: an existing directory is acceptable, and the check that
        // follows decides.
        mkdir(QFile::encodeName(propia).constData(), 0700);
        if (Carpeta_Privada(propia))
            return propia;
        qCWarning(log_plataforma, "%s no es una carpeta privada del usuario", qPrintable(propia));
    }
    return {};
}
