#pragma once
// Decisiones del programador de actualizaciones, sin interfaz: cuándo corre el trabajador de
// actualizaciones, qué hace cuando acaba (próximo ciclo, anuncios recibidos, fin de la
// programación tras instalar una versión nueva y cuándo se le da paso) y las peticiones de
// listas de las pantallas de registro y de datos del cliente, con sus tres intentos.

#include "Hilo_Actualizaciones_Alerta.h"
#include "Temporizador_Logico.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class TF_Consultas_BD;
struct tipo_configuracion_alarma_pc;

inline constexpr int _INTERVALO_PRIMERA_ACTUALIZACION = 1000;                 // ms
inline constexpr int _INTERVALO_ACTUALIZACION = 43200000;                     // 12 horas
inline constexpr int _INTERVALO_ACTUALIZACION_RECHAZADA = 86400000;           // 24 horas
inline constexpr int _INTERVALO_ACTUALIZACION_SIN_CONEXION = 60000;           // 1 minuto
inline constexpr int _INTERVALO_ACTUALIZACION_TRABAJADOR_EN_MARCHA = 3600000; // 1 hora
inline constexpr int _INTERVALO_FIN_HILO_ACTUALIZACIONES = 2000;
inline constexpr int _INTERVALO_FIN_HILO_SOLICITUD_LISTADO = 1000;
inline constexpr std::uint8_t _INTENTOS_SOLICITUD_LISTADOS = 3;

// Listas que piden las pantallas.
inline constexpr int _LISTADO__PAISES_Y_CIUDADES = 1;
inline constexpr int _LISTADO__SECTORES = 2;

// Un trabajador que se arranca y se consulta. Destruirlo le pide terminar y espera a que acabe.
class tipo_trabajador_actualizaciones {
public:
    virtual ~tipo_trabajador_actualizaciones() = default;
    virtual void Arrancar() = 0;
    virtual bool Terminado() const = 0;
    // El registro de intercambio con lo que ha dejado; solo se lee cuando ha terminado.
    virtual const tipo_datos_actualizaciones_alerta &Datos() const = 0;
};

// Crea un trabajador parado sobre el almacén y `datos`, que deben vivir tanto como él.
using tipo_fabrica_trabajador_actualizaciones =
    std::function<std::unique_ptr<tipo_trabajador_actualizaciones>(TF_Consultas_BD &consultas,
                                                                   tipo_datos_actualizaciones_alerta &datos)>;

// El trabajador de verdad (tipo_hilo_Actualizaciones_Alerta).
std::unique_ptr<tipo_trabajador_actualizaciones>
Crear_Hilo_Actualizaciones_Alerta(TF_Consultas_BD &consultas, tipo_datos_actualizaciones_alerta &datos);

// Lo que la lógica pide fuera de ella; uno sin poner no hace nada (y las preguntas responden
// false).
struct tipo_efectos_actualizaciones {
    // Alguna ventana del programa está en la pantalla (una minimizada no lo está).
    std::function<bool()> Alguna_Ventana_Visible;
    // Una alerta va hacia el servidor, o sigue el seguimiento de la entrega de la última.
    std::function<bool()> Alerta_en_Camino;
    std::function<bool()> Seguimiento_Pendiente;
    // Cierra el programa como su "Salir", para que la versión nueva instalada tome el relevo.
    std::function<void()> Dar_Paso_Version_Nueva;
    std::function<void(const tipo_al_anuncios &)> Asignar_Anuncio;
    std::function<void(bool ha_conectado)> Fin_Solicitud_Paises;
    std::function<void(bool ha_conectado)> Fin_Solicitud_Sectores;
    // El servidor ha rechazado la petición de la lista `datos_a_pedir` (1 o 2): la pantalla
    // que espera lo dice y ofrece reintentar o salir.
    std::function<void(int datos_a_pedir)> Solicitud_Rechazada;
};

