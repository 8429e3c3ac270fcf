#pragma once
// Registros de fila de las siete tablas de la base de datos local, las constantes de
// la capa de registros y el enlace de cada columna con su miembro del registro.

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <variant>

// Clases de columna.
inline constexpr std::uint8_t _CAMPO_STRING = 1;
inline constexpr std::uint8_t _CAMPO_INTEGER = 2;
inline constexpr std::uint8_t _CAMPO_DOUBLE = 3;
inline constexpr std::uint8_t _CAMPO_MEMO = 4;
inline constexpr std::uint8_t _CAMPO_FECHA = 5;
inline constexpr std::uint8_t _CAMPO_FECHA_HORA = 6;
inline constexpr std::uint8_t _CAMPO_HORA = 7;
inline constexpr std::uint8_t _CAMPO_STREAM = 8;
inline constexpr std::uint8_t _CAMPO_BITMAP = 9;
inline constexpr std::uint8_t _CAMPO_JPEG = 10;

// Números de tabla (índices de _TABLAS).
inline constexpr std::int16_t _TABLA_CONFIGURACIONES = 1;
inline constexpr std::int16_t _TABLA_IMAGENES_ALERTAS = 2;
inline constexpr std::int16_t _TABLA_AL_MOVILES_A_LLAMAR = 3;
inline constexpr std::int16_t _TABLA_AL_ALERTAS = 4;
inline constexpr std::int16_t _TABLA_AL_LDALERTAS = 5;
inline constexpr std::int16_t _TABLA_AL_VERSIONES = 6;
inline constexpr std::int16_t _TABLA_AL_ANUNCIOS = 7;
inline constexpr std::int16_t _NUMERO_TABLAS = 7;
inline constexpr std::int16_t _NUMERO_MAXIMO_CAMPOS_TABLAS = 10;
inline constexpr int _NUMERO_MAXIMO_CAMPOS_CLAVE = 5;

inline constexpr std::int16_t _ANUNCIO_ACTIVO__NO = 0;
inline constexpr std::int16_t _ANUNCIO_ACTIVO__SI = 1;

// Versión del esquema que espera este programa.
inline constexpr std::int32_t _NUMERO_DE_VERSION_BBDD = 1;

// Contenido de una columna BLOB (flujo, mapa de bits o JPEG): los bytes tal como se
// guardan; sin valor cuando el registro no tiene objeto. Un JPEG son los bytes del fichero.
using tipo_objeto_binario = std::optional<QByteArray>;

struct tipo_configuraciones {
    std::int32_t id_configuracion = -1;
    QString concepto;
    QString valor;
    std::int64_t crc = 0;
};

struct tipo_imagenes_alertas {
    std::int32_t id_imagen_alertas = -1;
    QString nombre;
    tipo_objeto_binario imagen;
    std::int64_t crc = 0;
};

struct tipo_al_moviles_a_llamar {
    std::int32_t id_movil_a_llamar = -1;
    QString propietario;
    QString movil;
    std::int16_t acepta_alertas = 0;
    std::int32_t activado = 0;
    std::int64_t crc = 0;
};

// Las columnas 6 y 7 guardan, por posición, la entrega al servidor en el reloj del PC y la
// recepción en el reloj del servidor, aunque sus nombres sugieran lo contrario.
struct tipo_al_alertas {
    std::int32_t id_alerta = -1;
    QString nombre;
    QString direccion;
    std::int64_t fecha_hora_cliente_UTC_alerta = 0;
    std::int64_t fecha_hora_cliente_LOCAL_alerta = 0;
    std::int64_t fecha_hora_cliente_alerta_entregada_a_Servidor_UTC = 0;
    std::int64_t fecha_hora_servidor_UTC_alerta = 0;
    std::int16_t estado_alerta = 0;
    std::int32_t resultado_alerta = 0;
    std::int64_t crc = 0;
};

struct tipo_al_ldalertas {
    std::int32_t id_ldalerta = -1;
    std::int32_t id_alerta = 0;
    QString propietario;
    QString movil;
    std::int64_t fecha_hora_entrega_UTC = 0;
    std::int16_t estado_ldalerta = 0;
    std::int64_t crc = 0;
};

struct tipo_al_versiones {
    std::int32_t id_version = -1;
    std::int32_t BBDD = 0;
    std::int32_t ejecutable = 0;
    std::int64_t fecha_hora_UTC = 0;
    std::int64_t crc = 0;
};

// `activo` no es columna: no se guarda y un registro leído lo trae a 0.
struct tipo_al_anuncios {
    std::int32_t id_anuncio = -1;
    std::int64_t fecha_inicio_UTC = 0;
    std::int64_t fecha_fin_UTC = 0;
    std::int16_t tipo = 0;
    std::int16_t numero_de_visionados = 0;
    std::int32_t minutos_entre_visionados = 0;
    QString http;
    tipo_objeto_binario imagen;
    std::int16_t activo = _ANUNCIO_ACTIVO__NO;
    std::int64_t crc = 0;
};

// Valores de las columnas clave, ya como texto (un entero en decimal); índice 1.._NUMERO_MAXIMO_CAMPOS_CLAVE.
using tipo_clave = std::array<QString, _NUMERO_MAXIMO_CAMPOS_CLAVE + 1>;

// Enlace de una columna con su miembro: un puntero al miembro, del tipo que dicta la clase
// y el ancho de la columna. Los textos (cadena, memo, fecha, fecha y hora, hora) son QString.
using tipo_referencia_campo = std::variant<std::monostate, QString *, std::int16_t *, std::int32_t *,
                                           std::int64_t *, double *, tipo_objeto_binario *>;

// Los miembros de un registro en el orden de las columnas; índice 1..numero_campos.
using tipo_campos_registro = std::array<tipo_referencia_campo, _NUMERO_MAXIMO_CAMPOS_TABLAS + 1>;

tipo_campos_registro Campos_Registro(tipo_configuraciones &registro);
tipo_campos_registro Campos_Registro(tipo_imagenes_alertas &registro);
tipo_campos_registro Campos_Registro(tipo_al_moviles_a_llamar &registro);
tipo_campos_registro Campos_Registro(tipo_al_alertas &registro);
tipo_campos_registro Campos_Registro(tipo_al_ldalertas &registro);
tipo_campos_registro Campos_Registro(tipo_al_versiones &registro);
tipo_campos_registro Campos_Registro(tipo_al_anuncios &registro);

// La tabla a la que pertenece cada registro.
constexpr std::int16_t Tabla_Registro(const tipo_configuraciones &)
{
    return _TABLA_CONFIGURACIONES;
}
constexpr std::int16_t Tabla_Registro(const tipo_imagenes_alertas &)
{
    return _TABLA_IMAGENES_ALERTAS;
}
constexpr std::int16_t Tabla_Registro(const tipo_al_moviles_a_llamar &)
{
    return _TABLA_AL_MOVILES_A_LLAMAR;
}
constexpr std::int16_t Tabla_Registro(const tipo_al_alertas &)
{
    return _TABLA_AL_ALERTAS;
}
constexpr std::int16_t Tabla_Registro(const tipo_al_ldalertas &)
{
    return _TABLA_AL_LDALERTAS;
}
constexpr std::int16_t Tabla_Registro(const tipo_al_versiones &)
{
    return _TABLA_AL_VERSIONES;
}
constexpr std::int16_t Tabla_Registro(const tipo_al_anuncios &)
{
    return _TABLA_AL_ANUNCIOS;
}
