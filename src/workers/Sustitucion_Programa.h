#pragma once
// Sustitución segura del fichero del programa por una versión nueva ya verificada.
//
// Orden: se borran los temporales que dejara una sustitución interrumpida; la versión nueva se
// escribe al lado con un nombre temporal y se lleva al disco; solo se acepta si su versión
// incrustada es mayor que la del programa en uso; el programa en uso recibe un segundo nombre
// (enlace) con la fecha y hora local, y la nueva ocupa su sitio con un solo renombrado. En
// ningún momento falta el fichero del programa. Si un paso falla, se quitan el segundo nombre
// y el temporal: el programa anterior queda como estaba.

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