class tipo_logica_main_actualizaciones_alerta {
public:
    // Creación: sin trabajadores; el primer ciclo, dentro de 1 s. `reloj` da la hora local de
    // las líneas del registro.
    tipo_logica_main_actualizaciones_alerta(
        TF_Consultas_BD &consultas, tipo_configuracion_alarma_pc &configuracion,
        QString ruta_y_nombre_aplicacion, tipo_memo_info *memo, tipo_shape_led *led,
        tipo_efectos_actualizaciones efectos,
        tipo_fabrica_trabajador_actualizaciones fabrica = Crear_Hilo_Actualizaciones_Alerta,
        std::function<QDateTime()> reloj = [] { return QDateTime::currentDateTime(); });
    // Pide terminar al trabajador programado y al de listas, en ese orden, y espera a cada uno.
    ~tipo_logica_main_actualizaciones_alerta();
    tipo_logica_main_actualizaciones_alerta(const tipo_logica_main_actualizaciones_alerta &) = delete;
    tipo_logica_main_actualizaciones_alerta &
    operator=(const tipo_logica_main_actualizaciones_alerta &) = delete;

    // Un ciclo dentro de 1 s si se está esperando al siguiente; durante un ciclo, nada.
    void Lanzar_Actualizacion();
    // Empieza a pedir la lista `datos_a_pedir` (1: países y ciudades, 2: sectores). false, sin
    // hacer nada, si ya hay una petición en curso o la lista no existe.
    bool Solicitud_Listado(int datos_a_pedir);

    void T_Temporizador_Hilo_Actualizaciones_AlertaTimer();
    // Recoge el trabajador que ha acabado. Con una versión nueva instalada, sigue cada 2 s
    // hasta que ninguna ventana está en la pantalla, ninguna alerta va hacia el servidor y el
    // seguimiento de la última ha terminado; entonces se le da paso y se para.
    void T_Fin_Hilo_Actualizaciones_AlertaTimer();
    void T_Fin_Hilo_Solicitud_ListadoTimer();

    // "dd/mm/yyyy hh:nn:ss=> texto" al registro, solo si está visible.
    void Añadir_Log(const QString &texto);

    const tipo_temporizador &T_Temporizador_Hilo_Actualizaciones_Alerta() const { return t_temporizador; }
    const tipo_temporizador &T_Fin_Hilo_Actualizaciones_Alerta() const { return t_fin_actualizaciones; }
    const tipo_temporizador &T_Fin_Hilo_Solicitud_Listado() const { return t_fin_listado; }

    bool Solicitando_Listado() const { return solicitando_listado; }
    std::uint8_t Intentos_Solicitud_Listados() const { return intentos_solicitud_listados; }
    int Datos_a_Pedir_Listados() const { return datos_a_pedir_listados; }
    bool Hay_Hilo_Actualizaciones() const { return Hilo_Actualizaciones_Alerta != nullptr; }
    bool Hay_Hilo_Solicitud_Listados() const { return Hilo_Solicitud_Listados != nullptr; }
    // Se ha instalado una versión nueva: ya no se programan más ciclos en esta ejecución.
    bool Actualizacion_Instalada() const { return actualizacion_instalada; }

private:
    void Programar_Siguiente(int intervalo);
    void Arrancar_Solicitud_Listado();
    void Entregar_Anuncios(const tipo_datos_actualizaciones_alerta &resultado);
    void Comunicar_Fin_Solicitud(bool ha_conectado);

    TF_Consultas_BD &consultas;
    tipo_configuracion_alarma_pc &configuracion;
    const QString ruta_y_nombre_aplicacion;
    tipo_memo_info *const memo;
    tipo_shape_led *const led;
    tipo_efectos_actualizaciones efectos;
    tipo_fabrica_trabajador_actualizaciones fabrica;
    std::function<QDateTime()> reloj;

    tipo_datos_actualizaciones_alerta datos_actualizaciones_alerta;
    std::unique_ptr<tipo_trabajador_actualizaciones> Hilo_Actualizaciones_Alerta;
    tipo_datos_actualizaciones_alerta datos_solicitud_listados;
    std::unique_ptr<tipo_trabajador_actualizaciones> Hilo_Solicitud_Listados;
    bool solicitando_listado = false;
    std::uint8_t intentos_solicitud_listados = 0;
    int datos_a_pedir_listados = 0;
    bool actualizacion_instalada = false;
    bool relevo_pedido = false; // se ha pedido dar paso a la versión nueva

    tipo_temporizador t_temporizador;
    tipo_temporizador t_fin_actualizaciones;
    tipo_temporizador t_fin_listado;
};
