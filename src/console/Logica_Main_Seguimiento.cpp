// Las colas de seguimiento: el reenvío de las alertas que no llegaron al servidor, las preguntas
// por la entrega a cada móvil y la reconstrucción de las dos colas desde la base al arrancar.

#include "Logica_Main.h"

#include "Datos_Tablas.h"
#include "Gestion_de_Bases_de_Datos.h"
#include "Gestion_de_Fechas.h"
#include "NXA_Alerta_PC_Servidor_Alerta.h"
#include "Registro_Diagnostico.h"

#include <QElapsedTimer>

#include <algorithm>

using enum tipo_temporizador_main;

int Intervalo_Estado_Entregas(int veces_pedida_confirmacion)
{
    if (veces_pedida_confirmacion <= 3)
        return 60000;
    if (veces_pedida_confirmacion <= 6)
        return 300000;
    if (veces_pedida_confirmacion <= 10)
        return 600000;
    return 3600000;
}

// Los estados finales son los que, desde la versión 2 de la confirmación de entregas, llevan
// el momento de la entrega.
bool Estado_Entrega_Final(std::int16_t estado_ldalerta)
{
    return Estado_Lleva_Fecha(estado_ldalerta, 2);
}

// ---------------------------------------------------------------- alertas antiguas

void Logica_Main::T_Envio_Alertas_AntiguasTimer()
{
    Recoger(alertas_antiguas);
    Guardar_Alertas_Sin_Guardar();
    if (alertas_antiguas.Libre() && respuestas_lote_guardadas == 0 && Datos_Cliente_Completos() &&
        !alertas_antiguas_pendientes_de_enviar.isEmpty()) {
        Preparar(alertas_antiguas, _TIPO_DE_SOLICITUD__ALERTAS_ANTIGUAS_NO_ENTREGADAS);
        alertas_antiguas.datos.alertas_pendientes = alertas_antiguas_pendientes_de_enviar;
        Arrancar(alertas_antiguas);
        Apagar(T_Envio_Alertas_Antiguas);
        Encender(T_Fin_Hilo_Envio_Alertas_Antiguas, _INTERVALO_FIN_HILO);
    }
    Fijar_Intervalo(T_Envio_Alertas_Antiguas, _INTERVALO_REENVIO);
    Log_Reenvio();
}

// Las respuestas de un lote se guardan por tandas: entre una y otra el bucle de mensajes atiende
// lo que llegue, también el cierre. Lo que el cierre deja sin guardar sigue con estado -1 en la
// base y sale en el lote del próximo arranque.
void Logica_Main::T_Fin_Hilo_Envio_Alertas_AntiguasTimer()
{
    if (!alertas_antiguas.Acabado())
        return;
    const tipo_datos_conexion_alerta &datos = alertas_antiguas.datos;
    if (De_Otra_Numeracion(alertas_antiguas)) {
        // Un lote de la numeración vieja: sus alertas ya no están en la base con esas claves.
        qCInfo(log_consola, "Respuesta a un lote de alertas de antes del re-registro: no se toma");
        Apagar(T_Fin_Hilo_Envio_Alertas_Antiguas);
        respuestas_lote_guardadas = 0;
        Liberar(alertas_antiguas);
        return;
    }
    if (!datos.entregada_a_servidor) {
        Apagar(T_Fin_Hilo_Envio_Alertas_Antiguas);
        Encender(T_Envio_Alertas_Antiguas, T(T_Envio_Alertas_Antiguas).intervalo);
        Liberar(alertas_antiguas);
        return;
    }
    QElapsedTimer tanda;
    tanda.start();
    while (respuestas_lote_guardadas < datos.alertas_pendientes.size()) {
        if (respuestas_lote_guardadas > 0 && tanda.elapsed() >= _TANDA_RESPUESTAS_LOTE) {
            Encender(T_Fin_Hilo_Envio_Alertas_Antiguas, 0);
            return;
        }
        const tipo_alertas_pendientes &enviada = datos.alertas_pendientes[respuestas_lote_guardadas++];
        tipo_alertas_pendientes entrada = enviada;
        entrada.alerta.fecha_hora_servidor_UTC_alerta = datos.fecha_hora_servidor_UTC_recepcion_alerta;
        entrada.alerta.fecha_hora_cliente_alerta_entregada_a_Servidor_UTC =
            datos.fecha_hora_cliente_alerta_entregada_a_Servidor_UTC;
        entrada.alerta.estado_alerta = _ESTADO_ALERTA__ENTREGADA_A_SERVIDOR_ALERTA;
        Guardar_Estado_Alerta(entrada.alerta);
        entrada.veces_pedida_confirmacion = 0;
        alertas_pendientes_de_confirmar_entregas.append(entrada);
        if (alertas_reales_en_reenvio.remove(entrada.alerta.id_alerta))
            preguntas_adelantadas.insert(entrada.alerta.id_alerta, 0);
        // Fuera de la cola de reenvío: la entrada de esta alerta (las que llegaron mientras el
        // trabajador hablaba se quedan).
        for (qsizetype i = 0; i < alertas_antiguas_pendientes_de_enviar.size(); ++i)
            if (alertas_antiguas_pendientes_de_enviar[i].alerta.id_alerta == enviada.alerta.id_alerta) {
                alertas_antiguas_pendientes_de_enviar.removeAt(i);
                break;
            }
    }
    Apagar(T_Fin_Hilo_Envio_Alertas_Antiguas);
    if (respuestas_lote_guardadas > 0)
        Preguntar_por_Nuevas();
    respuestas_lote_guardadas = 0;
    Liberar(alertas_antiguas);
    efectos.Conversacion_Terminada(datos);
}

