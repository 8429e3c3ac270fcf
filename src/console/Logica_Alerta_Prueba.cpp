/*
 * Runs the test alert without a UI; the window drives it and copies out its public state after
 * each call. A click checks the preconditions and fills datos_conexion_alerta_de_prueba with one
 * number. It then starts a worker made by the factory, disables the mark and arms two timers. The
 * end timer polls until the worker finishes, reaps it and sets resultado. The allow timer counts
 * down in 1000 ms steps and then shows the mark again with the test mobile. Cerrar and the
 * destructor stop any running worker and wait for it.
 */
#include "Logica_Alerta_Prueba.h"

#include "Gestion_de_Fechas.h"

#include <algorithm>

// No connection comes first. "Delivered" needs both the delivered flag and a non-zero server
// reception time; anything else counts as rejected.
QString Texto_Resultado_Prueba(const tipo_datos_conexion_alerta &datos)
{
    if (!datos.ha_conectado)
        return QString::fromUtf8(_TEXTO_PRUEBA_SIN_CONEXION);
    // Solo la respuesta de alerta recibida trae el momento de recepción del servidor.
    if (datos.entregada_a_servidor && datos.fecha_hora_servidor_UTC_recepcion_alerta != 0)
        return QString::fromUtf8(_TEXTO_PRUEBA_ENTREGADA);
    return QString::fromUtf8(_TEXTO_PRUEBA_RECHAZADA);
}

Logica_Alerta_Prueba::Logica_Alerta_Prueba(const Logica_Moviles_a_Llamar &lista,
                                           const tipo_vg_datos_cliente &cliente,
                                           const tipo_vg_datos_movil &movil, tipo_memo_info *memo,
                                           tipo_shape_led *led, tipo_reloj reloj_local,
                                           tipo_fabrica_hilo fabrica_hilo)
    : moviles(lista), datos_cliente(cliente), datos_movil(movil), M_Log(memo), S_Conectado(led),
      reloj(std::move(reloj_local)), fabrica(std::move(fabrica_hilo))
{
    // Missing hooks get the defaults: the wall clock and a tipo_hilo_conexion_alerta over the
    // data.
    if (!reloj)
        reloj = [] { return QDateTime::currentDateTime(); };
    if (!fabrica)
        fabrica = [](tipo_datos_conexion_alerta &datos) -> std::unique_ptr<QThread> {
            return std::make_unique<tipo_hilo_conexion_alerta>(datos);
        };
}

Logica_Alerta_Prueba::~Logica_Alerta_Prueba()
{
    Cerrar();
}

// Only asks the worker to stop; Cerrar does the waiting.
void Logica_Alerta_Prueba::Pedir_Fin()
{
    if (Hilo_Conexion_Alerta_de_Prueba)
        Hilo_Conexion_Alerta_de_Prueba->requestInterruption();
}

// The countdown is switched off even when no worker exists. The end-poll flag is cleared only
// after a running worker has been interrupted, waited for and released.
void Logica_Alerta_Prueba::Cerrar()
{
    T_Permitir_Nueva_Alerta_de_Prueba.activo = false;
    if (!Hilo_Conexion_Alerta_de_Prueba)
        return;
    Pedir_Fin();
    Hilo_Conexion_Alerta_de_Prueba->wait();
    Hilo_Conexion_Alerta_de_Prueba.reset();
    T_Fin_Hilo_Alerta_de_Prueba.activo = false;
}

void Logica_Alerta_Prueba::Log(const QString &texto) const
{
    if (Añadir_Log)
        Añadir_Log(texto);
}

// A negative row means there is no test mobile: the mark is hidden and its previous text is kept.
void Logica_Alerta_Prueba::Mostrar_Marca(const QString &inicio)
{
    const int fila = moviles.Calcular_Numero_Para_Prueba();
    marca_visible = fila >= 0;
    if (marca_visible)
        L_Alerta_de_Prueba = inicio + moviles.Movil_Para_Prueba().movil;
}

void Logica_Alerta_Prueba::Lista_Rellenada()
{
    // Durante la cuenta atrás el texto sigue siendo el de la cuenta; solo cambia la visibilidad.
    if (tiempo_hasta_permitir_nueva_alerta_de_prueba == 0)
        Mostrar_Marca(QStringLiteral("Alerta de prueba a "));
    else
        marca_visible = moviles.Calcular_Numero_Para_Prueba() >= 0;
}

