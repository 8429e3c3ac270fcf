/*
 * Runs one request to the alert service, chosen by FDatos.tipo_de_solicitud, and writes the
 * outcome back into the owner's record FDatos. Execute dispatches to Alerta, Aceptacion,
 * Alertas_Antiguas or Estado_Alerta. Each of them builds its message, then calls Intercambiar with
 * the reply codes it accepts and a lambda that reads the body into FDatos. Intercambiar sends
 * through Peticion_Repartida over the service addresses, spread as Reparto decides. Every reply
 * passes Comprobar_Cabecera_Respuesta before the lambda runs. Textos supplies the log texts for
 * the current type, and every phone list goes through Numeros_Usados, so at most ten entries are
 * read.
 */
#include "Hilo_Conexion_Alerta.h"

#include "Formulario_Configuracion.h"
#include "NXA_Alerta_PC_Servidor_Alerta.h"
#include "Registro_Diagnostico.h"

#include <QDateTime>

#include <algorithm>

namespace {

// Entradas usadas de una lista de 10 (0 … 10 aunque el dueño ponga otra cosa).
int Numeros_Usados(int numero_de_numeros)
{
    // Out-of-range counts are logged and clamped, not rejected: 12 becomes 10 and -3 becomes 0, so
    // the loops that use the result never index past the ten-entry arrays.
    if (numero_de_numeros < 0 || numero_de_numeros > _NUMERO_MAXIMO_DE_NUMEROS)
        qCWarning(log_hilos, "numero_de_numeros = %d fuera de 0 … %d; se usan %d", numero_de_numeros,
                  _NUMERO_MAXIMO_DE_NUMEROS, std::clamp(numero_de_numeros, 0, _NUMERO_MAXIMO_DE_NUMEROS));
    return std::clamp(numero_de_numeros, 0, _NUMERO_MAXIMO_DE_NUMEROS);
}

// Shared by the request list and the pending-alert list, which store phones differently. `numero`
// extracts the text from one entry, and only the first `usados` entries are copied, in order.
template <typename Entrada, typename Numero>
QStringList Lista_Numeros(const std::array<Entrada, _NUMERO_MAXIMO_DE_NUMEROS> &entradas,
                          int numero_de_numeros, Numero numero)
{
    QStringList lista;
    const int usados = Numeros_Usados(numero_de_numeros);
    for (int i = 0; i < usados; ++i)
        lista.append(numero(entradas[i]));
    return lista;
}

QStringList Numeros_Peticion(const tipo_datos_conexion_alerta &datos)
{
    return Lista_Numeros(datos.numeros, datos.numero_de_numeros,
                         [](const tipo_numeros &e) { return e.numero; });
}

// Phones of a stored pending alert, whose entries are already plain strings.
QStringList Numeros_Pendiente(const tipo_alertas_pendientes &pendiente)
{
    return Lista_Numeros(pendiente.numeros, pendiente.numero_de_numeros, [](const QString &e) { return e; });
}

} // namespace

tipo_hilo_conexion_alerta::tipo_hilo_conexion_alerta(tipo_datos_conexion_alerta &x_conexion_alerta,
                                                     QObject *padre)
    : tipo_hilo_servidor(x_conexion_alerta.MemoInfo, x_conexion_alerta.ShapeLed, tipo_hora_registro::UTC,
                         padre),
      FDatos(x_conexion_alerta), direcciones(vg_direccion_IP_externa__servidor_alertas)
{
    // Clears the outputs the owner reads after the run, so values left in the record from before
    // are not mistaken for this request's result.
    FDatos.ha_conectado = false;
    FDatos.entregada_a_servidor = false;
    FDatos.estado_direcciones = {};
}

tipo_hilo_conexion_alerta::~tipo_hilo_conexion_alerta()
{
    Parar();
}

