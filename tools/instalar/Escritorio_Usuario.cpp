/*
 * Installs and removes the per-user desktop integration of the program: icon, menu entry, login
 * entry and systemd user service, plus the program files and data on uninstall. Rutas_Escritorio
 * derives every location from the XDG base folders, and both Integrar_en_Escritorio and
 * Desinstalar_Orvalis rely on it. Installing writes the pieces one after another and stops at the
 * first failure. Uninstalling first decides which entries belong to this installation by comparing
 * each with what would be written for this program. It refuses while a process runs the program
 * from the folder, then removes through tipo_quitar, which gathers report lines and failed paths.
 */
#include "Escritorio_Usuario.h"

#include "Atajo_GNOME.h"

#include "Ajustes_Instalacion.h"
#include "Gestion_de_Ficheros.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryDir>

extern const char *const _ICONO_SVG;        // orvalis.svg, incluido al compilar
extern const char *const _SERVICIO_USUARIO; // orvalis.service, incluido al compilar

namespace {

// Una carpeta base XDG: la variable si es una ruta absoluta, si no la de por defecto.
QString Carpeta_XDG(const char *variable, const QString &por_defecto)
{
    // An unset, empty or relative value falls back to the home folder plus the default. For
    // example, XDG_DATA_HOME="datos" gives ~/.local/share. cleanPath drops trailing slashes and
    // "..".
    const QString valor = qEnvironmentVariable(variable);
    return QDir::cleanPath(valor.isEmpty() || QDir::isRelativePath(valor) ? QDir::homePath() + por_defecto
                                                                          : valor);
}

QString Nombre_Entrada()
{
    // completeBaseName removes only the last suffix, so "Orvalis.lnk" becomes "Orvalis.desktop".
    return QFileInfo(QString::fromLatin1(_NOMBRE_ENTRADA_ESCRITORIO)).completeBaseName() +
           QStringLiteral(".desktop");
}

// Las claves de la entrada del menú, además de las de cualquier entrada del programa.
QList<std::pair<QString, QString>> Claves_Menu()
{
    return {
        {QStringLiteral("GenericName"), QStringLiteral("Alarma silenciosa")},
        {QStringLiteral("Comment"), QStringLiteral("Alarma silenciosa del comercio: alerta con una tecla")},
        {QStringLiteral("Icon"), QString::fromLatin1(_NOMBRE_ICONO)},
        {QStringLiteral("Categories"), QStringLiteral("Office;")},
        {QStringLiteral("Keywords"), QStringLiteral("alarma;alerta;seguridad;")},
        {QStringLiteral("StartupWMClass"), QString::fromLatin1(_NOMBRE_PROGRAMA)}};
}

// Las entradas del menú arrancan el programa; la de inicio de sesión, por el servicio de usuario
// cuando lo hay (orvalis --sesion).
QString Argumentos_Entrada(const QString &fichero)
{
    // The whole path is compared, so only the file at the login-entry location gets --sesion.
    return fichero == Rutas_Escritorio().entrada_inicio ? QStringLiteral("--sesion") : QString();
}

bool Escribir_Entrada(const QString &fichero, const QString &programa,
                      const QList<std::pair<QString, QString>> &claves = {})
{
    // The fifth argument is the folder the entry lands in; Entrada_del_Programa relies on this
    // when it reads its model back from the temporary folder.
    return Crear_Acceso_Directo(
        programa, Argumentos_Entrada(fichero), QFileInfo(programa).absolutePath() + QLatin1Char('/'),
        QString::fromLatin1(_NOMBRE_ENTRADA_ESCRITORIO), QFileInfo(fichero).absolutePath(), claves);
}

// Returns the first line starting with "Exec=", or an empty array when the file cannot be read or
// has no such line.
QByteArray Linea_Exec(const QString &fichero)
{
    QFile entrada(fichero);
    if (!entrada.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray &linea : entrada.readAll().split('\n'))
        if (linea.startsWith("Exec="))
            return linea;
    return {};
}

// La entrada `fichero` arranca `programa`: su orden es la que se escribe para él.
bool Entrada_del_Programa(const QString &fichero, const QString &programa)
{
    // A model entry for programa is written to a temporary folder and only the Exec lines are
    // compared. Edits to other keys therefore do not make the user's entry look foreign.
    QTemporaryDir temporal;
    const QString modelo = temporal.filePath(Nombre_Entrada());
    return temporal.isValid() && QFileInfo::exists(fichero) &&
           Crear_Acceso_Directo(programa, Argumentos_Entrada(fichero), QString(),
                                QString::fromLatin1(_NOMBRE_ENTRADA_ESCRITORIO), temporal.path()) &&
           Linea_Exec(fichero) == Linea_Exec(modelo);
}

// Escribe `contenido` en `fichero`, creando su carpeta.
bool Escribir_Fichero(const QString &fichero, const QByteArray &contenido)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit. A short write
    // skips the commit, so the previous file survives.
    QSaveFile salida(fichero);
    return QDir().mkpath(QFileInfo(fichero).absolutePath()) && salida.open(QIODevice::WriteOnly) &&
           salida.write(contenido) == contenido.size() && salida.commit();
}

