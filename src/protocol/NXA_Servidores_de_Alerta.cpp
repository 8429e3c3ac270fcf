/*
 * Copies the two installation-configured addresses into the update, registration and alert server
 * lists, so all three services are tried at the same two addresses, in the same order.
 */
#include "NXA_Servidores_de_Alerta.h"

#include "Ajustes_Instalacion.h"

tipo_direcciones_servidor vg_direccion_IP_externa__servidor_actualizaciones;
tipo_direcciones_servidor vg_direccion_IP_externa__servidor_registro;
tipo_direcciones_servidor vg_direccion_IP_externa__servidor_alertas;

void Rellenar_Direcciones_Servidores()
{
    const tipo_direcciones_servidor &direcciones = vg_ajustes_instalacion.direcciones_servidores;
    vg_direccion_IP_externa__servidor_actualizaciones = direcciones;
    vg_direccion_IP_externa__servidor_registro = direcciones;
    vg_direccion_IP_externa__servidor_alertas = direcciones;
}
