#pragma once
// Trabajador de una conversación con el servidor de actualizaciones: la de actualización
// (anuncios y, si la hay, una versión nueva del programa, que se instala solo si lleva la
// firma del editor), la lista de países y ciudades con servicio o la de sectores. Escribe en
// la base de datos solo con procedimientos que entrega al hilo del dueño.

#include "Hilo_Servidor.h"
#include "NXA_Alerta_PC_Servidor_Actualizacion_Alerta.h"
#include "tipos_BD_alertas.h"

#include <QString>

#include <array>
#include <cstdint>

class TF_Consultas_BD;

inline constexpr std::int16_t _TIPO_DE_SOLICITUD__ACTUALIZACION_ALERTA = 11;
inline constexpr std::int16_t _TIPO_DE_SOLICITUD__PAISES = 13;
inline constexpr std::int16_t _TIPO_DE_SOLICITUD__SECTORES = 15;

// Nombre del acceso directo de arranque de sesión (en Linux, Orvalis.desktop).
inline constexpr char _NOMBRE_ACCESO_DIRECTO_INICIO[] = "Orvalis.lnk";

struct tipo_datos_de_moviles {
    QString numero;
    QString texto;
    std::int16_t permiso_recibir_alertas = 0;
};

// Registro de intercambio del programador de actualizaciones con su trabajador.
struct tipo_datos_actualizaciones_alerta {
    std::int16_t tipo_de_solicitud = 0;
    QString ruta_y_nombre_aplicacion;                       // el fichero del programa en uso (tipo 11)
    std::array<tipo_datos_de_moviles, 10> datos_de_moviles; // no los usa el trabajador
    std::int16_t numero_de_moviles = 0;                     // no lo usa el trabajador
    std::int32_t nuevo_id_alerta_PC_maximo = 0;             // no lo usa el trabajador
    // Por tipo de anuncio, el último cuya recepción se ha confirmado; -1 si ninguno.
    std::array<std::int32_t, _NUMERO_DE_TIPOS_DE_ANUNCIO> id_anuncio_recibido{-1, -1, -1};
    bool entregada_a_servidor = false;
    bool rechazado = false;
    tipo_memo_info *MemoInfo = nullptr;
    tipo_shape_led *ShapeLed = nullptr;
};

class tipo_hilo_Actualizaciones_Alerta final : public tipo_hilo_servidor {
    Q_OBJECT
public:
    // Se crea parado; pone id_anuncio_recibido a -1 y las dos marcas a false. El almacén y el
    // registro deben vivir mientras viva el trabajador; el almacén solo se usa en los
    // procedimientos que corren en el hilo del dueño.
    tipo_hilo_Actualizaciones_Alerta(TF_Consultas_BD &consultas, tipo_datos_actualizaciones_alerta &x_datos,
                                     QObject *padre = nullptr);
    // Para el hilo y lo espera antes de que desaparezcan sus miembros.
    ~tipo_hilo_Actualizaciones_Alerta() override;

protected:
    void Execute() override;

private:
    void Actualizacion(tipo_memory_stream &mensaje);
    void Bucle_Recepcion(tipo_memory_stream &mensaje);
    bool Instalar_Actualizacion(tipo_memory_stream &fichero_comprimido);
    bool Recibir_Anuncio(tipo_memory_stream &mensaje);
    // La lista pedida, de la primera dirección que la da; false si no se ha conectado con ninguna.
    bool Listado(tipo_memory_stream &mensaje);
    void Tomar_Listado(tipo_memory_stream &respuesta, bool paises);

    // Procedimientos del hilo del dueño.
    void Ultimos_Anuncios();
    void Nueva_Version();
    void Acceso_Directo_Inicio();
    void Guardar_Anuncio();

    TF_Consultas_BD &consultas;
    tipo_datos_actualizaciones_alerta &FDatos;
    const tipo_direcciones_servidor direcciones;
    const QByteArray clave_publica;

    // Lo que comparten el trabajador y sus procedimientos durante una conversación.
    tipo_al_anuncios anuncio;
    std::int32_t id_actualizacion_nueva = 0;
    std::array<std::int32_t, _NUMERO_DE_TIPOS_DE_ANUNCIO> al_ultima_version_anuncio{-1, -1, -1};
};
