// La alerta real: la pulsación, su guardado (también el de las enviadas sin poder guardarse),
// la respuesta del servidor y el acuse de la última alerta.

#include "Logica_Main.h"

#include "Gestion_de_Fechas.h"
#include "NXA_Alerta_PC.h"
#include "NXA_Alerta_PC_Servidor_Alerta.h"
#include "Registro_Diagnostico.h"

#include <QDeadlineTimer>

#include <algorithm>

using enum tipo_temporizador_main;

namespace {

// Lo que se espera al trabajador que adelanta lo que paga el primero (unos milisegundos).
constexpr int _ESPERA_CALENTAMIENTO = 100; // ms

bool Pendiente_de_Entrega(std::int16_t estado)
{
    return estado == _ESTADO_LDALERTA__PENDIENTE_AVISO || estado == _ESTADO_LDALERTA__INTENTANDO_AVISAR;
}

} // namespace

// ---------------------------------------------------------------- guardar alertas

bool Logica_Main::Guardar_Alerta(tipo_al_alertas &alerta, std::vector<tipo_al_ldalertas> &ldalertas,
                                 bool otra_vez)
{
    if (!(otra_vez ? bd.Volver_a_Guardar_T_AL_Alertas_con_LDAlertas(alerta, ldalertas)
                   : bd.Insertar_T_AL_Alertas_con_LDAlertas(alerta, ldalertas)))
        return false;
    ultimo_id_alerta = std::max(ultimo_id_alerta, alerta.id_alerta);
    return true;
}

// Guarda el estado de una alerta de las colas; la que se envió sin poder guardarse se guarda
// entera, con sus filas de entrega, o solo su estado si su primera escritura sí llegó.
void Logica_Main::Guardar_Estado_Alerta(tipo_al_alertas &alerta)
{
    const auto sin_guardar = alertas_sin_guardar.find(alerta.id_alerta);
    if (sin_guardar == alertas_sin_guardar.end()) {
        bd.Insertar_T_AL_Alertas(alerta, true);
        return;
    }
    if (Guardar_Alerta(alerta, sin_guardar.value(), true)) {
        qCInfo(log_consola, "La alerta %d, enviada sin poder guardarse, ya está en la base de datos",
               alerta.id_alerta);
        alertas_sin_guardar.erase(sin_guardar);
    }
}

// Otro intento con las alertas enviadas que no se pudieron guardar, en el estado que
// tienen en su cola.
void Logica_Main::Guardar_Alertas_Sin_Guardar()
{
    if (alertas_sin_guardar.isEmpty())
        return;
    for (auto *cola : {&alertas_antiguas_pendientes_de_enviar, &alertas_pendientes_de_confirmar_entregas})
        for (tipo_alertas_pendientes &entrada : *cola)
            if (alertas_sin_guardar.contains(entrada.alerta.id_alerta))
                Guardar_Estado_Alerta(entrada.alerta);
}

void Logica_Main::Preparar_Alerta()
{
    // El trabajador que no habla con nadie va a la vez que la base. Si tarda más de lo que se le
    // espera, sigue solo: nada de la alerta depende de él.
    const bool calentar = !calentamiento;
    if (calentar) {
        calentamiento = std::make_unique<tipo_hilo_calentamiento>();
        calentamiento->start();
    }
    bd.Preparar_Alerta(_NUMERO_MAXIMO_DE_NUMEROS);
    if (calentar)
        calentamiento->wait(QDeadlineTimer(_ESPERA_CALENTAMIENTO));
}

// ---------------------------------------------------------------- alerta real