// El servicio `fichero` arranca `programa`.
bool Servicio_del_Programa(const QString &fichero, const QString &programa)
{
    QFile servicio(fichero);
    // Byte-exact comparison with the current template, so any hand edit makes the service count as
    // foreign and it is kept.
    return servicio.open(QIODevice::ReadOnly) && servicio.readAll() == Texto_Servicio_Usuario(programa);
}

// Quita las carpetas vacías desde `carpeta` hacia arriba, sin llegar a `base`.
void Quitar_Carpetas_Vacias(QString carpeta, const QString &base)
{
    // Climbing stops at the first folder rmdir refuses (not empty) or at base itself, which does
    // not start with base plus "/". For example, starting at datos/icons/hicolor/scalable/apps, at
    // most apps, scalable, hicolor and icons go.
    while (carpeta.startsWith(base + QLatin1Char('/')) && QDir().rmdir(carpeta))
        carpeta = QFileInfo(carpeta).absolutePath();
}

// Holds a reference to the caller's informe, so it must not outlive it. fallos collects the paths
// whose removal failed and becomes the error at the end.
struct tipo_quitar {
    QStringList &informe;
    QStringList fallos;

    void Quitar(const QString &fichero, const QString &que)
    {
        // A dangling symlink does not "exist", but it is still removed. A path that is truly
        // absent is skipped without a report.
        if (!QFileInfo(fichero).isSymLink() && !QFileInfo::exists(fichero))
            return;
        if (QFile::remove(fichero))
            informe << QStringLiteral("Quitado: %1 (%2)").arg(fichero, que);
        else
            fallos << fichero;
    }

    // Quita `fichero` si es de esta instalación; si arranca otra, lo deja y lo dice.
    void Quitar_si_Propia(bool propio, const QString &fichero, const QString &que)
    {
        // A foreign entry is kept and mentioned. A missing one produces no line.
        if (propio)
            Quitar(fichero, que);
        else if (QFileInfo::exists(fichero))
            informe << QStringLiteral("Se deja %1: arranca otra instalación").arg(fichero);
    }
};

