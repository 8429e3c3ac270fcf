/*
 * Runs the periodic alert update and on-demand list requests from the main thread. The work is
 * done by worker objects made by an injectable factory, and logical timers poll them instead of
 * blocking. When t_temporizador fires, a worker starts over datos_actualizaciones_alerta and
 * t_fin_actualizaciones polls until it finishes. The result then sets the next interval, and
 * received ads go to efectos.Asignar_Anuncio. After a new version is installed, no more updates
 * are scheduled, and the same poll waits for no visible window, alert or follow-up before asking
 * once to hand over. List requests keep a retry count and report their end through efectos
 * callbacks.
 */
#include "Logica_Main_Actualizaciones_Alerta.h"

#include "Consultas_BD.h"
#include "Convertir_Stream_a_Texto_Alertas.h"
#include "Formulario_Configuracion.h"
#include "Registro_Diagnostico.h"

#include <QLocale>

namespace {

// The default worker runs a thread over the logic's own data, held by reference. That data must
// not be refilled while the thread runs, which is why each launch first checks Terminado.
class tipo_trabajador_hilo final : public tipo_trabajador_actualizaciones {
public:
    tipo_trabajador_hilo(TF_Consultas_BD &consultas, tipo_datos_actualizaciones_alerta &datos)
        : datos(datos), hilo(consultas, datos)
    {}
    void Arrancar() override { hilo.start(); }
    bool Terminado() const override { return hilo.isFinished(); }
    const tipo_datos_actualizaciones_alerta &Datos() const override { return datos; }

private:
    tipo_datos_actualizaciones_alerta &datos;
    tipo_hilo_Actualizaciones_Alerta hilo; // su destructor pide terminar y espera
};

} // namespace

std::unique_ptr<tipo_trabajador_actualizaciones>
Crear_Hilo_Actualizaciones_Alerta(TF_Consultas_BD &consultas, tipo_datos_actualizaciones_alerta &datos)
{
    return std::make_unique<tipo_trabajador_hilo>(consultas, datos);
}

tipo_logica_main_actualizaciones_alerta::tipo_logica_main_actualizaciones_alerta(
    TF_Consultas_BD &consultas, tipo_configuracion_alarma_pc &configuracion, QString ruta_y_nombre_aplicacion,
    tipo_memo_info *memo, tipo_shape_led *led, tipo_efectos_actualizaciones efectos,
    tipo_fabrica_trabajador_actualizaciones fabrica, std::function<QDateTime()> reloj)
    : consultas(consultas), configuracion(configuracion),
      ruta_y_nombre_aplicacion(std::move(ruta_y_nombre_aplicacion)), memo(memo), led(led),
      efectos(std::move(efectos)), fabrica(std::move(fabrica)), reloj(std::move(reloj))
{
    Programar_Siguiente(_INTERVALO_PRIMERA_ACTUALIZACION);
}

// The workers are released in the destructor body, before any member is destroyed. Each one
// therefore waits for its thread while the data the thread uses still exists.
tipo_logica_main_actualizaciones_alerta::~tipo_logica_main_actualizaciones_alerta()
{
    Hilo_Actualizaciones_Alerta.reset();
    Hilo_Solicitud_Listados.reset();
}

void tipo_logica_main_actualizaciones_alerta::Añadir_Log(const QString &texto)
{
    // With no memo, or a hidden memo, nothing is written and the clock is not read. Empty text
    // adds a blank line with no timestamp.
    if (memo == nullptr || !memo->Visible())
        return;
    if (texto.isEmpty()) {
        memo->Añadir_Linea(QString());
        return;
    }
    // La hora local se escribe como la lectura del reloj local contada desde 1970.
    const QDateTime ahora = reloj();
    // For example, an offset of 3600 adds one hour to the UTC seconds before formatting.
    memo->Añadir_Linea(
        Texto_Momento_Regional(ahora.toSecsSinceEpoch() + ahora.offsetFromUtc(), QLocale::system()) +
        QStringLiteral("=> ") + texto);
}

void tipo_logica_main_actualizaciones_alerta::Programar_Siguiente(int intervalo)
{
    t_temporizador.Iniciar(intervalo);
    // The interval is logged in whole seconds, truncated; for example, 1500 ms is logged as 1.
    Añadir_Log(QStringLiteral("próximo actualizar alerta(segundos): ") + QString::number(intervalo / 1000));
}

