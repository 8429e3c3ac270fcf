/*
 * Makes the startup and message-routing decisions without any widgets. Each function maps plain
 * inputs (a program name, the screen size, stored client data, a message id, the alert situation)
 * to a value that the console then applies. Where there are rules, they are checked in a fixed
 * order and the first one that holds wins.
 */
#include "Logica_Primero_MainForm.h"
#include "NXA_Alerta_PC.h"

QString Prefijo_Programas_Apartados(const QString &nombre_programa)
{
    return nombre_programa + QStringLiteral("20");
}

QString Patron_Programas_Apartados(const QString &nombre_programa)
{
    // For the name "orvalis" this gives "orvalis20" followed by twelve "[0-9]" classes, each
    // standing for exactly one digit.
    return Prefijo_Programas_Apartados(nombre_programa) + QString(QStringLiteral("[0-9]")).repeated(12);
}

bool Pantalla_Suficiente(const QSize &pantalla)
{
    // Both dimensions must reach the minimum, so a 1280x700 screen fails on height alone.
    return pantalla.width() >= _ANCHO_MINIMO_PANTALLA && pantalla.height() >= _ALTO_MINIMO_PANTALLA;
}

tipo_primera_ventana Primera_Ventana(const tipo_vg_datos_cliente &cliente, const tipo_vg_datos_movil &movil,
                                     const tipo_vg_datos_enviar_alertas &enviar_alertas,
                                     bool tenemos_todos_los_datos)
{
    // Registration comes first. Any one empty country, service city or phone field leads to it,
    // even when an alert password is stored.
    if (cliente.pais.isEmpty() || cliente.ciudad_con_servicio_profesional.isEmpty() ||
        movil.numero_de_movil.numero_nacional.isEmpty() || movil.numero_de_movil.numero_completo.isEmpty())
        return tipo_primera_ventana::Registro;
    // Once registration is complete, a stored alert password forces the entry screen whatever
    // tenemos_todos_los_datos says.
    if (enviar_alertas.hay_contraseña_alerta)
        return tipo_primera_ventana::Entrada;
    if (tenemos_todos_los_datos)
        return tipo_primera_ventana::Main;
    return tipo_primera_ventana::Recoger_Datos_de_Cliente;
}

tipo_arranque_visible Arranque_Visible(tipo_primera_ventana primera, bool primera_ventana_oculta)
{
    const bool consola_o_entrada =
        primera == tipo_primera_ventana::Main || primera == tipo_primera_ventana::Entrada;
    // Only Main and Entrada can be hidden. (Entrada, true) becomes {Main, true}, while (Registro,
    // true) stays {Registro, false} and is shown.
    if (primera_ventana_oculta && consola_o_entrada)
        return {tipo_primera_ventana::Main, true};
    return {primera, false};
}

tipo_accion_mensaje Accion_de_Mensaje(unsigned id_mensaje, std::uint64_t wParam)
{
    switch (id_mensaje) {
    case _WM_HOTKEY:
        // A hotkey with neither known code gives Ninguna, the same as an unknown message id.
        if (wParam == _CODIGO_TECLA_ALERTA)
            return tipo_accion_mensaje::Alerta;
        if (wParam == _CODIGO_TECLA_ALERTA_PRUEBA_TECLADO)
            return tipo_accion_mensaje::Prueba_Teclado;
        return tipo_accion_mensaje::Ninguna;
    case _CM_LANZAR_ALERTA:
        return tipo_accion_mensaje::Alerta;
    case _CM_RESTAURAR_APLICACION:
        return tipo_accion_mensaje::Restaurar;
    case _CM_CONSULTAR_ESTADO:
        return tipo_accion_mensaje::Estado;
    case _CM_SALIR:
        return tipo_accion_mensaje::Salir;
    default:
        return tipo_accion_mensaje::Ninguna;
    }
}

tipo_resultado_alerta Resultado_Peticion_Alerta(const tipo_situacion_alerta &situacion)
{
    // Order matters here. The key test takes the request even while the data screen is open, and
    // both outrank the blocking flag, so a blocked alert during the test still reports
    // Prueba_de_Tecla.
    if (situacion.prueba_de_tecla_en_marcha)
        return tipo_resultado_alerta::Prueba_de_Tecla;
    if (situacion.pantalla_de_datos_activa)
        return tipo_resultado_alerta::Pantalla_de_Datos_Abierta;
    if (!situacion.alerta_permitida)
        return tipo_resultado_alerta::Bloqueada;
    return tipo_resultado_alerta::Lanzada;
}
