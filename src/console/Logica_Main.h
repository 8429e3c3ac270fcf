#pragma once
// Lógica de la consola de alertas, sin interfaz: la alerta real con su bloqueo de un minuto,
// el reenvío de las alertas que no llegaron al servidor, el seguimiento de la entrega a cada
// móvil y la pregunta de si los móviles aceptan las alertas. Guarda las dos colas, los
// trabajadores con sus registros de intercambio y el estado de los ocho temporizadores; la
// ventana pone sus QTimer como dice Temporizador() después de cada manejador.

#include "Acuse_Alerta.h"
#include "Consultas_BD.h"
#include "Estado_Alarma.h"
#include "Formulario_Configuracion.h"
#include "Hilo_Calentamiento.h"
#include "Hilo_Conexion_Alerta.h"
#include "Resultado_Alerta.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// Los temporizadores de la ventana principal que mueve esta lógica.
enum class tipo_temporizador_main {
    T_Fin_Hilo_Alerta,
    T_Permitir_Nueva_Alerta,
    T_Envio_Alertas_Antiguas,
    T_Fin_Hilo_Envio_Alertas_Antiguas,
    T_Solicitar_Estado_Alertas_Entregadas,
    T_Fin_Hilo_Estado_de_Alertas_Entregadas,
    T_Solicitar_Confirmaciones,
    T_Fin_Hilo_Confirmaciones,
};
inline constexpr int _NUMERO_TEMPORIZADORES_MAIN = 8;

// Estado de un temporizador: si corre, cada cuánto, y cuántas veces se ha (re)arrancado, para
// que la ventana vuelva a empezar la cuenta de su QTimer cuando cambia.
struct tipo_estado_temporizador {
    bool activo = false;
    int intervalo = 1000;
    unsigned arranques = 0;
};

inline constexpr int _INTERVALO_FIN_HILO = 1000;
inline constexpr int _INTERVALO_REENVIO_TRAS_FALLO = 5000;
inline constexpr int _INTERVALO_REENVIO = 60000;
inline constexpr int _INTERVALO_REENVIO_AL_ARRANCAR = 1000;
inline constexpr int _INTERVALO_ESTADO_ENTREGAS_AL_ARRANCAR = 5000;
inline constexpr int _INTERVALO_CONFIRMACIONES_AL_MOSTRAR = 100;
inline constexpr int _INTERVALO_CONFIRMACIONES_TRAS_FALLO = 60000;
inline constexpr int _INTERVALO_CONFIRMACIONES = 300000;
// Lo que dura, como mucho, cada tanda de respuestas de un lote de reenvío que se guarda.
inline constexpr qint64 _TANDA_RESPUESTAS_LOTE = 50; // ms

// Las preguntas por las entregas de una alerta real, contadas desde la respuesta del servidor
// que la recibió (3201, o el 3203 del lote que por fin la entregó): dos adelantadas, a los 10 y
// a los 30 s, para saber pronto si un móvil la tiene, que no cuentan en
// veces_pedida_confirmacion; la tercera, al minuto, es la primera de las de siempre.
inline constexpr std::array<int, 3> _PREGUNTAS_ALERTA_REAL = {10000, 30000, 60000}; // ms
inline constexpr int _PREGUNTAS_ADELANTADAS = 2;

// Veces que se ha preguntado por una alerta reconstruida al arrancar.
inline constexpr std::int16_t _VECES_PEDIDA_CONFIRMACION_AL_ARRANCAR = 3;

// Espera hasta la siguiente pregunta por el estado de entrega, según cuántas veces se ha
// preguntado ya por la alerta menos preguntada: 1, 5, 10 y 60 minutos.
int Intervalo_Estado_Entregas(int veces_pedida_confirmacion);

// Estado de entrega final: el móvil ya no cambiará y no se vuelve a preguntar por él.
bool Estado_Entrega_Final(std::int16_t estado_ldalerta);

