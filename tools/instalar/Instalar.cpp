// orvalis-instalar CARPETA [--programa FICHERO] [--servidores HOST]
// Crea una instalación nueva de Orvalis PC en CARPETA.
#include "Gestion_de_Bases_de_Datos.h"
#include "Instalacion_BBDD.h"

#include "Registro_Diagnostico.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication aplicacion(argc, argv);
    Instalar_Registro_Diagnostico("orvalis-instalar");
    QCommandLineParser opciones;
    opciones.setApplicationDescription(QStringLiteral(
        "Crea una instalación de Orvalis PC: copia el programa, escribe orvalis.ini y crea ORVALIS.FDB."));
    opciones.addHelpOption();
    opciones.addPositionalArgument(QStringLiteral("carpeta"), QStringLiteral("carpeta de la instalación"));
    const QCommandLineOption programa(QStringLiteral("programa"),
                                      QStringLiteral("fichero del programa que se copia"),
                                      QStringLiteral("fichero"));
    const QCommandLineOption servidores(
        QStringLiteral("servidores"),
        QStringLiteral("host de los servidores del servicio (ambas direcciones)"), QStringLiteral("host"));
    opciones.addOption(programa);
    opciones.addOption(servidores);
    opciones.process(aplicacion);
    if (opciones.positionalArguments().size() != 1)
        opciones.showHelp(2);

    tipo_opciones_instalacion instalacion;
    instalacion.carpeta = opciones.positionalArguments().constFirst();
    instalacion.programa = opciones.value(programa);
    instalacion.servidores = opciones.value(servidores);
    QString error;
    const bool instalada = Instalar_Orvalis(instalacion, error);
    Cerrar_Motor_Base_Datos();
    if (!instalada) {
        std::fprintf(stderr, "orvalis-instalar: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
