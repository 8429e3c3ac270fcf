#include "Arranque_BD.h"

#include "Actualizar_Version_BBDD.h"
#include "Consultas_BD.h"
#include "Formulario_Configuracion.h"

#include "Registro_Diagnostico.h"

bool Arrancar_Base_de_Datos(TF_Consultas_BD &bd, const tipo_ajustes_instalacion &ajustes,
                            TF_Configuracion &configuracion, QString &error)
{
    if (!bd.Abrir(ajustes, error) || !configuracion.Cargar_Configuracion(bd, error))
        return false;
    tipo_conexion_bd &conexion = bd.Conexion();
    // Los logotipos no hacen falta para estar en guardia: si no se pueden leer, se dice en el
    // registro y las ventanas los muestran como ausentes.
    const std::uint64_t fallos_logotipos = conexion.Sentencias_Fallidas();
    bd.Cargar_Logotipos();
    if (conexion.Sentencias_Fallidas() != fallos_logotipos)
        qCWarning(log_base_datos, "Sin logotipos: %s", qPrintable(Texto_Error_Lectura(conexion)));
    // Cualquier otra lectura que falla al arrancar para el arranque: no se toma por una fila que
    // falta (sin la versión del esquema, la actualización no podría decidir).
    const std::uint64_t fallos_antes = conexion.Sentencias_Fallidas();
    Actualizar_Version_de_la_BBDD(bd, conexion, bd.Consulta());
    if (conexion.Sentencias_Fallidas() != fallos_antes) {
        error = Texto_Error_Lectura(conexion);
        qCCritical(log_base_datos, "%s", qPrintable(error));
        return false;
    }
    return true;
}
