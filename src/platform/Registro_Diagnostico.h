#pragma once
// Registro de diagnóstico para soporte técnico: categorías de Qt que escriben en la
// salida de errores y en el diario del sistema. Los registros visibles de las ventanas
// son otra cosa y no pasan por aquí.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(log_ajustes)
Q_DECLARE_LOGGING_CATEGORY(log_protocolo)
Q_DECLARE_LOGGING_CATEGORY(log_hilos)
Q_DECLARE_LOGGING_CATEGORY(log_base_datos)
Q_DECLARE_LOGGING_CATEGORY(log_plataforma)
Q_DECLARE_LOGGING_CATEGORY(log_componentes)
Q_DECLARE_LOGGING_CATEGORY(log_consola)
Q_DECLARE_LOGGING_CATEGORY(log_actualizaciones)
Q_DECLARE_LOGGING_CATEGORY(log_herramientas)

// Instala el manejador de mensajes del proceso: cada línea va a stderr y, si hay
// diario del sistema, también a él con el identificador `programa`.
void Instalar_Registro_Diagnostico(const char *programa);

// Texto de una línea tal como se escribe en stderr (sin salto de línea final).
QString Formatear_Linea_Diagnostico(QtMsgType tipo, const char *categoria, const QString &mensaje);
