#pragma once
// Las sentencias preparadas con la API del motor, por apertura de la conexión: las usa la
// escritura de las filas nuevas de una alerta y las suelta la conexión al cerrarse o perderse.

#include <QHash>
#include <QString>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include <ibase.h>

// Una sentencia preparada con la API del motor y los parámetros que describe.
struct tipo_sentencia_motor {
    isc_stmt_handle asa = 0;
    std::unique_ptr<XSQLDA, decltype(&std::free)> parametros{nullptr, &std::free};
    // Memoria de cada parámetro, alineada para un entero de 64 bits, y su indicador de nulo.
    std::vector<std::vector<std::int64_t>> datos;
    std::vector<short> nulos;
};

// Las sentencias preparadas con la API del motor en una apertura de la conexión.
struct tipo_sentencias_motor {
    // La conexión del motor sobre la que se prepararon, y su apertura.
    isc_db_handle base = 0;
    std::uint64_t apertura = 0;
    QHash<QString, std::shared_ptr<tipo_sentencia_motor>> preparadas;
    // La transacción ya empezada en que irá la próxima escritura: empezar una escribe la página
    // de cabecera de la base, y así esa escritura no espera a la siguiente alerta. No ha hecho
    // nada; se deshace al soltar las sentencias.
    isc_tr_handle empezada = 0;

    ~tipo_sentencias_motor() { Soltar(); }

    void Soltar();

    // La sentencia preparada para ese texto; la prepara la primera vez, en la transacción dada.
    std::shared_ptr<tipo_sentencia_motor> Preparada(const QString &sql, isc_tr_handle &transaccion,
                                                    ISC_STATUS *estado);
};
