#pragma once
// Capa genérica de registros: lee, escribe y borra filas de cualquier tabla guiada solo por
// su descriptor, comprueba la suma de cada fila al leerla y reintenta las sentencias que
// fallan. Los valores van siempre como parámetros de la sentencia.

#include "Conexion_BD.h"
#include "Datos_Tablas.h"
#include "Motor_BD.h"
#include "Sentencias_BD.h"
#include "tipos_BD_alertas.h"

#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include <cstdint>
#include <optional>
#include <vector>

// Texto que cubre la suma de la fila (sin la columna crc). Los textos de columnas de
// longitud conocida cuentan como se guardan: cortados a esa longitud.
QString Cadena_Campos_Para_CRC(const tipo_tablas &tabla, const tipo_campos_registro &campos);

// Lee del catálogo la longitud en caracteres de cada columna VARCHAR de las tablas. Sin
// reintentos: el error vuelve en `error`. Lee en la transacción de la conexión, que queda
// abierta para lo que se lea después: la termina quien llama.
bool Cargar_Longitud_Campos_Texto(tipo_consulta_bd &consulta, QString &error);

void Valores_a_0(const tipo_tablas &tabla, const tipo_campos_registro &campos);

// Llena el registro con la fila en que está la consulta y lo vacía si no pasa la suma.
// Devuelve si la fila es válida.
bool Cargar_Valores_en_Registro(const tipo_tablas &tabla, const tipo_campos_registro &campos,
                                const QSqlQuery &consulta, const QString &cadena_a_añadir_a_campos,
                                bool renombrando);

// "T<n>C<j><añadido>" por columna, para leer dos tablas de una consulta con JOIN.
QString Crear_Cadena_Campos_para_Consulta_Renombrando(std::int16_t tabla,
                                                      const QString &cadena_a_añadir_a_tabla,
                                                      const QString &cadena_a_añadir_a_campos);

// Lo que da la lectura de una fila: la fila, ninguna fila (o ninguna que pase su
// comprobación) o una sentencia que ha fallado, con lo que no se sabe si la fila existe. Quien
// escribe según lo leído no escribe nada tras una lectura fallida.
enum class tipo_lectura { fila, sin_fila, fallida };

// Ejecuta la consulta y lee en el registro la primera fila que pasa su comprobación (una
// fila dañada no tapa a otra buena con el mismo nombre); sin ninguna, o si la sentencia no
// se pudo ejecutar, el registro queda vacío con clave -1.
tipo_lectura Leer_Primera_Fila(const tipo_tablas &tabla, const tipo_campos_registro &campos,
                               tipo_consulta_bd &consulta, const QString &sql,
                               const QVariantList &valores = {});

tipo_lectura Consulta_Valores(const tipo_tablas &tabla, const tipo_clave &clave,
                              const tipo_campos_registro &campos, tipo_consulta_bd &consulta);

// Cómo se escribe una fila: una fila nueva entra con INSERT, de modo que una clave que ya
// existe hace fallar la escritura en vez de pisar la otra fila; una fila que puede existir ya
// se escribe con UPDATE OR INSERT ... MATCHING (clave).
enum class tipo_escritura { fila_nueva, insertar_o_actualizar };

// Escribe la fila. Con clave 0 y generador, la clave sale del generador, la fila es nueva y la
// clave queda en el registro; la suma calculada también. `cadena_SQL` recibe la sentencia.
bool Insertar(const tipo_tablas &tabla, const tipo_campos_registro &campos, tipo_consulta_bd &consulta,
              bool hacer_commit, QString *cadena_SQL = nullptr,
              tipo_escritura escritura = tipo_escritura::insertar_o_actualizar);

// Varias filas nuevas de la tabla en una sola sentencia (EXECUTE BLOCK con los valores como
// parámetros), cada una como la escribe Insertar; las claves ya deben estar puestas. Sin
// confirmar: la transacción es del llamador.
bool Insertar_Filas(const tipo_tablas &tabla, const std::vector<tipo_campos_registro> &filas,
                    tipo_consulta_bd &consulta);

