/*
 * Checks behind the password window: the rule for complete client data and the outcome of the
 * password check.
 */
#include "Logica_Entrada.h"

#include "Gestion_de_Cifrado_Roreroro.h"

bool Tenemos_Todos_los_Datos(const tipo_vg_datos_cliente &cliente)
{
    // All six fields must be non-empty; a single empty one, for example a missing email, sends the
    // user to the client data screen.
    return !cliente.documento_identificacion.isEmpty() && !cliente.nombre.isEmpty() &&
           !cliente.direccion.isEmpty() && !cliente.ciudad.isEmpty() && !cliente.sector.isEmpty() &&
           !cliente.email.isEmpty();
}

tipo_resultado_entrada Logica_Entrada::Comprobar(const QString &contraseña,
                                                 const tipo_vg_datos_enviar_alertas &enviar,
                                                 const tipo_vg_datos_cliente &cliente)
{
    // The password is checked first, so a wrong one returns Contraseña_Erronea whatever the client
    // data are.
    if (Texto_Hash_Contraseña(contraseña) != enviar.contraseña_alerta)
        return tipo_resultado_entrada::Contraseña_Erronea;
    return Tenemos_Todos_los_Datos(cliente) ? tipo_resultado_entrada::Main
                                            : tipo_resultado_entrada::Recoger_Datos_de_Cliente;
}
