/*
 * Turns a configured key shortcut into a GNOME accelerator and writes or removes a custom
 * keybinding by running gsettings. Poner_Atajo_GNOME checks the accelerator, the gsettings program
 * and the keybinding schema before it writes anything. It then sets name, command and binding
 * under the relocatable schema at a fixed path, and only after that adds the path to the list of
 * custom keybindings. Quitar_Atajo_GNOME reads the stored command back and undoes the binding only
 * when that command is the one built for the given program. Both functions add lines to informe
 * and return false with error set.
 */
#include "Atajo_GNOME.h"

#include "Nombres_Teclas.h"

#include <X11/Xlib.h>

namespace {

// El esquema reubicable del atajo propio, con su ruta.
const QString Esquema_Atajo()
{
    // gsettings addresses a relocatable schema as "SCHEMA:PATH", so the schema id and the path are
    // joined with a colon.
    return QString::fromLatin1(_ESQUEMA_ATAJO_GNOME) + QLatin1Char(':') +
           QString::fromLatin1(_RUTA_ATAJO_GNOME);
}

bool Poner_Lista_Atajos(const QStringList &lista, QString &error)
{
    QString salida;
    // The whole list is written back as a single GVariant literal, and the command's output is
    // discarded.
    return Gsettings(
        {QStringLiteral("set"), Esquema_Teclas_GNOME(), Clave_Lista_Atajos_GNOME(), Literal_GVariant(lista)},
        salida, error);
}

} // namespace

QString Acelerador_GNOME(const QString &atajo)
{
    const tipo_atajo leido = Texto_a_Atajo(atajo);
    // An unreadable text (tecla 0) or a key that is only Shift, Control or Alt cannot stand alone
    // as a GNOME binding, so the result is empty and callers treat it as unusable.
    if (leido.tecla == 0 || leido.tecla == _VK_SHIFT || leido.tecla == _VK_CONTROL || leido.tecla == _VK_MENU)
        return {};
    const QList<std::uint32_t> simbolos = Simbolos_X_de_Tecla(leido.tecla);
    // Only the first X keysym of the key is used, and its XKeysymToString name becomes the final
    // part. When no keysym or name exists, the result is empty.
    const char *nombre = simbolos.isEmpty() ? nullptr : XKeysymToString(simbolos.constFirst());
    if (nombre == nullptr)
        return {};
    // Modifiers are added in a fixed order: Shift, Control, Alt. For example, Shift and Ctrl set
    // with keysym name F12 give "<Shift><Control>F12".
    QString acelerador;
    if (leido.estado.shift)
        acelerador += QLatin1String("<Shift>");
    if (leido.estado.ctrl)
        acelerador += QLatin1String("<Control>");
    if (leido.estado.alt)
        acelerador += QLatin1String("<Alt>");
    return acelerador + QString::fromLatin1(nombre);
}

bool Poner_Atajo_GNOME(const QString &programa, const QString &atajo, QStringList &informe, QString &error)
{
    const QString acelerador = Acelerador_GNOME(atajo);
    if (acelerador.isEmpty()) {
        error = QStringLiteral("La tecla de alerta «%1» no sirve como atajo de GNOME: cámbiela en la "
                               "configuración del programa")
                    .arg(atajo);
        return false;
    }
    // Every precondition is checked before the first write, so a refusal leaves the settings as
    // they were.
    if (Programa_Gsettings().isEmpty()) {
        error = QStringLiteral("No se encuentra gsettings (paquete libglib2.0-bin)");
        return false;
    }
    if (!Hay_Esquema_Teclas_GNOME()) {
        error = QStringLiteral("Este escritorio no tiene los atajos de teclado de GNOME (esquema %1, paquete "
                               "gnome-settings-daemon-common)")
                    .arg(Esquema_Teclas_GNOME());
        return false;
    }
    // The current list is read before any key is set, so a failed read aborts with no changes.
    std::optional<QStringList> lista = Lista_Atajos_GNOME(error);
    if (!lista)
        return false;
    // Primero el atajo completo y después la lista, para que GNOME nunca vea uno a medias.
    QString salida;
    const std::pair<const char *, QString> claves[] = {{"name", QString::fromUtf8(_NOMBRE_ATAJO_GNOME)},
                                                       {"command", Orden_Alerta(programa)},
                                                       {"binding", acelerador}};
    // Each key takes a separate gsettings call. The first failure returns at once, and the keys
    // set before it stay written.
    for (const auto &[clave, valor] : claves)
        if (!Gsettings(
                {QStringLiteral("set"), Esquema_Atajo(), QString::fromLatin1(clave), Literal_GVariant(valor)},
                salida, error))
            return false;
    const QString ruta = QString::fromLatin1(_RUTA_ATAJO_GNOME);
    // The path is appended to the local copy only when it is absent, so a repeated install neither
    // duplicates the path nor rewrites the list.
    if (!lista->contains(ruta) && !Poner_Lista_Atajos(*lista << ruta, error))
        return false;
    informe << QStringLiteral("Atajo de GNOME: %1 ejecuta %2").arg(acelerador, Orden_Alerta(programa));
    const QString escritorio = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
    // An unset XDG_CURRENT_DESKTOP gives no warning. Colon lists that contain GNOME in any case
    // pass the substring test.
    if (!escritorio.isEmpty() && !escritorio.contains(QLatin1String("GNOME"), Qt::CaseInsensitive))
        informe << QStringLiteral(
                       "Aviso: el escritorio de esta sesión es %1; el atajo solo funciona en GNOME")
                       .arg(escritorio);
    return true;
}

bool Quitar_Atajo_GNOME(const QString &programa, QStringList &informe, QString &error)
{
    // When the tool or the schema is missing, nothing can be bound, and that counts as success.
    if (Programa_Gsettings().isEmpty() || !Hay_Esquema_Teclas_GNOME())
        return true;
    QString salida;
    if (!Gsettings({QStringLiteral("get"), Esquema_Atajo(), QStringLiteral("command")}, salida, error))
        return false;
    // An unparseable output leaves orden empty, which never equals the program's command, so the
    // binding is treated as someone else's.
    const std::optional<QString> orden = Leer_Texto_GVariant(salida);
    std::optional<QStringList> lista = Lista_Atajos_GNOME(error);
    if (!lista)
        return false;
    const QString ruta = QString::fromLatin1(_RUTA_ATAJO_GNOME);
    // A binding that runs another command is kept. It is reported only if its path is in the list,
    // showing the raw gsettings output when the text could not be parsed.
    if (orden != Orden_Alerta(programa)) {
        if (lista->contains(ruta))
            informe
                << QStringLiteral("Se deja el atajo de GNOME, que ejecuta %1").arg(orden.value_or(salida));
        return true;
    }
    // The list is rewritten only if the path was really removed. The three keys are then reset to
    // their schema defaults.
    if (lista->removeAll(ruta) > 0 && !Poner_Lista_Atajos(*lista, error))
        return false;
    for (const char *clave : {"name", "command", "binding"})
        if (!Gsettings({QStringLiteral("reset"), Esquema_Atajo(), QString::fromLatin1(clave)}, salida, error))
            return false;
    informe << QStringLiteral("Quitado el atajo de GNOME de %1").arg(programa);
    return true;
}
