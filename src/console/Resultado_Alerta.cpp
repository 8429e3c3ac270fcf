/*
 * Maps each alert outcome to the exit code and the one-line text that `orvalis --alerta` reports.
 * Both switches list every enum value, so a new value needs a case in each.
 */
#include "Resultado_Alerta.h"

int Codigo_Resultado_Alerta(tipo_resultado_alerta resultado)
{
    switch (resultado) {
    case tipo_resultado_alerta::Lanzada:
        return 0;
    case tipo_resultado_alerta::Bloqueada:
        return 4;
    case tipo_resultado_alerta::Pantalla_de_Datos_Abierta:
        return 5;
    case tipo_resultado_alerta::Prueba_de_Tecla:
        return 6;
    case tipo_resultado_alerta::Anotada_sin_Enviar:
        return 7;
    case tipo_resultado_alerta::Sin_Registrar:
        return 8;
    }
    // Reached only for a value outside the enum. No listed result uses 1, and Lanzada's 0 is the
    // only success code.
    return 1;
}

const char *Texto_Resultado_Alerta(tipo_resultado_alerta resultado)
{
    switch (resultado) {
    case tipo_resultado_alerta::Lanzada:
        return "Alerta lanzada.";
    case tipo_resultado_alerta::Bloqueada:
        return "Alerta no lanzada: ya se lanzó una hace menos de un minuto (o aún se está enviando).";
    case tipo_resultado_alerta::Pantalla_de_Datos_Abierta:
        return "Alerta no lanzada: la pantalla de configuración está abierta.";
    case tipo_resultado_alerta::Prueba_de_Tecla:
        return "Prueba de tecla contestada: no se ha lanzado ninguna alerta.";
    case tipo_resultado_alerta::Anotada_sin_Enviar:
        return "Alerta anotada pero no enviada: faltan datos del cliente (nombre, dirección o número).";
    case tipo_resultado_alerta::Sin_Registrar:
        return "Alerta anotada pero no enviada: el PC aún no está registrado en el servicio (termine el "
               "registro).";
    }
    // An empty text is returned for a value outside the enum.
    return "";
}
