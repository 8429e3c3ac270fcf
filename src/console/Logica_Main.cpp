// La lógica de la consola: su construcción, los temporizadores que mueve, los trabajadores de
// cada conversación con el servidor y lo que pasa al crear y al mostrar la ventana. La alerta
// real, el seguimiento de las alertas, su numeración, la aceptación y el cierre van cada uno en
// su fichero Logica_Main_<asunto>.cpp.

#include "Logica_Main.h"

#include <QThread>

#include <algorithm>
#include <utility>

using enum tipo_temporizador_main;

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

bool Logica_Main::Alerta_en_Camino() const
{
    return alerta_real.hilo || alertas_antiguas.hilo || !alertas_antiguas_pendientes_de_enviar.isEmpty() ||
           alerta_activa_sin_guardar || !alertas_sin_guardar.isEmpty();
}

bool Logica_Main::Seguimiento_Pendiente() const
{
    const auto &cola = alertas_pendientes_de_confirmar_entregas;
    return estado_alertas.hilo || !preguntas_adelantadas.isEmpty() ||
           (ultima_alerta.hay &&
            std::any_of(cola.cbegin(), cola.cend(), [this](const tipo_alertas_pendientes &e) {
                return e.alerta.id_alerta == id_ultima_alerta;
            }));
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
