#pragma once
// Texto de una línea de cualquier mensaje de los servicios, en ambos sentidos, para los
// registros ("Enviando: ", "Responde: ", "Recibido: " + texto).

#include "Gestion_de_Streams.h"

#include <QLocale>
#include <QString>

// Lee el mensaje con los lectores de campos (lo que falta sale a 0 o vacío), no cambia su
// contenido y deja la posición en 0. Los momentos salen como "dd/mm/yyyy hh:nn:ss" en UTC
// con los separadores de fecha y hora de `regional`, y las coordenadas con su separador
// decimal.
QString Pasa_Datos_de_Stream_a_Texto_Alertas(tipo_memory_stream &stream,
                                             const QLocale &regional = QLocale::system());

// Un momento en segundos Unix, tomado como UTC, con los separadores de `regional`; vacío si
// no es una fecha representable.
QString Texto_Momento_Regional(qint64 segundos_unix, const QLocale &regional);
