#pragma once
// Diagnóstico del coste en reposo: con ORVALIS_TRAZA_TEMPORIZADORES=fichero, cada evento de
// temporizador que recibe un objeto del hilo principal añade a ese fichero la línea
// "milisegundos_desde_1970 padre/objeto" (el nombre de cada uno, o su clase si no tiene).
// Sin la variable no se instala nada. Se llama con la aplicación ya creada.
void Trazar_Temporizadores_si_se_Pide();
