#pragma once
// Escenario de los servidores de prueba: lo que esperan del cliente y lo que contestan.
// Se lee de un fichero JSON (formato en el README).

#include "NXA_Alerta_Android_Servidor_Alerta.h"
#include "NXA_Alerta_PC_Servidor_Actualizacion_Alerta.h"
#include "NXA_Alerta_PC_Servidor_Alerta.h"

#include <QMap>
#include <QString>

#include <optional>

// Desde `segundos` después de recibir la alerta, el móvil está en `estado`.
struct tipo_paso_entrega {
    qint16 estado = _ESTADO_LDALERTA__PENDIENTE_AVISO;
    double segundos = 0;
};

struct tipo_movil_escenario {
    qint16 acepta = _CLIENTE_MOVIL__NO_EXISTE;
    QList<tipo_paso_entrega> entregas;
};

enum class tipo_clase_fallo {
    sin_respuesta,        // lee la petición y no contesta
    retraso,              // contesta pasados `segundos`
    corte_a_media_trama,  // manda media trama y cierra
    parada_a_media_trama, // manda media trama y se calla `segundos`
    identidad_erronea,    // contesta con otro id_cliente
    version_erronea,      // contesta con la versión `version`
    bytes_aleatorios,     // contesta con una trama de `bytes` bytes al azar
    un_byte_por_segundo,  // contesta bien, pero un byte cada segundo
    // Del puerto entero del servicio (no miran `codigo` ni `veces`):
    rechazo,  // nadie escucha: la conexión se rechaza
    descarte, // la cola de conexiones está llena: los intentos de conectar se pierden sin respuesta
};

struct tipo_fallo_escenario {
    QString servicio;  // "alertas", "registro" o "actualizaciones"
    qint16 codigo = 0; // petición a la que se aplica; 0: cualquiera del servicio
    tipo_clase_fallo clase = tipo_clase_fallo::sin_respuesta;
    double segundos = 0;
    qint32 version = 0;
    int bytes = 64;
    int veces = -1; // cuántas peticiones lo sufren; -1: todas
};

struct tipo_registro_escenario {
    bool rechazar = false;
    qint32 motivo = _REGISTRO_MOVIL__NUMERO_MOVIL_YA_REGISTRADO_Y_OPERATIVO;
    tipo_movil_registrado respuesta; // clase, permisos, datos del cliente, id_alerta máximo
};

struct tipo_actualizacion_escenario {
    qint32 numero = 0;
    QByteArray fichero; // el fichero del programa ya firmado; se comprime al enviarlo
    bool una_vez = false;
};

struct tipo_escenario {
    // Identidad que esperan y devuelven los servidores. Sin números: se acepta a cualquier
    // cliente y cada respuesta lleva la identidad de su petición. id_cliente: el que da el registro.
    tipo_identidad_cabecera cliente{QString(), QString(), 1};
    // Alertas.
    QMap<QString, tipo_movil_escenario> moviles;
    tipo_movil_escenario movil_desconocido{_CLIENTE_MOVIL__NO_EXISTE,
                                           {{_ESTADO_LDALERTA__MOVIL_NO_REGISTRADO, 0}}};
    bool rechazar_fecha = false;
    // Registro.
    tipo_registro_escenario registro;
    // Actualizaciones y listas (las listas con el elemento 0 de relleno).
    bool rechazar_actualizacion = false;
    QList<tipo_actualizacion_escenario> actualizaciones;
    QList<tipo_anuncio_recibido> anuncios;
    QList<tipo_sector_en_mensaje> sectores{{}};
    QList<tipo_pais_en_mensaje> paises{{}};
    QList<tipo_ciudad_en_mensaje> ciudades{{}};
    // Fallos a propósito.
    QList<tipo_fallo_escenario> fallos;
};

// Lee el escenario; las rutas de ficheros son relativas a la carpeta del escenario. Si hay un
// error, devuelve nada y lo explica en `error`.
std::optional<tipo_escenario> Leer_Escenario(const QString &fichero, QString &error);

// Estado de un móvil `segundos` después de recibir la alerta, y desde cuándo (segundos tras
// la recepción) lo está.
tipo_paso_entrega Estado_Entrega(const tipo_movil_escenario &movil, double segundos);