tipo_hilo_conexion_alerta::tipo_textos_peticion tipo_hilo_conexion_alerta::Textos() const
{
    // Built once for the two types that share the lower-case identity text.
    const QString identidad_minusculas = QString::fromLatin1(_TEXTO_ERROR_IDENTIDAD_MINUSCULAS);
    switch (FDatos.tipo_de_solicitud) {
    case _TIPO_DE_SOLICITUD__ALERTA_REAL:
    case _TIPO_DE_SOLICITUD__ALERTA_DE_PRUEBA:
        return {QStringLiteral("ERROR enviando alerta"),
                QStringLiteral("ERROR no hemos recibido confirmación de alerta recibida"),
                QString::fromLatin1(_TEXTO_ERROR_IDENTIDAD), true};
    case _TIPO_DE_SOLICITUD__CONFIRMACION_DE_ACEPTACION_DE_ALERTAS:
        return {QStringLiteral("ERROR enviando solicitud de aceptación de alertas"),
                QStringLiteral("ERROR no hemos recibido respuesta de solicitud de aceptación de alertas"),
                identidad_minusculas, true};
    case _TIPO_DE_SOLICITUD__ALERTAS_ANTIGUAS_NO_ENTREGADAS:
        return {QStringLiteral("ERROR enviando solicitud de alertas antiguas no entregadas"),
                QStringLiteral(
                    "ERROR no hemos recibido respuesta de solicitud de alertas antiguas no entregadas"),
                identidad_minusculas, true};
    // Type 4 and any other value land here. With an empty identity text and registrar_version
    // false, header version and identity failures are not written to the memo.
    default: // 4: los fallos de la cabecera no se registran
        return {
            QStringLiteral("ERROR enviando solicitud de estado de alertas entregadas"),
            QStringLiteral("ERROR no hemos recibido respuesta de solicitud de estado de alertas entregadas"),
            QString(), false};
    }
}

void tipo_hilo_conexion_alerta::Execute()
{
    tipo_memory_stream mensaje;
    switch (FDatos.tipo_de_solicitud) {
    case _TIPO_DE_SOLICITUD__ALERTA_REAL:
    case _TIPO_DE_SOLICITUD__ALERTA_DE_PRUEBA:
        Alerta(mensaje);
        break;
    case _TIPO_DE_SOLICITUD__CONFIRMACION_DE_ACEPTACION_DE_ALERTAS:
        Aceptacion(mensaje);
        break;
    case _TIPO_DE_SOLICITUD__ALERTAS_ANTIGUAS_NO_ENTREGADAS:
        Alertas_Antiguas(mensaje);
        break;
    case _TIPO_DE_SOLICITUD__ESTADO_DE_ALERTAS_ENTREGADAS:
        Estado_Alerta(mensaje);
        break;
    // An unknown type sends nothing, so entregada_a_servidor and ha_conectado keep the false
    // values set by the constructor.
    default:
        Añadir_a_Memo(QStringLiteral("ERROR tipo"));
    }
    // Reached after every branch, whether the request succeeded or not.
    Colorear_Led(tipo_color_led::Rojo);
}

tipo_reparto_peticion tipo_hilo_conexion_alerta::Reparto() const
{
    // Alerts and old alerts share the fixed _REPARTO_ALERTA, and acceptance sets todas. Type 4 and
    // any other value use a default-constructed reparto.
    switch (FDatos.tipo_de_solicitud) {
    case _TIPO_DE_SOLICITUD__ALERTA_REAL:
    case _TIPO_DE_SOLICITUD__ALERTA_DE_PRUEBA:
    case _TIPO_DE_SOLICITUD__ALERTAS_ANTIGUAS_NO_ENTREGADAS:
        return _REPARTO_ALERTA;
    case _TIPO_DE_SOLICITUD__CONFIRMACION_DE_ACEPTACION_DE_ALERTAS: {
        // Es también la comprobación del servidor: se pregunta a las dos direcciones, también a
        // la que no se usa.
        tipo_reparto_peticion reparto;
        reparto.todas = true;
        return reparto;
    }
    default:
        return {};
    }
}

