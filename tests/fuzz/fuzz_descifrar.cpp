// Descifrar sobre bytes cualesquiera recibidos en una trama, y la traza de lo que quede.
#include "Cifrar_Descifrar.h"
#include "Convertir_Stream_a_Texto_Alertas.h"
#include "Fuzz_Comun.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *datos, size_t tamano)
{
    tipo_memory_stream stream = Stream_Fuzz(datos, tamano);
    const bool descifrado = Descifrar(stream);
    if (stream.posicion != 0)
        std::abort();
    // Sin descifrar, el búfer queda igual (hasta 4 bytes) o acortado en 4.
    if (!descifrado && tamano > 4 && static_cast<size_t>(stream.tamano()) != tamano - 4)
        std::abort();
    if (descifrado)
        Pasa_Datos_de_Stream_a_Texto_Alertas(stream, Formato_Fuzz());
    return 0;
}
