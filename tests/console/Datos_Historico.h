#pragma once
// Una instalación de prueba con alertas guardadas, para el banco de medida y la captura del
// histórico (programas, no pruebas).

#include "Base_de_Pruebas.h"

#include <cstdio>
#include <vector>

struct tipo_entrega_ejemplo {
    QString propietario;
    QString movil;
    std::int16_t estado = -1;
    std::int64_t segundos_hasta_entrega = 0; // tras la recepción en el servidor; 0: sin momento
};

// Crea y arranca la base; false (con el motivo en la salida de errores) si no se puede.
inline bool Arrancar_Base(tipo_base_prueba &base)
{
    QString error;
    if (base.Instalar(error) && base.Arrancar(error))
        return true;
    std::fprintf(stderr, "%s\n", qPrintable(error));
    return false;
}

// Una alerta con sus entregas, sin confirmar (la confirma quien llama).
inline bool Guardar_Alerta_Ejemplo(TF_Consultas_BD &bd, const QString &nombre, const QString &direccion,
                                   std::int16_t estado, std::int64_t momento_UTC,
                                   const std::vector<tipo_entrega_ejemplo> &entregas)
{
    const std::int64_t servidor = momento_UTC + 1;
    tipo_al_alertas alerta{
        0,      nombre, direccion, momento_UTC, momento_UTC, estado == 1 ? momento_UTC + 1 : 0, servidor,
        estado, 0,      0};
    if (!bd.Insertar_T_AL_Alertas(alerta, false))
        return false;
    for (const tipo_entrega_ejemplo &e : entregas) {
        tipo_al_ldalertas ldalerta{0,
                                   alerta.id_alerta,
                                   e.propietario,
                                   e.movil,
                                   e.segundos_hasta_entrega ? servidor + e.segundos_hasta_entrega : 0,
                                   e.estado,
                                   0};
        if (!bd.Insertar_T_AL_LDAlertas(ldalerta, false))
            return false;
    }
    return true;
}
