#pragma once
// Los campos de un mensaje (petición del cliente o respuesta de un servidor) como objeto JSON,
// para el registro de los servidores de prueba.

#include "Gestion_de_Streams.h"

#include <QJsonObject>

// Lee el mensaje desde la posición 0 y la deja en 0. Incluye "codigo" y "version".
QJsonObject Campos_Mensaje(tipo_memory_stream &stream);
