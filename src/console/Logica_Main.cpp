#include "Logica_Main.h"

#include "Datos_Tablas.h"
#include "Gestion_de_Bases_de_Datos.h"
#include "Gestion_de_Cifrado_Roreroro.h"
#include "Gestion_de_Fechas.h"
#include "NXA_Alerta_PC.h"
#include "NXA_Alerta_PC_Servidor_Alerta.h"
#include "Registro_Diagnostico.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <optional>
#include <utility>

using enum tipo_temporizador_main;

int Intervalo_Estado_Entregas(int veces_pedida_confirmacion)
{
    if (veces_pedida_confirmacion <= 3)
        return 60000;
    if (veces_pedida_confirmacion <= 6)
        return 300000;
    if (veces_pedida_confirmacion <= 10)
        return 600000;
    return 3600000;
}

// Los estados finales son los que, desde la versión 2 de la confirmación de entregas, llevan
// el momento de la entrega.
bool Estado_Entrega_Final(std::int16_t estado_ldalerta)
{
    return Estado_Lleva_Fecha(estado_ldalerta, 2);
}

namespace {

// Lo que se deja a la alerta real que está saliendo para llegar al servidor cuando la consola
// se cierra (fin de sesión, apagado, reinicio tras una actualización): después se le pide que
// termine. Los demás trabajadores terminan a la vez, así que el cierre sigue acabando a tiempo.
constexpr int _ESPERA_ALERTA_REAL_AL_CERRAR = 3000; // ms

bool Pendiente_de_Entrega(std::int16_t estado)
{
    return estado == _ESTADO_LDALERTA__PENDIENTE_AVISO || estado == _ESTADO_LDALERTA__INTENTANDO_AVISAR;
}

} // namespace

Logica_Main::Logica_Main(TF_Consultas_BD &bd, tipo_efectos_main &efectos, tipo_memo_info *memo,
                         tipo_shape_led *led, tipo_registros_main registros, tipo_reloj reloj,
                         tipo_fabrica_hilos fabrica)
    : bd(bd), efectos(efectos), memo(memo), led(led), registros(registros),
      reloj(reloj ? std::move(reloj) : [] { return QDateTime::currentDateTime(); }),
      fabrica(fabrica ? std::move(fabrica) : [](tipo_datos_conexion_alerta &datos) {
          return std::make_unique<tipo_hilo_conexion_alerta>(datos);
      })
{}

Logica_Main::~Logica_Main()
{
    Cerrar();
}

// ---------------------------------------------------------------- temporizadores

void Logica_Main::Apagar(tipo_temporizador_main t)
{
    T(t).activo = false;
}

// Como el intervalo de un temporizador en marcha: al cambiarlo, la cuenta vuelve a empezar.
void Logica_Main::Fijar_Intervalo(tipo_temporizador_main t, int intervalo)
{
    tipo_estado_temporizador &estado = T(t);
    if (estado.intervalo == intervalo)
        return;
    estado.intervalo = intervalo;
    if (estado.activo)
        ++estado.arranques;
}

// Pone el intervalo y lo enciende; si ya estaba encendido con ese intervalo, sigue su cuenta.
void Logica_Main::Encender(tipo_temporizador_main t, int intervalo)
{
    Fijar_Intervalo(t, intervalo);
    tipo_estado_temporizador &estado = T(t);
    if (!estado.activo) {
        estado.activo = true;
        ++estado.arranques;
    }
}

void Logica_Main::Log_Reenvio()
{
    efectos.Añadir_Log(QStringLiteral("próximo envío de alertas antiguas(segundos): ") +
                       QString::number(T(T_Envio_Alertas_Antiguas).intervalo / 1000));
}

void Logica_Main::Log_Estado_Entregas(bool arrancada)
{
    const tipo_estado_temporizador &t = T(T_Solicitar_Estado_Alertas_Entregadas);
    efectos.Añadir_Log(QStringLiteral("próxima solicitud de estado de entregas de alertas(segundos): ") +
                       (arrancada || !t.activo ? QStringLiteral("NO") : QString::number(t.intervalo / 1000)));
}

void Logica_Main::Log_Confirmaciones()
{
    const tipo_estado_temporizador &t = T(T_Solicitar_Confirmaciones);
    efectos.Añadir_Log(QStringLiteral("próximo solicitar confirmaciones(segundos): ") +
                       (t.activo ? QString::number(t.intervalo / 1000) : QStringLiteral("NO")));
}

