/*
 * Builds the in-memory descriptors of the seven tables in _TABLAS, one entry per table number with
 * its columns in order. Tabla resets an entry and sets its name, generator and fixed defaults;
 * each following Campo call appends the next column through Añadir_Campo, which keeps campo_crc
 * pointing at the column named "crc". The order of the Campo calls is the column order, so moving
 * one shifts every later position. Running Cargar_Datos_Tablas_Alerta again rebuilds each entry
 * from scratch.
 */
#include "Datos_Tablas.h"

std::array<tipo_tablas, _NUMERO_TABLAS + 1> _TABLAS;

namespace {

// `numero` must lie in 0.._NUMERO_TABLAS, as the array is indexed without a check. Assigning
// tipo_tablas{} first drops columns from an earlier load, so numero_campos restarts at 0 and
// campo_crc at -1.
tipo_tablas &Tabla(std::int16_t numero, const char *nombre, const char *generador)
{
    tipo_tablas &tabla = _TABLAS[numero];
    tabla = tipo_tablas{};
    tabla.numero_tabla = numero;
    tabla.nombre_tabla = QString::fromLatin1(nombre);
    tabla.numero_campos_indice = 1;
    tabla.campo_comprobar_no_existe = 1;
    tabla.version = 1;
    tabla.generador = QString::fromLatin1(generador);
    return tabla;
}

// Columns default to width 4, and no mask is passed, so every column built here has an empty one.
void Campo(tipo_tablas &tabla, const char *nombre, std::uint8_t tipo, std::int8_t tamaño = 4)
{
    Añadir_Campo(tabla, QString::fromLatin1(nombre), tipo, tamaño);
}

} // namespace

void Añadir_Campo(tipo_tablas &tabla, const QString &nombre, std::uint8_t tipo, std::int8_t tamaño,
                  const QString &mascara)
{
    // Once numero_campos equals _NUMERO_MAXIMO_CAMPOS_TABLAS, further columns are dropped with no
    // sign to the caller.
    if (tabla.numero_campos >= _NUMERO_MAXIMO_CAMPOS_TABLAS)
        return;
    // The pre-increment leaves slot 0 unused: the first column goes to campos[1] and the last
    // allowed one to campos[_NUMERO_MAXIMO_CAMPOS_TABLAS], which the array's extra element makes
    // valid.
    tipo_campos &campo = tabla.campos[++tabla.numero_campos];
    campo = tipo_campos{};
    campo.nombre = nombre;
    campo.tipo = tipo;
    campo.tamaño = tamaño;
    campo.mascara = mascara;
    // Recomputed after every addition: in Configuraciones it stays -1 for the first three columns
    // and becomes 4 when "crc" is added.
    tabla.campo_crc = Posicion_Campo_CRC(tabla);
}

std::int16_t Posicion_Campo_CRC(const tipo_tablas &tabla)
{
    for (std::int16_t j = 1; j <= tabla.numero_campos; ++j)
        if (tabla.campos[j].nombre == QLatin1String("crc"))
            return j;
    return -1;
}

