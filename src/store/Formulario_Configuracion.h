#pragma once
// Entradas de configuración y registros del proceso que se cargan de ellas al arrancar.

#include "tipos_BD_alertas.h"

#include "Identidad_PC.h"

#include <QList>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>

class TF_Consultas_BD;

// Nombres de las entradas de la tabla Configuraciones.
inline constexpr char _CONCEPTO_CONFIGURACION__NUMERO_DE_MOVIL_COMPLETO[] = "identificacion_movil_c";
inline constexpr char _CONCEPTO_CONFIGURACION__NUMERO_DE_MOVIL_NACIONAL[] = "identificacion_movil_n";
inline constexpr char _CONCEPTO_CONFIGURACION__PAIS_CODIGO_INTERNACIONAL[] = "PCI";
inline constexpr char _CONCEPTO_CONFIGURACION__PAIS_CIFRAS_DE_MOVILES[] = "PCM";
inline constexpr char _CONCEPTO_CONFIGURACION__PAIS_INICIO1_MOVILES[] = "PI1M";
inline constexpr char _CONCEPTO_CONFIGURACION__PAIS_INICIO2_MOVILES[] = "PI2M";
inline constexpr char _CONCEPTO_CONFIGURACION__ID_CLIENTE[] = "ID";
inline constexpr char _CONCEPTO_CONFIGURACION__DOCUMENTO_IDENTIFICACION[] = "DOCUMENTO FISCAL CLIENTE";
inline constexpr char _CONCEPTO_CONFIGURACION__NOMBRE[] = "NOMBRE CLIENTE";
inline constexpr char _CONCEPTO_CONFIGURACION__DIRECCION[] = "DIRECCION CLIENTE";
inline constexpr char _CONCEPTO_CONFIGURACION__CIUDAD[] = "CIUDAD CLIENTE";
inline constexpr char _CONCEPTO_CONFIGURACION__DEPARTAMENTO[] = "DEPARTAMENTO CLIENTE";
inline constexpr char _CONCEPTO_CONFIGURACION__PAIS[] = "PAIS";
inline constexpr char _CONCEPTO_CONFIGURACION__SECTOR[] = "SECTOR CLIENTE";
inline constexpr char _CONCEPTO_CONFIGURACION__EMAIL[] = "EMAIL CLIENTE";
inline constexpr char _CONCEPTO_CONFIGURACION__CIUDAD_CON_SERVICIO_PROFESIONAL[] = "CIUDAD CSP";
inline constexpr char _CONCEPTO_CONFIGURACION__TECLA_ALERTA[] = "tecla";
inline constexpr char _CONCEPTO_CONFIGURACION__NOMBRE_IMPRESORA_POS[] = "IMPRESORA";
// "N": sin el acuse discreto de la alerta recibida; cualquier otro valor, o ninguno, con él.
inline constexpr char _CONCEPTO_CONFIGURACION__MOSTRAR_ACUSE_ALERTA[] = "ACUSE ALERTA";
inline constexpr char _CONCEPTO_CONFIGURACION__CONTRASEÑA[] = "cntrsn";
inline constexpr char _CONCEPTO_CONFIGURACION__NUMERO_DE_CONEXIONES[] = "numero_de_conexiones";
inline constexpr char _CONCEPTO_CONFIGURACION__GENERACION[] = "GENERACION";

inline constexpr char _SIN_IMPRESORA_POS[] = "NO tengo impresora POS";
inline constexpr char _FECHA_INSTALACION_DESCONOCIDA[] = "Desconocida";

struct tipo_paises_con_servicio {
    QString nombre;
    std::int16_t codigo_internacional = 0;
    std::int16_t cifras_de_moviles = 0;
    std::int16_t inicio1_moviles = 0;
    std::int16_t inicio2_moviles = 0;
};

struct tipo_ciudades_con_servicio {
    QString pais;
    std::int32_t id_movil = 0;
    QString nombre;
    QString texto;
    QString numero;
};

struct tipo_sectores_recibidos {
    std::int32_t id_sector = 0;
    QString nombre;
};