// Lo que la lógica pide a la ventana o pregunta sobre ella.
class tipo_efectos_main {
public:
    virtual ~tipo_efectos_main() = default;
    // Una línea al registro de la ventana (texto sin marca de tiempo).
    virtual void Añadir_Log(const QString &texto) = 0;
    // Abre el cajón de esa impresora sin detener el hilo principal.
    virtual void Abrir_Cajon(const QString &impresora) = 0;
    // La lista de móviles está en edición ("No Insertar" habilitado).
    virtual bool Editando_Moviles() const = 0;
    // Vuelve a llenar la lista de móviles conservando la fila elegida.
    virtual void Refrescar_Moviles() = 0;
    // La ventana está minimizada en la bandeja (o en la barra de tareas).
    virtual bool En_Bandeja() const = 0;
    // Un trabajador ha acabado y su resultado ya se ha tomado fuera de los manejadores: la
    // ventana vuelve a poner sus temporizadores.
    virtual void Trabajador_Terminado() = 0;
    // Un aviso para el usuario que no detiene nada (la alerta sigue su camino).
    virtual void Avisar_Usuario(const QString &texto) = 0;
    // Ha terminado una conversación con el servidor de alertas (su registro, con lo que ha
    // pasado con cada dirección).
    virtual void Conversacion_Terminada(const tipo_datos_conexion_alerta &datos) { static_cast<void>(datos); }
};

// Lo que una conversación terminada dice del servidor de alertas: cada dirección probada
// responde o no (una respuesta cuenta solo si es válida); una alerta aceptada o rechazada por
// su fecha (3205) dice además si el servidor acepta la hora del equipo.
void Anotar_Conversacion(tipo_servidores_estado &servidores, const tipo_datos_conexion_alerta &datos);

inline constexpr char _TEXTO_ALERTA_SIN_CELULARES[] =
    "La alerta ha salido sin ningún celular al que avisar: la lista no tiene ninguno activo que se "
    "pueda comprobar. Revise la lista de celulares.";
inline constexpr char _TEXTO_CELULARES_SIN_VERIFICAR[] =
    "No se ha podido comprobar ningún celular de la lista: las alertas no llegarán a nadie. "
    "Vuelva a introducir los celulares en la lista.";

// Registros del proceso que lee la consola.
struct tipo_registros_main {
    tipo_configuracion_alarma_pc &configuracion = vg_configuracion_alerta_pc;
    tipo_vg_datos_cliente &cliente = vg_datos_cliente;
    tipo_vg_datos_movil &movil = vg_datos_movil;
    tipo_vg_datos_enviar_alertas &enviar_alertas = vg_datos_enviar_alertas;
};

class Logica_Main {
public:
    // La hora local de ahora.
    using tipo_reloj = std::function<QDateTime()>;
    // Crea (parado) el trabajador de una conversación sobre su registro de intercambio.
    using tipo_fabrica_hilos =
        std::function<std::unique_ptr<tipo_hilo_conexion_alerta>(tipo_datos_conexion_alerta &)>;

    // El registro visible y la lámpara deben vivir más que esta lógica. Sin reloj, el del
    // sistema; sin fábrica, el trabajador de alertas.
    Logica_Main(TF_Consultas_BD &bd, tipo_efectos_main &efectos, tipo_memo_info *memo, tipo_shape_led *led,
                tipo_registros_main registros = {}, tipo_reloj reloj = {}, tipo_fabrica_hilos fabrica = {});
    // Pide a los trabajadores que terminen y los espera (Cerrar).
    ~Logica_Main();
    Logica_Main(const Logica_Main &) = delete;
    Logica_Main &operator=(const Logica_Main &) = delete;

