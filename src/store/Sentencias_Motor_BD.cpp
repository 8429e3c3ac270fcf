// Las sentencias preparadas con la API del motor: su preparación, con la descripción de sus
// parámetros, y su liberación.

#include "Sentencias_Motor_BD.h"

#include <utility>

namespace {

// calloc zeroes the header and the `numero` XSQLVAR slots that XSQLDA_LENGTH makes room for. sqln
// records that capacity. The result is null if allocation fails, and the unique_ptr's deleter
// frees it with std::free.
XSQLDA *Nuevo_XSQLDA(short numero)
{
    auto *xsqlda = static_cast<XSQLDA *>(std::calloc(1, XSQLDA_LENGTH(numero)));
    if (xsqlda) {
        xsqlda->version = SQLDA_VERSION1;
        xsqlda->sqln = numero;
    }
    return xsqlda;
}

} // namespace

// Rolls back the pending transaction first, then drops each statement handle and resets every
// field, ignoring each call's status. A second call finds nothing left, so the destructor can call
// it again after an explicit release.
void tipo_sentencias_motor::Soltar()
{
    if (empezada) {
        ISC_STATUS_ARRAY estado;
        isc_rollback_transaction(estado, &empezada);
        empezada = 0;
    }
    for (const std::shared_ptr<tipo_sentencia_motor> &sentencia : std::as_const(preparadas)) {
        ISC_STATUS_ARRAY estado;
        if (sentencia->asa)
            isc_dsql_free_statement(estado, &sentencia->asa, DSQL_drop);
    }
    preparadas.clear();
    base = 0;
    apertura = 0;
}

// Cached by SQL text. The first describe uses room for one parameter, and sqld reports how many
// there really are. With 3 parameters, sqld = 3 exceeds sqln = 1, so a 3-slot descriptor is
// allocated and described again.
std::shared_ptr<tipo_sentencia_motor>
tipo_sentencias_motor::Preparada(const QString &sql, isc_tr_handle &transaccion, ISC_STATUS *estado)
{
    if (const auto hecha = preparadas.constFind(sql); hecha != preparadas.cend())
        return hecha.value();
    auto sentencia = std::make_shared<tipo_sentencia_motor>();
    if (isc_dsql_allocate_statement(estado, &base, &sentencia->asa))
        return nullptr;
    const QByteArray texto = sql.toUtf8();
    if (isc_dsql_prepare(estado, &transaccion, &sentencia->asa, 0, texto.constData(), SQL_DIALECT_V6,
                         nullptr)) {
        // A separate status array, so `estado` keeps the prepare error for the caller.
        ISC_STATUS_ARRAY otro;
        isc_dsql_free_statement(otro, &sentencia->asa, DSQL_drop);
        return nullptr;
    }
    // Se guarda ya preparada: al soltarla se libera su asa.
    preparadas.insert(sql, sentencia);
    sentencia->parametros.reset(Nuevo_XSQLDA(1));
    if (!sentencia->parametros ||
        isc_dsql_describe_bind(estado, &sentencia->asa, SQLDA_VERSION1, sentencia->parametros.get()))
        return nullptr;
    const short numero = sentencia->parametros->sqld;
    if (numero > sentencia->parametros->sqln) {
        sentencia->parametros.reset(Nuevo_XSQLDA(numero));
        if (!sentencia->parametros ||
            isc_dsql_describe_bind(estado, &sentencia->asa, SQLDA_VERSION1, sentencia->parametros.get()))
            return nullptr;
    }
    sentencia->datos.resize(std::size_t(numero));
    sentencia->nulos.resize(std::size_t(numero));
    for (short i = 0; i < numero; ++i) {
        XSQLVAR &var = sentencia->parametros->sqlvar[i];
        // Sitio para el valor más su longitud (texto variable), en enteros de 64 bits.
        sentencia->datos[std::size_t(i)].resize(std::size_t(var.sqllen) / 8 + 2);
        var.sqldata = reinterpret_cast<ISC_SCHAR *>(sentencia->datos[std::size_t(i)].data());
        // sqldata and sqlind point into these vectors, which are never resized afterwards, so the
        // pointers stay valid while the statement lives.
        var.sqlind = &sentencia->nulos[std::size_t(i)];
    }
    return sentencia;
}
