/*
 * Defines the logging categories and a Qt message handler that sends each message two ways: as a
 * formatted line to stderr, flushed at once, and as bare text to the systemd journal, with
 * priority, identifier and category as fields.
 */
#include "Registro_Diagnostico.h"

#include <QDateTime>

#include <cstdio>
#include <syslog.h>
#include <systemd/sd-journal.h>

Q_LOGGING_CATEGORY(log_ajustes, "orvalis.ajustes")
Q_LOGGING_CATEGORY(log_protocolo, "orvalis.protocolo")
Q_LOGGING_CATEGORY(log_hilos, "orvalis.hilos")
Q_LOGGING_CATEGORY(log_base_datos, "orvalis.base_datos")
Q_LOGGING_CATEGORY(log_plataforma, "orvalis.plataforma")
Q_LOGGING_CATEGORY(log_componentes, "orvalis.componentes")
Q_LOGGING_CATEGORY(log_consola, "orvalis.consola")
Q_LOGGING_CATEGORY(log_actualizaciones, "orvalis.actualizaciones")
Q_LOGGING_CATEGORY(log_herramientas, "orvalis.herramientas")

namespace {

// Used in the stderr prefix and in the journal; Instalar_Registro_Diagnostico replaces it before
// installing the handler, so the first line already carries the new value.
QByteArray identificador_programa = "orvalis";

const char *Nombre_Nivel(QtMsgType tipo)
{
    switch (tipo) {
    case QtDebugMsg:
        return "depuración";
    case QtInfoMsg:
        return "info";
    case QtWarningMsg:
        return "aviso";
    case QtCriticalMsg:
        return "error";
    case QtFatalMsg:
        return "fatal";
    }
    // Reached only for a value outside QtMsgType.
    return "?";
}

int Prioridad_Syslog(QtMsgType tipo)
{
    switch (tipo) {
    case QtDebugMsg:
        return LOG_DEBUG;
    case QtInfoMsg:
        return LOG_INFO;
    case QtWarningMsg:
        return LOG_WARNING;
    case QtCriticalMsg:
        return LOG_ERR;
    case QtFatalMsg:
        return LOG_CRIT;
    }
    return LOG_NOTICE;
}

void Manejador(QtMsgType tipo, const QMessageLogContext &contexto, const QString &mensaje)
{
    // Qt may pass a null category; "default" keeps a null pointer out of both the line format and
    // the journal field.
    const char *categoria = contexto.category ? contexto.category : "default";
    const QByteArray linea = Formatear_Linea_Diagnostico(tipo, categoria, mensaje).toUtf8();
    std::fprintf(stderr, "%s\n", linea.constData());
    std::fflush(stderr);
    const QByteArray texto = mensaje.toUtf8();
    // The journal gets the message without timestamp or level text, because PRIORITY carries the
    // level; the field list ends with a null pointer, as sd_journal_send requires.
    sd_journal_send("MESSAGE=%s", texto.constData(), "PRIORITY=%i", Prioridad_Syslog(tipo),
                    "SYSLOG_IDENTIFIER=%s", identificador_programa.constData(), "ORVALIS_CATEGORIA=%s",
                    categoria, nullptr);
}

} // namespace

QString Formatear_Linea_Diagnostico(QtMsgType tipo, const char *categoria, const QString &mensaje)
{
    // For a warning in log_plataforma this gives "<ISO time with ms> orvalis[orvalis.plataforma]
    // aviso: text".
    return QStringLiteral("%1 %2[%3] %4: %5")
        .arg(QDateTime::currentDateTime().toString(Qt::ISODateWithMs),
             QString::fromUtf8(identificador_programa), QString::fromUtf8(categoria),
             QString::fromUtf8(Nombre_Nivel(tipo)), mensaje);
}

void Instalar_Registro_Diagnostico(const char *programa)
{
    identificador_programa = programa;
    qInstallMessageHandler(Manejador);
}
