#pragma once
// Sustitución segura del fichero del programa por una versión nueva ya verificada.
//
// Orden: la versión nueva se escribe al lado con un nombre temporal y se lleva al disco;
// después el programa en uso se aparta con la fecha y hora local en el nombre y la nueva
// ocupa su sitio. Si un paso falla, el programa anterior vuelve a su nombre y el temporal
// se borra: nunca queda la carpeta sin programa.

#include <QByteArray>
#include <QDateTime>
#include <QString>

struct tipo_resultado_sustitucion {
    bool correcta = false;
    QString ruta_apartada; // dónde quedó el programa anterior (vacía si no había)
    QString error;         // qué paso falló y por qué
};

// "/opt/Orvalis/Orvalis.exe" a las 15:30:00 del 31/03/2024 → "/opt/Orvalis/Orvalis20240331153000.exe";
// sin extensión, la fecha va al final del nombre.
QString Nombre_Programa_Apartado(const QString &ruta_programa, const QDateTime &momento_local);

// El fichero nuevo queda ejecutable, con los permisos del anterior más los de ejecución.
tipo_resultado_sustitucion Sustituir_Programa(const QString &ruta_programa, const QByteArray &programa,
                                              const QDateTime &momento_local);