    // Creación de la ventana: se permite una alerta real y se reconstruyen las colas; si los
    // celulares no se pueden comprobar, se avisa. Con `preparar_alerta` a false, lo que solo
    // adelanta trabajo de la primera alerta (Preparar_Alerta) queda para después.
    void FormCreate(bool preparar_alerta = true);
    // Adelanta el trabajo de la próxima alerta: sus sentencias preparadas, las claves de sus
    // entregas y los destinatarios leídos; la primera vez, también lo que el primer trabajador
    // del proceso pagaría por ser el primero (tipo_hilo_calentamiento), al que se espera poco.
    // Sin él la alerta sale igual, por el camino general.
    void Preparar_Alerta();
    // El trabajador que arrancó el primer Preparar_Alerta, o ninguno.
    tipo_hilo_calentamiento *Calentamiento() { return calentamiento.get(); }
    // La ventana se muestra. Con la lista de móviles vacía devuelve true: la ventana debe
    // mostrar el panel de guía. Si viene de fuera, pregunta enseguida por la aceptación.
    bool FormShow(bool lista_de_moviles_vacia);
    // La próxima vez que se muestre vuelve de fuera (bandeja o barra de tareas).
    void Volver_de_Fuera() { venimos_de_fuera = true; }
    // Cierre: pide terminar a cada trabajador sin esperarlo, para que la ventana avise también a
    // los suyos antes de esperar a ninguno. La alerta real que está saliendo sigue.
    void Pedir_Fin_Hilos();
    // Cierre: deja hasta 3 s a la alerta real que está saliendo y después le pide terminar; pide
    // terminar a los demás trabajadores y los espera, intenta por última vez guardar las
    // alertas enviadas sin guardar (las que siguen sin guardarse quedan en el registro como
    // críticas) y vacía las colas.
    void Cerrar();

    // Se ha guardado un móvil: hay que preguntar por su aceptación enseguida.
    void Movil_Guardado();
    // Un re-registro ha vaciado el histórico y ha pasado las alertas no entregadas a la
    // numeración del servidor: las colas y las claves de alerta se rehacen desde la base. Lo
    // que traigan los trabajadores que hablaban con la numeración vieja ya no se toma.
    void Alertas_Renumeradas();

    // Manejadores. La alerta dice qué ha pasado con la pulsación.
    tipo_resultado_alerta L_AlertaClick();
    void T_Fin_Hilo_AlertaTimer();
    void T_Permitir_Nueva_AlertaTimer();
    void T_Envio_Alertas_AntiguasTimer();
    void T_Fin_Hilo_Envio_Alertas_AntiguasTimer();
    void T_Solicitar_Estado_Alertas_EntregadasTimer();
    void T_Fin_Hilo_Estado_de_Alertas_EntregadasTimer();
    void T_Solicitar_ConfirmacionesTimer();
    void T_Fin_Hilo_ConfirmacionesTimer();

    // Los móviles de la lista para el estado de la alarma: los que superan su comprobación
    // y reciben la alerta ("Enviamos alerta" en SI y su dueño acepta), los que no la superan y
    // los que esperan a que su dueño diga si acepta. La tabla solo
    // cambia con las operaciones del almacén (como para los destinatarios de la alerta): se
    // vuelve a contar tras cada cambio de la tabla o de la generación de la suma, y un
    // recuento que no se pudo leer se repite en la siguiente petición.
    struct tipo_cuenta_moviles {
        int reciben = 0;
        int danados = 0;
        int pendientes = 0;
    };
    tipo_cuenta_moviles Contar_Moviles();

