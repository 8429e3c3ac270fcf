#include "Entradas_Configuracion.h"

QString Leer_Entrada(TF_Consultas_BD &bd, const char *concepto)
{
    return bd.Consulta_T_Configuraciones(QString::fromUtf8(concepto)).valor;
}

bool Escribir_Entrada(TF_Consultas_BD &bd, const char *concepto, const QString &valor, bool hacer_commit)
{
    tipo_configuraciones entrada = bd.Consulta_T_Configuraciones(QString::fromUtf8(concepto));
    if (entrada.id_configuracion == -1) {
        entrada.id_configuracion = 0;
        entrada.concepto = QString::fromUtf8(concepto);
    }
    entrada.valor = valor;
    return bd.Insertar_T_Configuraciones(entrada, hacer_commit);
}
