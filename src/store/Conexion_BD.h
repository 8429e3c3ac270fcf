#pragma once
// La conexión con la base de datos, su transacción y las consultas sobre ella; con la base en un
// servidor, la conexión que se pierde se vuelve a abrir sola.

#include "Ajustes_Instalacion.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <cstdint>
#include <memory>

class tipo_vigilante_bd;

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