// Los procesos cuyo programa es el de `carpeta`: "orvalis", una copia apartada por una
// actualización ("orvalisAAAAMMDDhhmmss") o el fichero ya sustituido (" (deleted)").
QList<qint64> Procesos_del_Programa(const QString &carpeta)
{
    // Matches "orvalis", "orvalis" followed by exactly fourteen digits, and either of them
    // followed by " (deleted)".
    const QRegularExpression del_programa(
        QStringLiteral("^%1(\\d{14})?( \\(deleted\\))?$").arg(QString::fromLatin1(_NOMBRE_PROGRAMA)));
    // canonicalFilePath is empty when the folder is gone, and then only the comparison with the
    // literal folder can match.
    const QString canonica = QFileInfo(carpeta).canonicalFilePath();
    QList<qint64> procesos;
    for (const QString &entrada :
         QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numero = false;
        // Non-numeric entries such as "self" are not processes.
        const qint64 pid = entrada.toLongLong(&numero);
        if (!numero)
            continue;
        // The target is empty when the link cannot be read, and such a process is ignored.
        const QString programa = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
        if (programa.isEmpty())
            continue;
        const QFileInfo info(programa);
        if (del_programa.match(info.fileName()).hasMatch() &&
            (info.absolutePath() == canonica || info.absolutePath() == carpeta))
            procesos << pid;
    }
    return procesos;
}

// El fichero de la base está dentro de la carpeta de la instalación (también tras seguir enlaces).
bool Dentro_de(const QString &fichero, const QString &carpeta)
{
    // Both paths are resolved, so links cannot carry a file in or out. The trailing "/" keeps
    // /x/orvalis2 from counting as inside /x/orvalis.
    const QString real = QFileInfo(fichero).canonicalFilePath();
    const QString base = QFileInfo(carpeta).canonicalFilePath();
    return !real.isEmpty() && !base.isEmpty() && real.startsWith(base + QLatin1Char('/'));
}

} // namespace

tipo_rutas_escritorio Rutas_Escritorio()
{
    tipo_rutas_escritorio rutas;
    rutas.datos = Carpeta_XDG("XDG_DATA_HOME", QStringLiteral("/.local/share"));
    rutas.configuracion = Carpeta_XDG("XDG_CONFIG_HOME", QStringLiteral("/.config"));
    rutas.entrada_menu = rutas.datos + QStringLiteral("/applications/") + Nombre_Entrada();
    rutas.icono = rutas.datos + QStringLiteral("/icons/hicolor/scalable/apps/") +
                  QString::fromLatin1(_NOMBRE_ICONO) + QStringLiteral(".svg");
    rutas.entrada_inicio = Camino_Inicio() + Nombre_Entrada();
    rutas.servicio = rutas.configuracion + QStringLiteral("/systemd/user/orvalis.service");
    return rutas;
}

QByteArray Texto_Servicio_Usuario(const QString &programa)
{
    // La ruta entre comillas, con las comillas y barras escapadas y los especificadores (%) y
    // las variables ($) dobles, para que systemd la lea tal cual.
    QByteArray ruta = QFile::encodeName(programa);
    // Backslashes are doubled first so the backslashes added for quotes are not doubled again. For
    // example, /opt/50%/orvalis becomes "/opt/50%%/orvalis".
    ruta.replace('\\', "\\\\").replace('"', "\\\"").replace('%', "%%").replace('$', "$$");
    // QByteArray::replace substitutes every occurrence of the placeholder in the template.
    return QByteArray(_SERVICIO_USUARIO).replace("{programa}", '"' + ruta + '"');
}

QString Carpeta_Instalacion_Usuario()
{
    return Rutas_Escritorio().datos + QStringLiteral("/orvalis");
}

