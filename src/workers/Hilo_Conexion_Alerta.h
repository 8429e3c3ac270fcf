#pragma once
// Trabajador de una conversación con el servidor de alertas: una alerta real o de prueba, la
// pregunta de si los móviles aceptan las alertas, el envío de las alertas antiguas que no
// llegaron o la pregunta por el estado de entrega de una alerta. Nunca toca la base de datos.

#include "Hilo_Servidor.h"
#include "tipos_BD_alertas.h"

#include <QList>
#include <QString>

#include <array>
#include <cstdint>

inline constexpr std::int16_t _TIPO_DE_SOLICITUD__ALERTA_REAL = 1;
inline constexpr std::int16_t _TIPO_DE_SOLICITUD__ALERTA_DE_PRUEBA = 10;
inline constexpr std::int16_t _TIPO_DE_SOLICITUD__CONFIRMACION_DE_ACEPTACION_DE_ALERTAS = 2;
inline constexpr std::int16_t _TIPO_DE_SOLICITUD__ALERTAS_ANTIGUAS_NO_ENTREGADAS = 3;
inline constexpr std::int16_t _TIPO_DE_SOLICITUD__ESTADO_DE_ALERTAS_ENTREGADAS = 4;

// Móviles que caben en una petición.
inline constexpr int _NUMERO_MAXIMO_DE_NUMEROS = 10;

// Un móvil de la petición. La entrada i (1 … 10) es numeros[i - 1].
struct tipo_numeros {
    std::int32_t id_movil = 0; // solo la consola
    QString propietario;       // solo la consola
    QString numero;            // tal como se envía
    std::int16_t estado = 0;   // aceptación (tipo 2) o estado de entrega (tipo 4)
    std::int64_t fecha_entrega_UTC = 0;
    // Tipo 4: la respuesta cubre esta posición. Si no la cubre, `estado` y `fecha_entrega_UTC`
    // siguen como estaban y no son una respuesta.
    bool contestado = false;
};

// Una alerta guardada que espera al servidor.
struct tipo_alertas_pendientes {
    tipo_al_alertas alerta;
    std::int16_t numero_de_numeros = 0;
    std::array<QString, _NUMERO_MAXIMO_DE_NUMEROS> numeros;
    std::int16_t veces_pedida_confirmacion = 0; // solo la consola
};
using tipo_vector_alertas_pendientes = QList<tipo_alertas_pendientes>;

// Registro de intercambio de la consola con su trabajador.
struct tipo_datos_conexion_alerta {
    std::int16_t tipo_de_solicitud = 0;
    tipo_memo_info *MemoInfo = nullptr;
    tipo_shape_led *ShapeLed = nullptr;
    std::int32_t id_alerta_en_PC = 0;
    std::int64_t fecha_hora_cliente_UTC_alerta = 0;
    std::int64_t fecha_hora_cliente_LOCAL_alerta = 0;
    std::int64_t fecha_hora_cliente_alerta_entregada_a_Servidor_UTC = 0;
    std::int64_t fecha_hora_servidor_UTC_recepcion_alerta = 0;
    bool entregada_a_servidor = false;
    std::int16_t numero_de_numeros = 0;
    std::array<tipo_numeros, _NUMERO_MAXIMO_DE_NUMEROS> numeros;
    tipo_vector_alertas_pendientes alertas_pendientes; // tipos 3 y 4 (en el 4, la primera)
    bool ha_conectado = false;
    // Lo que ha pasado con cada dirección (la 1 es [0]): si respondió bien, si falló o si no
    // hizo falta probarla.
    std::array<tipo_estado_direccion, _NUMERO_DE_DIRECCIONES_SERVIDOR> estado_direcciones{};
};

class tipo_hilo_conexion_alerta final : public tipo_hilo_servidor {
    Q_OBJECT
public:
    // Se crea parado; pone ha_conectado y entregada_a_servidor a false. El registro debe
    // vivir mientras viva el trabajador.
    explicit tipo_hilo_conexion_alerta(tipo_datos_conexion_alerta &x_conexion_alerta,
                                       QObject *padre = nullptr);
    // Para el hilo y lo espera antes de que desaparezcan sus miembros.
    ~tipo_hilo_conexion_alerta() override;

protected:
    void Execute() override;

private:
    // Lo que se registra en cada fallo de la petición en curso.
    struct tipo_textos_peticion {
        QString error_envio;
        QString sin_respuesta;
        QString error_identidad; // vacío: no se registra
        bool registrar_version = true;
    };
    tipo_textos_peticion Textos() const;

    void Alerta(tipo_memory_stream &mensaje);
    void Aceptacion(tipo_memory_stream &mensaje);
    void Alertas_Antiguas(tipo_memory_stream &mensaje);
    void Estado_Alerta(tipo_memory_stream &mensaje);
    // Cómo se reparte la petición en curso entre las dos direcciones.
    tipo_reparto_peticion Reparto() const;
    // true si la respuesta es uno de `codigos_esperados` con la versión y la identidad
    // correctas; deja la posición tras la cabecera y el código en `codigo`.
    bool Comprobar_Cabecera_Respuesta(tipo_memory_stream &respuesta,
                                      std::initializer_list<qint16> codigos_esperados, qint16 &codigo);
    // Toma una respuesta con la cabecera ya comprobada; false si no vale.
    using tipo_tomar_respuesta = std::function<bool(tipo_memory_stream &respuesta, qint16 codigo)>;
    // Envía la petición a las direcciones del servicio hasta tener una respuesta que pasa la
    // cabecera y que `tomar` toma. Pone ha_conectado y estado_direcciones; true si se ha tomado.
    bool Intercambiar(const tipo_memory_stream &mensaje, std::initializer_list<qint16> codigos_esperados,
                      const tipo_tomar_respuesta &tomar);

    tipo_datos_conexion_alerta &FDatos;
    const tipo_direcciones_servidor direcciones;
};