    // Lo que la ventana y las pruebas leen.
    const tipo_estado_temporizador &Temporizador(tipo_temporizador_main t) const
    {
        return temporizadores[static_cast<int>(t)];
    }
    const tipo_vector_alertas_pendientes &Alertas_Antiguas() const
    {
        return alertas_antiguas_pendientes_de_enviar;
    }
    const tipo_vector_alertas_pendientes &Alertas_Pendientes() const
    {
        return alertas_pendientes_de_confirmar_entregas;
    }
    const tipo_al_alertas &Alerta_Activa() const { return alerta_activa; }
    // La última alerta real desde el arranque: a cuántos móviles salió y cuántos la tienen.
    const tipo_ultima_alerta &Ultima_Alerta() const { return ultima_alerta; }
    // Su acuse discreto ahora; `mostrar_recibida` es el ajuste de la pantalla de configuración.
    tipo_estado_acuse Acuse(bool mostrar_recibida) const;
    // Las preguntas adelantadas ya hechas por esa alerta; -1 si no le queda ninguna.
    int Preguntas_Adelantadas(std::int32_t id_alerta) const
    {
        return preguntas_adelantadas.value(id_alerta, -1);
    }
    std::int16_t Posicion_Tratada() const { return posicion_tratada; }
    bool Venimos_de_Fuera() const { return venimos_de_fuera; }
    // Alertas enviadas que aún no se han podido guardar en la base de datos.
    int Alertas_Sin_Guardar() const { return int(alertas_sin_guardar.size()); }
    // Algún trabajador existe todavía.
    bool Hay_Hilos() const;
    // Una alerta va hacia el servidor: la real que está saliendo, las de la cola de reenvío con
    // su lote, o una enviada que aún no se ha podido guardar.
    bool Alerta_en_Camino() const;
    // El seguimiento de la entrega de la última alerta real no ha terminado: algún móvil sin
    // su estado final, sus preguntas adelantadas o una pregunta por las entregas en curso. Su
    // acuse solo lo conoce esta ejecución.
    bool Seguimiento_Pendiente() const;

private:
    // Una conversación con el servidor: su registro, su trabajador, el manejador que toma su
    // resultado y la numeración de alertas con que se arrancó.
    struct tipo_conversacion {
        explicit tipo_conversacion(void (Logica_Main::*x_fin)()) : fin(x_fin) {}
        tipo_datos_conexion_alerta datos;
        std::unique_ptr<tipo_hilo_conexion_alerta> hilo;
        void (Logica_Main::*const fin)();
        std::uint32_t numeracion = 0;
        bool Libre() const { return !hilo; }
        bool Acabado() const { return hilo && hilo->isFinished(); }
    };

    tipo_estado_temporizador &T(tipo_temporizador_main t) { return temporizadores[static_cast<int>(t)]; }
    void Encender(tipo_temporizador_main t, int intervalo);
    void Apagar(tipo_temporizador_main t);
    void Fijar_Intervalo(tipo_temporizador_main t, int intervalo);

    void Log_Reenvio();
    void Log_Estado_Entregas(bool arrancada);
    void Log_Confirmaciones();

    bool Datos_Cliente_Completos() const; // nombre, dirección y número nacional
    void Preparar(tipo_conversacion &conversacion, std::int16_t tipo_de_solicitud);
    void Arrancar(tipo_conversacion &conversacion);
    void Liberar(tipo_conversacion &conversacion);
    // Si el trabajador ya ha acabado, su manejador de fin toma el resultado ahora.
    void Recoger(tipo_conversacion &conversacion);
    // El trabajador se arrancó antes del último re-registro.
    bool De_Otra_Numeracion(const tipo_conversacion &conversacion) const
    {
        return conversacion.numeracion != numeracion;
    }

    // Claves de alerta: la mayor conocida sale de la base y el generador se pone por delante
    // de ella; la clave de la próxima alerta se reserva del generador con tiempo.
    void Numeracion_desde_Base();
    void Reservar_Id_Alerta();
    std::int32_t Tomar_Id_Alerta();

