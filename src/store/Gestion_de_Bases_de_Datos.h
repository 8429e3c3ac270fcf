#pragma once
// Capa genérica de registros: lee, escribe y borra filas de cualquier tabla guiada solo por
// su descriptor, comprueba la suma de cada fila al leerla y reintenta las sentencias que
// fallan. Los valores van siempre como parámetros de la sentencia.

#include "Datos_Tablas.h"
#include "tipos_BD_alertas.h"

#include "Ajustes_Instalacion.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class tipo_vigilante_bd;

// Espera entre dos intentos de una sentencia y tiempo tras el que se abandona.
inline constexpr int _ESPERA_REINTENTO_BD_MS = 100;
inline constexpr int _LIMITE_REINTENTOS_BD_MS = 5000;
// Con la base en un servidor: lo más que una llamada espera al servidor antes de cortar la
// conexión, y lo menos que pasa entre dos intentos de volver a abrir una conexión perdida.
inline constexpr int _LIMITE_ESPERA_SERVIDOR_BD_MS = 1500;
inline constexpr int _PAUSA_RECONEXION_BD_MS = 2000;

struct tipo_sentencias_motor;

// Conexión QIBASE con la base de datos y su transacción explícita (sin confirmación
// automática): la transacción empieza sola antes de la primera sentencia y termina con
// Commit o Rollback. Todas las consultas de la conexión comparten esa transacción.
//
// Con la base en un servidor, ninguna llamada espera al servidor más de
// _LIMITE_ESPERA_SERVIDOR_BD_MS (Vigilante_BD.h), y una conexión que se pierde (servidor
// reiniciado, caído o que no contesta) se vuelve a abrir sola antes de una sentencia, cuando el
// servidor vuelve a contestar. Una transacción que estaba en curso al perderse no sigue en la
// conexión nueva: sus sentencias siguientes fallan y su Commit devuelve false, de modo que
// nada se da por guardado sin haber llegado a la base.
class tipo_conexion_bd {
public:
    explicit tipo_conexion_bd(const QString &nombre_conexion);
    ~tipo_conexion_bd();
    tipo_conexion_bd(const tipo_conexion_bd &) = delete;
    tipo_conexion_bd &operator=(const tipo_conexion_bd &) = delete;

    // Motor embebido sobre el fichero, o servidor cuando la ubicación lo nombra. Si falla,
    // `error` dice el fichero y el motivo que da el motor.
    bool Abrir(const tipo_ubicacion_base_datos &ubicacion, const QString &usuario, const QString &contraseña,
               QString &error);
    void Cerrar();
    bool Abierta() const;
    // La última apertura falló porque otro proceso tiene el fichero de la base abierto.
    bool En_Uso() const { return en_uso; }
    QSqlDatabase Base() const;
    QString Nombre_Fichero() const { return fichero; }

    bool Iniciar_Transaccion();
    bool Transaccion_Activa() const { return transaccion_activa || transaccion_perdida; }
    // Cada transacción que empieza lleva un número nuevo: una sentencia preparada en otra
    // transacción se vuelve a preparar (el controlador la deja atada a la transacción vieja).
    std::uint64_t Numero_Transaccion() const { return numero_transaccion; }
    // Confirma la transacción activa; si el motor la rechaza, la deshace de verdad (el motor
    // la deja viva con sus escrituras y sus bloqueos) y devuelve false.
    bool Commit();
    void Rollback();

    // Sentencias que han fallado en esta conexión (también las confirmaciones rechazadas) y
    // el motivo que dio el motor para la última. Quien necesita saber si una lectura falló
    // (y no es solo que no haya fila) compara la cuenta antes y después.
    std::uint64_t Sentencias_Fallidas() const { return sentencias_fallidas; }
    const QString &Ultimo_Error() const { return ultimo_error; }
    void Anotar_Fallo(const QString &motivo);

    // Cada apertura de la conexión lleva un número nuevo: una consulta hecha sobre otra
    // apertura se rehace (el controlador la deja atada a la conexión vieja).
    std::uint64_t Numero_Apertura() const { return numero_apertura; }
    // La conexión del cliente de Firebird bajo la del controlador (isc_db_handle); 0 si no la da.
    unsigned int Asa_Motor() const { return asa; }

