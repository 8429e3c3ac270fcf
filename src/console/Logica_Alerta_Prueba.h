#pragma once
// Alerta de prueba de la ventana principal, sin interfaz: la marca S_Alerta_de_Prueba con su
// texto L_Alerta_de_Prueba, el envío de la alerta de prueba (tipo 61, un solo número) por su
// trabajador, la cuenta atrás de un minuto hasta la siguiente y el resultado de la última
// prueba, que se muestra junto a la marca hasta que acaba la cuenta atrás.
//
// No guarda nada en la base de datos, no toca el permiso de la alerta real ni abre el cajón.
//
// La ventana la tiene como miembro, lleva los dos temporizadores con el intervalo y el
// encendido que dicen T_Fin_Hilo_Alerta_de_Prueba y T_Permitir_Nueva_Alerta_de_Prueba, y tras
// cada llamada aplica marca_visible, marca_habilitada, L_Alerta_de_Prueba y resultado.
//
// Ganchos: Añadir_Log(texto) para las líneas del registro de la ventana.

#include "Hilo_Conexion_Alerta.h"
#include "Logica_Moviles_a_Llamar.h"
#include "NXA_Alerta_PC.h"

#include <QDateTime>
#include <QString>
#include <QThread>

#include <functional>
#include <memory>

// Temporizadores de la alerta de prueba.
inline constexpr int _INTERVALO_FIN_HILO_ALERTA_DE_PRUEBA = 1000;       // ms
inline constexpr int _INTERVALO_PERMITIR_NUEVA_ALERTA_DE_PRUEBA = 1000; // ms

inline constexpr char _TEXTO_PRUEBA_ENTREGADA[] = "Prueba entregada al servidor";
inline constexpr char _TEXTO_PRUEBA_SIN_CONEXION[] = "Sin conexión con el servidor";
inline constexpr char _TEXTO_PRUEBA_RECHAZADA[] = "El servidor rechazó la prueba";
inline constexpr char _HINT_ALERTA_DE_PRUEBA[] =
    "Envía una alerta de prueba que no aparecerá en el histórico";

// Lo que la lógica dice de un temporizador de la ventana.
struct tipo_temporizador_logica {
    int intervalo = 1000; // ms
    bool activo = false;
};

// El texto del resultado de una alerta de prueba según lo que dejó su trabajador.
QString Texto_Resultado_Prueba(const tipo_datos_conexion_alerta &datos);

class Logica_Alerta_Prueba {
public:
    // Reloj local (la hora de la pared del PC) y fábrica del trabajador sobre el registro.
    using tipo_reloj = std::function<QDateTime()>;
    using tipo_fabrica_hilo = std::function<std::unique_ptr<QThread>(tipo_datos_conexion_alerta &)>;

    // Sin reloj, QDateTime::currentDateTime(); sin fábrica, tipo_hilo_conexion_alerta.
    // M_Log y S_Conectado: el registro y la lámpara de la ventana (pueden ser nulos).
    Logica_Alerta_Prueba(const Logica_Moviles_a_Llamar &moviles, const tipo_vg_datos_cliente &datos_cliente,
                         const tipo_vg_datos_movil &datos_movil, tipo_memo_info *M_Log,
                         tipo_shape_led *S_Conectado, tipo_reloj reloj = {}, tipo_fabrica_hilo fabrica = {});
    // Un trabajador en marcha se para y se espera.
    ~Logica_Alerta_Prueba();
    Logica_Alerta_Prueba(const Logica_Alerta_Prueba &) = delete;
    Logica_Alerta_Prueba &operator=(const Logica_Alerta_Prueba &) = delete;

    // Tras rellenar la lista de móviles: la marca con el móvil de prueba, u oculta sin él.
    void Lista_Rellenada();
    void L_Alerta_de_PruebaClick();
    void T_Fin_Hilo_Alerta_de_PruebaTimer();
    void T_Permitir_Nueva_Alerta_de_PruebaTimer();
    // Cierre de la ventana: pide terminar al trabajador en marcha sin esperarlo, para que la
    // ventana avise a todos sus trabajadores antes de esperar a ninguno.
    void Pedir_Fin();
    // Cierre de la ventana: pide terminar al trabajador en marcha, lo espera y para la cuenta
    // atrás.
    void Cerrar();

    bool Hilo_Existe() const { return Hilo_Conexion_Alerta_de_Prueba != nullptr; }
    const tipo_datos_conexion_alerta &Datos_Conexion() const { return datos_conexion_alerta_de_prueba; }
    int Tiempo_Hasta_Permitir() const { return tiempo_hasta_permitir_nueva_alerta_de_prueba; }

    // Estado que la ventana aplica.
    bool marca_visible = false;
    bool marca_habilitada = true;
    QString L_Alerta_de_Prueba;
    QString resultado; // junto a la marca durante la cuenta atrás; vacío si no hay
    tipo_temporizador_logica T_Fin_Hilo_Alerta_de_Prueba{_INTERVALO_FIN_HILO_ALERTA_DE_PRUEBA, false};
    tipo_temporizador_logica T_Permitir_Nueva_Alerta_de_Prueba{_INTERVALO_PERMITIR_NUEVA_ALERTA_DE_PRUEBA,
                                                               false};

    std::function<void(const QString &)> Añadir_Log;
    // Ha terminado la conversación de la prueba (su registro).
    std::function<void(const tipo_datos_conexion_alerta &datos)> Conversacion_Terminada;

private:
    void Log(const QString &texto) const;
    void Mostrar_Marca(const QString &inicio);

    const Logica_Moviles_a_Llamar &moviles;
    const tipo_vg_datos_cliente &datos_cliente;
    const tipo_vg_datos_movil &datos_movil;
    tipo_memo_info *M_Log;
    tipo_shape_led *S_Conectado;
    tipo_reloj reloj;
    tipo_fabrica_hilo fabrica;

    tipo_datos_conexion_alerta datos_conexion_alerta_de_prueba;
    std::unique_ptr<QThread> Hilo_Conexion_Alerta_de_Prueba;
    int tiempo_hasta_permitir_nueva_alerta_de_prueba = 0;
};