void tipo_logica_main_actualizaciones_alerta::Lanzar_Actualizacion()
{
    // This only brings forward a launch that is already waiting. While a worker runs the timer is
    // stopped, and after an install it is never restarted, so the request is ignored then.
    if (t_temporizador.activo)
        t_temporizador.Iniciar(_INTERVALO_PRIMERA_ACTUALIZACION);
}

void tipo_logica_main_actualizaciones_alerta::T_Temporizador_Hilo_Actualizaciones_AlertaTimer()
{
    // A worker that is still running keeps its shared data. The launch is retried later instead of
    // overwriting that data.
    if (Hilo_Actualizaciones_Alerta != nullptr && !Hilo_Actualizaciones_Alerta->Terminado()) {
        Programar_Siguiente(_INTERVALO_ACTUALIZACION_TRABAJADOR_EN_MARCHA);
        return;
    }
    Hilo_Actualizaciones_Alerta.reset();
    // Fields are reset before each run so values from the previous run do not carry over.
    datos_actualizaciones_alerta.tipo_de_solicitud = _TIPO_DE_SOLICITUD__ACTUALIZACION_ALERTA;
    datos_actualizaciones_alerta.ruta_y_nombre_aplicacion = ruta_y_nombre_aplicacion;
    datos_actualizaciones_alerta.numero_de_moviles = 0;
    datos_actualizaciones_alerta.nuevo_id_alerta_PC_maximo = -1;
    datos_actualizaciones_alerta.MemoInfo = memo;
    datos_actualizaciones_alerta.ShapeLed = led;
    Hilo_Actualizaciones_Alerta = fabrica(consultas, datos_actualizaciones_alerta);
    Hilo_Actualizaciones_Alerta->Arrancar();
    // The launch timer stops while the worker runs, and the next launch is scheduled only when the
    // poll sees it finish.
    t_temporizador.Parar();
    t_fin_actualizaciones.Iniciar(_INTERVALO_FIN_HILO_ACTUALIZACIONES);
}

void tipo_logica_main_actualizaciones_alerta::T_Fin_Hilo_Actualizaciones_AlertaTimer()
{
    if (Hilo_Actualizaciones_Alerta != nullptr) {
        if (!Hilo_Actualizaciones_Alerta->Terminado())
            return;
        const tipo_datos_actualizaciones_alerta resultado = Hilo_Actualizaciones_Alerta->Datos();
        Hilo_Actualizaciones_Alerta.reset();
        // An installed version takes precedence and schedules nothing further. Otherwise, no
        // delivery, rejection and success each choose their own interval. Ads are handed on
        // whenever the result was delivered and not rejected, even after an install.
        if (configuracion.reiniciar_alerta) {
            actualizacion_instalada = true;
            qCInfo(log_actualizaciones,
                   "Versión nueva instalada: no se programan más actualizaciones; arranca en cuanto la "
                   "consola no esté a la vista y ninguna alerta esté en camino");
        } else if (!resultado.entregada_a_servidor) {
            Programar_Siguiente(_INTERVALO_ACTUALIZACION_SIN_CONEXION);
        } else if (resultado.rechazado) {
            Programar_Siguiente(_INTERVALO_ACTUALIZACION_RECHAZADA);
        } else {
            Programar_Siguiente(_INTERVALO_ACTUALIZACION);
        }
        if (resultado.entregada_a_servidor && !resultado.rechazado)
            Entregar_Anuncios(resultado);
    }
    // Sin versión instalada, o con el paso ya pedido (una sola vez), no hay nada que esperar.
    if (!actualizacion_instalada || relevo_pedido) {
        t_fin_actualizaciones.Parar();
        return;
    }
    // Tras instalar una versión, el temporizador sigue mientras alguien puede estar usando una
    // ventana o mientras una alerta o su seguimiento no han acabado: cerrar los cortaría.
    const auto si = [](const std::function<bool()> &pregunta) { return pregunta && pregunta(); };
    if (si(efectos.Alguna_Ventana_Visible) || si(efectos.Alerta_en_Camino) ||
        si(efectos.Seguimiento_Pendiente))
        return;
    t_fin_actualizaciones.Parar();
    // The flag is set before the callback, so any later tick stops at the check above and the
    // handover is asked for only once.
    relevo_pedido = true;
    qCInfo(log_actualizaciones, "Ninguna ventana a la vista ni alerta en camino: el programa se cierra para "
                                "dar paso a la versión nueva");
    if (efectos.Dar_Paso_Version_Nueva)
        efectos.Dar_Paso_Version_Nueva();
}

