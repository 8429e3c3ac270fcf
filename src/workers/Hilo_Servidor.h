#pragma once
// Base de los trabajadores que conversan con un servidor del servicio en un hilo propio.
//
// Uso por el dueño (una ventana, en su hilo): crea el trabajador sobre un registro de
// intercambio que él conserva, lo arranca con start(), mira isFinished() en su temporizador,
// lee el registro cuando ha terminado y lo libera. Para cerrar antes: Terminate() y wait().
// El trabajador entrega cada línea de registro y cada procedimiento de hilo principal al
// hilo del dueño y espera a que se hayan hecho; mientras se le ha pedido terminar, las
// líneas se descartan y los procedimientos se saltan, de modo que un dueño parado en wait()
// no se queda bloqueado.
//
// Datos del proceso: el trabajador no lee los registros del proceso (vg_datos_cliente,
// vg_datos_movil, las listas de direcciones, los ajustes) desde su hilo, porque las ventanas
// los cambian: toma una copia al crearse, en el hilo del dueño. Lo que produce para los
// registros del proceso (reiniciar_alerta, las listas recibidas de vg_configuracion_alerta_pc)
// tampoco lo escribe desde su hilo: lo aplica con Aplicar_en_Hilo_Principal, que lo hace en el
// hilo del dueño con la entrega de siempre o, si se ha pedido terminar, al destruirlo.
//
// Destrucción: cada trabajador llama a Parar() en su propio destructor, para que el hilo haya
// acabado antes de que desaparezca ninguno de sus miembros; destruir un trabajador en marcha
// es seguro.

#include "Formulario_Configuracion.h"
#include "Intercambio_de_Tramas.h"
#include "NXA_Alertas.h"
#include "NXA_Servidores_de_Alerta.h"

#include <QLocale>
#include <QObject>
#include <QString>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class QTcpSocket;

enum class tipo_color_led { Verde_Lima, Rojo };

// El registro visible de una ventana. Vive en el hilo del dueño, que anota con Fijar_Visible
// cuándo se muestra y cuándo se oculta; Añadir_Linea se llama en el hilo del dueño.
// Registro y lámpara deben vivir al menos tanto como el trabajador que los nombra.
class tipo_memo_info : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    void Fijar_Visible(bool visible) { visible_.store(visible); }
    bool Visible() const { return visible_.load(); } // desde cualquier hilo
    virtual void Añadir_Linea(const QString &linea) = 0;

private:
    std::atomic<bool> visible_{true};
};

// La lámpara de estado de la conexión. Vive en el hilo del dueño; Colorear se llama allí.
class tipo_shape_led : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void Colorear(tipo_color_led color) = 0;
};

// Tiempo máximo para conectar con cada dirección (resolución del nombre incluida).
inline constexpr int _TIEMPO_MAXIMO_CONEXION = 5000;

// Cómo se reparte una petición de una sola respuesta entre las dos direcciones del servicio.
// Cualquier fallo de una dirección (no conecta a tiempo, rechaza, corta, calla, contesta algo
// que no es una respuesta válida) pasa la misma petición a la otra en el acto.
struct tipo_reparto_peticion {
    int milisegundos_conexion = 3000;  // para conectar con una dirección
    int milisegundos_respuesta = 5000; // desde el envío hasta la trama entera
    // 0: una dirección tras otra. Si no, la otra dirección se prueba también cuando la que
    // está en curso lleva este tiempo sin conectar o sin dar una respuesta válida; siguen las
    // dos y vale la primera respuesta válida.
    int milisegundos_adelanto = 0;
    // Probar las dos direcciones aunque la primera responda (la comprobación en reposo).
    bool todas = false;
};

// La alerta no espera a un servidor lento: a 1 s sin conexión o sin respuesta, la otra dirección.
inline constexpr tipo_reparto_peticion _REPARTO_ALERTA{_TIEMPO_MAXIMO_CONEXION, 10000, 1000, false};

// Lo que ha pasado con cada dirección en una petición repartida.
enum class tipo_estado_direccion { sin_probar, fallida, valida };

struct tipo_resultado_peticion {
    bool conectado = false; // con alguna dirección
    std::array<tipo_estado_direccion, _NUMERO_DE_DIRECCIONES_SERVIDOR> direcciones{};
    bool Valida() const;
};

// La respuesta de una dirección: true si es válida y se ha tomado; si no, registra por qué.
using tipo_comprobar_respuesta = std::function<bool(tipo_memory_stream &respuesta)>;

// La dirección de cada servicio que dio la última respuesta válida se prueba la primera.
QString Direccion_Preferida(quint16 puerto);
void Fijar_Direccion_Preferida(quint16 puerto, const QString &host);
void Olvidar_Direcciones_Preferidas();

// La identidad del PC que llevan las cabeceras: sus números registrados e id_cliente.
tipo_identidad_cabecera Identidad_Cabecera_PC(const tipo_vg_datos_movil &datos_movil = vg_datos_movil,
                                              const tipo_vg_datos_cliente &datos_cliente = vg_datos_cliente);

