#pragma once
// Direcciones y puertos de los servidores del servicio. Las tres listas se rellenan al
// arrancar con las dos direcciones de los ajustes y después solo se leen.

#include <QString>

#include <array>

inline constexpr quint16 _PUERTO_EXTERNO__SERVIDOR_ACTUALIZACIONES = 33000;
inline constexpr quint16 _PUERTO_EXTERNO__SERVIDOR_REGISTRO_DE_MOVILES = 33100;
inline constexpr quint16 _PUERTO_EXTERNO__SERVIDOR_ALERTAS = 33200;
inline constexpr quint16 _PUERTO_EXTERNO__SERVIDOR_CONEXIONES_CON_MOVILES = 33300;

inline constexpr int _NUMERO_DE_DIRECCIONES_SERVIDOR = 2;

// Entradas que se prueban en orden: la entrada 1 es [0] y la entrada 2 es [1].
using tipo_direcciones_servidor = std::array<QString, _NUMERO_DE_DIRECCIONES_SERVIDOR>;

extern tipo_direcciones_servidor vg_direccion_IP_externa__servidor_actualizaciones;
extern tipo_direcciones_servidor vg_direccion_IP_externa__servidor_registro;
extern tipo_direcciones_servidor vg_direccion_IP_externa__servidor_alertas;

// Rellena las tres listas con `direcciones_servidores` de vg_ajustes_instalacion.
void Rellenar_Direcciones_Servidores();