bool tipo_hilo_conexion_alerta::Comprobar_Cabecera_Respuesta(tipo_memory_stream &respuesta,
                                                             std::initializer_list<qint16> codigos_esperados,
                                                             qint16 &codigo)
{
    // Which header failures are logged depends on the request type, not on the reply.
    const tipo_textos_peticion textos = Textos();
    const tipo_cabecera_respuesta cabecera = Leer_Cabecera_Respuesta(respuesta);
    // The code is handed to the caller before any check, so it is set even when false is returned.
    codigo = cabecera.codigo_mensaje_servidor;
    // A code outside the accepted list is logged with its number and rejected. Only accepted codes
    // go on to the version and identity check.
    if (std::find(codigos_esperados.begin(), codigos_esperados.end(), codigo) == codigos_esperados.end()) {
        Añadir_a_Memo(QStringLiteral("ERROR mensaje no esperado ") + QString::number(codigo));
        return false;
    }
    // The expected version is looked up from the reply's own code, and the identity is compared
    // with this PC's identidad_pc.
    switch (Comprobar_Cabecera(cabecera, Version_Requerida(codigo), identidad_pc)) {
    case tipo_comprobacion_cabecera::correcta:
        return true;
    case tipo_comprobacion_cabecera::version_incorrecta:
        if (textos.registrar_version)
            Añadir_a_Memo(Texto_Error_Version(cabecera.version_conexion));
        return false;
    case tipo_comprobacion_cabecera::identidad_incorrecta:
        if (!textos.error_identidad.isEmpty())
            Añadir_a_Memo(textos.error_identidad);
        return false;
    }
    // Covers any result outside the three listed, so an unexpected outcome counts as a failed
    // header.
    return false;
}

bool tipo_hilo_conexion_alerta::Intercambiar(const tipo_memory_stream &mensaje,
                                             std::initializer_list<qint16> codigos_esperados,
                                             const tipo_tomar_respuesta &tomar)
{
    const tipo_textos_peticion textos = Textos();
    // Because of &&, `tomar` runs only on a reply whose header passed. A reply is taken only if
    // both the header check and `tomar` return true.
    const tipo_resultado_peticion resultado = Peticion_Repartida(
        direcciones, _PUERTO_EXTERNO__SERVIDOR_ALERTAS, mensaje, textos.error_envio, textos.sin_respuesta,
        [&](tipo_memory_stream &respuesta) {
            qint16 codigo = 0;
            return Comprobar_Cabecera_Respuesta(respuesta, codigos_esperados, codigo) &&
                   tomar(respuesta, codigo);
        },
        Reparto());
    // Connection state and per-address outcomes are copied back whether or not a reply was taken,
    // so they show which address failed even when the request fails.
    FDatos.ha_conectado = resultado.conectado;
    FDatos.estado_direcciones = resultado.direcciones;
    return resultado.Valida();
}

void tipo_hilo_conexion_alerta::Alerta(tipo_memory_stream &mensaje)
{
    tipo_mensaje_alerta alerta;
    // Type 1 sends a real fixed-position alert; type 10, the only other type routed here, sends a
    // test one.
    alerta.tipo_alerta = FDatos.tipo_de_solicitud == _TIPO_DE_SOLICITUD__ALERTA_REAL
                             ? _TIPO_ALERTA__POSICION_FIJA_REAL
                             : _TIPO_ALERTA__POSICION_FIJA_DE_PRUEBA;
    alerta.fecha_instalacion_windows = datos_movil.fecha_instalacion_windows;
    alerta.MAC_red = datos_movil.MAC_red;
    alerta.nombre = datos_cliente.nombre;
    alerta.direccion = datos_cliente.direccion;
    // The alert carries the PC-side id, both client timestamps and the request's phone list,
    // clamped to ten.
    alerta.alerta = {FDatos.id_alerta_en_PC, FDatos.fecha_hora_cliente_UTC_alerta,
                     FDatos.fecha_hora_cliente_LOCAL_alerta, Numeros_Peticion(FDatos)};
    Construir_Alerta(mensaje, identidad_pc, alerta);
    FDatos.entregada_a_servidor = Intercambiar(
        mensaje,
        {_MENSAJE_DE_SERVIDOR_ALERTA_A_CLIENTE_ALERTA_PC__ALERTA_RECIBIDA,
         _MENSAJE_DE_SERVIDOR_ALERTA_A_CLIENTE_ALERTA_PC__ALERTA_RECIBIDA_Y_RECHAZADA_POR_FECHA_MAL},
        [this](tipo_memory_stream &respuesta, qint16 codigo) {
            // Only a plain receipt records the server reception time and the client delivery time.
            if (codigo == _MENSAJE_DE_SERVIDOR_ALERTA_A_CLIENTE_ALERTA_PC__ALERTA_RECIBIDA) {
                FDatos.fecha_hora_servidor_UTC_recepcion_alerta = Leer_Fecha_Recepcion(respuesta);
                FDatos.fecha_hora_cliente_alerta_entregada_a_Servidor_UTC =
                    QDateTime::currentSecsSinceEpoch();
            } else {
                // Recibida y rechazada por su fecha: no hay momento de recepción.
                FDatos.fecha_hora_servidor_UTC_recepcion_alerta = 0;
            }
            // Both accepted codes return true, so entregada_a_servidor is true even for a rejected
            // alert. The two cases differ in the record only by a reception time of 0, and the
            // delivery time is not updated after a rejection.
            return true;
        });
}

