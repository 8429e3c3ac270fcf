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

// Los ficheros de bloqueo del motor embebido van a una carpeta "firebird" dentro de la carpeta
// privada del usuario (Carpeta_Privada_Usuario) salvo que FIREBIRD_LOCK diga otra. Nunca a la
// común /tmp/firebird, que otro usuario puede crear antes (y así impedir la apertura) o llenar
// de enlaces. Sin ninguna carpeta privada (la temporal y la personal ocupadas por otro usuario),
// false y una línea crítica en el registro. Se llama al principio del proceso, antes de usar el
// motor.
bool Preparar_Bloqueos_Firebird();