void Cargar_Datos_Tablas_Alerta()
{
    // Every table ends with a "crc" column of width 8, so campo_crc equals numero_campos in each;
    // all fecha columns also use width 8.
    auto &configuraciones = Tabla(_TABLA_CONFIGURACIONES, "Configuraciones", "GEN_ID_CONFIGURACION");
    Campo(configuraciones, "id_configuracion", _CAMPO_INTEGER);
    Campo(configuraciones, "denominacion", _CAMPO_STRING);
    Campo(configuraciones, "valor", _CAMPO_STRING);
    Campo(configuraciones, "crc", _CAMPO_INTEGER, 8);

    auto &imagenes = Tabla(_TABLA_IMAGENES_ALERTAS, "Imagenes_alertas", "GEN_ID_IMAGEN_ALERTAS");
    Campo(imagenes, "id_imagen_alertas", _CAMPO_INTEGER);
    Campo(imagenes, "nombre", _CAMPO_STRING);
    Campo(imagenes, "imagen", _CAMPO_JPEG);
    Campo(imagenes, "crc", _CAMPO_INTEGER, 8);

    auto &moviles = Tabla(_TABLA_AL_MOVILES_A_LLAMAR, "AL_Moviles_a_Llamar", "GEN_ID_MOVIL_A_LLAMAR");
    Campo(moviles, "id_movil_a_llamar", _CAMPO_INTEGER);
    Campo(moviles, "propietario", _CAMPO_STRING);
    Campo(moviles, "movil", _CAMPO_STRING);
    Campo(moviles, "acepta_alertas", _CAMPO_INTEGER, 2);
    Campo(moviles, "activado", _CAMPO_INTEGER);
    Campo(moviles, "crc", _CAMPO_INTEGER, 8);

    auto &alertas = Tabla(_TABLA_AL_ALERTAS, "AL_Alertas", "GEN_ID_ALERTA");
    Campo(alertas, "id_alerta", _CAMPO_INTEGER);
    Campo(alertas, "nombre", _CAMPO_STRING);
    Campo(alertas, "direccion", _CAMPO_STRING);
    Campo(alertas, "fecha_hora_c_U_alerta", _CAMPO_INTEGER, 8);
    Campo(alertas, "fecha_hora_c_L_alerta", _CAMPO_INTEGER, 8);
    Campo(alertas, "fecha_hora_s_U_alerta", _CAMPO_INTEGER, 8);
    Campo(alertas, "fecha_hora_c_U_alerta_e", _CAMPO_INTEGER, 8);
    Campo(alertas, "estado_alerta", _CAMPO_INTEGER, 2);
    Campo(alertas, "resultado_alerta", _CAMPO_INTEGER);
    Campo(alertas, "crc", _CAMPO_INTEGER, 8);

    auto &ldalertas = Tabla(_TABLA_AL_LDALERTAS, "AL_LDAlertas", "GEN_ID_LDALERTA");
    Campo(ldalertas, "id_ldalerta", _CAMPO_INTEGER);
    Campo(ldalertas, "id_alerta", _CAMPO_INTEGER);
    Campo(ldalertas, "propietario", _CAMPO_STRING);
    Campo(ldalertas, "movil", _CAMPO_STRING);
    Campo(ldalertas, "fecha_hora_entrega_U", _CAMPO_INTEGER, 8);
    Campo(ldalertas, "estado_ldalerta", _CAMPO_INTEGER, 2);
    Campo(ldalertas, "crc", _CAMPO_INTEGER, 8);

    auto &versiones = Tabla(_TABLA_AL_VERSIONES, "AL_Versiones", "GEN_ID_VERSION");
    Campo(versiones, "id_version", _CAMPO_INTEGER);
    Campo(versiones, "BBDD", _CAMPO_INTEGER);
    Campo(versiones, "ejecutable", _CAMPO_INTEGER);
    Campo(versiones, "fecha_hora_U", _CAMPO_INTEGER, 8);
    Campo(versiones, "crc", _CAMPO_INTEGER, 8);

    auto &anuncios = Tabla(_TABLA_AL_ANUNCIOS, "AL_Anuncios", "GEN_ID_ANUNCIO_ALERTA");
    Campo(anuncios, "id_anuncio", _CAMPO_INTEGER);
    Campo(anuncios, "fecha_inicio_U", _CAMPO_INTEGER, 8);
    Campo(anuncios, "fecha_fin_U", _CAMPO_INTEGER, 8);
    Campo(anuncios, "tipo", _CAMPO_INTEGER, 2);
    Campo(anuncios, "numero", _CAMPO_INTEGER, 2);
    Campo(anuncios, "tiempo", _CAMPO_INTEGER);
    Campo(anuncios, "http", _CAMPO_STRING);
    Campo(anuncios, "imagen", _CAMPO_JPEG);
    Campo(anuncios, "crc", _CAMPO_INTEGER, 8);
}
