#pragma once
// Lo que ha pasado con una petición de alerta (la tecla o `orvalis --alerta`): lo que la
// consola contesta a quien la pidió, con el código de salida y la línea de texto de la orden.

enum class tipo_resultado_alerta {
    Lanzada,                   // la alerta sale hacia el servidor
    Anotada_sin_Enviar,        // faltan datos del cliente: se anota y no sale
    Sin_Registrar,             // el PC aún no tiene su número del servicio: se anota y no sale
    Bloqueada,                 // dentro del minuto tras la anterior, o la anterior aún habla con el servidor
    Pantalla_de_Datos_Abierta, // la pantalla de configuración está a la vista
    Prueba_de_Tecla,           // la prueba de tecla de la configuración la ha tomado como su tecla
};

// Código de salida de `orvalis --alerta` para el resultado.
int Codigo_Resultado_Alerta(tipo_resultado_alerta resultado);
// La línea de texto que escribe `orvalis --alerta`.
const char *Texto_Resultado_Alerta(tipo_resultado_alerta resultado);
