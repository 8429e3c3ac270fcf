#pragma once
// Arranque del almacén: el módulo de base de datos abre la base, el cargador lee la
// configuración, y luego se leen los logotipos y se comprueba la versión del esquema.

#include "Ajustes_Instalacion.h"

#include <QString>

class TF_Configuracion;
class TF_Consultas_BD;

// Si la base no se puede abrir o usar, o alguna lectura necesaria falla, false y `error` con un
// texto para el usuario que nombra el fichero y el motivo.
bool Arrancar_Base_de_Datos(TF_Consultas_BD &bd, const tipo_ajustes_instalacion &ajustes,
                            TF_Configuracion &configuracion, QString &error);