    // Tras una llamada fallida: si la conexión con el servidor se ha perdido, la marca para
    // volver a abrirla. Con el motor embebido no hace nada.
    void Comprobar_Perdida();
    // Antes de una sentencia: vuelve a abrir una conexión perdida si el servidor contesta (como
    // mucho un intento cada _PAUSA_RECONEXION_BD_MS). false si sigue perdida o si se perdió
    // con una transacción en curso que aún no ha terminado.
    bool Recuperar();

    // La espera acotada de una llamada al servidor (nada con el motor embebido), mientras vive.
    // Si el vigilante corta la conexión durante ella, la conexión queda perdida.
    class tipo_espera {
    public:
        explicit tipo_espera(tipo_conexion_bd &conexion);
        ~tipo_espera();
        tipo_espera(const tipo_espera &) = delete;
        tipo_espera &operator=(const tipo_espera &) = delete;

    private:
        tipo_conexion_bd &conexion;
    };

    // Las sentencias preparadas con la API del motor (Insertar_Filas_Confirmadas): viven lo que
    // una apertura de la conexión.
    tipo_sentencias_motor &Sentencias_Motor() { return *sentencias_motor; }

private:
    void Tras_Abrir();
    void Marcar_Perdida();

    std::unique_ptr<tipo_sentencias_motor> sentencias_motor;
    QString nombre_conexion;
    QString fichero;
    tipo_ubicacion_base_datos ubicacion;
    QString usuario, contraseña;
    std::unique_ptr<tipo_vigilante_bd> vigilante;
    unsigned int asa = 0; // la conexión del cliente de Firebird (isc_db_handle)
    std::uint64_t numero_apertura = 0;
    bool en_uso = false;
    bool perdida = false;
    bool transaccion_perdida = false;
    QElapsedTimer ultimo_intento;
    bool transaccion_activa = false;
    std::uint64_t numero_transaccion = 0;
    std::uint64_t sentencias_fallidas = 0;
    QString ultimo_error;
};

// "No se puede leer la base de datos <fichero>: <motivo del último fallo>".
QString Texto_Error_Lectura(const tipo_conexion_bd &conexion);

// Una consulta sobre la conexión (su transacción es la de la conexión).
struct tipo_consulta_bd {
    explicit tipo_consulta_bd(tipo_conexion_bd &conexion_bd);
    tipo_conexion_bd &conexion;
    QSqlQuery consulta;
    std::uint64_t apertura;
    // Rehace la consulta si la conexión se ha vuelto a abrir desde que se hizo.
    void Atar_a_Conexion();
    // La misma sentencia seguida, dentro de la misma transacción, no se vuelve a preparar.
    QString sentencia_preparada;
    std::uint64_t transaccion_preparada = 0;
};

// El motor embebido toma su configuración (caché de páginas, recogida de basura) del
// firebird.conf de `carpeta`, si lo hay y la variable FIREBIRD no nombra ya otra carpeta. Se
// llama antes de abrir ninguna base.
void Usar_Configuracion_Motor(const QString &carpeta);

// Detiene el motor de Firebird del proceso (el embebido deja sus hilos terminados). Se llama
// al final, con todas las conexiones ya cerradas.
void Cerrar_Motor_Base_Datos();

// El texto del error que el motor de Firebird ha dejado en su vector de estado (ISC_STATUS).
QString Texto_Estado_Motor(const std::intptr_t *estado);

// Espera `espera` ms; true (abandonar) cuando desde `desde` ha pasado el límite de reintentos.
bool Gestionar_Error_BD(int espera, const QElapsedTimer &desde);

// Errores pasajeros del motor (conflictos de bloqueo, bloqueo mutuo, espera de bloqueo agotada),
// que pueden salir bien al repetir la sentencia. Los demás (página dañada, tabla o columna que
// no existe, restricción incumplida, error de entrada/salida) no cambian por repetir.
bool Error_Transitorio_BD(const QSqlError &error);

// Prepara y ejecuta la sentencia con sus valores. Un error pasajero se reintenta cada 100 ms
// hasta el límite; uno permanente no se reintenta. Al abandonar lo deja en el registro de
// diagnóstico, lo anota en la conexión y devuelve false.
bool Ejecutar_Sentencia(tipo_consulta_bd &consulta, const QString &sql, const QVariantList &valores = {});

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
