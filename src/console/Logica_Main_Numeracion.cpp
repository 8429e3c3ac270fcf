// Las claves de alerta: la numeración que sale de la base, la reserva de la clave de la próxima
// alerta y el paso a la numeración nueva tras un re-registro.

#include "Logica_Main.h"

#include "Datos_Tablas.h"
#include "Registro_Diagnostico.h"

#include <algorithm>
#include <optional>
#include <utility>

using enum tipo_temporizador_main;

void Logica_Main::Renumerar_Sin_Guardar(tipo_alertas_pendientes &entrada)
{
    const std::int32_t vieja = entrada.alerta.id_alerta;
    std::vector<tipo_al_ldalertas> ldalertas = alertas_sin_guardar.take(vieja);
    entrada.alerta.id_alerta = Tomar_Id_Alerta();
    for (tipo_al_ldalertas &ldalerta : ldalertas)
        ldalerta.id_alerta = entrada.alerta.id_alerta;
    alertas_sin_guardar.insert(entrada.alerta.id_alerta, ldalertas);
    qCWarning(log_consola,
              "La alerta %d, enviada sin guardar y que no llegó al servidor, pasa a ser la %d de la "
              "numeración nueva",
              vieja, entrada.alerta.id_alerta);
}

void Logica_Main::Alertas_Renumeradas()
{
    // La base ya tiene la numeración nueva: lo que traigan los trabajadores arrancados antes,
    // hayan acabado o no, ya no se toma.
    ++numeracion;
    // Las alertas enviadas sin guardar no están en la base: siguen en sus colas.
    tipo_vector_alertas_pendientes antiguas_sin_guardar, pendientes_sin_guardar;
    for (const auto &[cola, sin_guardar] :
         {std::pair{&alertas_antiguas_pendientes_de_enviar, &antiguas_sin_guardar},
          std::pair{&alertas_pendientes_de_confirmar_entregas, &pendientes_sin_guardar}})
        for (const tipo_alertas_pendientes &entrada : *cola)
            if (alertas_sin_guardar.contains(entrada.alerta.id_alerta))
                sin_guardar->append(entrada);
    Apagar(T_Envio_Alertas_Antiguas);
    Apagar(T_Solicitar_Estado_Alertas_Entregadas);
    // Las claves de la numeración vieja ya no dicen nada.
    preguntas_adelantadas.clear();
    alertas_reales_en_reenvio.clear();
    Numeracion_desde_Base();
    Preparar_Alerta();
    Reconstruir_Colas();
    for (tipo_alertas_pendientes &entrada : antiguas_sin_guardar) {
        Renumerar_Sin_Guardar(entrada);
        alertas_antiguas_pendientes_de_enviar.append(entrada);
        Encender(T_Envio_Alertas_Antiguas, _INTERVALO_REENVIO_AL_ARRANCAR);
    }
    for (const tipo_alertas_pendientes &entrada : pendientes_sin_guardar) {
        alertas_pendientes_de_confirmar_entregas.append(entrada);
        Encender(T_Solicitar_Estado_Alertas_Entregadas, _INTERVALO_ESTADO_ENTREGAS_AL_ARRANCAR);
    }
}

void Logica_Main::Numeracion_desde_Base()
{
    id_alerta_reservado = 0;
    ultimo_id_alerta = std::max(ultimo_id_alerta, bd.Consulta_Nuevo_Id_Alertas_Enviadas() - 1);
    Reservar_Id_Alerta();
}

// Una clave del generador para la próxima alerta, pedida con tiempo: la alerta no espera al
// generador, y una alerta que no se pueda guardar sale con una clave que el generador ya ha
// dado y no volverá a dar, tampoco tras volver a arrancar.
void Logica_Main::Reservar_Id_Alerta()
{
    if (id_alerta_reservado != 0)
        return;
    std::optional<std::int32_t> id = bd.Reservar_Id_Alerta();
    // Un generador por detrás de una clave ya usada (de una base antigua, o una provisional
    // sacada sin base de datos) se pone por delante antes de reservar.
    if (id && *id <= ultimo_id_alerta && bd.Actualizar_Generador(_TABLA_AL_ALERTAS, ultimo_id_alerta, true))
        id = bd.Reservar_Id_Alerta();
    if (!id || *id <= ultimo_id_alerta)
        return;
    id_alerta_reservado = *id;
    ultimo_id_alerta = *id;
}

std::int32_t Logica_Main::Tomar_Id_Alerta()
{
    Reservar_Id_Alerta();
    if (id_alerta_reservado == 0) {
        // Sin generador: la siguiente a la mayor conocida. El generador se pondrá por delante
        // de ella en cuanto la base responda.
        qCCritical(log_consola, "No se ha podido reservar una clave de alerta del generador; se usa la %d",
                   ultimo_id_alerta + 1);
        return ++ultimo_id_alerta;
    }
    return std::exchange(id_alerta_reservado, 0);
}
