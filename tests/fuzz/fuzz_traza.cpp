// La traza de cualquier mensaje: nunca cambia el búfer y deja la posición en 0.
#include "Convertir_Stream_a_Texto_Alertas.h"
#include "Fuzz_Comun.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *datos, size_t tamano)
{
    tipo_memory_stream stream = Stream_Fuzz(datos, tamano);
    const QByteArray original = stream.datos;
    const QString texto = Pasa_Datos_de_Stream_a_Texto_Alertas(stream, Formato_Fuzz());
    if (stream.posicion != 0 || stream.datos != original || texto.isEmpty())
        std::abort();
    return 0;
}
