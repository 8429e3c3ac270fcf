#pragma once
// Intercambio de una trama con un servidor sobre un QTcpSocket ya conectado, bloqueante
// (se llama desde el hilo del trabajador dueño del socket). Trama: longitud de 4 bytes en
// big-endian y luego el mensaje cifrado con su cola.

#include "Gestion_de_Streams.h"

#include <functional>

class QTcpSocket;

// Tiempo total de espera de la respuesta: 10 esperas de 1000 ms.
inline constexpr int _TIEMPO_ESPERA_LECTURA_RECEPCION_ALERTA = 10000;

// Devuelve true cuando se ha pedido al trabajador que termine; se consulta al menos una vez
// por segundo mientras se espera. Vacía: nunca se pide.
using tipo_peticion_terminar = std::function<bool()>;

struct tipo_limites_recepcion {
    int milisegundos_por_espera = 1000;
    int esperas_primeros_bytes = _TIEMPO_ESPERA_LECTURA_RECEPCION_ALERTA / 1000;
    // Una trama empezada se abandona cuando pasa este tiempo sin llegar nada.
    int milisegundos_sin_datos = 10000;
    // Tamaño máximo de trama; 0: el de los ajustes de la instalación.
    qint64 tamano_maximo_trama = 0;
};

// Cifra `mensaje` con la clave 0 (queda cifrado y con su cola) y lo envía como una trama.
// false si el envío falla o se pide terminar antes de acabar.
bool Enviar(QTcpSocket &socket, tipo_memory_stream &mensaje, const tipo_peticion_terminar &terminar = {});

// Espera la respuesta (hasta 10 esperas de 1000 ms), lee una trama entera y la descifra en
// `mensaje` con la posición en 0. false si no llega nada, si se pide terminar, si la conexión
// se corta, si la trama pasa del máximo (no se reserva nada y se cierra la conexión), si se
// detiene 10 s a medias, o si no se puede descifrar.
bool Recibir(QTcpSocket &socket, tipo_memory_stream &mensaje, const tipo_peticion_terminar &terminar = {},
             const tipo_limites_recepcion &limites = {});

// ¿Se admite una trama que anuncia `longitud` bytes? Con `maximo` 0, el máximo de los ajustes
// de la instalación. Registra el rechazo.
bool Longitud_Trama_Admitida(quint32 longitud, qint64 maximo = 0);

// La trama de un mensaje ya cifrado: la longitud en big-endian y los bytes.
QByteArray Trama_de_Mensaje(const QByteArray &mensaje_cifrado);
