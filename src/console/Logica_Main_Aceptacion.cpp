// Lo que la consola reúne para el estado de la alarma: si los móviles aceptan las alertas (la
// pregunta al servidor), cuántos de la lista las reciben y qué direcciones del servidor
// responden.

#include "Logica_Main.h"

#include "Datos_Tablas.h"
#include "Gestion_de_Bases_de_Datos.h"
#include "Gestion_de_Cifrado_Roreroro.h"

#include <algorithm>

using enum tipo_temporizador_main;

// ---------------------------------------------------------------- aceptación de alertas

void Logica_Main::T_Solicitar_ConfirmacionesTimer()
{
    Recoger(confirmaciones);
    const bool datos = !registros.movil.numero_de_movil.numero_completo.isEmpty() &&
                       !registros.cliente.nombre.isEmpty() && !registros.cliente.direccion.isEmpty();
    // When the PC's full number, the client's name or the client's address is empty, or the
    // mobiles are being edited, no question is prepared. The timer only gets the after-failure
    // interval and stays on.
    if (confirmaciones.Libre() && datos && !efectos.Editando_Moviles()) {
        Preparar(confirmaciones, _TIPO_DE_SOLICITUD__CONFIRMACION_DE_ACEPTACION_DE_ALERTAS);
        tipo_datos_conexion_alerta &registro = confirmaciones.datos;
        {
            tipo_consulta_bd consulta(bd.Conexion());
            if (Ejecutar_Sentencia(
                    consulta, QStringLiteral("SELECT * FROM AL_Moviles_a_Llamar ORDER BY id_movil_a_llamar")))
                while (registro.numero_de_numeros < _NUMERO_MAXIMO_DE_NUMEROS && consulta.consulta.next()) {
                    tipo_al_moviles_a_llamar movil;
                    // A row that fails to load is skipped without taking a slot, so
                    // numero_de_numeros counts only loaded rows.
                    if (!Cargar_Valores_en_Registro(_TABLA_AL_MOVILES_A_LLAMAR, movil, consulta.consulta,
                                                    QString(), false))
                        continue;
                    tipo_numeros &entrada = registro.numeros[registro.numero_de_numeros++];
                    entrada.id_movil = movil.id_movil_a_llamar;
                    entrada.propietario = movil.propietario;
                    entrada.numero = movil.movil;
                    // The stored acceptance value goes out as the entry's state.
                    // T_Fin_Hilo_ConfirmacionesTimer compares what comes back with the database to
                    // decide what to write.
                    entrada.estado = movil.acepta_alertas;
                }
            // The read is finished and committed before the worker is started.
            consulta.consulta.finish();
            bd.Conexion().Commit();
        }
        // También sin móviles: la pregunta comprueba el servidor y no cambia nada en él.
        Arrancar(confirmaciones);
        // T_Fin_Hilo_Confirmaciones polls for the worker's end. T_Solicitar_Confirmaciones stays
        // off until that handler switches it back on.
        Encender(T_Fin_Hilo_Confirmaciones, _INTERVALO_FIN_HILO);
        Apagar(T_Solicitar_Confirmaciones);
    } else {
        Fijar_Intervalo(T_Solicitar_Confirmaciones, _INTERVALO_CONFIRMACIONES_TRAS_FALLO);
    }
    Log_Confirmaciones();
}

void Logica_Main::T_Fin_Hilo_ConfirmacionesTimer()
{
    // Polled every _INTERVALO_FIN_HILO. It does nothing until the worker has finished.
    if (!confirmaciones.Acabado())
        return;
    Apagar(T_Fin_Hilo_Confirmaciones);
    const tipo_datos_conexion_alerta &datos = confirmaciones.datos;
    // Clamped so an out-of-range count cannot index past numeros. For example, -1 gives no
    // iterations.
    const int numeros = std::clamp<int>(datos.numero_de_numeros, 0, _NUMERO_MAXIMO_DE_NUMEROS);
    for (int i = 0; i < numeros; ++i) {
        tipo_al_moviles_a_llamar movil = bd.Consulta_T_AL_Moviles_a_Llamar(datos.numeros[i].id_movil);
        // Mobiles deleted since the question (id -1) and those whose value did not change are not
        // written.
        if (movil.id_movil_a_llamar == -1 || movil.acepta_alertas == datos.numeros[i].estado)
            continue;
        movil.acepta_alertas = datos.numeros[i].estado;
        bd.Insertar_T_AL_Moviles_a_Llamar(movil, true);
    }
    // The list is refreshed only when it is not being edited, so an edit in progress is not
    // overwritten.
    if (!efectos.Editando_Moviles())
        efectos.Refrescar_Moviles();
    Liberar(confirmaciones);
    efectos.Conversacion_Terminada(datos);
    // Contestada: la próxima comprobación en reposo, también en la bandeja.
    if (datos.entregada_a_servidor) {
        Encender(T_Solicitar_Confirmaciones, _INTERVALO_CONFIRMACIONES);
    } else {
        Encender(T_Solicitar_Confirmaciones, _INTERVALO_CONFIRMACIONES_TRAS_FALLO);
    }
    Log_Confirmaciones();
}

// ---------------------------------------------------------------- estado de la alarma

void Anotar_Conversacion(tipo_servidores_estado &servidores, const tipo_datos_conexion_alerta &datos)
{
    // Only addresses tried in this conversation change. sin_probar keeps the previous Responde or
    // No_Responde.
    for (std::size_t i = 0; i < servidores.direcciones.size(); ++i)
        switch (datos.estado_direcciones[i]) {
        case tipo_estado_direccion::valida:
            servidores.direcciones[i] = tipo_direccion_estado::Responde;
            break;
        case tipo_estado_direccion::fallida:
            servidores.direcciones[i] = tipo_direccion_estado::No_Responde;
            break;
        case tipo_estado_direccion::sin_probar:
            break;
        }
    const bool alerta = datos.tipo_de_solicitud == _TIPO_DE_SOLICITUD__ALERTA_REAL ||
                        datos.tipo_de_solicitud == _TIPO_DE_SOLICITUD__ALERTA_DE_PRUEBA;
    // Only real or test alerts that reached the server touch fecha_rechazada. A zero reception
    // time from the server sets it, and a nonzero one clears it.
    if (alerta && datos.entregada_a_servidor)
        servidores.fecha_rechazada = datos.fecha_hora_servidor_UTC_recepcion_alerta == 0;
}

Logica_Main::tipo_cuenta_moviles Logica_Main::Contar_Moviles()
{
    auto &guardado = recuento_guardado;
    // The cached count is reused while the mobile change counter and vg_añadido_a_cadena_para_hash
    // match those seen when it was computed.
    if (guardado.al_dia && guardado.cambios == bd.Cambios_Moviles() &&
        guardado.añadido == vg_añadido_a_cadena_para_hash)
        return guardado.cuenta;
    // Failed statements are counted before the count so they can be compared after the commit.
    const std::uint64_t fallos = bd.Conexion().Sentencias_Fallidas();
    guardado.cambios = bd.Cambios_Moviles();
    guardado.añadido = vg_añadido_a_cadena_para_hash;
    const tipo_recuento_moviles recuento = Contar_Moviles_a_Llamar(bd);
    bd.Conexion().Commit();
    // The second field holds the unverified rows. For example, 5 rows with 3 verified gives 2.
    guardado.cuenta = {recuento.reciben, recuento.filas - recuento.verificadas, recuento.pendientes};
    // También la confirmación con que acaba: lo leído vale si es lo confirmado.
    guardado.al_dia = bd.Conexion().Sentencias_Fallidas() == fallos;
    return guardado.cuenta;
}
