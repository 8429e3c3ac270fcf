// La escritura de las filas nuevas de una alerta por el camino corto: sentencias preparadas una
// vez por conexión con la API del motor y una transacción empezada de antemano.

#include "Gestion_de_Bases_de_Datos.h"

#include "Internos_BD.h"

#include "Registro_Diagnostico.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

namespace {

// Pone el valor en el parámetro tal como lo guardaría la capa de Qt; false si la columna no es
// entera o de texto, o el valor no cabe.
bool Poner_Parametro(XSQLVAR &var, const QVariant &valor)
{
    if (var.sqlind)
        *var.sqlind = 0;
    // Un entero sin escala del tamaño de la columna, si el valor cabe en él.
    const auto entero = [&var, &valor](auto numero) {
        bool correcto = false;
        const qlonglong leido = valor.toLongLong(&correcto);
        numero = static_cast<decltype(numero)>(leido);
        if (!correcto || static_cast<qlonglong>(numero) != leido || var.sqlscale != 0 ||
            var.sqllen != sizeof numero)
            return false;
        std::memcpy(var.sqldata, &numero, sizeof numero);
        return true;
    };
    switch (var.sqltype & ~1) {
    case SQL_SHORT:
        return entero(ISC_SHORT{});
    case SQL_LONG:
        return entero(ISC_LONG{});
    case SQL_INT64:
        return entero(ISC_INT64{});
    case SQL_VARYING: {
        // La conexión es UTF8: el texto va en UTF-8, tras su longitud en bytes.
        const QByteArray texto = valor.toString().toUtf8();
        if (texto.size() > var.sqllen)
            return false;
        const auto longitud = static_cast<ISC_USHORT>(texto.size());
        std::memcpy(var.sqldata, &longitud, sizeof longitud);
        std::memcpy(var.sqldata + sizeof longitud, texto.constData(), std::size_t(texto.size()));
        return true;
    }
    case SQL_TEXT: {
        const QByteArray texto = valor.toString().toUtf8();
        if (texto.size() > var.sqllen)
            return false;
        std::memcpy(var.sqldata, texto.constData(), std::size_t(texto.size()));
        std::memset(var.sqldata + texto.size(), ' ', std::size_t(var.sqllen - texto.size()));
        return true;
    }
    default:
        return false;
    }
}

} // namespace

namespace {

// Prepara (la primera vez) la sentencia de cada fila en una transacción propia y, si `escribir`,
// la ejecuta con los valores de la fila y confirma; si no, deshace la transacción vacía.
bool Filas_Nuevas_Motor(tipo_conexion_bd &conexion, const std::vector<tipo_fila_nueva> &filas, bool escribir)
{
    // Una conexión perdida con el servidor se vuelve a abrir antes, si contesta.
    if (!conexion.Recuperar())
        return false;
    tipo_sentencias_motor &sentencias = conexion.Sentencias_Motor();
    if (!conexion.Abierta() || !conexion.Asa_Motor())
        return false;
    // Otra apertura de la conexión: las sentencias de la vieja no valen.
    if (sentencias.apertura != conexion.Numero_Apertura()) {
        sentencias.Soltar();
        sentencias.base = conexion.Asa_Motor();
        sentencias.apertura = conexion.Numero_Apertura();
    }
    std::vector<tipo_fila_sql> filas_sql;
    QStringList textos;
    for (const tipo_fila_nueva &fila : filas) {
        filas_sql.push_back(Fila_SQL(*fila.tabla, fila.campos));
        textos << Sentencia_Escritura(*fila.tabla, filas_sql.back(), tipo_escritura::fila_nueva);
    }
    // Ya preparadas y con la transacción de la próxima escritura empezada: nada que hacer.
    if (!escribir && sentencias.empezada &&
        std::all_of(textos.cbegin(), textos.cend(),
                    [&sentencias](const QString &texto) { return sentencias.preparadas.contains(texto); }))
        return true;
    // Con la base en un servidor, ninguna de estas llamadas le espera sin límite.
    std::optional<tipo_conexion_bd::tipo_espera> espera(std::in_place, conexion);
    ISC_STATUS_ARRAY estado;
    isc_tr_handle transaccion = std::exchange(sentencias.empezada, 0);
    bool correcto =
        transaccion != 0 || !isc_start_transaction(estado, &transaccion, 1, &sentencias.base, 0, nullptr);
    QString sql;
    for (std::size_t f = 0; f < filas.size() && correcto; ++f) {
        const tipo_fila_sql &fila = filas_sql[f];
        sql = textos[qsizetype(f)];
        const std::shared_ptr<tipo_sentencia_motor> sentencia =
            sentencias.Preparada(sql, transaccion, estado);
        correcto = sentencia != nullptr && sentencia->parametros->sqld == fila.valores.size();
        if (!escribir)
            continue;
        for (qsizetype i = 0; i < fila.valores.size() && correcto; ++i)
            correcto = Poner_Parametro(sentencia->parametros->sqlvar[i], fila.valores[i]);
        correcto = correcto && !isc_dsql_execute(estado, &transaccion, &sentencia->asa, SQLDA_VERSION1,
                                                 sentencia->parametros.get());
    }
    // Sin escribir, la transacción queda empezada para la próxima escritura.
    if (correcto && !escribir) {
        sentencias.empezada = transaccion;
        return true;
    }
    if (correcto) {
        sql = QStringLiteral("COMMIT");
        if (!isc_commit_transaction(estado, &transaccion))
            return true;
    }
    // El motor pudo no dejar ningún motivo (un valor que no cabe): entonces no hay error que leer.
    const QString motivo = estado[1] ? Texto_Estado_Motor(estado) : QStringLiteral("valor no admitido");
    if (transaccion) {
        ISC_STATUS_ARRAY otro;
        isc_rollback_transaction(otro, &transaccion);
    }
    espera.reset();
    conexion.Comprobar_Perdida();
    // Lo preparado puede ser lo que falla: la próxima vez se prepara de nuevo.
    sentencias.Soltar();
    qCWarning(log_base_datos, "No se pudieron %s las filas nuevas: %s (%s)",
              escribir ? "escribir" : "preparar", qPrintable(sql), qPrintable(motivo));
    return false;
}

} // namespace

bool Insertar_Filas_Confirmadas(tipo_conexion_bd &conexion, const std::vector<tipo_fila_nueva> &filas)
{
    return Filas_Nuevas_Motor(conexion, filas, true);
}

bool Preparar_Filas_Nuevas(tipo_conexion_bd &conexion, const std::vector<tipo_fila_nueva> &filas)
{
    return Filas_Nuevas_Motor(conexion, filas, false);
}
