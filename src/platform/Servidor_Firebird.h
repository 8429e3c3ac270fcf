#pragma once
// Pregunta a un servidor Firebird si atiende, con una conexión de verdad y una espera acotada:
// un servidor que acepta la conexión TCP pero no contesta (detenido, colgado) no atiende.

#include "Ajustes_Instalacion.h"

#include <QString>

// Segundos que se espera, como mucho, la respuesta del servidor a una conexión nueva.
inline constexpr int _ESPERA_CONEXION_SERVIDOR_BD_S = 1;

// true cuando el servidor de `ubicacion` contesta en `segundos`: abre y cierra una conexión
// con esas credenciales. Un rechazo del propio servidor (usuario o contraseña, base que no
// existe) también es una respuesta: el servidor está en marcha y el error se verá al abrir.
bool Servidor_BD_Atiende(const tipo_ubicacion_base_datos &ubicacion, const QString &usuario,
                         const QString &contraseña, int segundos = _ESPERA_CONEXION_SERVIDOR_BD_S);

// Los ficheros de bloqueo del motor embebido van a la carpeta de ejecución del usuario
// ($XDG_RUNTIME_DIR/firebird) salvo que FIREBIRD_LOCK diga otra. La carpeta común
// /tmp/firebird puede ser de otro usuario (la crea el servidor del sistema, o el primero que
// usa el motor) y entonces un usuario corriente no podría abrir su propia base. Se llama al
// principio del proceso, antes de usar el motor.
void Preparar_Bloqueos_Firebird();
