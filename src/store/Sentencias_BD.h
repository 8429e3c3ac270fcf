#pragma once
// Las sentencias sobre una consulta de la conexión: se ejecutan con sus valores como parámetros
// y se reintentan mientras el error es pasajero.

#include "Conexion_BD.h"

#include <QElapsedTimer>
#include <QSqlError>
#include <QString>
#include <QVariantList>

// Espera entre dos intentos de una sentencia y tiempo tras el que se abandona.
inline constexpr int _ESPERA_REINTENTO_BD_MS = 100;
inline constexpr int _LIMITE_REINTENTOS_BD_MS = 5000;

// Espera `espera` ms; true (abandonar) cuando desde `desde` ha pasado el límite de reintentos.
bool Gestionar_Error_BD(int espera, const QElapsedTimer &desde);

// Errores pasajeros del motor (conflictos de bloqueo, bloqueo mutuo, espera de bloqueo agotada),
// que pueden salir bien al repetir la sentencia. Los demás (página dañada, tabla o columna que
// no existe, restricción incumplida, error de entrada/salida) no cambian por repetir.
bool Error_Transitorio_BD(const QSqlError &error);

// Prepara y ejecuta la sentencia con sus valores. Un error pasajero se reintenta cada 100 ms
// hasta el límite; uno permanente no se reintenta. Al abandonar lo deja en el registro de
// diagnóstico, lo anota en la conexión y devuelve false.
bool Ejecutar_Sentencia(tipo_consulta_bd &consulta, const QString &sql, const QVariantList &valores = {});
