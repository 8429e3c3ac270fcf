#pragma once
// Mensajes con el servidor de actualizaciones: 2101 → 1201/-1201, luego 1211 y 1212 (cada uno
// contestado con 2111 o 2112) y -32767; 2104 → 1215; 2105 → 1216.

#include "NXA_Alerta_Android_Servidor_Alerta.h"
#include "NXA_Alertas.h"

#include <QList>

#include <array>

// Tipos de anuncio; el cliente guarda por tipo el número del último recibido.
inline constexpr qint16 _TIPO_ANUNCIO__ANUNCIO = 0;
inline constexpr qint16 _TIPO_ANUNCIO__PENDIENTE_DE_HACER = 2;
inline constexpr int _NUMERO_DE_TIPOS_DE_ANUNCIO = 3;

// El IMEI de un PC en 2101.
inline constexpr char _IMEI_DESCONOCIDO[] = "Desconocido";

// 2101.
struct tipo_mensaje_actualizacion {
    QString IMEI = QString::fromLatin1(_IMEI_DESCONOCIDO);
    tipo_datos_equipo equipo;
    tipo_datos_cliente_mensaje datos_cliente;
    qint32 somos = _SOMOS__PC;
    // id_anuncio del último anuncio guardado de cada tipo; -1 si no hay ninguno.
    std::array<qint32, _NUMERO_DE_TIPOS_DE_ANUNCIO> ultimos_anuncios{-1, -1, -1};
};

// 1211.
struct tipo_actualizacion_recibida {
    qint32 numero_actualizacion = 0;
    tipo_memory_stream fichero; // comprimido (zlib); vacío si el bloque no trae nada
};

// 1212 (los campos de tipo_al_anuncios; la imagen en JPEG tal como llega).
struct tipo_anuncio_recibido {
    qint32 id_anuncio = 0;
    qint64 fecha_inicio_UTC = 0;
    qint64 fecha_fin_UTC = 0;
    qint16 tipo = 0;
    qint16 numero_de_visionados = 0;
    qint32 minutos_entre_visionados = 0;
    QString http;
    QByteArray imagen;
    qint32 longitud_imagen = 0; // la longitud que declara el bloque
};

// Petición 2101 del PC: IMEI "Desconocido" y somos = 0, pase lo que pase en `mensaje`.
void Construir_Actualizacion(tipo_memory_stream &stream, const tipo_identidad_cabecera &identidad,
                             const tipo_mensaje_actualizacion &mensaje);
tipo_mensaje_actualizacion Leer_Actualizacion(tipo_memory_stream &stream);

// 2104, 2105, 2111 y 2112: solo la cabecera.
void Construir_Solo_Cabecera(tipo_memory_stream &stream, qint16 codigo,
                             const tipo_identidad_cabecera &identidad);

// Respuestas sin nada tras la cabecera: 1201, -1201, -32767 (y 3205).
void Construir_Solo_Cabecera_Respuesta(tipo_memory_stream &stream, const tipo_cabecera_respuesta &cabecera);

void Construir_Actualizacion_Recibida(tipo_memory_stream &stream, const tipo_cabecera_respuesta &cabecera,
                                      qint32 numero_actualizacion, const QByteArray &fichero_comprimido);
// Con `con_fichero` false solo se lee el número.
tipo_actualizacion_recibida Leer_Actualizacion_Recibida(tipo_memory_stream &stream, bool con_fichero = true);

void Construir_Anuncio(tipo_memory_stream &stream, const tipo_cabecera_respuesta &cabecera,
                       const tipo_anuncio_recibido &anuncio);
// Con `con_imagen` false solo se lee la longitud de la imagen.
tipo_anuncio_recibido Leer_Anuncio(tipo_memory_stream &stream, bool con_imagen = true);

// Elementos de las listas de 1215 y 1216 tal como viajan (los registros de la configuración
// tienen los mismos campos).
struct tipo_sector_en_mensaje {
    qint32 id_sector = 0;
    QString nombre;
    bool operator==(const tipo_sector_en_mensaje &) const = default;
};
struct tipo_pais_en_mensaje {
    QString nombre;
    qint16 codigo_internacional = 0;
    qint16 cifras_de_moviles = 0;
    qint16 inicio1_moviles = 0;
    qint16 inicio2_moviles = 0;
    bool operator==(const tipo_pais_en_mensaje &) const = default;
};
struct tipo_ciudad_en_mensaje {
    QString pais;
    qint32 id_movil = 0;
    QString nombre;
    QString texto;
    QString numero;
    bool operator==(const tipo_ciudad_en_mensaje &) const = default;
};