// Checks run in order. A running countdown and missing client data are logged. A worker still
// running is ignored silently; a finished one is reaped. No test mobile returns without a log.
void Logica_Alerta_Prueba::L_Alerta_de_PruebaClick()
{
    if (tiempo_hasta_permitir_nueva_alerta_de_prueba != 0) {
        Log(QStringLiteral("sin tiempo"));
        return;
    }
    if (datos_cliente.nombre.isEmpty() || datos_cliente.direccion.isEmpty() ||
        datos_movil.numero_de_movil.numero_nacional.isEmpty()) {
        Log(QStringLiteral("sin nombre ó dirección ó cód"));
        return;
    }
    if (Hilo_Conexion_Alerta_de_Prueba) {
        if (!Hilo_Conexion_Alerta_de_Prueba->isFinished())
            return;
        Hilo_Conexion_Alerta_de_Prueba->wait();
        Hilo_Conexion_Alerta_de_Prueba.reset();
    }
    if (moviles.Calcular_Numero_Para_Prueba() < 0)
        return;
    const tipo_al_moviles_a_llamar movil = moviles.Movil_Para_Prueba();

    tipo_datos_conexion_alerta &datos = datos_conexion_alerta_de_prueba;
    // The whole structure is reset so nothing from a previous test carries over. The worker is
    // built from this member, and the end timer reads the outcome back from it.
    datos = {};
    datos.tipo_de_solicitud = _TIPO_DE_SOLICITUD__ALERTA_DE_PRUEBA;
    datos.MemoInfo = M_Log;
    datos.ShapeLed = S_Conectado;
    datos.id_alerta_en_PC = -1;
    const QDateTime ahora = reloj();
    datos.fecha_hora_cliente_UTC_alerta = Fecha_Hora_UTC(ahora).toSecsSinceEpoch();
    // The local clock reading is stored as if it were UTC. For example, 10:00 local becomes the
    // seconds of 10:00 UTC, whatever the real offset is.
    datos.fecha_hora_cliente_LOCAL_alerta = QDateTime(ahora.date(), ahora.time(), Qt::UTC).toSecsSinceEpoch();
    datos.numero_de_numeros = 1;
    datos.numeros[0].id_movil = movil.id_movil_a_llamar;
    datos.numeros[0].propietario = movil.propietario;
    datos.numeros[0].numero = movil.movil;
    datos.numeros[0].estado = -1;

    // The worker is started before the UI state changes. The countdown then begins at
    // _TIEMPO_ENTRE_ALERTAS_DE_PRUEBA, with both timers armed.
    Hilo_Conexion_Alerta_de_Prueba = fabrica(datos);
    Hilo_Conexion_Alerta_de_Prueba->start();
    marca_habilitada = false;
    resultado.clear();
    T_Fin_Hilo_Alerta_de_Prueba = {_INTERVALO_FIN_HILO_ALERTA_DE_PRUEBA, true};
    tiempo_hasta_permitir_nueva_alerta_de_prueba = _TIEMPO_ENTRE_ALERTAS_DE_PRUEBA;
    T_Permitir_Nueva_Alerta_de_Prueba = {_INTERVALO_PERMITIR_NUEVA_ALERTA_DE_PRUEBA, true};
}

// While the worker runs, this returns and the poll continues. Once it is finished, or none exists,
// the poll stops.
void Logica_Alerta_Prueba::T_Fin_Hilo_Alerta_de_PruebaTimer()
{
    if (Hilo_Conexion_Alerta_de_Prueba && !Hilo_Conexion_Alerta_de_Prueba->isFinished())
        return;
    T_Fin_Hilo_Alerta_de_Prueba.activo = false;
    if (!Hilo_Conexion_Alerta_de_Prueba)
        return;
    // isFinished() ya es cierto: la espera solo recoge el hilo.
    Hilo_Conexion_Alerta_de_Prueba->wait();
    Hilo_Conexion_Alerta_de_Prueba.reset();
    // The result is shown only while the countdown still runs. A worker finishing after the mark
    // came back leaves no stale text. Conversacion_Terminada is still called for every reaped
    // worker.
    if (tiempo_hasta_permitir_nueva_alerta_de_prueba > 0)
        resultado = Texto_Resultado_Prueba(datos_conexion_alerta_de_prueba);
    if (Conversacion_Terminada)
        Conversacion_Terminada(datos_conexion_alerta_de_prueba);
}

void Logica_Alerta_Prueba::T_Permitir_Nueva_Alerta_de_PruebaTimer()
{
    // Each tick takes 1000 ms off. For example, 60000 becomes 59000, so s is 59 and the text is
    // "00:59". std::max keeps a remainder that is not a multiple of 1000 from showing a negative
    // time. Reaching 0 shows "00:00", and the mark returns on the next tick.
    if (tiempo_hasta_permitir_nueva_alerta_de_prueba > 0) {
        tiempo_hasta_permitir_nueva_alerta_de_prueba -= 1000;
        const int s = std::max(tiempo_hasta_permitir_nueva_alerta_de_prueba, 0) / 1000;
        L_Alerta_de_Prueba = QStringLiteral("alerta  de  prueba  en  %1:%2")
                                 .arg(s / 60, 2, 10, QLatin1Char('0'))
                                 .arg(s % 60, 2, 10, QLatin1Char('0'));
        return;
    }
    // Visibility is cleared first, so the mark stays hidden when Mostrar_Marca finds no test
    // mobile.
    marca_visible = false;
    Mostrar_Marca(QStringLiteral("alerta de prueba a "));
    marca_habilitada = true;
    tiempo_hasta_permitir_nueva_alerta_de_prueba = 0;
    T_Permitir_Nueva_Alerta_de_Prueba.activo = false;
    resultado.clear();
}
