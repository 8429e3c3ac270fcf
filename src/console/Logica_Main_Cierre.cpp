// El cierre de la consola: los trabajadores terminan, la alerta que sale tiene un poco de
// tiempo para llegar y las alertas enviadas sin guardar tienen un último intento.

#include "Logica_Main.h"

#include "NXA_Alerta_PC_Servidor_Alerta.h"
#include "Registro_Diagnostico.h"

#include <QDeadlineTimer>

namespace {

// Lo que se deja a la alerta real que está saliendo para llegar al servidor cuando la consola
// se cierra (fin de sesión, apagado, reinicio tras una actualización): después se le pide que
// termine. Los demás trabajadores terminan a la vez, así que el cierre sigue acabando a tiempo.
constexpr int _ESPERA_ALERTA_REAL_AL_CERRAR = 3000; // ms

} // namespace

void Logica_Main::Pedir_Fin_Hilos()
{
    for (tipo_conversacion *conversacion : {&confirmaciones, &alertas_antiguas, &estado_alertas})
        if (conversacion->hilo)
            conversacion->hilo->Terminate();
}

void Logica_Main::Cerrar()
{
    Pedir_Fin_Hilos();
    // La alerta que está saliendo tiene un poco de tiempo para llegar; su respuesta, si llega,
    // se guarda: sin ella la alerta seguiría sin entregar en la base y saldría otra vez, como
    // antigua, en el próximo arranque.
    if (alerta_real.hilo) {
        if (!alerta_real.hilo->wait(QDeadlineTimer(_ESPERA_ALERTA_REAL_AL_CERRAR))) {
            qCWarning(log_consola, "La alerta que estaba saliendo no ha terminado al cerrar; se detiene");
            alerta_real.hilo->Terminate();
            alerta_real.hilo->wait();
        }
        T_Fin_Hilo_AlertaTimer();
    }
    for (tipo_conversacion *conversacion :
         {&alerta_real, &confirmaciones, &alertas_antiguas, &estado_alertas})
        Liberar(*conversacion);
    if (calentamiento) {
        calentamiento->Terminate();
        calentamiento->wait();
    }
    respuestas_lote_guardadas = 0;
    Ultimo_Guardado();
    alertas_pendientes_de_confirmar_entregas.clear();
    alertas_antiguas_pendientes_de_enviar.clear();
    preguntas_adelantadas.clear();
    alertas_reales_en_reenvio.clear();
    for (tipo_estado_temporizador &t : temporizadores)
        t.activo = false;
}

// Al cerrar: un último intento con las alertas enviadas sin guardar (la que acaba de salir, en
// el estado que tenga). Las que siguen sin guardarse se pierden con el proceso: cada una queda
// en el registro, como crítica, con lo necesario para recuperarla.
void Logica_Main::Ultimo_Guardado()
{
    if (alerta_activa_sin_guardar) {
        alertas_sin_guardar.insert(alerta_activa.id_alerta, ldalerta_activa);
        alerta_activa_sin_guardar = false;
        Guardar_Estado_Alerta(alerta_activa);
    }
    Guardar_Alertas_Sin_Guardar();
    for (auto sin_guardar = alertas_sin_guardar.cbegin(); sin_guardar != alertas_sin_guardar.cend();
         ++sin_guardar) {
        const tipo_al_alertas *alerta = &alerta_activa;
        for (const auto *cola :
             {&alertas_antiguas_pendientes_de_enviar, &alertas_pendientes_de_confirmar_entregas})
            for (const tipo_alertas_pendientes &entrada : *cola)
                if (entrada.alerta.id_alerta == sin_guardar.key())
                    alerta = &entrada.alerta;
        QStringList numeros;
        for (const tipo_al_ldalertas &ldalerta : sin_guardar.value())
            numeros << ldalerta.movil;
        const auto momento = [](std::int64_t segundos) {
            return segundos == 0 ? QStringLiteral("-")
                                 : QDateTime::fromSecsSinceEpoch(segundos, Qt::UTC)
                                       .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        };
        qCCritical(log_consola,
                   "Alerta sin guardar al cerrar: clave provisional %d, estado %d, momento UTC %s, momento "
                   "local %s, recibida por el servidor (UTC) %s, entregada al servidor (UTC) %s, números: %s",
                   sin_guardar.key(), alerta->estado_alerta,
                   qPrintable(momento(alerta->fecha_hora_cliente_UTC_alerta)),
                   qPrintable(momento(alerta->fecha_hora_cliente_LOCAL_alerta)),
                   qPrintable(alerta->estado_alerta == _ESTADO_ALERTA__ENTREGADA_A_SERVIDOR_ALERTA
                                  ? momento(alerta->fecha_hora_servidor_UTC_alerta)
                                  : QStringLiteral("-")),
                   qPrintable(momento(alerta->fecha_hora_cliente_alerta_entregada_a_Servidor_UTC)),
                   qPrintable(numeros.join(QLatin1String(", "))));
    }
    alertas_sin_guardar.clear();
}
