#pragma once
// Servicios del sistema que el programa necesita antes de arrancar. El único es el servidor
// de la base de datos: con el motor embebido no hay servicio que esperar; con un servidor
// Firebird (ajuste de ubicación de la base de datos) está "en marcha" cuando contesta a una
// conexión de verdad con las credenciales de la instalación (Servidor_Firebird.h).

#include <QString>

#include <cstdint>

inline constexpr const char *_SERVICIO_BASE_DATOS = "FireBirdServerDefaultInstance";
inline constexpr int _PAUSA_ESPERA_SERVICIO = 200; // ms entre dos miradas

// Si el servicio `nombre` está en marcha ahora. Un servicio que no es el de la base de datos
// no existe aquí y responde false.
bool Servicio_Cargado(const QString &nombre);

// Mira cada 200 ms si el servicio está en marcha hasta que lo está (true) o hasta que han
// pasado más de `timeout` ms (false).
bool Esperar_Carga_Servicio(const QString &nombre, std::uint32_t timeout);
