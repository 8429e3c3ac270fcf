// Programa Orvalis PC.
//
// Mientras no existan las ventanas de la consola, el arranque hace lo que ya se puede
// hacer sin ellas: lee los ajustes de la instalación, abre la base de datos, carga la
// configuración, rellena las direcciones de los servidores y dice qué falta.
#include "Ajustes_Instalacion.h"
#include "Consultas_BD.h"
#include "Formulario_Configuracion.h"
#include "NXA_Servidores_de_Alerta.h"
#include "Registro_Diagnostico.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication aplicacion(argc, argv);
    Instalar_Registro_Diagnostico("orvalis");
    Cargar_Ajustes_Instalacion(Carpeta_Instalacion());

    int resultado = 0;
    {
        TF_Configuracion configuracion;
        TF_Consultas_BD consultas;
        F_Configuracion = &configuracion;
        F_Consultas_BD = &consultas;
        QString error;
        if (consultas.FormCreate(vg_ajustes_instalacion, configuracion, error)) {
            Rellenar_Direcciones_Servidores();
            qCInfo(log_consola, "Orvalis PC %s: tecla de alerta \"%s\", impresora \"%s\", servidores %s y %s",
                   ORVALIS_VERSION, qPrintable(vg_configuracion_alerta_pc.tecla_alerta),
                   qPrintable(vg_configuracion_alerta_pc.nombre_impresora_POS),
                   qPrintable(vg_direccion_IP_externa__servidor_alertas[0]),
                   qPrintable(vg_direccion_IP_externa__servidor_alertas[1]));
            qCInfo(log_consola,
                   "Las ventanas de la consola todavía no están disponibles; el programa termina.");
        } else {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            resultado = 1;
        }
        F_Consultas_BD = nullptr;
        F_Configuracion = nullptr;
    }
    Cerrar_Motor_Base_Datos();
    return resultado;
}