// ---------------------------------------------------------------- estado de las entregas

void Logica_Main::T_Solicitar_Estado_Alertas_EntregadasTimer()
{
    Recoger(estado_alertas);
    Guardar_Alertas_Sin_Guardar();
    if (!estado_alertas.Libre() || !Datos_Cliente_Completos() ||
        alertas_pendientes_de_confirmar_entregas.isEmpty())
        return;
    Preparar(estado_alertas, _TIPO_DE_SOLICITUD__ESTADO_DE_ALERTAS_ENTREGADAS);
    ++posicion_tratada;
    if (posicion_tratada < 0 || posicion_tratada >= alertas_pendientes_de_confirmar_entregas.size())
        posicion_tratada = 0;
    // El trabajador pregunta solo por la primera.
    estado_alertas.datos.alertas_pendientes = {alertas_pendientes_de_confirmar_entregas[posicion_tratada]};
    Arrancar(estado_alertas);
    Apagar(T_Solicitar_Estado_Alertas_Entregadas);
    Encender(T_Fin_Hilo_Estado_de_Alertas_Entregadas, _INTERVALO_FIN_HILO);
    Log_Estado_Entregas(true);
}

void Logica_Main::T_Fin_Hilo_Estado_de_Alertas_EntregadasTimer()
{
    if (!estado_alertas.Acabado())
        return;
    Apagar(T_Fin_Hilo_Estado_de_Alertas_Entregadas);
    tipo_datos_conexion_alerta &datos = estado_alertas.datos;
    auto &cola = alertas_pendientes_de_confirmar_entregas;
    // Una pregunta adelantada, con respuesta o sin ella, queda hecha y no cuenta en la espera de
    // las siguientes; tras ellas la alerta sigue como cualquier otra.
    bool pregunta_adelantada = false;
    if (!datos.alertas_pendientes.isEmpty() && !De_Otra_Numeracion(estado_alertas)) {
        const auto adelantadas =
            preguntas_adelantadas.find(datos.alertas_pendientes.first().alerta.id_alerta);
        pregunta_adelantada =
            adelantadas != preguntas_adelantadas.end() && *adelantadas < _PREGUNTAS_ADELANTADAS;
        if (pregunta_adelantada)
            ++*adelantadas;
        else if (adelantadas != preguntas_adelantadas.end())
            preguntas_adelantadas.erase(adelantadas);
    }
    if (De_Otra_Numeracion(estado_alertas)) {
        qCInfo(log_consola, "Respuesta de estado de entregas de antes del re-registro: no se toma");
    } else if (datos.entregada_a_servidor && !datos.alertas_pendientes.isEmpty()) {
        // La entrada preguntada, por su alerta: mientras el trabajador hablaba otra alerta
        // pudo entrar en la cola y mover posicion_tratada.
        const std::int32_t id_alerta = datos.alertas_pendientes.first().alerta.id_alerta;
        qsizetype p = posicion_tratada;
        if (p < 0 || p >= cola.size() || cola[p].alerta.id_alerta != id_alerta)
            p = std::find_if(cola.cbegin(), cola.cend(),
                             [id_alerta](const tipo_alertas_pendientes &e) {
                                 return e.alerta.id_alerta == id_alerta;
                             }) -
                cola.cbegin();
        if (p < cola.size()) {
            tipo_alertas_pendientes &entrada = cola[p];
            int numero = 0;
            while (numero < entrada.numero_de_numeros) {
                const tipo_numeros &respuesta = datos.numeros[numero];
                tipo_al_ldalertas fila =
                    bd.Consulta_T_AL_LDAlertas(entrada.alerta.id_alerta, entrada.numeros[numero]);
                // Una posición que la respuesta no cubre no es una respuesta: la fila se queda como está.
                if (fila.id_ldalerta == -1 || !respuesta.contestado ||
                    respuesta.numero != entrada.numeros[numero]) {
                    ++numero;
                    continue;
                }
                const std::int16_t estado = respuesta.estado;
                Anotar_Entrega_Ultima(entrada.alerta.id_alerta, entrada.numeros[numero], estado);
                const bool quitar_linea = Estado_Entrega_Final(estado);
                const std::int64_t entrega =
                    quitar_linea ? respuesta.fecha_entrega_UTC : fila.fecha_hora_entrega_UTC;
                if (fila.estado_ldalerta != estado || fila.fecha_hora_entrega_UTC != entrega) {
                    fila.estado_ldalerta = estado;
                    fila.fecha_hora_entrega_UTC = entrega;
                    bd.Insertar_T_AL_LDAlertas(fila, true);
                }
                if (!quitar_linea) {
                    ++numero;
                    continue;
                }
                for (int i = numero; i + 1 < entrada.numero_de_numeros; ++i) {
                    entrada.numeros[i] = entrada.numeros[i + 1];
                    datos.numeros[i] = datos.numeros[i + 1];
                }
                entrada.numeros[--entrada.numero_de_numeros].clear();
            }
            if (entrada.numero_de_numeros == 0) {
                cola.removeAt(p);
                preguntas_adelantadas.remove(id_alerta);
            } else if (!pregunta_adelantada) {
                ++entrada.veces_pedida_confirmacion;
            }
        }
        if (!cola.isEmpty()) {
            qsizetype proxima_posicion = 0;
            for (qsizetype i = 1; i < cola.size(); ++i)
                if (cola[i].veces_pedida_confirmacion < cola[proxima_posicion].veces_pedida_confirmacion)
                    proxima_posicion = i;
            Encender(T_Solicitar_Estado_Alertas_Entregadas,
                     Intervalo_Estado_Entregas(cola[proxima_posicion].veces_pedida_confirmacion));
            posicion_tratada = static_cast<std::int16_t>(proxima_posicion - 1);
        }
    } else {
        Encender(T_Solicitar_Estado_Alertas_Entregadas, 60000);
    }
    Programar_Pregunta_Adelantada();
    if (T(T_Solicitar_Estado_Alertas_Entregadas).activo)
        Log_Estado_Entregas(false);
    Liberar(estado_alertas);
    efectos.Conversacion_Terminada(datos);
}