bool Integrar_en_Escritorio(const QString &carpeta, QStringList &informe, QString &error)
{
    // The path is made absolute, so the entries and the service never depend on the current
    // folder.
    const QString programa =
        QDir(QDir(carpeta).absolutePath()).filePath(QString::fromLatin1(_NOMBRE_PROGRAMA));
    if (!QFileInfo(programa).isExecutable()) {
        error = QStringLiteral("No hay ningún programa en %1: indique --programa FICHERO").arg(programa);
        return false;
    }
    const tipo_rutas_escritorio rutas = Rutas_Escritorio();
    // Order: icon, menu, login entry, service. A failure leaves the earlier pieces written, and
    // they are already listed in informe.
    if (!Escribir_Fichero(rutas.icono, _ICONO_SVG)) {
        error = QStringLiteral("No se pudo escribir el icono %1").arg(rutas.icono);
        return false;
    }
    informe << QStringLiteral("Icono: %1").arg(rutas.icono);
    if (!Escribir_Entrada(rutas.entrada_menu, programa, Claves_Menu())) {
        error = QStringLiteral("No se pudo escribir la entrada del menú %1").arg(rutas.entrada_menu);
        return false;
    }
    informe << QStringLiteral("Menú de aplicaciones: %1").arg(rutas.entrada_menu);
    if (!Escribir_Entrada(rutas.entrada_inicio, programa)) {
        error =
            QStringLiteral("No se pudo escribir la entrada de inicio de sesión %1").arg(rutas.entrada_inicio);
        return false;
    }
    informe << QStringLiteral("Inicio de sesión: %1").arg(rutas.entrada_inicio);
    if (!Escribir_Fichero(rutas.servicio, Texto_Servicio_Usuario(programa))) {
        error = QStringLiteral("No se pudo escribir el servicio de usuario %1").arg(rutas.servicio);
        return false;
    }
    informe << QStringLiteral("Servicio de usuario: %1").arg(rutas.servicio);
    return true;
}

