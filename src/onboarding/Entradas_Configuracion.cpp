/*
 * Reads and writes configuration entries by concept name through TF_Consultas_BD.
 */
#include "Entradas_Configuracion.h"

QString Leer_Entrada(TF_Consultas_BD &bd, const char *concepto)
{
    return bd.Consulta_T_Configuraciones(QString::fromUtf8(concepto)).valor;
}

bool Escribir_Entrada(TF_Consultas_BD &bd, const char *concepto, const QString &valor, bool hacer_commit)
{
    // Si no se sabe si la entrada existe, escribirla podría dejarla repetida.
    tipo_configuraciones entrada;
    // A failed read stops the write. A missing row gets id 0 as a new entry, while a found row
    // keeps its id so the insert updates it.
    const tipo_lectura lectura = bd.Consulta_T_Configuraciones(QString::fromUtf8(concepto), entrada);
    if (lectura == tipo_lectura::fallida)
        return false;
    if (lectura == tipo_lectura::sin_fila) {
        entrada.id_configuracion = 0;
        entrada.concepto = QString::fromUtf8(concepto);
    }
    entrada.valor = valor;
    return bd.Insertar_T_Configuraciones(entrada, hacer_commit);
}