tipo_resultado_alerta Logica_Main::L_AlertaClick()
{
    if (!registros.enviar_alertas.permitir_nueva_alerta_real)
        return tipo_resultado_alerta::Bloqueada;
    const bool datos_completos = Datos_Cliente_Completos();
    // Lo de la alerta anterior se toma antes de que esta ocupe su lugar.
    Recoger(alerta_real);
    if (datos_completos && !alerta_real.Libre())
        return tipo_resultado_alerta::Bloqueada;

    // La alerta, con la hora local tomada una vez.
    const QDateTime ahora = reloj();
    tipo_al_alertas alerta;
    alerta.id_alerta = 0;
    alerta.nombre = registros.cliente.nombre;
    alerta.direccion = registros.cliente.direccion;
    alerta.fecha_hora_cliente_UTC_alerta = Fecha_Hora_UTC(ahora).toSecsSinceEpoch();
    alerta.fecha_hora_cliente_LOCAL_alerta =
        QDateTime(ahora.date(), ahora.time(), Qt::UTC).toSecsSinceEpoch();
    alerta.fecha_hora_cliente_alerta_entregada_a_Servidor_UTC = 0;
    alerta.fecha_hora_servidor_UTC_alerta = alerta.fecha_hora_cliente_UTC_alerta;
    alerta.estado_alerta = _ESTADO_ALERTA__NO_ENTREGADA_A_SERVIDOR_ALERTA;
    alerta.resultado_alerta = 0;

    if (!datos_completos) {
        // Sin nombre, dirección o número del PC la alerta solo se anota. No toca alerta_activa:
        // el trabajador de la anterior puede no haber acabado todavía.
        if (bd.Insertar_T_AL_Alertas(alerta, true))
            ultimo_id_alerta = std::max(ultimo_id_alerta, alerta.id_alerta);
        registros.enviar_alertas.permitir_nueva_alerta_real = false;
        Encender(T_Permitir_Nueva_Alerta, _TIEMPO_ENTRE_ALERTAS_REALES);
        // Sin el número del PC, el del registro, no hay identidad con que enviarla.
        return registros.movil.numero_de_movil.numero_nacional.isEmpty()
                   ? tipo_resultado_alerta::Sin_Registrar
                   : tipo_resultado_alerta::Anotada_sin_Enviar;
    }
    alerta_activa = alerta;
    alerta_activa.id_alerta = Tomar_Id_Alerta();
    ldalerta_activa.clear();

    Preparar(alerta_real, _TIPO_DE_SOLICITUD__ALERTA_REAL);
    tipo_datos_conexion_alerta &datos = alerta_real.datos;
    // Los destinatarios, ya comprobados, de la lista en memoria del módulo de base de datos.
    for (const tipo_al_moviles_a_llamar &movil : bd.Destinatarios_Alerta()) {
        if (datos.numero_de_numeros >= _NUMERO_MAXIMO_DE_NUMEROS)
            break;
        tipo_numeros &entrada = datos.numeros[datos.numero_de_numeros++];
        entrada.id_movil = movil.id_movil_a_llamar;
        entrada.propietario = movil.propietario;
        entrada.numero = movil.movil;
        entrada.estado = _ESTADO_LDALERTA__PENDIENTE_AVISO;
    }
    for (int n = 0; n < datos.numero_de_numeros; ++n) {
        tipo_al_ldalertas ldalerta;
        ldalerta.id_ldalerta = 0;
        ldalerta.propietario = datos.numeros[n].propietario;
        ldalerta.movil = datos.numeros[n].numero;
        ldalerta.fecha_hora_entrega_UTC = 0;
        ldalerta.estado_ldalerta = _ESTADO_LDALERTA__PENDIENTE_AVISO;
        ldalerta_activa.push_back(ldalerta);
    }

    // Una alerta que no se puede guardar sale igual, con su clave, y se queda en memoria hasta
    // que se pueda guardar.
    alerta_activa_sin_guardar = !Guardar_Alerta(alerta_activa, ldalerta_activa);
    if (alerta_activa_sin_guardar) {
        for (tipo_al_ldalertas &ldalerta : ldalerta_activa)
            ldalerta.id_alerta = alerta_activa.id_alerta;
        qCCritical(log_consola,
                   "No se ha podido guardar la alerta; se envía con la clave %d y se guardará en cuanto "
                   "la base de datos responda",
                   alerta_activa.id_alerta);
    }

    datos.id_alerta_en_PC = alerta_activa.id_alerta;
    datos.fecha_hora_cliente_UTC_alerta = alerta_activa.fecha_hora_cliente_UTC_alerta;
    datos.fecha_hora_cliente_LOCAL_alerta = alerta_activa.fecha_hora_cliente_LOCAL_alerta;
    Arrancar(alerta_real);
    Encender(T_Fin_Hilo_Alerta, _INTERVALO_FIN_HILO);

    registros.enviar_alertas.permitir_nueva_alerta_real = false;
    Encender(T_Permitir_Nueva_Alerta, _TIEMPO_ENTRE_ALERTAS_REALES);

    // La nueva última alerta real: su acuse empieza de cero.
    ultima_alerta = {};
    ultima_alerta.hay = true;
    ultima_alerta.momento = ahora;
    id_ultima_alerta = alerta_activa.id_alerta;
    entregas_ultima_alerta.clear();
    for (const tipo_al_ldalertas &ldalerta : ldalerta_activa)
        entregas_ultima_alerta.insert(ldalerta.movil, ldalerta.estado_ldalerta);
    ultima_alerta.moviles = int(entregas_ultima_alerta.size());

    const QString &impresora = registros.configuracion.nombre_impresora_POS;
    if (!impresora.isEmpty() && impresora != QLatin1String(_SIN_IMPRESORA_POS))
        efectos.Abrir_Cajon(impresora);
    // Ya ha salido; que el usuario sepa que no llegará a nadie.
    if (datos.numero_de_numeros == 0) {
        qCCritical(log_consola, "La alerta %d ha salido sin ningún celular", alerta_activa.id_alerta);
        efectos.Avisar_Usuario(QString::fromUtf8(_TEXTO_ALERTA_SIN_CELULARES));
    }
    return tipo_resultado_alerta::Lanzada;
}

