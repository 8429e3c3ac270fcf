#pragma once
// Creación de una instalación nueva: la carpeta, el programa, orvalis.ini y la base de
// datos con su esquema y las filas con que arranca.

#include <QString>
#include <QStringList>

#include "Ajustes_Instalacion.h"

#include <optional>

// Nombre del fichero del programa dentro de la carpeta de instalación.
inline constexpr char _NOMBRE_PROGRAMA[] = "orvalis";

struct tipo_opciones_instalacion {
    QString carpeta;
    QString programa;   // fichero del programa que se copia como CARPETA/orvalis; vacío: no se copia
    QString servidores; // host de los dos servidores del servicio; vacío: el de los ajustes
    // Base de datos en un servidor Firebird: "servidor:ruta" o "servidor/puerto:ruta", con su
    // usuario y contraseña. Vacío: la de los ajustes (nueva: embebida en la carpeta).
    QString servidor_bd;
    QString usuario_bd;
    QString contrasena_bd;
};

// La ubicación de `valor` si nombra una base en un servidor ("servidor[/puerto]:ruta" con
// puerto válido y ruta); sin valor si no.
std::optional<tipo_ubicacion_base_datos> Ubicacion_en_Servidor(const QString &valor);

// Las sentencias del guion del esquema, sin comentarios, una por elemento.
QStringList Sentencias_Esquema();

// Crea la base de datos con el esquema y las filas iniciales, firmadas con el texto base para
// que el primer arranque las firme con su generación. No sobrescribe nada. La primera forma
// crea un fichero con el motor embebido; la segunda, también una base en un servidor.
bool Crear_Base_Datos_Orvalis(const QString &fichero, const QString &usuario, const QString &contraseña,
                              QString &error);
bool Crear_Base_Datos_Orvalis(const tipo_ubicacion_base_datos &ubicacion, const QString &usuario,
                              const QString &contraseña, QString &error);

// Escribe `carpeta`/orvalis.ini solo legible por su dueño (0600), también cuando ya existía:
// guarda la contraseña de la base de datos.
bool Guardar_Ajustes_Privados(const tipo_ajustes_instalacion &ajustes, const QString &carpeta);

// Crea la carpeta, copia el programa, escribe orvalis.ini (conservando los ajustes que ya
// tuviera) y crea la base de datos, en la carpeta o en el servidor. Una base que ya existe se
// conserva tal cual y `informe` lo dice. La contraseña de la base no va nunca al informe.
bool Instalar_Orvalis(const tipo_opciones_instalacion &opciones, QStringList &informe, QString &error);

// Valor de la entrada `concepto` de la configuración en la base de la instalación de
// `carpeta`, comprobado con la generación de sumas que tenga la base. false, con el motivo en
// `error`, si la base no se puede abrir o la entrada falta o está dañada.
bool Leer_Configuracion_Instalada(const QString &carpeta, const QString &concepto, QString &valor,
                                  QString &error);
