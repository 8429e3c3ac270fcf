#pragma once
// Sustitución segura del fichero del programa por una versión nueva ya verificada.
//
// Orden: se borran los temporales que dejara una sustitución interrumpida; la versión nueva se
// escribe al lado con un nombre temporal y se lleva al disco; solo se acepta si su versión
// incrustada es mayor que la del programa en uso (y que la última que no llegó a arrancar); el
// programa en uso recibe un segundo nombre
// (enlace) con la fecha y hora local, y la nueva ocupa su sitio con un solo renombrado. En
// ningún momento falta el fichero del programa. Si un paso falla, se quitan el segundo nombre
// y el temporal: el programa anterior queda como estaba.
//
// Si la versión nueva no llega a arrancar, el programa anterior vuelve a su sitio desde su nombre
// apartado, también de un solo renombrado, y la versión fallida queda anotada junto al programa.

#include <QByteArray>
#include <QDateTime>
#include <QString>

struct tipo_resultado_sustitucion {
    bool correcta = false;
    bool rechazada = false; // la versión nueva no es mayor que la instalada (o no tiene): no se toca nada
    QString ruta_apartada;  // dónde quedó el programa anterior (vacía si no había)
    QString error;          // qué paso falló y por qué, o por qué se rechaza
};

// Compara dos versiones "a.b.c.d" número a número: <0, 0 o >0.
int Comparar_Versiones(const QString &una, const QString &otra);

// "/opt/Orvalis/Orvalis.exe" a las 15:30:00 del 31/03/2024 → "/opt/Orvalis/Orvalis20240331153000.exe";
// sin extensión, la fecha va al final del nombre.
QString Nombre_Programa_Apartado(const QString &ruta_programa, const QDateTime &momento_local);

// El fichero nuevo queda ejecutable, con los permisos del anterior más los de ejecución.
tipo_resultado_sustitucion Sustituir_Programa(const QString &ruta_programa, const QByteArray &programa,
                                              const QDateTime &momento_local);

// Dónde se anota la versión que no llegó a arrancar: junto al programa, oculto
// ("/opt/Orvalis/orvalis" → "/opt/Orvalis/.orvalis.version-fallida").
QString Ruta_Version_Fallida(const QString &ruta_programa);

// La versión anotada como fallida junto al programa; vacía si no hay ninguna.
QString Version_Fallida(const QString &ruta_programa);

struct tipo_resultado_vuelta {
    bool correcta = false;
    QString version_fallida; // la versión que no arrancó (vacía si no lleva)
    QString error;           // qué paso falló y por qué
};

// La versión en `ruta_programa` no ha arrancado: se anota como fallida (no se vuelve a instalar
// hasta que llegue una mayor) y el programa anterior, apartado en `ruta_apartada`, vuelve a su
// sitio de un solo renombrado; el nombre apartado deja de existir.
tipo_resultado_vuelta Devolver_Programa_Anterior(const QString &ruta_programa, const QString &ruta_apartada);