class tipo_hilo_servidor : public QThread {
    Q_OBJECT
public:
    enum class tipo_hora_registro { UTC, Local };

    // Lo hace ya Parar() en el destructor del trabajador; aquí solo queda comprobarlo.
    ~tipo_hilo_servidor() override;

    // Pide al trabajador que termine cuanto antes.
    void Terminate() { requestInterruption(); }

protected:
    // Toma las copias de los registros del proceso: se crea en el hilo del dueño.
    tipo_hilo_servidor(tipo_memo_info *memo, tipo_shape_led *led, tipo_hora_registro hora, QObject *padre);

    // Pide terminar, espera al hilo y aplica los cambios pendientes. En el hilo del dueño.
    void Parar();

    // La conversación; se ejecuta en el hilo del trabajador.
    virtual void Execute() = 0;

    bool Terminated() const { return isInterruptionRequested(); }
    tipo_peticion_terminar Peticion_Terminar() const;
    bool Registro_Visible() const { return memo != nullptr && memo->Visible(); }

    // Una línea al registro visible del dueño ("dd/mm/yyyy hh:nn:ss=> texto"); espera a que
    // esté puesta. Nada si no hay registro, si está oculto o si se ha pedido terminar.
    void Añadir_a_Memo(const QString &texto);

    // Color de la lámpara, sin esperar; nada si no hay lámpara.
    void Colorear_Led(tipo_color_led color);

    // Ejecuta `procedimiento` en el hilo del dueño y espera a que acabe. false (sin
    // ejecutarlo) si se ha pedido terminar antes de que empiece.
    bool Ejecutar_en_Hilo_Principal(const std::function<void()> &procedimiento);

    // Un cambio de los registros del proceso: se hace en el hilo del dueño ahora (y el
    // trabajador espera) o, si se ha pedido terminar, cuando el trabajador se destruye.
    // `cambio` lleva lo que necesita por valor.
    void Aplicar_en_Hilo_Principal(std::function<void()> cambio);

    // Prueba las dos direcciones en orden con el puerto del servicio; registra cada intento,
    // colorea la lámpara de verde lima al conectar. true si hay conexión en IdTCP_Cliente.
    bool Conectar(const tipo_direcciones_servidor &direcciones, quint16 puerto);

    // Envía `peticion` a las direcciones del servicio según `reparto` hasta tener una respuesta
    // que `comprobar` da por válida. Registra cada intento como Conectar, "Enviando: ",
    // "Envío correcto", "Responde: " y `texto_error_envio` o `texto_sin_respuesta` en cada fallo;
    // colorea la lámpara de verde lima al conectar. `comprobar` se llama una vez por respuesta
    // que llega entera, en este hilo; la primera válida acaba la petición.
    tipo_resultado_peticion Peticion_Repartida(const tipo_direcciones_servidor &direcciones, quint16 puerto,
                                               const tipo_memory_stream &peticion,
                                               const QString &texto_error_envio,
                                               const QString &texto_sin_respuesta,
                                               const tipo_comprobar_respuesta &comprobar,
                                               const tipo_reparto_peticion &reparto);

    // Registra "Enviando: " + la traza de `mensaje` y lo envía; registra "Envío correcto" o,
    // si falla, `texto_error` y cierra la conexión.
    bool Enviar_Peticion(tipo_memory_stream &mensaje, const QString &texto_error);

    // Espera el siguiente mensaje del servidor. Si llega, registra `prefijo` + su traza; si no
    // llega, `texto_sin_respuesta` (nada si está vacío). false sin esperar si se ha pedido terminar.
    bool Recibir_Respuesta(tipo_memory_stream &mensaje, const QString &texto_sin_respuesta,
                           const QString &prefijo = QStringLiteral("Responde: "));

    // Conecta IdTCP_Cliente con una dirección: como mucho _TIEMPO_MAXIMO_CONEXION, o hasta que
    // se pida terminar. true si ha conectado.
    bool Conectar_Direccion(const QString &host, quint16 puerto);

    // Cierra y libera la conexión (al acabar la conversación).
    void Cerrar_Conexion();
    bool Conexion_Abierta() const;

    std::unique_ptr<QTcpSocket> IdTCP_Cliente;
    const QLocale formatos_sistema;
    // Copias tomadas al crearse.
    const tipo_vg_datos_movil datos_movil;
    const tipo_vg_datos_cliente datos_cliente;
    const tipo_identidad_cabecera identidad_pc;

private:
    struct tipo_reparto_en_curso;
    friend struct tipo_reparto_en_curso;

    void run() final;
    bool Entregar(QObject *contexto, std::function<void()> procedimiento);

    tipo_memo_info *const memo;
    tipo_shape_led *const led;
    const tipo_hora_registro hora_registro;
    // Solo los toca el trabajador mientras corre y el dueño después de esperarlo.
    std::vector<std::function<void()>> cambios_pendientes;
};