// Listas de 1215 y 1216. Sirven para cualquier registro con los campos de
// tipo_sectores_recibidos, tipo_paises_con_servicio y tipo_ciudades_con_servicio; al leer, la
// lista queda con el elemento 0 vacío y las entradas 1 … n.
namespace lista_mensaje {
// Tamaños mínimos en el mensaje de un sector, un país y una ciudad.
inline constexpr qint64 _SECTOR = 4 + 4;
inline constexpr qint64 _PAIS = 4 + 4 * 2;
inline constexpr qint64 _CIUDAD = 4 + 4 + 4 + 4 + 4;
} // namespace lista_mensaje

template <typename T> void Escribir_Elemento(tipo_memory_stream &stream, const T &e)
{
    if constexpr (requires { e.id_sector; }) {
        Escribir_MemoryStream(stream, static_cast<qint32>(e.id_sector));
        Escribir_MemoryStream(stream, e.nombre);
    } else if constexpr (requires { e.codigo_internacional; }) {
        Escribir_MemoryStream(stream, e.nombre);
        Escribir_MemoryStream(stream, static_cast<qint16>(e.codigo_internacional));
        Escribir_MemoryStream(stream, static_cast<qint16>(e.cifras_de_moviles));
        Escribir_MemoryStream(stream, static_cast<qint16>(e.inicio1_moviles));
        Escribir_MemoryStream(stream, static_cast<qint16>(e.inicio2_moviles));
    } else {
        Escribir_MemoryStream(stream, e.pais);
        Escribir_MemoryStream(stream, static_cast<qint32>(e.id_movil));
        Escribir_MemoryStream(stream, e.nombre);
        Escribir_MemoryStream(stream, e.texto);
        Escribir_MemoryStream(stream, e.numero);
    }
}

template <typename T> void Leer_Elemento(tipo_memory_stream &stream, T &e)
{
    if constexpr (requires { e.id_sector; }) {
        Leer_MemoryStream(stream, e.id_sector);
        Leer_MemoryStream(stream, e.nombre);
    } else if constexpr (requires { e.codigo_internacional; }) {
        Leer_MemoryStream(stream, e.nombre);
        Leer_MemoryStream(stream, e.codigo_internacional);
        Leer_MemoryStream(stream, e.cifras_de_moviles);
        Leer_MemoryStream(stream, e.inicio1_moviles);
        Leer_MemoryStream(stream, e.inicio2_moviles);
    } else {
        Leer_MemoryStream(stream, e.pais);
        Leer_MemoryStream(stream, e.id_movil);
        Leer_MemoryStream(stream, e.nombre);
        Leer_MemoryStream(stream, e.texto);
        Leer_MemoryStream(stream, e.numero);
    }
}

// Cuenta (Integer) y elementos; `lista` lleva el elemento 0 de relleno, que no se envía.
template <typename T> void Escribir_Lista(tipo_memory_stream &stream, const QList<T> &lista)
{
    Escribir_MemoryStream(stream, static_cast<qint32>(lista.size() > 0 ? lista.size() - 1 : 0));
    for (qsizetype i = 1; i < lista.size(); ++i)
        Escribir_Elemento(stream, lista[i]);
}

// Devuelve la cuenta declarada.
template <typename T> qint32 Leer_Lista(tipo_memory_stream &stream, QList<T> &lista, qint64 tamano_minimo)
{
    qint32 cuenta = 0;
    Leer_MemoryStream(stream, cuenta);
    lista.clear();
    lista.append(T{});
    for (qint64 i = Cuenta_Posible(stream, cuenta, tamano_minimo); i > 0; --i) {
        T elemento{};
        Leer_Elemento(stream, elemento);
        lista.append(elemento);
    }
    return cuenta;
}

template <typename Sector>
void Construir_Sectores(tipo_memory_stream &stream, const tipo_cabecera_respuesta &cabecera,
                        const QList<Sector> &sectores)
{
    Escribir_Cabecera_Respuesta(stream, cabecera);
    Escribir_Lista(stream, sectores);
}

template <typename Sector> void Leer_Sectores(tipo_memory_stream &stream, QList<Sector> &sectores)
{
    Leer_Lista(stream, sectores, lista_mensaje::_SECTOR);
}

template <typename Pais, typename Ciudad>
void Construir_Paises_y_Ciudades(tipo_memory_stream &stream, const tipo_cabecera_respuesta &cabecera,
                                 const QList<Pais> &paises, const QList<Ciudad> &ciudades)
{
    Escribir_Cabecera_Respuesta(stream, cabecera);
    Escribir_Lista(stream, paises);
    Escribir_Lista(stream, ciudades);
}

template <typename Pais, typename Ciudad>
void Leer_Paises_y_Ciudades(tipo_memory_stream &stream, QList<Pais> &paises, QList<Ciudad> &ciudades)
{
    Leer_Lista(stream, paises, lista_mensaje::_PAIS);
    Leer_Lista(stream, ciudades, lista_mensaje::_CIUDAD);
}
