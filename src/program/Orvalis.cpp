// Programa Orvalis PC.
#include "Ajustes_Instalacion.h"
#include "Registro_Diagnostico.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication aplicacion(argc, argv);
    Instalar_Registro_Diagnostico("orvalis");
    Cargar_Ajustes_Instalacion(Carpeta_Instalacion());
    qCInfo(log_consola, "Orvalis PC %s: las ventanas de la consola aún no están disponibles",
           ORVALIS_VERSION);
    return 0;
}
