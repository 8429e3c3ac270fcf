#pragma once
// La versión de un programa leída de su fichero, sin ejecutarlo: la nota ELF que incrusta
// Version_Incrustada.

#include <QString>

// Versión de fichero del programa `nombre_fichero` (nota de versión incrustada): el número
// mayor y, según se pida, ".menor", ".revisión" y ".compilación", en ese orden. Un fichero
// sin versión, ilegible o que no es un programa da el texto vacío.
QString Version_Programa(const QString &nombre_fichero, bool ver_segundo_numero, bool ver_tercer_numero,
                         bool ver_cuarto_numero);
