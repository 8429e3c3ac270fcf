/*
 * Turns external link text into a URL limited to http, https or mailto, then hands it to the
 * desktop's handler and logs each refusal.
 */
#include "Abrir_Enlace.h"
#include "Registro_Diagnostico.h"

#include <QDesktopServices>

QUrl Interpretar_Enlace(const QString &texto)
{
    const QString limpio = texto.trimmed();
    if (limpio.isEmpty())
        return {};
    QUrl enlace = QUrl::fromUserInput(limpio);
    const QString esquema = enlace.scheme().toLower();
    const bool web = esquema == QLatin1String("http") || esquema == QLatin1String("https");
    // Web links must name a host. Every scheme other than http, https and mailto, such as "file:",
    // gives an empty URL.
    if (!enlace.isValid() || (web && enlace.host().isEmpty()) || (!web && esquema != QLatin1String("mailto")))
        return {};
    return enlace;
}

bool Abrir_Enlace(const QString &texto)
{
    const QUrl enlace = Interpretar_Enlace(texto);
    if (!enlace.isValid()) {
        // Only the first 200 characters of the text are logged.
        qCWarning(log_plataforma, "enlace no abierto: \"%s\" no es una dirección web ni de correo",
                  qPrintable(texto.left(200)));
        return false;
    }
    if (!QDesktopServices::openUrl(enlace)) {
        qCWarning(log_plataforma, "el escritorio no abre %s", qPrintable(enlace.toDisplayString()));
        return false;
    }
    return true;
}