bool Logica_Main::Programar_Pregunta_Adelantada()
{
    // La más reciente primero: la alerta que se acaba de pulsar es la que importa.
    const auto &cola = alertas_pendientes_de_confirmar_entregas;
    for (qsizetype p = cola.size() - 1; p >= 0; --p) {
        const int hechas = preguntas_adelantadas.value(cola[p].alerta.id_alerta, -1);
        if (hechas < 0)
            continue;
        // El tiempo que va de la pregunta anterior (o de la respuesta del servidor) a esta.
        const int espera =
            _PREGUNTAS_ALERTA_REAL[hechas] - (hechas > 0 ? _PREGUNTAS_ALERTA_REAL[hechas - 1] : 0);
        Encender(T_Solicitar_Estado_Alertas_Entregadas, espera);
        posicion_tratada = static_cast<std::int16_t>(p - 1);
        return true;
    }
    return false;
}

void Logica_Main::Preguntar_por_Nuevas()
{
    Apagar(T_Solicitar_Estado_Alertas_Entregadas);
    if (Programar_Pregunta_Adelantada())
        return;
    posicion_tratada = static_cast<std::int16_t>(alertas_pendientes_de_confirmar_entregas.size() - 2);
    Encender(T_Solicitar_Estado_Alertas_Entregadas, _PREGUNTAS_ALERTA_REAL.back());
}

