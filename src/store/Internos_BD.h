#pragma once
// Lo que comparten los ficheros que dan lo declarado en Gestion_de_Bases_de_Datos.h (conexión,
// sentencias, registros y escritura de las filas nuevas de una alerta). Solo para ellos.

#include "Gestion_de_Bases_de_Datos.h"

#include <QHash>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include <ibase.h>

// El motivo que da el motor para el error, en una línea.
QString Descripcion_Error(const QSqlError &error);

// Una fila como se escribe: columnas, marca de cada valor ("?" o NULL) y valores.
struct tipo_fila_sql {
    QStringList nombres, marcas, claves;
    QVariantList valores;
};

// Pone la suma en el registro y saca los valores de la fila tal como se guardan.
tipo_fila_sql Fila_SQL(const tipo_tablas &tabla, const tipo_campos_registro &campos);

QString Sentencia_Escritura(const tipo_tablas &tabla, const tipo_fila_sql &fila, tipo_escritura escritura);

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
