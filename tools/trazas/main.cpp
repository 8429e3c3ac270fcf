// orvalis-trazas: traza de una línea de cada trama capturada, para soporte técnico.

#include "Ajustes_Instalacion.h"
#include "Cifrar_Descifrar.h"
#include "Decodificar_Tramas.h"
#include "Registro_Diagnostico.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <cstdio>

// Reads captured frames from one file or from standard input, decrypts and decodes them, and
// prints one trace line per frame to standard output. An optional --ini file is loaded before
// decoding, and --binario switches from hexadecimal input to frames given as raw bytes back to
// back. The exit code is 2 for bad options or unreadable input, 1 if any frame did not decode
// correctly, and 0 otherwise.
int main(int argc, char **argv)
{
    QCoreApplication aplicacion(argc, argv);
    Instalar_Registro_Diagnostico("orvalis-trazas");

    QCommandLineParser opciones;
    opciones.setApplicationDescription(QStringLiteral(
        "Descifra tramas capturadas (longitud, mensaje cifrado y cola) y escribe la traza de cada una.\n"
        "Por defecto, una trama por línea en hexadecimal; sin FICHERO, lee la entrada estándar."));
    opciones.addHelpOption();
    const QCommandLineOption ini(QStringLiteral("ini"),
                                 QStringLiteral("orvalis.ini con la clave del cifrado."),
                                 QStringLiteral("FICHERO"));
    const QCommandLineOption binario(QStringLiteral("binario"), QStringLiteral("Tramas en bytes, seguidas."));
    opciones.addOptions({ini, binario});
    opciones.addPositionalArgument(QStringLiteral("FICHERO"), QStringLiteral("Tramas capturadas."));
    // process() prints the help and exits on --help, and also exits on options it does not
    // recognise.
    opciones.process(aplicacion);

    // Settings must be loaded before decoding because the ini holds the cipher key; without --ini,
    // decoding uses whatever settings are already in effect.
    if (opciones.isSet(ini)) {
        if (!Cargar_Ajustes_de_Ini(opciones.value(ini))) {
            qCCritical(log_herramientas, "--ini debe nombrar un fichero %s existente",
                       _FICHERO_AJUSTES_INSTALACION);
            return 2;
        }
    }

    QFile entrada;
    const QStringList ficheros = opciones.positionalArguments();
    if (ficheros.size() > 1) {
        qCCritical(log_herramientas, "Solo se admite un fichero");
        return 2;
    }
    // With no positional argument the tool reads stdin; otherwise the comma operator sets the file
    // name before opening it.
    const bool abierto = ficheros.isEmpty()
                             ? entrada.open(stdin, QIODevice::ReadOnly)
                             : (entrada.setFileName(ficheros.first()), entrada.open(QIODevice::ReadOnly));
    if (!abierto) {
        qCCritical(log_herramientas, "No se puede leer %s",
                   qPrintable(ficheros.value(0, QStringLiteral("la entrada"))));
        return 2;
    }
    const QByteArray contenido = entrada.readAll();
    const tipo_trazas_decodificadas trazas = opciones.isSet(binario)
                                                 ? Decodificar_Tramas_Binarias(contenido, QLocale::system())
                                                 : Decodificar_Tramas_Hex(contenido, QLocale::system());
    QTextStream salida(stdout);
    for (const QString &linea : trazas.lineas)
        salida << linea << '\n';
    // All trace lines are printed even when some frames fail; only the exit code reports the
    // failure.
    return trazas.todas_correctas ? 0 : 1;
}