bool Desinstalar_Orvalis(const QString &carpeta_dada, bool borrar_datos, QStringList &informe, QString &error)
{
    // Every ownership flag is computed before anything is removed.
    const QString carpeta = QDir(carpeta_dada).absolutePath();
    const QDir directorio(carpeta);
    const QString programa = directorio.filePath(QString::fromLatin1(_NOMBRE_PROGRAMA));
    const QString ini = directorio.filePath(QString::fromLatin1(_FICHERO_AJUSTES_INSTALACION));
    const tipo_ubicacion_base_datos base = Leer_Ajustes_Instalacion(carpeta).ubicacion_base_datos();
    const tipo_rutas_escritorio rutas = Rutas_Escritorio();
    const bool menu_propio = Entrada_del_Programa(rutas.entrada_menu, programa);
    const bool inicio_propio = Entrada_del_Programa(rutas.entrada_inicio, programa);
    const bool servicio_propio = Servicio_del_Programa(rutas.servicio, programa);
    const bool base_local = base.embebida() && QFileInfo::exists(base.fichero);
    // Refusal happens only when no trace at all of an installation is found.
    if (!QFileInfo::exists(programa) && !QFileInfo::exists(ini) && !base_local && !menu_propio &&
        !inicio_propio && !servicio_propio) {
        error = QStringLiteral("No hay ninguna instalación de Orvalis PC en %1").arg(carpeta);
        return false;
    }

    // Con el programa en marcha no: su base se borraría debajo del motor, y su próxima
    // actualización volvería a escribir el programa y la entrada de inicio.
    const QList<qint64> en_marcha = Procesos_del_Programa(carpeta);
    // The check runs before any removal. Process numbers are joined with spaces and fill both %2
    // slots.
    if (!en_marcha.isEmpty()) {
        QStringList numeros;
        for (const qint64 pid : en_marcha)
            numeros << QString::number(pid);
        error = QStringLiteral("Orvalis PC de %1 está en marcha (proceso %2): no se desinstala. Ciérrelo "
                               "antes (kill %2, o cierre la sesión) y repita la orden.")
                    .arg(carpeta, numeros.join(QLatin1Char(' ')));
        return false;
    }

    tipo_quitar quitar{informe, {}};
    // El programa, las copias que aparta cada actualización (orvalisAAAAMMDDhhmmss) y los
    // temporales que deja una actualización interrumpida.
    const QRegularExpression del_programa(
        QStringLiteral("^(%1(\\d{14})?|\\.%1\\.nuevo\\..*)$").arg(QString::fromLatin1(_NOMBRE_PROGRAMA)));
    // Hidden and System are needed so that the dot-prefixed ".orvalis.nuevo.*" temporaries appear
    // in the listing.
    for (const QString &nombre : directorio.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (del_programa.match(nombre).hasMatch())
            quitar.Quitar(directorio.filePath(nombre), QStringLiteral("el programa"));
    quitar.Quitar(directorio.filePath(QString::fromLatin1(_FICHERO_CONFIGURACION_MOTOR)),
                  QStringLiteral("la configuración del motor"));

    quitar.Quitar_si_Propia(menu_propio, rutas.entrada_menu, QStringLiteral("la entrada del menú"));
    // The icon goes only when no menu entry remains, so a foreign entry that is kept keeps its
    // icon.
    if (!QFileInfo::exists(rutas.entrada_menu))
        quitar.Quitar(rutas.icono, QStringLiteral("el icono"));
    quitar.Quitar_si_Propia(inicio_propio, rutas.entrada_inicio,
                            QStringLiteral("la entrada de inicio de sesión"));
    quitar.Quitar_si_Propia(servicio_propio, rutas.servicio, QStringLiteral("el servicio de usuario"));
    // Empty parent folders are pruned after the removals, never touching datos or configuracion
    // themselves.
    for (const QString &fichero : {rutas.entrada_menu, rutas.icono})
        Quitar_Carpetas_Vacias(QFileInfo(fichero).absolutePath(), rutas.datos);
    for (const QString &fichero : {rutas.entrada_inicio, rutas.servicio})
        Quitar_Carpetas_Vacias(QFileInfo(fichero).absolutePath(), rutas.configuracion);

    QString error_atajo;
    // Failing to remove the shortcut does not fail the uninstall; it is only noted.
    if (!Quitar_Atajo_GNOME(programa, informe, error_atajo))
        informe << QStringLiteral("No se pudo quitar el atajo de GNOME: %1").arg(error_atajo);

    // Solo la base de dentro de la carpeta es de esta instalación; la que los ajustes nombran
    // en otro sitio no se borra.
    const bool base_propia = base.embebida() && Dentro_de(base.fichero, carpeta);
    // The empty string used when the base is not this installation's is filtered out along with
    // missing files.
    QStringList datos;
    for (const QString &fichero : {ini, base_propia ? base.fichero : QString()})
        if (!fichero.isEmpty() && QFileInfo::exists(fichero))
            datos << fichero;
    if (!base.embebida())
        informe << QStringLiteral("La base de datos está en el servidor %1: no se toca").arg(base.servidor);
    else if (!base_propia && QFileInfo::exists(base.fichero))
        informe << QStringLiteral("Se deja la base de datos %1: está fuera de la carpeta de la instalación")
                       .arg(base.fichero);
    if (borrar_datos) {
        for (const QString &fichero : datos)
            quitar.Quitar(fichero, fichero == ini ? QStringLiteral("los ajustes")
                                                  : QStringLiteral("la base de datos"));
        // The folder is removed only when nothing at all is left in it; otherwise the remaining
        // names are listed.
        if (directorio.exists()) {
            const QStringList resto =
                directorio.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
            if (resto.isEmpty() && QDir().rmdir(carpeta))
                informe << QStringLiteral("Quitada la carpeta %1").arg(carpeta);
            else
                informe << QStringLiteral("Se deja la carpeta %1, que contiene además: %2")
                               .arg(carpeta, resto.join(QLatin1String(", ")));
        }
    } else if (!datos.isEmpty()) {
        informe << QStringLiteral("Se conservan los datos: %1").arg(datos.join(QLatin1String(", ")));
        // The folder is quoted for the shell so the suggested command can be pasted as is.
        informe << QStringLiteral("Para borrarlos también: orvalis-instalar --desinstalar %1 --borrar-datos")
                       .arg(Entre_Comillas_Shell(carpeta));
    }
    // Other removals have already happened. The failed paths still make the whole operation report
    // failure.
    if (!quitar.fallos.isEmpty()) {
        error = QStringLiteral("No se pudo quitar: %1").arg(quitar.fallos.join(QLatin1String(", ")));
        return false;
    }
    return true;
}