// ---------------------------------------------------------------- trabajadores

bool Logica_Main::Datos_Cliente_Completos() const
{
    return !registros.cliente.nombre.isEmpty() && !registros.cliente.direccion.isEmpty() &&
           !registros.movil.numero_de_movil.numero_nacional.isEmpty();
}

// Un registro limpio para cada petición: nada de una conversación anterior puede leerse
// como respuesta de esta.
void Logica_Main::Preparar(tipo_conversacion &conversacion, std::int16_t tipo_de_solicitud)
{
    Liberar(conversacion);
    conversacion.datos = tipo_datos_conexion_alerta{};
    conversacion.datos.tipo_de_solicitud = tipo_de_solicitud;
    conversacion.datos.MemoInfo = memo;
    conversacion.datos.ShapeLed = led;
    conversacion.datos.numero_de_numeros = 0;
}

void Logica_Main::Arrancar(tipo_conversacion &conversacion)
{
    conversacion.hilo = fabrica(conversacion.datos);
    conversacion.numeracion = numeracion;
    // El resultado se toma en cuanto el trabajador acaba, sin esperar al temporizador de fin.
    QObject::connect(
        conversacion.hilo.get(), &QThread::finished, &contexto,
        [this, &conversacion] {
            if (!conversacion.Acabado())
                return; // ya tomado por otro camino
            Recoger(conversacion);
            efectos.Trabajador_Terminado();
        },
        Qt::QueuedConnection);
    conversacion.hilo->start();
}

void Logica_Main::Recoger(tipo_conversacion &conversacion)
{
    if (conversacion.Acabado())
        (this->*conversacion.fin)();
}

void Logica_Main::Liberar(tipo_conversacion &conversacion)
{
    if (!conversacion.hilo)
        return;
    conversacion.hilo->wait();
    conversacion.hilo.reset();
}

bool Logica_Main::Hay_Hilos() const
{
    return alerta_real.hilo || alertas_antiguas.hilo || estado_alertas.hilo || confirmaciones.hilo;
}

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
    respuestas_lote_guardadas = 0;
    Ultimo_Guardado();
    alertas_pendientes_de_confirmar_entregas.clear();
    alertas_antiguas_pendientes_de_enviar.clear();
    preguntas_adelantadas.clear();
    alertas_reales_en_reenvio.clear();
    for (tipo_estado_temporizador &t : temporizadores)
        t.activo = false;
}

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

// ---------------------------------------------------------------- ventana