void tipo_hilo_conexion_alerta::Aceptacion(tipo_memory_stream &mensaje)
{
    // The list is kept so the lambda can compare its size with the server's count. It is captured
    // by reference and lives until Intercambiar returns.
    const QStringList numeros = Numeros_Peticion(FDatos);
    Construir_Solicitud_Aceptacion(mensaje, identidad_pc,
                                   {datos_cliente.nombre, datos_cliente.direccion, numeros});
    FDatos.entregada_a_servidor = Intercambiar(
        mensaje, {_MENSAJE_DE_SERVIDOR_ALERTA_A_CLIENTE_ALERTA_PC__RESPUESTA_ACEPTACION_ALERTA},
        [this, &numeros](tipo_memory_stream &respuesta, qint16) {
            // La cuenta que anuncia el servidor, antes de leer los estados.
            const qint64 posicion = respuesta.posicion;
            qint16 cuenta = 0;
            Leer_MemoryStream(respuesta, cuenta);
            // The count is peeked and the position restored, so Leer_Respuesta_Aceptacion starts
            // from the same place as if the count had not been read.
            respuesta.posicion = posicion;
            const QList<qint16> estados = Leer_Respuesta_Aceptacion(respuesta);
            // A count that differs from the phones sent fails the reply. For example, 3 phones
            // asked and a count of 2 logs the mismatch and leaves every estado unchanged.
            if (cuenta != numeros.size()) {
                Añadir_a_Memo(QStringLiteral("ERROR solicitadas ") + QString::number(numeros.size()) +
                              QStringLiteral(" confirmaciones y responde con ") + QString::number(cuenta));
                return false;
            }
            // States are written by position; value(i, 0) gives 0 when fewer states were read than
            // the count claimed.
            for (qsizetype i = 0; i < numeros.size(); ++i)
                FDatos.numeros[i].estado = estados.value(i, 0);
            return true;
        });
}

void tipo_hilo_conexion_alerta::Alertas_Antiguas(tipo_memory_stream &mensaje)
{
    tipo_mensaje_alertas_antiguas antiguas{datos_cliente.nombre, datos_cliente.direccion, {}};
    // Each pending alert goes with its own phone list, clamped to ten. An empty pending list still
    // sends a message with no alerts.
    for (const tipo_alertas_pendientes &pendiente : FDatos.alertas_pendientes)
        antiguas.alertas.append({pendiente.alerta.id_alerta, pendiente.alerta.fecha_hora_cliente_UTC_alerta,
                                 pendiente.alerta.fecha_hora_cliente_LOCAL_alerta,
                                 Numeros_Pendiente(pendiente)});
    Construir_Alertas_Antiguas(mensaje, identidad_pc, antiguas);
    FDatos.entregada_a_servidor =
        Intercambiar(mensaje, {_MENSAJE_DE_SERVIDOR_ALERTA_A_CLIENTE_ALERTA_PC__ALERTAS_ATRASADAS_RECIBIDAS},
                     [this](tipo_memory_stream &respuesta, qint16) {
                         // A single receipt time covers the whole batch and fills the same fields
                         // as a single alert does.
                         FDatos.fecha_hora_servidor_UTC_recepcion_alerta = Leer_Fecha_Recepcion(respuesta);
                         FDatos.fecha_hora_cliente_alerta_entregada_a_Servidor_UTC =
                             QDateTime::currentSecsSinceEpoch();
                         return true;
                     });
}

