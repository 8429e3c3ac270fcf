#pragma once
// Creación de una instalación nueva: la carpeta, el programa, orvalis.ini y la base de
// datos con su esquema y las filas con que arranca.

#include <QString>
#include <QStringList>

struct tipo_opciones_instalacion {
    QString carpeta;
    QString programa;   // fichero del programa que se copia; vacío: no se copia
    QString servidores; // host de los dos servidores del servicio; vacío: el de los ajustes
};

// Las sentencias del guion del esquema, sin comentarios, una por elemento.
QStringList Sentencias_Esquema();

// Crea el fichero de base de datos con el esquema y las filas iniciales, firmadas con el
// texto base para que el primer arranque las firme con su generación. No sobrescribe nada.
bool Crear_Base_Datos_Orvalis(const QString &fichero, const QString &usuario, const QString &contraseña,
                              QString &error);

bool Instalar_Orvalis(const tipo_opciones_instalacion &opciones, QString &error);