void Logica_Main::T_Fin_Hilo_AlertaTimer()
{
    if (!alerta_real.Acabado())
        return;
    const tipo_datos_conexion_alerta &datos = alerta_real.datos;
    if (alerta_activa_sin_guardar) {
        alertas_sin_guardar.insert(alerta_activa.id_alerta, ldalerta_activa);
        alerta_activa_sin_guardar = false;
    }
    const bool sin_guardar = alertas_sin_guardar.contains(alerta_activa.id_alerta);
    const bool aceptada = datos.entregada_a_servidor && datos.fecha_hora_servidor_UTC_recepcion_alerta != 0;
    if (De_Otra_Numeracion(alerta_real) && !sin_guardar) {
        // Guardada antes del re-registro: la base ya la tiene en la numeración nueva, y de ahí la
        // toman las colas.
        qCInfo(log_consola, "Respuesta a la alerta %d de antes del re-registro: no se toma",
               alerta_activa.id_alerta);
    } else if (aceptada) {
        alerta_activa.fecha_hora_servidor_UTC_alerta = datos.fecha_hora_servidor_UTC_recepcion_alerta;
        alerta_activa.fecha_hora_cliente_alerta_entregada_a_Servidor_UTC =
            datos.fecha_hora_cliente_alerta_entregada_a_Servidor_UTC;
        alerta_activa.estado_alerta = _ESTADO_ALERTA__ENTREGADA_A_SERVIDOR_ALERTA;
        Guardar_Estado_Alerta(alerta_activa);
        tipo_alertas_pendientes entrada;
        entrada.alerta = alerta_activa;
        const int numeros = std::min<int>(datos.numero_de_numeros, int(ldalerta_activa.size()));
        for (int i = 0; i < numeros; ++i) {
            Anotar_Entrega_Ultima(alerta_activa.id_alerta, ldalerta_activa[i].movil, datos.numeros[i].estado);
            if (Pendiente_de_Entrega(datos.numeros[i].estado))
                entrada.numeros[entrada.numero_de_numeros++] = ldalerta_activa[i].movil;
        }
        entrada.veces_pedida_confirmacion = 0;
        alertas_pendientes_de_confirmar_entregas.append(entrada);
        preguntas_adelantadas.insert(entrada.alerta.id_alerta, 0);
        Preguntar_por_Nuevas();
    } else if (!datos.entregada_a_servidor || sin_guardar) {
        // Sin respuesta válida (o rechazada por su fecha sin estar en la base, que es de donde
        // se recogería al volver a arrancar): al lote de alertas antiguas.
        tipo_alertas_pendientes entrada;
        entrada.alerta = alerta_activa;
        entrada.numero_de_numeros =
            std::clamp<std::int16_t>(datos.numero_de_numeros, 0, _NUMERO_MAXIMO_DE_NUMEROS);
        for (int i = 0; i < entrada.numero_de_numeros; ++i)
            entrada.numeros[i] = datos.numeros[i].numero;
        if (De_Otra_Numeracion(alerta_real))
            Renumerar_Sin_Guardar(entrada);
        alertas_reales_en_reenvio.insert(entrada.alerta.id_alerta);
        alertas_antiguas_pendientes_de_enviar.append(entrada);
        Encender(T_Envio_Alertas_Antiguas, _INTERVALO_REENVIO_TRAS_FALLO);
        Log_Reenvio();
    }
    // Rechazada por su fecha (3205): queda con estado -1 en la base y sale con las antiguas
    // en el próximo arranque.
    Apagar(T_Fin_Hilo_Alerta);
    Liberar(alerta_real);
    efectos.Conversacion_Terminada(datos);
    // Las claves y las sentencias de la siguiente, cuando esta ya ha salido: mientras el
    // trabajador conecta y envía, el hilo principal no escribe en el disco ni le quita
    // procesador. La siguiente alerta no llega antes de un minuto, y si llegara sin ellas las
    // tomaría ella misma.
    Reservar_Id_Alerta();
    Preparar_Alerta();
}

void Logica_Main::T_Permitir_Nueva_AlertaTimer()
{
    registros.enviar_alertas.permitir_nueva_alerta_real = true;
    Apagar(T_Permitir_Nueva_Alerta);
}

void Logica_Main::Anotar_Entrega_Ultima(std::int32_t id_alerta, const QString &movil, std::int16_t estado)
{
    const auto entrega = entregas_ultima_alerta.find(movil);
    if (id_alerta != id_ultima_alerta || entrega == entregas_ultima_alerta.end() || *entrega == estado)
        return;
    *entrega = estado;
    ultima_alerta.finales = 0;
    ultima_alerta.avisados = 0;
    for (const std::int16_t e : std::as_const(entregas_ultima_alerta)) {
        ultima_alerta.finales += Estado_Entrega_Final(e);
        ultima_alerta.avisados += e == _ESTADO_LDALERTA__AVISADO || e == _ESTADO_LDALERTA__AVISADO_TARDE;
    }
    if (ultima_alerta.avisados > 0 && !ultima_alerta.primer_aviso.isValid())
        ultima_alerta.primer_aviso = reloj();
    if (ultima_alerta.finales >= ultima_alerta.moviles && !ultima_alerta.todos_finales.isValid())
        ultima_alerta.todos_finales = reloj();
}

tipo_estado_acuse Logica_Main::Acuse(bool mostrar_recibida) const
{
    return Evaluar_Acuse({ultima_alerta, mostrar_recibida, consola_abierta, reloj()});
}