void tipo_hilo_conexion_alerta::Estado_Alerta(tipo_memory_stream &mensaje)
{
    // Without a pending alert there is nothing to ask about, so nothing is sent and
    // entregada_a_servidor keeps the false set by the constructor.
    if (FDatos.alertas_pendientes.isEmpty()) {
        qCWarning(log_hilos, "Petición de estado de entrega sin alerta que consultar; no se envía nada");
        Añadir_a_Memo(QStringLiteral("ERROR tipo"));
        return;
    }
    // Only the first pending alert is asked about in each run.
    const tipo_alertas_pendientes &pendiente = FDatos.alertas_pendientes.first();
    const QStringList numeros = Numeros_Pendiente(pendiente);
    // Its phones are copied into FDatos.numeros and each contestado is reset, so reply positions
    // line up with these entries. Entries past the copied count keep whatever they held.
    FDatos.numero_de_numeros = static_cast<std::int16_t>(numeros.size());
    for (qsizetype i = 0; i < numeros.size(); ++i) {
        FDatos.numeros[i].numero = numeros[i];
        FDatos.numeros[i].contestado = false;
    }
    Construir_Solicitud_Estado_Alerta(mensaje, identidad_pc, {pendiente.alerta.id_alerta, numeros});
    FDatos.entregada_a_servidor = Intercambiar(
        mensaje, {_MENSAJE_DE_SERVIDOR_ALERTA_A_CLIENTE_ALERTA_PC__CONFIRMACION_ENTREGAS_ALERTA_A_MOVIL},
        [this](tipo_memory_stream &respuesta, qint16 codigo) {
            const QList<tipo_entrega_movil> entregas =
                Leer_Confirmacion_Entregas(respuesta, Version_Requerida(codigo));
            // Extra entries are only logged; the loop below stops at ten, so FDatos.numeros is
            // never overrun.
            if (entregas.size() > _NUMERO_MAXIMO_DE_NUMEROS)
                qCWarning(log_hilos,
                          "La confirmación de entregas trae %lld entradas; se descartan las que pasan de %d",
                          static_cast<long long>(entregas.size()), _NUMERO_MAXIMO_DE_NUMEROS);
            // Las respuestas van por posición: la i-ésima es del i-ésimo número pedido.
            const qsizetype respondidas = std::min<qsizetype>(entregas.size(), _NUMERO_MAXIMO_DE_NUMEROS);
            // If three phones were asked and two entries come back, entries 0 and 1 are set and
            // marked contestado, and entry 2 keeps contestado false.
            for (qsizetype i = 0; i < respondidas; ++i) {
                tipo_numeros &entrada = FDatos.numeros[i];
                // When the phone at position i differs from the one asked, the entry is recorded
                // as no permission with delivery date 0, and is still marked contestado.
                const bool mismo_numero = entrada.numero == entregas[i].numero;
                entrada.estado =
                    mismo_numero ? entregas[i].estado_ldalerta : _ESTADO_LDALERTA__MOVIL_NO_HA_DADO_PERMISO;
                entrada.fecha_entrega_UTC = mismo_numero ? entregas[i].fecha_entrega_UTC : 0;
                entrada.contestado = true;
            }
            // Los números que la respuesta no cubre quedan sin contestar (contestado sigue a
            // false), para volver a preguntar por ellos.
            return true;
        });
}
