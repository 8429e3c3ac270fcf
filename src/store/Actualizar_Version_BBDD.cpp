/*
 * Brings the stored database schema to _NUMERO_DE_VERSION_BBDD at startup. It reads the last
 * version row, then runs in ascending order the conversion step registered for each missing
 * version, skipping empty slots. It stops with false at the first step that fails. After all steps
 * succeed, it inserts a row marking the current version.
 */
#include "Actualizar_Version_BBDD.h"

#include "Consultas_BD.h"

#include "Registro_Diagnostico.h"

#include <QDateTime>

// Value-initialized, so every slot is a null pointer and the loop converts nothing until a step is
// assigned.
const std::array<tipo_funciones_conversion, _NUMERO_DE_VERSION_BBDD + 1> vector_funciones_conversion{};

bool Actualizar_Version_de_la_BBDD(TF_Consultas_BD &base_datos, tipo_conexion_bd &transaccion,
                                   tipo_consulta_bd &consulta)
{
    const tipo_al_versiones ultima = base_datos.Consulta_T_AL_Versiones_Ultima();
    // Nothing to do when id_version is -1 or the stored schema is already at or beyond the current
    // one.
    if (ultima.id_version == -1 || ultima.BBDD >= _NUMERO_DE_VERSION_BBDD)
        return true;
    // Starts at 1 at the least, since slot 0 produces no version; for example, stored 3 with
    // current 5 runs slots 4 and 5.
    for (std::int32_t version = std::max(ultima.BBDD + 1, 1); version <= _NUMERO_DE_VERSION_BBDD; ++version) {
        const tipo_funciones_conversion paso = vector_funciones_conversion[version];
        if (paso && !paso(transaccion, consulta)) {
            qCWarning(log_base_datos, "No se pudo llevar la base de datos a la versión %d del esquema",
                      version);
            return false;
        }
    }
    // The new row keeps the previous row's executable and stamps the current UTC seconds; the
    // function returns whatever the insert returns.
    tipo_al_versiones nueva;
    nueva.id_version = 0;
    nueva.BBDD = _NUMERO_DE_VERSION_BBDD;
    nueva.ejecutable = ultima.ejecutable;
    nueva.fecha_hora_UTC = QDateTime::currentSecsSinceEpoch();
    qCInfo(log_base_datos, "Esquema de la base de datos llevado de la versión %d a la %d", ultima.BBDD,
           _NUMERO_DE_VERSION_BBDD);
    return base_datos.Insertar_T_AL_Versiones(nueva, true);
}
