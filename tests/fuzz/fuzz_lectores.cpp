// Todos los lectores: cabeceras, cuerpos de cada respuesta y petición, campos sueltos y la
// descompresión. Ninguno puede fallar ni salirse del búfer.
#include "Fuzz_Comun.h"
#include "NXA_Alerta_Android_Servidor_Alerta.h"
#include "NXA_Alerta_PC_Servidor_Actualizacion_Alerta.h"
#include "NXA_Alerta_PC_Servidor_Alerta.h"

#include <cstdlib>
#include <functional>

namespace {

// Lee el cuerpo tras la cabecera de respuesta con `leer` y comprueba que la posición sigue dentro.
void Tras_Respuesta(const tipo_memory_stream &original,
                    const std::function<void(tipo_memory_stream &, qint32)> &leer)
{
    // Each reader works on its own copy of the message, so every reader starts at the same
    // position no matter how far an earlier reader advanced.
    tipo_memory_stream stream = original;
    const tipo_cabecera_respuesta cabecera = Leer_Cabecera_Respuesta(stream);
    // The header check runs on whatever bytes were read, using the version required for the
    // message code and an empty identity. Its result is ignored, so the body reader runs even when
    // the header is rejected.
    Comprobar_Cabecera(cabecera, Version_Requerida(cabecera.codigo_mensaje_servidor),
                       tipo_identidad_cabecera{});
    // Readers that depend on the connection version get the one taken from the header. The others
    // ignore it.
    leer(stream, cabecera.version_conexion);
    // The position must end within [0, size]. std::abort is reported by libFuzzer as a crash,
    // together with the input that caused it.
    if (stream.posicion < 0 || stream.posicion > stream.tamano())
        std::abort();
}

// This works like Tras_Respuesta but reads a request header and runs no header check before the
// body reader.
void Tras_Peticion(const tipo_memory_stream &original,
                   const std::function<void(tipo_memory_stream &, qint32)> &leer)
{
    tipo_memory_stream stream = original;
    const tipo_cabecera_peticion cabecera = Leer_Cabecera_Peticion(stream);
    leer(stream, cabecera.version_conexion);
    if (stream.posicion < 0 || stream.posicion > stream.tamano())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *datos, size_t tamano)
{
    // The message is built once and copied for each reader below, so no reader sees another
    // reader's position.
    const tipo_memory_stream mensaje = Stream_Fuzz(datos, tamano);

    Tras_Respuesta(mensaje, [](auto &s, qint32) { Leer_Fecha_Recepcion(s); });
    Tras_Respuesta(mensaje, [](auto &s, qint32) { Leer_Respuesta_Aceptacion(s); });
    Tras_Respuesta(mensaje, [](auto &s, qint32 v) { Leer_Confirmacion_Entregas(s, v); });
    Tras_Respuesta(mensaje, [](auto &s, qint32 v) { Leer_Movil_Registrado(s, v); });
    Tras_Respuesta(mensaje, [](auto &s, qint32) { Leer_Motivo_No_Registrado(s); });
    Tras_Respuesta(mensaje, [](auto &s, qint32) { Leer_Actualizacion_Recibida(s); });
    Tras_Respuesta(mensaje, [](auto &s, qint32) { Leer_Anuncio(s); });
    // The lists only receive what the reader parses and are dropped when the lambda returns.
    Tras_Respuesta(mensaje, [](auto &s, qint32) {
        QList<tipo_sector_en_mensaje> sectores;
        Leer_Sectores(s, sectores);
    });
    Tras_Respuesta(mensaje, [](auto &s, qint32) {
        QList<tipo_pais_en_mensaje> paises;
        QList<tipo_ciudad_en_mensaje> ciudades;
        Leer_Paises_y_Ciudades(s, paises, ciudades);
    });

    Tras_Peticion(mensaje, [](auto &s, qint32 v) { Leer_Alerta(s, v); });
    Tras_Peticion(mensaje, [](auto &s, qint32) { Leer_Solicitud_Aceptacion(s); });
    Tras_Peticion(mensaje, [](auto &s, qint32) { Leer_Alertas_Antiguas(s); });
    Tras_Peticion(mensaje, [](auto &s, qint32) { Leer_Solicitud_Estado_Alerta(s); });
    Tras_Peticion(mensaje, [](auto &s, qint32) { Leer_Registro_Movil(s); });
    Tras_Peticion(mensaje, [](auto &s, qint32) { Leer_Actualizacion(s); });

    // Campos sueltos desde el principio, como los lee un trabajador.
    tipo_memory_stream campos = mensaje;
    // These three targets are reused on every round, so each read may find a value already filled
    // by the previous round.
    QString texto;
    tipo_memory_stream bloque;
    qint64 largo = 0;
    // A string, a block and a 64-bit integer are read in turn until no bytes remain.
    while (campos.restantes() > 0) {
        const qint64 antes = campos.posicion;
        Leer_MemoryStream(campos, texto);
        Leer_MemoryStream(campos, bloque);
        Leer_MemoryStream(campos, largo);
        // If a whole round consumed nothing, the loop stops here. Otherwise input that the readers
        // never advance over would loop forever.
        if (campos.posicion == antes)
            break;
    }

    // La descompresión con un máximo pequeño.
    tipo_memory_stream entrada = mensaje, salida;
    // The output limit is 1 << 20 = 1,048,576 bytes. Any result other than correct must leave the
    // output empty.
    if (Descomprime_Stream(entrada, salida, 1 << 20) != tipo_resultado_descompresion::correcto &&
        salida.tamano() != 0)
        std::abort();
    return 0;
}
