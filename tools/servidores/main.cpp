// orvalis-servidores: los servidores de actualizaciones, registro y alertas del servicio,
// de prueba, en una dirección de loopback y movidos por un escenario JSON.

#include "Ajustes_Instalacion.h"
#include "Cifrar_Descifrar.h"
#include "Escenario.h"
#include "Registro_Diagnostico.h"
#include "Servidores_de_Prueba.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

// Self-pipe: the handler writes to end [1], and the event loop watches end [0]; both stay -1
// unless pipe() succeeds.
int tuberia_senales[2] = {-1, -1};

// Only calls write(), which is async-signal-safe, so no Qt work runs inside the signal; quitting
// happens later in the event loop when the notifier fires. The byte's value and the write result
// are ignored.
void Al_Recibir_Senal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto escrito = write(tuberia_senales[1], &byte, 1);
}

} // namespace

// Exits with 2 for bad arguments, scenario or address, with 1 if a port cannot be opened, and
// otherwise with the event loop's result.
int main(int argc, char **argv)
{
    QCoreApplication aplicacion(argc, argv);
    Instalar_Registro_Diagnostico("orvalis-servidores");

    QCommandLineParser opciones;
    opciones.setApplicationDescription(
        QStringLiteral("Servidores de prueba del servicio (puertos 33000, 33100, 33200)."));
    opciones.addHelpOption();
    const QCommandLineOption direccion(QStringLiteral("direccion"), QStringLiteral("Dirección de escucha."),
                                       QStringLiteral("IP"), QStringLiteral("127.0.0.5"));
    const QCommandLineOption escenario(QStringLiteral("escenario"),
                                       QStringLiteral("Fichero JSON del escenario."),
                                       QStringLiteral("FICHERO"));
    const QCommandLineOption registro(QStringLiteral("registro"),
                                      QStringLiteral("Fichero JSONL con cada mensaje recibido o enviado."),
                                      QStringLiteral("FICHERO"));
    const QCommandLineOption ini(QStringLiteral("ini"),
                                 QStringLiteral("orvalis.ini con la clave del cifrado."),
                                 QStringLiteral("FICHERO"));
    opciones.addOptions({direccion, escenario, registro, ini});
    opciones.process(aplicacion);

    if (!opciones.isSet(escenario)) {
        qCCritical(log_herramientas, "Falta --escenario");
        return 2;
    }
    // Without --ini, no settings file is loaded here.
    if (opciones.isSet(ini)) {
        if (!Cargar_Ajustes_de_Ini(opciones.value(ini))) {
            qCCritical(log_herramientas, "--ini debe nombrar un fichero %s existente",
                       _FICHERO_AJUSTES_INSTALACION);
            return 2;
        }
    }
    QString error;
    std::optional<tipo_escenario> leido = Leer_Escenario(opciones.value(escenario), error);
    if (!leido) {
        qCCritical(log_herramientas).noquote() << "Escenario no válido:" << error;
        return 2;
    }
    // QHostAddress only parses numeric addresses, so a host name such as "localhost" gives a null
    // address and exit code 2.
    const QHostAddress escucha(opciones.value(direccion));
    if (escucha.isNull()) {
        qCCritical(log_herramientas, "Dirección no válida: %s", qPrintable(opciones.value(direccion)));
        return 2;
    }

    // When --registro is absent, value() returns an empty string.
    tipo_servidores_prueba servidores(std::move(*leido), opciones.value(registro));
    if (!servidores.Escuchar(escucha, error)) {
        qCCritical(log_herramientas).noquote() << error;
        return 1;
    }
    // Quien lo arranca sabe así que ya escucha (o rechaza o descarta, si el escenario lo pide).
    std::fputs("listo\n", stdout);
    // stdout to a pipe is fully buffered, so without flushing the launcher would not see "listo"
    // until the process exits.
    std::fflush(stdout);

    // SIGINT y SIGTERM terminan ordenadamente.
    if (pipe(tuberia_senales) == 0) {
        // Parented to the application, so it is destroyed with it.
        auto *aviso = new QSocketNotifier(tuberia_senales[0], QSocketNotifier::Read, &aplicacion);
        QObject::connect(aviso, &QSocketNotifier::activated, &aplicacion, &QCoreApplication::quit);
        std::signal(SIGINT, Al_Recibir_Senal);
        std::signal(SIGTERM, Al_Recibir_Senal);
    }
    const int resultado = aplicacion.exec();
    // Runs after exec() returns, so the conversations are waited for before `servidores` is
    // destroyed; if pipe() had failed, SIGINT and SIGTERM keep their default action and this line
    // is never reached.
    servidores.Parar();
    qCInfo(log_herramientas, "Servidores parados");
    return resultado;
}
