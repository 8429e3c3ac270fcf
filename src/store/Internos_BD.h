#pragma once
// Lo que comparten los ficheros que dan lo declarado en Gestion_de_Bases_de_Datos.h (conexión,
// sentencias, registros y escritura de las filas nuevas de una alerta). Solo para ellos.

#include "Gestion_de_Bases_de_Datos.h"
#include "Sentencias_Motor_BD.h"

#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QVariantList>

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
