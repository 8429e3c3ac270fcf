#pragma once
// Escritura de una entrada de configuración por su nombre, como la hacen las pantallas de
// alta y ajustes: se lee primero por nombre; si no está, se escribe como fila nueva.

#include "Consultas_BD.h"

#include <QString>

// Valor guardado de la entrada; vacío si no está.
QString Leer_Entrada(TF_Consultas_BD &bd, const char *concepto);

// Escribe `valor` en la entrada; false si la escritura falla.
bool Escribir_Entrada(TF_Consultas_BD &bd, const char *concepto, const QString &valor, bool hacer_commit);