    // Guarda la alerta nueva con sus filas de entrega, con su clave, en una transacción. Con
    // `otra_vez`, una que se dio por no guardada y que pudo quedar en la base.
    bool Guardar_Alerta(tipo_al_alertas &alerta, std::vector<tipo_al_ldalertas> &ldalertas,
                        bool otra_vez = false);
    // Una alerta enviada sin guardar que aún no llegó al servidor pasa a una clave nueva.
    void Renumerar_Sin_Guardar(tipo_alertas_pendientes &entrada);
    void Guardar_Estado_Alerta(tipo_al_alertas &alerta);
    void Guardar_Alertas_Sin_Guardar();
    void Ultimo_Guardado();
    void Reconstruir_Colas();
    // La pregunta por las entregas que toca a una alerta real con preguntas adelantadas
    // pendientes (la última de la cola que las tenga): false si no hay ninguna.
    bool Programar_Pregunta_Adelantada();
    // El estado de entrega de un móvil de la última alerta real, si es de ella.
    void Anotar_Entrega_Ultima(std::int32_t id_alerta, const QString &movil, std::int16_t estado);
    // Tras añadir alertas al seguimiento: la pregunta adelantada si hay una alerta real entre
    // ellas; si no, al minuto por la última añadida.
    void Preguntar_por_Nuevas();
    tipo_vector_alertas_pendientes Leer_Alertas(const QString &condicion);

    TF_Consultas_BD &bd;
    tipo_efectos_main &efectos;
    // El último recuento de la lista y con qué cambios de la tabla y qué generación se hizo.
    struct {
        tipo_cuenta_moviles cuenta;
        bool al_dia = false;
        std::uint64_t cambios = 0;
        QByteArray añadido;
    } recuento_guardado;
    tipo_memo_info *const memo;
    tipo_shape_led *const led;
    tipo_registros_main registros;
    tipo_reloj reloj;
    tipo_fabrica_hilos fabrica;

    std::array<tipo_estado_temporizador, _NUMERO_TEMPORIZADORES_MAIN> temporizadores{};
    // Recibe, en el hilo principal, el fin de cada trabajador.
    QObject contexto;

    // Alerta real.
    tipo_conversacion alerta_real{&Logica_Main::T_Fin_Hilo_AlertaTimer};
    tipo_al_alertas alerta_activa;
    std::vector<tipo_al_ldalertas> ldalerta_activa;
    bool alerta_activa_sin_guardar = false;
    std::int32_t ultimo_id_alerta = 0;    // la mayor clave de alerta usada o reservada
    std::int32_t id_alerta_reservado = 0; // 0: ninguna
    std::uint32_t numeracion = 0;         // sube con cada re-registro
    // La última alerta real, su clave y el estado de entrega de cada uno de sus móviles; y
    // cuándo se abrió la consola por última vez (apaga su acuse).
    tipo_ultima_alerta ultima_alerta;
    std::int32_t id_ultima_alerta = 0;
    QHash<QString, std::int16_t> entregas_ultima_alerta;
    QDateTime consola_abierta;

    // Seguimiento.
    tipo_vector_alertas_pendientes alertas_antiguas_pendientes_de_enviar;
    tipo_vector_alertas_pendientes alertas_pendientes_de_confirmar_entregas;
    std::int16_t posicion_tratada = -1;
    tipo_conversacion alertas_antiguas{&Logica_Main::T_Fin_Hilo_Envio_Alertas_AntiguasTimer};
    qsizetype respuestas_lote_guardadas = 0; // del lote que acaba de volver, las ya guardadas
    tipo_conversacion estado_alertas{&Logica_Main::T_Fin_Hilo_Estado_de_Alertas_EntregadasTimer};
    tipo_conversacion confirmaciones{&Logica_Main::T_Fin_Hilo_ConfirmacionesTimer};
    // Alertas reales que esperan sus preguntas adelantadas, con las ya hechas; y las que no
    // llegaron al servidor y las esperarán cuando un lote las entregue.
    QHash<std::int32_t, int> preguntas_adelantadas;
    QSet<std::int32_t> alertas_reales_en_reenvio;
    bool venimos_de_fuera = true;
    // Filas de entrega de las alertas enviadas sin poder guardarse, por clave de alerta.
    QHash<std::int32_t, std::vector<tipo_al_ldalertas>> alertas_sin_guardar;
    // El trabajador que adelanta lo que paga el primero; se arranca una sola vez.
    std::unique_ptr<tipo_hilo_calentamiento> calentamiento;
};