// ---------------------------------------------------------------- reconstrucción al arrancar

// Las alertas de la consulta de AL_Alertas con AL_LDAlertas (columnas renombradas por
// tabla), una entrada por alerta con los móviles de sus filas de entrega válidas. Las
// alertas dañadas se saltan y las que se quedan sin números no entran.
tipo_vector_alertas_pendientes Logica_Main::Leer_Alertas(const QString &union_y_condicion)
{
    const QString sql =
        QStringLiteral("SELECT ") + Crear_Cadena_Campos_para_Consulta_Renombrando(_TABLA_AL_ALERTAS, {}, {}) +
        QLatin1Char(',') + Crear_Cadena_Campos_para_Consulta_Renombrando(_TABLA_AL_LDALERTAS, {}, {}) +
        QStringLiteral(" FROM AL_Alertas ") + union_y_condicion +
        QStringLiteral(" ORDER BY AL_Alertas.id_alerta, AL_LDAlertas.movil");
    tipo_vector_alertas_pendientes cola;
    tipo_consulta_bd consulta(bd.Conexion());
    if (Ejecutar_Sentencia(consulta, sql)) {
        bool hay_entrada = false;
        tipo_alertas_pendientes entrada;
        const auto cerrar_entrada = [&] {
            if (hay_entrada && entrada.numero_de_numeros > 0)
                cola.append(entrada);
            hay_entrada = false;
        };
        while (consulta.consulta.next()) {
            tipo_al_alertas alerta;
            if (!Cargar_Valores_en_Registro(_TABLA_AL_ALERTAS, alerta, consulta.consulta, QString(), true))
                continue;
            if (!hay_entrada || entrada.alerta.id_alerta != alerta.id_alerta) {
                cerrar_entrada();
                entrada = tipo_alertas_pendientes{};
                entrada.alerta = alerta;
                hay_entrada = true;
            }
            tipo_al_ldalertas ldalerta;
            if (Cargar_Valores_en_Registro(_TABLA_AL_LDALERTAS, ldalerta, consulta.consulta, QString(),
                                           true) &&
                entrada.numero_de_numeros < _NUMERO_MAXIMO_DE_NUMEROS)
                entrada.numeros[entrada.numero_de_numeros++] = ldalerta.movil;
        }
        cerrar_entrada();
    }
    consulta.consulta.finish();
    return cola;
}

void Logica_Main::Reconstruir_Colas()
{
    alertas_antiguas_pendientes_de_enviar =
        Leer_Alertas(QStringLiteral("LEFT JOIN AL_LDAlertas ON AL_LDAlertas.id_alerta = AL_Alertas.id_alerta "
                                    "WHERE AL_Alertas.estado_alerta = -1"));
    if (!alertas_antiguas_pendientes_de_enviar.isEmpty()) {
        Encender(T_Envio_Alertas_Antiguas, _INTERVALO_REENVIO_AL_ARRANCAR);
        Log_Reenvio();
    }
    alertas_pendientes_de_confirmar_entregas = Leer_Alertas(
        QStringLiteral("JOIN AL_LDAlertas ON AL_LDAlertas.id_alerta = AL_Alertas.id_alerta "
                       "WHERE AL_Alertas.estado_alerta = 1 AND AL_LDAlertas.estado_ldalerta IN (-1, 2)"));
    for (tipo_alertas_pendientes &entrada : alertas_pendientes_de_confirmar_entregas)
        entrada.veces_pedida_confirmacion = _VECES_PEDIDA_CONFIRMACION_AL_ARRANCAR;
    // Las dos lecturas van en una transacción: cada una que empieza escribe la cabecera de la
    // base, y con las escrituras forzadas eso es una escritura síncrona más antes de la ventana.
    bd.Conexion().Commit();
    posicion_tratada = -1;
    if (!alertas_pendientes_de_confirmar_entregas.isEmpty()) {
        Encender(T_Solicitar_Estado_Alertas_Entregadas, _INTERVALO_ESTADO_ENTREGAS_AL_ARRANCAR);
        Log_Estado_Entregas(false);
    }
}