void Logica_Main::FormCreate(bool preparar_alerta)
{
    registros.enviar_alertas.permitir_nueva_alerta_real = true;
    Numeracion_desde_Base();
    if (preparar_alerta)
        Preparar_Alerta();
    Reconstruir_Colas();
    // El servidor se comprueba en cuanto arranca, esté la consola a la vista o en la bandeja.
    Encender(T_Solicitar_Confirmaciones, _INTERVALO_CONFIRMACIONES_AL_MOSTRAR);
    if (registros.enviar_alertas.destinatarios_sin_verificar)
        efectos.Avisar_Usuario(QString::fromUtf8(_TEXTO_CELULARES_SIN_VERIFICAR));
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

void Logica_Main::Preparar_Alerta()
{
    bd.Preparar_Alerta(_NUMERO_MAXIMO_DE_NUMEROS);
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

bool Logica_Main::FormShow(bool lista_de_moviles_vacia)
{
    const bool mostrar_guia = lista_de_moviles_vacia;
    if (!mostrar_guia && venimos_de_fuera) {
        Encender(T_Solicitar_Confirmaciones, _INTERVALO_CONFIRMACIONES_AL_MOSTRAR);
        Log_Confirmaciones();
    }
    venimos_de_fuera = false;
    consola_abierta = reloj();
    return mostrar_guia;
}

void Logica_Main::Movil_Guardado()
{
    Apagar(T_Solicitar_Confirmaciones);
    Encender(T_Solicitar_Confirmaciones, _INTERVALO_CONFIRMACIONES_AL_MOSTRAR);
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
    // Las claves de la siguiente, ya con la alerta en camino.
    Reservar_Id_Alerta();
    Preparar_Alerta();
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
}

void Logica_Main::T_Permitir_Nueva_AlertaTimer()
{
    registros.enviar_alertas.permitir_nueva_alerta_real = true;
    Apagar(T_Permitir_Nueva_Alerta);
}

// ---------------------------------------------------------------- alertas antiguas

void Logica_Main::T_Envio_Alertas_AntiguasTimer()
{
    Recoger(alertas_antiguas);
    Guardar_Alertas_Sin_Guardar();
    if (alertas_antiguas.Libre() && respuestas_lote_guardadas == 0 && Datos_Cliente_Completos() &&
        !alertas_antiguas_pendientes_de_enviar.isEmpty()) {
        Preparar(alertas_antiguas, _TIPO_DE_SOLICITUD__ALERTAS_ANTIGUAS_NO_ENTREGADAS);
        alertas_antiguas.datos.alertas_pendientes = alertas_antiguas_pendientes_de_enviar;
        Arrancar(alertas_antiguas);
        Apagar(T_Envio_Alertas_Antiguas);
        Encender(T_Fin_Hilo_Envio_Alertas_Antiguas, _INTERVALO_FIN_HILO);
    }
    Fijar_Intervalo(T_Envio_Alertas_Antiguas, _INTERVALO_REENVIO);
    Log_Reenvio();
}

// Las respuestas de un lote se guardan por tandas: entre una y otra el bucle de mensajes atiende
// lo que llegue, también el cierre. Lo que el cierre deja sin guardar sigue con estado -1 en la
// base y sale en el lote del próximo arranque.
void Logica_Main::T_Fin_Hilo_Envio_Alertas_AntiguasTimer()
{
    if (!alertas_antiguas.Acabado())
        return;
    const tipo_datos_conexion_alerta &datos = alertas_antiguas.datos;
    if (De_Otra_Numeracion(alertas_antiguas)) {
        // Un lote de la numeración vieja: sus alertas ya no están en la base con esas claves.
        qCInfo(log_consola, "Respuesta a un lote de alertas de antes del re-registro: no se toma");
        Apagar(T_Fin_Hilo_Envio_Alertas_Antiguas);
        respuestas_lote_guardadas = 0;
        Liberar(alertas_antiguas);
        return;
    }
    if (!datos.entregada_a_servidor) {
        Apagar(T_Fin_Hilo_Envio_Alertas_Antiguas);
        Encender(T_Envio_Alertas_Antiguas, T(T_Envio_Alertas_Antiguas).intervalo);
        Liberar(alertas_antiguas);
        return;
    }
    QElapsedTimer tanda;
    tanda.start();
    while (respuestas_lote_guardadas < datos.alertas_pendientes.size()) {
        if (respuestas_lote_guardadas > 0 && tanda.elapsed() >= _TANDA_RESPUESTAS_LOTE) {
            Encender(T_Fin_Hilo_Envio_Alertas_Antiguas, 0);
            return;
        }
        const tipo_alertas_pendientes &enviada = datos.alertas_pendientes[respuestas_lote_guardadas++];
        tipo_alertas_pendientes entrada = enviada;
        entrada.alerta.fecha_hora_servidor_UTC_alerta = datos.fecha_hora_servidor_UTC_recepcion_alerta;
        entrada.alerta.fecha_hora_cliente_alerta_entregada_a_Servidor_UTC =
            datos.fecha_hora_cliente_alerta_entregada_a_Servidor_UTC;
        entrada.alerta.estado_alerta = _ESTADO_ALERTA__ENTREGADA_A_SERVIDOR_ALERTA;
        Guardar_Estado_Alerta(entrada.alerta);
        entrada.veces_pedida_confirmacion = 0;
        alertas_pendientes_de_confirmar_entregas.append(entrada);
        if (alertas_reales_en_reenvio.remove(entrada.alerta.id_alerta))
            preguntas_adelantadas.insert(entrada.alerta.id_alerta, 0);
        // Fuera de la cola de reenvío: la entrada de esta alerta (las que llegaron mientras el
        // trabajador hablaba se quedan).
        for (qsizetype i = 0; i < alertas_antiguas_pendientes_de_enviar.size(); ++i)
            if (alertas_antiguas_pendientes_de_enviar[i].alerta.id_alerta == enviada.alerta.id_alerta) {
                alertas_antiguas_pendientes_de_enviar.removeAt(i);
                break;
            }
    }
    Apagar(T_Fin_Hilo_Envio_Alertas_Antiguas);
    if (respuestas_lote_guardadas > 0)
        Preguntar_por_Nuevas();
    respuestas_lote_guardadas = 0;
    Liberar(alertas_antiguas);
    efectos.Conversacion_Terminada(datos);
}

// ---------------------------------------------------------------- estado de las entregas

void Logica_Main::T_Solicitar_Estado_Alertas_EntregadasTimer()
{
    Recoger(estado_alertas);
    Guardar_Alertas_Sin_Guardar();
    if (!estado_alertas.Libre() || !Datos_Cliente_Completos() ||
        alertas_pendientes_de_confirmar_entregas.isEmpty())
        return;
    Preparar(estado_alertas, _TIPO_DE_SOLICITUD__ESTADO_DE_ALERTAS_ENTREGADAS);
    ++posicion_tratada;
    if (posicion_tratada < 0 || posicion_tratada >= alertas_pendientes_de_confirmar_entregas.size())
        posicion_tratada = 0;
    // El trabajador pregunta solo por la primera.
    estado_alertas.datos.alertas_pendientes = {alertas_pendientes_de_confirmar_entregas[posicion_tratada]};
    Arrancar(estado_alertas);
    Apagar(T_Solicitar_Estado_Alertas_Entregadas);
    Encender(T_Fin_Hilo_Estado_de_Alertas_Entregadas, _INTERVALO_FIN_HILO);
    Log_Estado_Entregas(true);
}

void Logica_Main::T_Fin_Hilo_Estado_de_Alertas_EntregadasTimer()
{
    if (!estado_alertas.Acabado())
        return;
    Apagar(T_Fin_Hilo_Estado_de_Alertas_Entregadas);
    tipo_datos_conexion_alerta &datos = estado_alertas.datos;
    auto &cola = alertas_pendientes_de_confirmar_entregas;
    // Una pregunta adelantada, con respuesta o sin ella, queda hecha y no cuenta en la espera de
    // las siguientes; tras ellas la alerta sigue como cualquier otra.
    bool pregunta_adelantada = false;
    if (!datos.alertas_pendientes.isEmpty() && !De_Otra_Numeracion(estado_alertas)) {
        const auto adelantadas =
            preguntas_adelantadas.find(datos.alertas_pendientes.first().alerta.id_alerta);
        pregunta_adelantada =
            adelantadas != preguntas_adelantadas.end() && *adelantadas < _PREGUNTAS_ADELANTADAS;
        if (pregunta_adelantada)
            ++*adelantadas;
        else if (adelantadas != preguntas_adelantadas.end())
            preguntas_adelantadas.erase(adelantadas);
    }
    if (De_Otra_Numeracion(estado_alertas)) {
        qCInfo(log_consola, "Respuesta de estado de entregas de antes del re-registro: no se toma");
    } else if (datos.entregada_a_servidor && !datos.alertas_pendientes.isEmpty()) {
        // La entrada preguntada, por su alerta: mientras el trabajador hablaba otra alerta
        // pudo entrar en la cola y mover posicion_tratada.
        const std::int32_t id_alerta = datos.alertas_pendientes.first().alerta.id_alerta;
        qsizetype p = posicion_tratada;
        if (p < 0 || p >= cola.size() || cola[p].alerta.id_alerta != id_alerta)
            p = std::find_if(cola.cbegin(), cola.cend(),
                             [id_alerta](const tipo_alertas_pendientes &e) {
                                 return e.alerta.id_alerta == id_alerta;
                             }) -
                cola.cbegin();
        if (p < cola.size()) {
            tipo_alertas_pendientes &entrada = cola[p];
            int numero = 0;
            while (numero < entrada.numero_de_numeros) {
                const tipo_numeros &respuesta = datos.numeros[numero];
                tipo_al_ldalertas fila =
                    bd.Consulta_T_AL_LDAlertas(entrada.alerta.id_alerta, entrada.numeros[numero]);
                // Una posición que la respuesta no cubre no es una respuesta: la fila se queda como está.
                if (fila.id_ldalerta == -1 || !respuesta.contestado ||
                    respuesta.numero != entrada.numeros[numero]) {
                    ++numero;
                    continue;
                }
                const std::int16_t estado = respuesta.estado;
                Anotar_Entrega_Ultima(entrada.alerta.id_alerta, entrada.numeros[numero], estado);
                const bool quitar_linea = Estado_Entrega_Final(estado);
                const std::int64_t entrega =
                    quitar_linea ? respuesta.fecha_entrega_UTC : fila.fecha_hora_entrega_UTC;
                if (fila.estado_ldalerta != estado || fila.fecha_hora_entrega_UTC != entrega) {
                    fila.estado_ldalerta = estado;
                    fila.fecha_hora_entrega_UTC = entrega;
                    bd.Insertar_T_AL_LDAlertas(fila, true);
                }
                if (!quitar_linea) {
                    ++numero;
                    continue;
                }
                for (int i = numero; i + 1 < entrada.numero_de_numeros; ++i) {
                    entrada.numeros[i] = entrada.numeros[i + 1];
                    datos.numeros[i] = datos.numeros[i + 1];
                }
                entrada.numeros[--entrada.numero_de_numeros].clear();
            }
            if (entrada.numero_de_numeros == 0) {
                cola.removeAt(p);
                preguntas_adelantadas.remove(id_alerta);
            } else if (!pregunta_adelantada) {
                ++entrada.veces_pedida_confirmacion;
            }
        }
        if (!cola.isEmpty()) {
            qsizetype proxima_posicion = 0;
            for (qsizetype i = 1; i < cola.size(); ++i)
                if (cola[i].veces_pedida_confirmacion < cola[proxima_posicion].veces_pedida_confirmacion)
                    proxima_posicion = i;
            Encender(T_Solicitar_Estado_Alertas_Entregadas,
                     Intervalo_Estado_Entregas(cola[proxima_posicion].veces_pedida_confirmacion));
            posicion_tratada = static_cast<std::int16_t>(proxima_posicion - 1);
        }
    } else {
        Encender(T_Solicitar_Estado_Alertas_Entregadas, 60000);
    }
    Programar_Pregunta_Adelantada();
    if (T(T_Solicitar_Estado_Alertas_Entregadas).activo)
        Log_Estado_Entregas(false);
    Liberar(estado_alertas);
    efectos.Conversacion_Terminada(datos);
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

bool Logica_Main::Programar_Pregunta_Adelantada()
{
    // La más reciente primero: la alerta que se acaba de pulsar es la que importa.
    const auto &cola = alertas_pendientes_de_confirmar_entregas;
    for (qsizetype p = cola.size() - 1; p >= 0; --p) {
        const int hechas = preguntas_adelantadas.value(cola[p].alerta.id_alerta, -1);
        if (hechas < 0)
            continue;
        // El tiempo que va de la pregunta anterior (o de la respuesta del servidor) a esta.
        const int espera =
            _PREGUNTAS_ALERTA_REAL[hechas] - (hechas > 0 ? _PREGUNTAS_ALERTA_REAL[hechas - 1] : 0);
        Encender(T_Solicitar_Estado_Alertas_Entregadas, espera);
        posicion_tratada = static_cast<std::int16_t>(p - 1);
        return true;
    }
    return false;
}

void Logica_Main::Preguntar_por_Nuevas()
{
    Apagar(T_Solicitar_Estado_Alertas_Entregadas);
    if (Programar_Pregunta_Adelantada())
        return;
    posicion_tratada = static_cast<std::int16_t>(alertas_pendientes_de_confirmar_entregas.size() - 2);
    Encender(T_Solicitar_Estado_Alertas_Entregadas, _PREGUNTAS_ALERTA_REAL.back());
}

// ---------------------------------------------------------------- aceptación de alertas

void Logica_Main::T_Solicitar_ConfirmacionesTimer()
{
    Recoger(confirmaciones);
    const bool datos = !registros.movil.numero_de_movil.numero_completo.isEmpty() &&
                       !registros.cliente.nombre.isEmpty() && !registros.cliente.direccion.isEmpty();
    if (confirmaciones.Libre() && datos && !efectos.Editando_Moviles()) {
        Preparar(confirmaciones, _TIPO_DE_SOLICITUD__CONFIRMACION_DE_ACEPTACION_DE_ALERTAS);
        tipo_datos_conexion_alerta &registro = confirmaciones.datos;
        {
            tipo_consulta_bd consulta(bd.Conexion());
            if (Ejecutar_Sentencia(
                    consulta, QStringLiteral("SELECT * FROM AL_Moviles_a_Llamar ORDER BY id_movil_a_llamar")))
                while (registro.numero_de_numeros < _NUMERO_MAXIMO_DE_NUMEROS && consulta.consulta.next()) {
                    tipo_al_moviles_a_llamar movil;
                    if (!Cargar_Valores_en_Registro(_TABLA_AL_MOVILES_A_LLAMAR, movil, consulta.consulta,
                                                    QString(), false))
                        continue;
                    tipo_numeros &entrada = registro.numeros[registro.numero_de_numeros++];
                    entrada.id_movil = movil.id_movil_a_llamar;
                    entrada.propietario = movil.propietario;
                    entrada.numero = movil.movil;
                    entrada.estado = movil.acepta_alertas;
                }
            consulta.consulta.finish();
            bd.Conexion().Commit();
        }
        // También sin móviles: la pregunta comprueba el servidor y no cambia nada en él.
        Arrancar(confirmaciones);
        Encender(T_Fin_Hilo_Confirmaciones, _INTERVALO_FIN_HILO);
        Apagar(T_Solicitar_Confirmaciones);
    } else {
        Fijar_Intervalo(T_Solicitar_Confirmaciones, _INTERVALO_CONFIRMACIONES_TRAS_FALLO);
    }
    Log_Confirmaciones();
}

void Logica_Main::T_Fin_Hilo_ConfirmacionesTimer()
{
    if (!confirmaciones.Acabado())
        return;
    Apagar(T_Fin_Hilo_Confirmaciones);
    const tipo_datos_conexion_alerta &datos = confirmaciones.datos;
    const int numeros = std::clamp<int>(datos.numero_de_numeros, 0, _NUMERO_MAXIMO_DE_NUMEROS);
    for (int i = 0; i < numeros; ++i) {
        tipo_al_moviles_a_llamar movil = bd.Consulta_T_AL_Moviles_a_Llamar(datos.numeros[i].id_movil);
        if (movil.id_movil_a_llamar == -1 || movil.acepta_alertas == datos.numeros[i].estado)
            continue;
        movil.acepta_alertas = datos.numeros[i].estado;
        bd.Insertar_T_AL_Moviles_a_Llamar(movil, true);
    }
    if (!efectos.Editando_Moviles())
        efectos.Refrescar_Moviles();
    Liberar(confirmaciones);
    efectos.Conversacion_Terminada(datos);
    // Contestada: la próxima comprobación en reposo, también en la bandeja.
    if (datos.entregada_a_servidor) {
        Encender(T_Solicitar_Confirmaciones, _INTERVALO_CONFIRMACIONES);
    } else {
        Encender(T_Solicitar_Confirmaciones, _INTERVALO_CONFIRMACIONES_TRAS_FALLO);
    }
    Log_Confirmaciones();
}

// ---------------------------------------------------------------- estado de la alarma

void Anotar_Conversacion(tipo_servidores_estado &servidores, const tipo_datos_conexion_alerta &datos)
{
    for (std::size_t i = 0; i < servidores.direcciones.size(); ++i)
        switch (datos.estado_direcciones[i]) {
        case tipo_estado_direccion::valida:
            servidores.direcciones[i] = tipo_direccion_estado::Responde;
            break;
        case tipo_estado_direccion::fallida:
            servidores.direcciones[i] = tipo_direccion_estado::No_Responde;
            break;
        case tipo_estado_direccion::sin_probar:
            break;
        }
    const bool alerta = datos.tipo_de_solicitud == _TIPO_DE_SOLICITUD__ALERTA_REAL ||
                        datos.tipo_de_solicitud == _TIPO_DE_SOLICITUD__ALERTA_DE_PRUEBA;
    if (alerta && datos.entregada_a_servidor)
        servidores.fecha_rechazada = datos.fecha_hora_servidor_UTC_recepcion_alerta == 0;
}

Logica_Main::tipo_cuenta_moviles Logica_Main::Contar_Moviles()
{
    auto &guardado = recuento_guardado;
    if (guardado.al_dia && guardado.cambios == bd.Cambios_Moviles() &&
        guardado.añadido == vg_añadido_a_cadena_para_hash)
        return guardado.cuenta;
    const std::uint64_t fallos = bd.Conexion().Sentencias_Fallidas();
    guardado.cambios = bd.Cambios_Moviles();
    guardado.añadido = vg_añadido_a_cadena_para_hash;
    const tipo_recuento_moviles recuento = Contar_Moviles_a_Llamar(bd);
    bd.Conexion().Commit();
    guardado.cuenta = {recuento.reciben, recuento.filas - recuento.verificadas, recuento.pendientes};
    // También la confirmación con que acaba: lo leído vale si es lo confirmado.
    guardado.al_dia = bd.Conexion().Sentencias_Fallidas() == fallos;
    return guardado.cuenta;
}

// ---------------------------------------------------------------- reconstrucción al arrancar

// Las alertas de la consulta de AL_Alertas con AL_LDAlertas (columnas renombradas por
// tabla), una entrada por alerta con los móviles de sus filas de entrega válidas. Las
// alertas dañadas se saltan y las que se quedan sin números no entran.
tipo_vector_alertas_pendientes Logica_Main::Leer_Alertas(const QString &union_y_condicion)
{
    const QString sql =
        QStringLiteral("SELECT ") + Crear_Cadena_Campos_para_Consulta_Renombrando(_TABLA_AL_ALERTAS, {}, {}) +
        QLatin1Char(',') + Crear_Cadena_Campos_para_Consulta_Renombrando(_TABLA_AL_LDALERTAS, {}, {}) +
        QStringLiteral(" FROM AL_Alertas ") + union_y_condicion +
        QStringLiteral(" ORDER BY AL_Alertas.id_alerta, AL_LDAlertas.movil");
    tipo_vector_alertas_pendientes cola;
    tipo_consulta_bd consulta(bd.Conexion());
    if (Ejecutar_Sentencia(consulta, sql)) {
        bool hay_entrada = false;
        tipo_alertas_pendientes entrada;
        const auto cerrar_entrada = [&] {
            if (hay_entrada && entrada.numero_de_numeros > 0)
                cola.append(entrada);
            hay_entrada = false;
        };
        while (consulta.consulta.next()) {
            tipo_al_alertas alerta;
            if (!Cargar_Valores_en_Registro(_TABLA_AL_ALERTAS, alerta, consulta.consulta, QString(), true))
                continue;
            if (!hay_entrada || entrada.alerta.id_alerta != alerta.id_alerta) {
                cerrar_entrada();
                entrada = tipo_alertas_pendientes{};
                entrada.alerta = alerta;
                hay_entrada = true;
            }
            tipo_al_ldalertas ldalerta;
            if (Cargar_Valores_en_Registro(_TABLA_AL_LDALERTAS, ldalerta, consulta.consulta, QString(),
                                           true) &&
                entrada.numero_de_numeros < _NUMERO_MAXIMO_DE_NUMEROS)
                entrada.numeros[entrada.numero_de_numeros++] = ldalerta.movil;
        }
        cerrar_entrada();
    }
    consulta.consulta.finish();
    return cola;
}

void Logica_Main::Reconstruir_Colas()
{
    alertas_antiguas_pendientes_de_enviar =
        Leer_Alertas(QStringLiteral("LEFT JOIN AL_LDAlertas ON AL_LDAlertas.id_alerta = AL_Alertas.id_alerta "
                                    "WHERE AL_Alertas.estado_alerta = -1"));
    if (!alertas_antiguas_pendientes_de_enviar.isEmpty()) {
        Encender(T_Envio_Alertas_Antiguas, _INTERVALO_REENVIO_AL_ARRANCAR);
        Log_Reenvio();
    }
    alertas_pendientes_de_confirmar_entregas = Leer_Alertas(
        QStringLiteral("JOIN AL_LDAlertas ON AL_LDAlertas.id_alerta = AL_Alertas.id_alerta "
                       "WHERE AL_Alertas.estado_alerta = 1 AND AL_LDAlertas.estado_ldalerta IN (-1, 2)"));
    for (tipo_alertas_pendientes &entrada : alertas_pendientes_de_confirmar_entregas)
        entrada.veces_pedida_confirmacion = _VECES_PEDIDA_CONFIRMACION_AL_ARRANCAR;
    // Las dos lecturas van en una transacción: cada una que empieza escribe la cabecera de la
    // base, y con las escrituras forzadas eso es una escritura síncrona más antes de la ventana.
    bd.Conexion().Commit();
    posicion_tratada = -1;
    if (!alertas_pendientes_de_confirmar_entregas.isEmpty()) {
        Encender(T_Solicitar_Estado_Alertas_Entregadas, _INTERVALO_ESTADO_ENTREGAS_AL_ARRANCAR);
        Log_Estado_Entregas(false);
    }
}
