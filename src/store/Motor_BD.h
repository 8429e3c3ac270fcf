#pragma once
// El motor de Firebird del proceso: su configuración, su parada y el texto de sus errores.

#include <QString>

#include <cstdint>

// El motor embebido toma su configuración (caché de páginas, recogida de basura) del
// firebird.conf de `carpeta`, si lo hay y la variable FIREBIRD no nombra ya otra carpeta. Se
// llama antes de abrir ninguna base.
void Usar_Configuracion_Motor(const QString &carpeta);

// Detiene el motor de Firebird del proceso (el embebido deja sus hilos terminados). Se llama
// al final, con todas las conexiones ya cerradas.
void Cerrar_Motor_Base_Datos();

// El texto del error que el motor de Firebird ha dejado en su vector de estado (ISC_STATUS).
QString Texto_Estado_Motor(const std::intptr_t *estado);
