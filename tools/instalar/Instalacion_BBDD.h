#pragma once
// Creación de una instalación nueva: la carpeta, el programa, orvalis.ini y la base de
// datos con su esquema y las filas con que arranca.

#include <QString>
#include <QStringList>

struct tipo_ajustes_instalacion;

// Nombre del fichero del programa dentro de la carpeta de instalación.
inline constexpr char _NOMBRE_PROGRAMA[] = "orvalis";

struct tipo_opciones_instalacion {
    QString carpeta;
    QString programa;   // fichero del programa que se copia como CARPETA/orvalis; vacío: no se copia
    QString servidores; // host de los dos servidores del servicio; vacío: el de los ajustes
};

// Las sentencias del guion del esquema, sin comentarios, una por elemento.
QStringList Sentencias_Esquema();

// Crea el fichero de base de datos con el esquema y las filas iniciales, firmadas con el
// texto base para que el primer arranque las firme con su generación. No sobrescribe nada.
bool Crear_Base_Datos_Orvalis(const QString &fichero, const QString &usuario, const QString &contraseña,
                              QString &error);

// Escribe `carpeta`/orvalis.ini solo legible por su dueño (0600), también cuando ya existía:
// guarda la contraseña de la base de datos.
bool Guardar_Ajustes_Privados(const tipo_ajustes_instalacion &ajustes, const QString &carpeta);

// Crea la carpeta, copia el programa, escribe orvalis.ini (conservando los ajustes que ya
// tuviera) y crea la base de datos. Una base que ya existe se conserva tal cual y `informe`
// lo dice.
bool Instalar_Orvalis(const tipo_opciones_instalacion &opciones, QStringList &informe, QString &error);

// Valor de la entrada `concepto` de la configuración en la base de la instalación de
// `carpeta`, comprobado con la generación de sumas que tenga la base. false, con el motivo en
// `error`, si la base no se puede abrir o la entrada falta o está dañada.
bool Leer_Configuracion_Instalada(const QString &carpeta, const QString &concepto, QString &valor,
                                  QString &error);