struct tipo_configuracion_alarma_pc {
    QString nombre_de_todos_los_caption_de_los_formularios;
    qintptr mutex_handle = 0; // cerrojo de instancia única que guarda el arranque
    std::int32_t id_update_programa = 0;
    QString tecla_alerta;
    bool reiniciar_alerta = false;
    QString programa_apartado; // con reiniciar_alerta: dónde quedó el programa anterior
    // Listas recibidas del servidor de actualizaciones; el elemento 0 queda vacío.
    QList<tipo_paises_con_servicio> vector_paises_con_servicio;
    QList<tipo_ciudades_con_servicio> vector_ciudades_con_servicio;
    QList<tipo_sectores_recibidos> vector_sectores_recibidos;
    QString formato_fecha_hora;
    QString formato_fecha_hora_corta;
    QString nombre_impresora_POS;
    bool mostrar_acuse_alerta = true; // marca discreta cuando un móvil recibe la alerta
};

struct tipo_vg_datos_cliente {
    std::int32_t id_cliente = 0;
    QString documento_identificacion;
    QString nombre;
    QString direccion;
    QString ciudad;
    QString departamento;
    QString pais;
    QString sector;
    QString email;
    std::int16_t numero_de_moviles = 0;
    std::array<tipo_al_moviles_a_llamar, 10> moviles_a_llamar{};
    QString ciudad_con_servicio_profesional;
};

struct tipo_numero_de_movil {
    QString numero_completo;
    QString numero_nacional;
};

struct tipo_vg_datos_movil {
    tipo_numero_de_movil numero_de_movil;
    QString modelo_de_movil;
    QString sistema_operativo;
    QString MAC_red;
    QString fecha_instalacion_windows;
    std::int16_t codigo_internacional = -1;
    std::int16_t cifras_de_moviles = -1;
    std::int16_t inicio1_moviles = -1;
    std::int16_t inicio2_moviles = -1;
};

struct tipo_vg_datos_enviar_alertas {
    QString contraseña_alerta;
    bool hay_contraseña_alerta = false;
    std::uint8_t longitud_numero_movil_en_pais = 9;
    bool permitir_nueva_alerta_real = true;
    std::int32_t proximo_id_alerta = 1;
    // Al arrancar había filas de celulares y ninguna pasó su comprobación (una generación de la
    // suma dañada): las alertas no llegarían a ningún celular.
    bool destinatarios_sin_verificar = false;
};

extern tipo_configuracion_alarma_pc vg_configuracion_alerta_pc;
extern tipo_vg_datos_cliente vg_datos_cliente;
extern tipo_vg_datos_movil vg_datos_movil;
extern tipo_vg_datos_enviar_alertas vg_datos_enviar_alertas;

// Las filas de la lista de celulares a los que avisar y cuántas pasan su comprobación.
struct tipo_recuento_moviles {
    int filas = 0;
    int verificadas = 0;
    // Verificadas, con las alertas activadas y cuyo dueño acepta las alertas de este equipo.
    int reciben = 0;
    int pendientes = 0; // verificadas y activadas, a la espera de que su dueño diga si acepta
    bool Sin_Verificar() const { return filas > 0 && verificadas == 0; }
};
// Lee en la transacción de la conexión, que queda abierta: la termina quien llama.
tipo_recuento_moviles Contar_Moviles_a_Llamar(TF_Consultas_BD &bd);

// Cargador de la configuración: lee las entradas en los registros del proceso y lleva la
// generación de la suma de las filas (la primera vez la crea y vuelve a firmar las filas
// que trajo la instalación).
class TF_Configuracion {
public:
    using tipo_fuente_identidad = std::function<tipo_identidad_plataforma()>;
    using tipo_fuente_aleatoria = std::function<std::int32_t()>; // 0 .. 2147483646

    // Sin fuentes: la identidad de la plataforma y un entero uniforme.
    explicit TF_Configuracion(tipo_fuente_identidad identidad = {}, tipo_fuente_aleatoria aleatorio = {});

    // Una lectura que falla no es una entrada que falta: entonces devuelve false con `error`
    // (el fichero y el motivo que da el motor) sin haber escrito ni vuelto a firmar nada.
    bool Cargar_Configuracion(TF_Consultas_BD &base_datos, QString &error);

private:
    void Inicializar_Primera_Vez(TF_Consultas_BD &base_datos);

    tipo_fuente_identidad identidad;
    tipo_fuente_aleatoria aleatorio;
};
