#pragma once
// Copias de seguridad de la base de datos del motor embebido. El motor tiene el fichero para
// este proceso solo (ningún gbak de fuera puede abrirlo): las copias las hace el propio motor
// cargado en el proceso, con su servicio de copia sin servidor, y cada una se comprueba
// restaurándola en un fichero temporal que se abre y se borra. Se guardan en la carpeta
// "copias" junto a la base, solo para el usuario, las _COPIAS_BD_GUARDADAS más nuevas.
//
// Todo lo de aquí tarda lo que tarda el motor en leer o escribir la base entera: se llama
// fuera del hilo principal, salvo al arrancar, antes de que haya ninguna ventana.

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

inline constexpr int _COPIAS_BD_GUARDADAS = 3;

// Para el servicio del motor: el fichero de la base y la cuenta con que se abre.
struct tipo_base_a_copiar {
    QString fichero;
    QString usuario;
    QString contraseña;
};

// Una copia: su fichero y el momento en que se hizo (UTC), que lleva en el nombre.
struct tipo_copia_bd {
    QString fichero;
    QDateTime momento;
};

// La carpeta de las copias de la base `fichero`: "copias" en la carpeta de la base.
QString Carpeta_Copias_BD(const QString &fichero);

// Las copias de la base `fichero` que hay en su carpeta, de la más nueva a la más vieja.
std::vector<tipo_copia_bd> Copias_BD(const QString &fichero);

// Hace una copia de la base con el momento `momento` (UTC) en el nombre, la comprueba y deja solo
// las _COPIAS_BD_GUARDADAS más nuevas. Una copia que no pasa la comprobación se borra. Si falla,
// false y `error` dice por qué.
bool Hacer_Copia_BD(const tipo_base_a_copiar &base, const QDateTime &momento, QString &error);

// Restaura la copia en `destino`, que no debe existir; false y `error` si no se puede.
bool Restaurar_Copia_BD(const tipo_base_a_copiar &destino, const QString &copia, QString &error);

// Lo que dice el motor al abrir la base: si el fichero está dañado (no es una base válida, una
// página con su suma o su estructura mal) y el texto del error. Un fallo de entrada/salida, un
// disco lleno, un fichero en uso o sin permiso, o una base de otra versión no es un fichero
// dañado: son fallos que pasan y no se tocan. Sin valor si la base se abre.
struct tipo_fallo_apertura {
    bool dañada = false;
    QString texto;
};
std::optional<tipo_fallo_apertura> Probar_Apertura_BD(const tipo_base_a_copiar &base);

// Una base dañada se aparta y se pone en su lugar la copia más nueva que se deja restaurar.
struct tipo_base_restaurada {
    bool restaurada = false;
    QString apartada;  // el fichero dañado, con su nuevo nombre; vacío si no se pudo apartar
    QDateTime momento; // de la copia restaurada (UTC)
};
// Aparta la base dañada con un nombre con la fecha `ahora` (nunca la borra) y restaura en su
// lugar la copia más nueva que se pueda restaurar. Sin copia que sirva, la base sigue apartada.
tipo_base_restaurada Restaurar_Base_Danada(const tipo_base_a_copiar &base, const QDateTime &ahora);
