#pragma once
// Búfer de mensaje (bytes, tamaño y posición) y los lectores y escritores de campos.
// Enteros en little-endian, textos en UTF-16LE precedidos de su número de unidades.
// Los lectores nunca fallan: lo que falta se lee como 0 o como texto vacío.

#include <QByteArray>
#include <QString>

#include <cstdint>

struct tipo_memory_stream {
    QByteArray datos;
    qint64 posicion = 0;

    qint64 tamano() const { return datos.size(); }
    // Bytes que quedan desde la posición hasta el final.
    qint64 restantes() const { return posicion < tamano() ? tamano() - posicion : 0; }
    void Vaciar()
    {
        datos.clear();
        posicion = 0;
    }
};

// Copia `longitud` bytes en la posición (sobrescribe o amplía) y avanza la posición.
void Escribir_Bytes_MemoryStream(tipo_memory_stream &stream, const char *bytes, qint64 longitud);

// Texto: Int32 con el número N de unidades UTF-16 y luego las N unidades.
void Escribir_MemoryStream(tipo_memory_stream &stream, const QString &valor);
// Byte: 1 byte sin signo.
void Escribir_MemoryStream(tipo_memory_stream &stream, std::uint8_t valor);
// SmallInt: 2 bytes con signo.
void Escribir_MemoryStream(tipo_memory_stream &stream, qint16 valor);
// Integer: 4 bytes con signo.
void Escribir_MemoryStream(tipo_memory_stream &stream, qint32 valor);
// Int64: 8 bytes con signo.
void Escribir_MemoryStream(tipo_memory_stream &stream, qint64 valor);

// Enteros: si no quedan bytes suficientes, el valor es 0 y la posición no se mueve.
void Leer_MemoryStream(tipo_memory_stream &stream, qint16 &valor);
void Leer_MemoryStream(tipo_memory_stream &stream, qint32 &valor);
void Leer_MemoryStream(tipo_memory_stream &stream, qint64 &valor);
// Texto: cuenta N <= 0 o sin 2·N bytes detrás da el texto vacío y la posición queda tras la
// cuenta; si la copia falla por falta de memoria, el texto es "MAL".
void Leer_MemoryStream(tipo_memory_stream &stream, QString &valor);
// Bloque incrustado: Int32 L y L bytes que se copian en `destino` (vaciado antes). Con L < 1 o
// sin L bytes detrás, `destino` queda vacío y la posición queda tras la longitud.
void Leer_MemoryStream(tipo_memory_stream &stream, tipo_memory_stream &destino);

enum class tipo_resultado_descompresion { correcto, datos_danados, demasiado_grande };

// Descomprime (zlib, RFC 1950) desde la posición de `entrada` hasta su final en `salida`, sin
// pasar de `tamano_maximo` bytes; deja ambas posiciones en 0. Si falla, `salida` queda vacía.
tipo_resultado_descompresion Descomprime_Stream(tipo_memory_stream &entrada, tipo_memory_stream &salida,
                                                qint64 tamano_maximo);
// Igual, con el máximo de los ajustes de la instalación.
tipo_resultado_descompresion Descomprime_Stream(tipo_memory_stream &entrada, tipo_memory_stream &salida);

// Cuántos de `cuenta` elementos leer. Hasta 256 se cree la cuenta tal cual (los que falten
// salen a ceros); por encima, no más de los que caben en lo que queda del búfer (cada uno
// ocupa al menos `tamano_minimo` bytes) más uno. Así una cuenta enorme en un mensaje corto no
// crea miles o millones de elementos vacíos.
qint64 Cuenta_Posible(const tipo_memory_stream &stream, qint64 cuenta, qint64 tamano_minimo);