void tipo_logica_main_actualizaciones_alerta::Entregar_Anuncios(
    const tipo_datos_actualizaciones_alerta &resultado)
{
    // Ids of -1 are skipped. Each ad is reloaded from the database, and ids missing there are
    // logged and skipped.
    for (const std::int32_t id_anuncio : resultado.id_anuncio_recibido) {
        if (id_anuncio == -1)
            continue;
        const tipo_al_anuncios anuncio = consultas.Consulta_T_AL_Anuncios(id_anuncio);
        if (anuncio.id_anuncio == -1) {
            qCWarning(log_actualizaciones, "El anuncio recibido %d no está en la base de datos", id_anuncio);
            continue;
        }
        if (efectos.Asignar_Anuncio)
            efectos.Asignar_Anuncio(anuncio);
    }
}

bool tipo_logica_main_actualizaciones_alerta::Solicitud_Listado(int datos_a_pedir)
{
    // Only one list request runs at a time, and a second call returns false.
    if (solicitando_listado)
        return false;
    // Otro número no pediría ninguna lista ni tendría pantalla a la que contestar.
    if (datos_a_pedir != _LISTADO__PAISES_Y_CIUDADES && datos_a_pedir != _LISTADO__SECTORES) {
        qCWarning(log_actualizaciones, "Petición de una lista desconocida (%d): no se pide nada",
                  datos_a_pedir);
        return false;
    }
    solicitando_listado = true;
    intentos_solicitud_listados = _INTENTOS_SOLICITUD_LISTADOS;
    datos_a_pedir_listados = datos_a_pedir;
    Arrancar_Solicitud_Listado();
    return true;
}

void tipo_logica_main_actualizaciones_alerta::Arrancar_Solicitud_Listado()
{
    // A previous list worker that has not finished is left running and no new one starts.
    if (Hilo_Solicitud_Listados != nullptr && !Hilo_Solicitud_Listados->Terminado())
        return;
    Hilo_Solicitud_Listados.reset();
    datos_solicitud_listados.tipo_de_solicitud = datos_a_pedir_listados == _LISTADO__PAISES_Y_CIUDADES
                                                     ? _TIPO_DE_SOLICITUD__PAISES
                                                     : _TIPO_DE_SOLICITUD__SECTORES;
    datos_solicitud_listados.MemoInfo = memo;
    datos_solicitud_listados.ShapeLed = led;
    Hilo_Solicitud_Listados = fabrica(consultas, datos_solicitud_listados);
    Hilo_Solicitud_Listados->Arrancar();
    t_fin_listado.Iniciar(_INTERVALO_FIN_HILO_SOLICITUD_LISTADO);
}

void tipo_logica_main_actualizaciones_alerta::T_Fin_Hilo_Solicitud_ListadoTimer()
{
    // A poll with no worker just stops itself.
    if (Hilo_Solicitud_Listados == nullptr) {
        t_fin_listado.Parar();
        return;
    }
    if (!Hilo_Solicitud_Listados->Terminado())
        return;
    t_fin_listado.Parar();
    const tipo_datos_actualizaciones_alerta resultado = Hilo_Solicitud_Listados->Datos();
    Hilo_Solicitud_Listados.reset();
    if (!resultado.entregada_a_servidor) {
        // The pre-decrement sets the number of launches. For example, with 3 attempts, the first
        // two failures restart the request and the third reports false, for exactly 3 launches.
        if (--intentos_solicitud_listados > 0)
            Arrancar_Solicitud_Listado();
        else
            Comunicar_Fin_Solicitud(false);
    } else if (!resultado.rechazado) {
        Comunicar_Fin_Solicitud(true);
    } else {
        // Rechazada: no es un fin de la petición; la pantalla lo sabe por su propio aviso.
        solicitando_listado = false;
        // A rejection clears the in-progress flag but calls neither end callback.
        if (efectos.Solicitud_Rechazada)
            efectos.Solicitud_Rechazada(datos_a_pedir_listados);
    }
}

void tipo_logica_main_actualizaciones_alerta::Comunicar_Fin_Solicitud(bool ha_conectado)
{
    // The end callback is picked by which list was requested.
    const auto &fin = datos_a_pedir_listados == _LISTADO__PAISES_Y_CIUDADES ? efectos.Fin_Solicitud_Paises
                                                                            : efectos.Fin_Solicitud_Sectores;
    // La pantalla puede pedir otra lista desde aquí: la petición ya no está en curso.
    solicitando_listado = false;
    if (fin)
        fin(ha_conectado);
}