// Una fila nueva de una tabla, con su clave ya puesta.
struct tipo_fila_nueva {
    const tipo_tablas *tabla;
    tipo_campos_registro campos;
};

// Filas nuevas, cada una como la escribe Insertar con una fila nueva, en una transacción propia
// que se confirma: o quedan todas o ninguna. Cada sentencia se prepara una sola vez por conexión
// con la API del motor, cuya asa de sentencia vale para cualquier transacción (una QSqlQuery se
// queda con la transacción en que se preparó). Solo columnas enteras y de texto. Sin reintentos:
// si falla, deshace su transacción, lo deja en el registro y devuelve false.
bool Insertar_Filas_Confirmadas(tipo_conexion_bd &conexion, const std::vector<tipo_fila_nueva> &filas);
// Deja preparadas, sin escribir nada, las sentencias con que Insertar_Filas_Confirmadas
// escribiría esas filas, y empezada la transacción en que lo hará: la escritura no espera a
// prepararlas ni a empezarla (empezar una transacción escribe la cabecera de la base). Esa
// transacción no hace nada hasta entonces; se deshace al cerrar o perder la conexión.
bool Preparar_Filas_Nuevas(tipo_conexion_bd &conexion, const std::vector<tipo_fila_nueva> &filas);

bool Eliminar(const tipo_tablas &tabla, const tipo_clave &clave, tipo_consulta_bd &consulta,
              bool hacer_commit);

// El generador de la tabla avanzado `numero_de_ids`; 0 si la primera columna no es entera;
// sin valor si la sentencia no se pudo ejecutar.
std::optional<std::int64_t> Consulta_Id_Tabla(const tipo_tablas &tabla, std::int64_t numero_de_ids,
                                              tipo_consulta_bd &consulta, bool hacer_commit);

// Formas con número de tabla y registro de fila.

template <class R> QString Cadena_Campos_Para_CRC(std::int16_t tabla, R &registro)
{
    return Cadena_Campos_Para_CRC(_TABLAS[tabla], Campos_Registro(registro));
}

template <class R> void Valores_a_0(std::int16_t tabla, R &registro)
{
    Valores_a_0(_TABLAS[tabla], Campos_Registro(registro));
}

template <class R>
bool Cargar_Valores_en_Registro(std::int16_t tabla, R &registro, const QSqlQuery &consulta,
                                const QString &cadena_a_añadir_a_campos, bool renombrando)
{
    return Cargar_Valores_en_Registro(_TABLAS[tabla], Campos_Registro(registro), consulta,
                                      cadena_a_añadir_a_campos, renombrando);
}

template <class R>
tipo_lectura Consulta_Valores(std::int16_t tabla, const tipo_clave &clave, R &registro,
                              tipo_consulta_bd &consulta)
{
    return Consulta_Valores(_TABLAS[tabla], clave, Campos_Registro(registro), consulta);
}

template <class R>
bool Insertar(std::int16_t tabla, R &registro, tipo_consulta_bd &consulta, bool hacer_commit,
              QString *cadena_SQL = nullptr)
{
    return Insertar(_TABLAS[tabla], Campos_Registro(registro), consulta, hacer_commit, cadena_SQL);
}

inline bool Eliminar(std::int16_t tabla, const tipo_clave &clave, tipo_consulta_bd &consulta,
                     bool hacer_commit)
{
    return Eliminar(_TABLAS[tabla], clave, consulta, hacer_commit);
}

inline std::optional<std::int64_t> Consulta_Id_Tabla(std::int16_t tabla, std::int64_t numero_de_ids,
                                                     tipo_consulta_bd &consulta, bool hacer_commit)
{
    return Consulta_Id_Tabla(_TABLAS[tabla], numero_de_ids, consulta, hacer_commit);
}
