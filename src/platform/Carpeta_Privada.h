#pragma once
// La carpeta privada del usuario, para lo que otro usuario no debe poder ocupar ni tocar (el
// canal entre copias del programa, los ficheros de bloqueo del motor de la base de datos).

#include <QString>

// La carpeta de ejecución de la sesión ($XDG_RUNTIME_DIR) si es privada; si no, una propia en
// la carpeta temporal o, si otro usuario ocupó ese nombre, una propia en la carpeta personal.
// Privada es una carpeta de verdad (no un enlace) de este usuario, sin permisos para nadie
// más. Vacía si no hay ninguna.
QString Carpeta_Privada_Usuario();

// Si `ruta` es una carpeta privada del usuario, como las que da Carpeta_Privada_Usuario.
bool Carpeta_Privada(const QString &ruta);
