/*
 * Turns one binary protocol message into a single readable line for the logs.
 * Pasa_Datos_de_Stream_a_Texto_Alertas rewinds the stream and hands it to a temporary tipo_traza.
 * That object reads the message code, reads the client or server header and checks the connection
 * version, then walks the body field by field in wire order, appending text as it goes. The header
 * part opens a parenthesis with the version, and each body branch starts with ')' to close it.
 * Counts that drive loops pass through Cuenta_Posible or the list readers, and an out-of-memory
 * failure only appends an error marker.
 */
#include "Convertir_Stream_a_Texto_Alertas.h"

#include "NXA_Alerta_Android_Servidor_Alerta.h"
#include "NXA_Alerta_PC_Servidor_Actualizacion_Alerta.h"
#include "NXA_Alerta_PC_Servidor_Alerta.h"

#include <QDateTime>

#include <new>

namespace {

// Primer carácter del formato que no es letra, comilla ni espacio; `defecto` si no hay.
QChar Separador(const QString &formato, QChar defecto)
{
    // Scans the locale's short format for the first punctuation that is not a pattern letter, a
    // quote or a space. "dd.MM.yyyy" gives '.', "h:mm AP" gives ':', and a format made only of
    // letters and spaces falls back to defecto.
    for (const QChar c : formato)
        if (!c.isLetter() && c != QLatin1Char('\'') && !c.isSpace())
            return c;
    return defecto;
}

// Shorthand used for every integer in the line, negative codes included; QString::number writes
// plain decimal with no locale grouping.
QString N(qint64 numero)
{
    return QString::number(numero);
}

// Lo mínimo que ocupa una alerta de 2303: id, dos momentos y la cuenta de sus números.
constexpr qint64 _TAMANO_MINIMO_BLOQUE_ALERTA = 4 + 8 + 8 + 2;

// Holds references to the caller's stream and locale for a single formatting call. Every read
// advances the shared stream position, so the methods must run in the order the fields appear on
// the wire. It is only built as a temporary in Pasa_Datos_de_Stream_a_Texto_Alertas.
class tipo_traza {
public:
    tipo_traza(tipo_memory_stream &stream, const QLocale &regional) : stream(stream), regional(regional) {}

    // Reads the signed 16-bit message code first, and a code outside Reconocido stops with an
    // error line that carries the whole message size. Otherwise Es_Mensaje_de_Cliente picks the
    // request or the response header. A version that Version_Aceptada rejects replaces the text
    // with an error instead of parsing a body whose layout is not known.
    void Componer(QString &texto)
    {
        qint16 codigo = 0;
        Leer_MemoryStream(stream, codigo);
        if (!Reconocido(codigo)) {
            texto = QStringLiteral("¡¡¡¡¡ ERROR mensaje no reconocido ") + N(codigo) + QLatin1Char('(') +
                    N(stream.tamano()) + QStringLiteral(" bytes) !!!!!");
            return;
        }
        if (Es_Mensaje_de_Cliente(codigo)) {
            const tipo_cabecera_peticion cabecera = Leer_Cabecera_Peticion(stream);
            if (!Version_Aceptada(codigo, cabecera.version_conexion)) {
                texto = Error_Version(codigo, cabecera.version_conexion);
                return;
            }
            // The request prefix is '(' version '-' id_update_programa and is left open: version 1
            // with update 7 gives "(1-7", and the branch in Peticion appends the closing ')'.
            texto = QLatin1Char('(') + N(cabecera.version_conexion) + QLatin1Char('-') +
                    N(cabecera.id_update_programa);
            Peticion(texto, cabecera);
        } else {
            const tipo_cabecera_respuesta cabecera = Leer_Cabecera_Respuesta(stream);
            if (!Version_Aceptada(codigo, cabecera.version_conexion)) {
                texto = Error_Version(codigo, cabecera.version_conexion);
                return;
            }
            // Responses carry no update id, so the prefix here is just "(1" before Respuesta
            // closes it.
            texto = QLatin1Char('(') + N(cabecera.version_conexion);
            Respuesta(texto, cabecera);
        }
    }

private:
    // Whitelist of the message codes this formatter handles, including the negative ones; any
    // other code is reported as unrecognised rather than parsed.
    static bool Reconocido(qint16 codigo)
    {
        switch (codigo) {
        case 2101:
        case 2104:
        case 2105:
        case 2111:
        case 2112:
        case 2301:
        case 2302:
        case 2303:
        case 2304:
        case 4399:
        case 4398:
        case 4390:
        case 1201:
        case -1201:
        case 1211:
        case 1212:
        case 1215:
        case 1216:
        case -32767:
        case 3201:
        case 3202:
        case 3203:
        case 3204:
        case 3205:
        case 3499:
        case -3499:
        case 3498:
        case -3498:
        case 3490:
        case 3491:
            return true;
        default:
            return false;
        }
    }

    static bool Version_Aceptada(qint16 codigo, qint32 version)
    {
        // Every recognised code accepts connection version 1. Only 2301, 3204 and 3499 also accept
        // version 2, and any other version is rejected, including the 0 that a truncated header
        // reads as.
        const bool admite_2 = codigo == 2301 || codigo == 3204 || codigo == 3499;
        return version == 1 || (admite_2 && version == 2);
    }

    static QString Error_Version(qint16 codigo, qint32 version)
    {
        return QStringLiteral("ERROR versión conexión ") + N(version) + QStringLiteral(" en mensaje ") +
               N(codigo);
    }

    // N, luego "(" + C + "):" si C es distinto, si no ":", y el id_cliente.
    static QString ID(const tipo_identidad_cabecera &identidad)
    {
        // With numero_nacional "600", numero_completo "34600" and id_cliente 5 this builds
        // "600(34600):5"; when both numbers are equal it builds "600:5".
        QString texto = identidad.numero_nacional;
        if (identidad.numero_completo != identidad.numero_nacional)
            texto += QLatin1Char('(') + identidad.numero_completo + QStringLiteral("):");
        else
            texto += QLatin1Char(':');
        return texto + N(identidad.id_cliente);
    }

    // All timestamps go through Texto_Momento_Regional, so they show as UTC with this locale's
    // separators, and an unrepresentable value shows as empty text.
    QString M(qint64 segundos) const { return Texto_Momento_Regional(segundos, regional); }

    // Una lista de números como viaja: devuelve su cuenta tal como se lee (también negativa o
    // mayor que lo que cabe); la lista solo tiene los números que el mensaje trae de verdad.
    qint16 Numeros(QStringList &numeros)
    {
        const qint64 inicio = stream.posicion;
        qint16 cuenta = 0;
        Leer_MemoryStream(stream, cuenta);
        // The peek must not consume the count. Restoring the position to inicio lets Leer_Numeros
        // start from the count field, so both reads see the same bytes.
        stream.posicion = inicio;
        numeros = Leer_Numeros(stream);
        return cuenta;
    }

    QString Grados(qint32 valor) const
    {
        // Coordinates travel as integers scaled by _MULTIPLICADOR_LOCALIZACIONES. Dividing back
        // and formatting with 'g' and 15 significant digits keeps the precision and uses the
        // locale's decimal separator.
        return regional.toString(static_cast<double>(valor) / _MULTIPLICADOR_LOCALIZACIONES, 'g', 15);
    }

    static QString Somos(qint32 somos, const char *pc, const char *movil, const char *error)
    {
        // Only _SOMOS__PC and _SOMOS__MOVIL get their own text; any other value selects the error
        // text, so a bad field still shows in the line.
        return QString::fromUtf8(somos == _SOMOS__PC ? pc : somos == _SOMOS__MOVIL ? movil : error);
    }

    static QString Registro_Equipo(const tipo_mensaje_registro_movil &registro)
    {
        // The text starts directly with the country because both callers end their own text with
        // "País: ". It works on an already parsed tipo_mensaje_registro_movil and reads nothing
        // from the stream.
        return registro.pais + QStringLiteral(" - ciudad con servicio: ") + registro.ciudad_con_servicio +
               Somos(registro.somos, " - somos PC ", " - somos móvil ", " - somos ¡¡ERROR!! ") +
               QStringLiteral(" - IMEI: ") + registro.IMEI + QStringLiteral(" - modelo: ") +
               registro.equipo.modelo_de_movil + QStringLiteral(" - SO: ") +
               registro.equipo.sistema_operativo + QStringLiteral(" - MAC: ") + registro.equipo.MAC_red +
               QStringLiteral(" - instalacion_windows= ") + registro.equipo.fecha_instalacion_windows;
    }

    static QString Etiqueta_Alerta(qint16 tipo)
    {
        // Each label starts with ')' to close the header prefix. An unknown alert type still gets
        // a label, so the rest of the alert is printed.
        switch (tipo) {
        case _TIPO_ALERTA__POSICION_FIJA_REAL:
            return QStringLiteral(") ALERTA POSICION FIJA REAL de cliente ");
        case _TIPO_ALERTA__POSICION_VARIABLE_REAL:
            return QStringLiteral(") ALERTA POSICION VARIABLE REAL de cliente ");
        case _TIPO_ALERTA__SEGUIMIENTO_REAL:
            return QStringLiteral(") ALERTA SEGUIMIENTO REAL de cliente ");
        case _TIPO_ALERTA__POSICION_FIJA_DE_PRUEBA:
            return QStringLiteral(") ALERTA posición fija de prueba de cliente ");
        case _TIPO_ALERTA__POSICION_VARIABLE_DE_PRUEBA:
            return QStringLiteral(") ALERTA posición variable de prueba de cliente ");
        case _TIPO_ALERTA__SEGUIMIENTO_DE_PRUEBA:
            return QStringLiteral(") ALERTA seguimiento de prueba de cliente ");
        default:
            return QStringLiteral(") Alerta ????? de cliente ");
        }
    }

    // Dispatches on the header's codigo_mensaje and appends one description. Each case reads
    // exactly the body fields it prints, in wire order, and the identity is formatted once up
    // front with ID. A code that matches no case leaves texto as just the header prefix.
    void Peticion(QString &texto, const tipo_cabecera_peticion &cabecera)
    {
        const QString id = ID(cabecera.identidad);
        switch (cabecera.codigo_mensaje) {
        case _MENSAJE_DE_CLIENTE_ALERTA_A_SERVIDOR_ACTUALIZACION_ALERTA__ACTUALIZACION: {
            const tipo_mensaje_actualizacion m = Leer_Actualizacion(stream);
            const tipo_datos_cliente_mensaje &d = m.datos_cliente;
            texto += QStringLiteral(") cliente ") + id + QStringLiteral(" - IMEI: ") + m.IMEI +
                     QStringLiteral(" - modelo: ") + m.equipo.modelo_de_movil + QStringLiteral(" - SO: ") +
                     m.equipo.sistema_operativo + QStringLiteral(" - MAC: ") + m.equipo.MAC_red +
                     QStringLiteral(" - instalacion_windows= ") + m.equipo.fecha_instalacion_windows +
                     QStringLiteral(" - documento: ") + d.documento_identificacion +
                     QStringLiteral(" - nombre: ") + d.nombre +
                     QStringLiteral(" - dirección(fija o variable): ") + d.direccion +
                     QStringLiteral(" - ciudad: ") + d.ciudad + QStringLiteral(" - departamento: ") +
                     d.departamento + QStringLiteral(" - país: ") + d.pais + QStringLiteral(" - email: ") +
                     d.email + QStringLiteral(" - sector: ") + d.sector +
                     Somos(m.somos, " - somos PC", " - somos MOVIL", " - somos ¡¡ERROR!!");
            for (qint32 id_anuncio : m.ultimos_anuncios)
                texto += QStringLiteral(" - id_anuncio=") + N(id_anuncio);
            break;
        }
        case _MENSAJE_DE_CLIENTE_ALERTA_PC_A_SERVIDOR_ACTUALIZACION_ALERTA__SOLICITUD_SECTORES:
            texto += QStringLiteral(") cliente ") + id + QStringLiteral(" solicita sectores");
            break;
        case _MENSAJE_DE_CLIENTE_ALERTA_PC_A_SERVIDOR_ACTUALIZACION_ALERTA__SOLICITUD_PAISES_Y_CIUDADES_CON_SERVICIO:
            texto += QStringLiteral(") cliente ") + id +
                     QStringLiteral(" solicita paises con servicio profesional");
            break;
        case _MENSAJE_DE_CLIENTE_ALERTA_PC_A_SERVIDOR_ACTUALIZACION_ALERTA__ACTUALIZACION_RECIBIDA:
            texto += QStringLiteral(") cliente ") + id + QStringLiteral(" ha recibido la actualización");
            break;
        case _MENSAJE_DE_CLIENTE_ALERTA_PC_A_SERVIDOR_ACTUALIZACION_ALERTA__ANUNCIO_RECIBIDO:
            texto += QStringLiteral(") cliente ") + id + QStringLiteral(" ha recibido el anuncio");
            break;
        case _MENSAJE_DE_CLIENTE_ALERTA_PC_A_SERVIDOR_ALERTA__ALERTA: {
            tipo_mensaje_alerta m;
            // The alert body is read one field at a time in this exact order, since each
            // Leer_MemoryStream call takes the next bytes. On a short message the remaining fields
            // come out as 0 or empty.
            Leer_MemoryStream(stream, m.tipo_alerta);
            Leer_MemoryStream(stream, m.fecha_instalacion_windows);
            Leer_MemoryStream(stream, m.MAC_red);
            Leer_MemoryStream(stream, m.nombre);
            Leer_MemoryStream(stream, m.direccion);
            Leer_MemoryStream(stream, m.alerta.fecha_hora_cliente_UTC_alerta);
            Leer_MemoryStream(stream, m.alerta.fecha_hora_cliente_LOCAL_alerta);
            Leer_MemoryStream(stream, m.alerta.id_alerta);
            texto += Etiqueta_Alerta(m.tipo_alerta) + id + QStringLiteral(" - instalacion_windows: ") +
                     m.fecha_instalacion_windows + QStringLiteral(" - MAC: ") + m.MAC_red +
                     QStringLiteral(" - Nombre: ") + m.nombre + QStringLiteral(" - Dirección: ") +
                     m.direccion + QStringLiteral(" cliente UTC: ") +
                     M(m.alerta.fecha_hora_cliente_UTC_alerta) + QStringLiteral(" - cliente LOCAL: ") +
                     M(m.alerta.fecha_hora_cliente_LOCAL_alerta) + QStringLiteral(" id_AL: ") +
                     N(m.alerta.id_alerta);
            // Version 2 alerts carry a position block (id, UTC time, longitude, latitude) between
            // the alert id and the phone list. It must be read here before Numeros, or the list
            // would be parsed from the wrong bytes.
            if (cabecera.version_conexion == 2) {
                Leer_MemoryStream(stream, m.id_posicion);
                Leer_MemoryStream(stream, m.fecha_posicion_UTC);
                Leer_MemoryStream(stream, m.longitud);
                Leer_MemoryStream(stream, m.latitud);
                texto += QStringLiteral(" - id_pos=") + N(m.id_posicion) + QStringLiteral(" el ") +
                         M(m.fecha_posicion_UTC) + QStringLiteral(" LL(") + Grados(m.longitud) +
                         QLatin1Char(',') + Grados(m.latitud) + QLatin1Char(')');
            }
            const qint16 cuenta = Numeros(m.alerta.numeros);
            // The printed numero_de_móviles is the count as transmitted. It can differ from the
            // number of Tlf entries when the message is cut short or the count is damaged.
            texto += QStringLiteral(" - numero_de_móviles: ") + N(cuenta);
            for (const QString &numero : m.alerta.numeros)
                texto += QStringLiteral(" - Tlf: ") + numero;
            break;
        }
        case _MENSAJE_DE_CLIENTE_ALERTA_PC_A_SERVIDOR_ALERTA__SOLICITUD_ACEPTACION_DE_ALERTA: {
            tipo_mensaje_aceptacion m;
            Leer_MemoryStream(stream, m.nombre);
            Leer_MemoryStream(stream, m.direccion);
            const qint16 cuenta = Numeros(m.numeros);
            texto += QStringLiteral(") Confirmar si móviles aceptan alerta de cliente ") + id +
                     QStringLiteral(" - Comerciante= ") + m.nombre + QStringLiteral(" - Dirección= ") +
                     m.direccion + QStringLiteral(" - numero_de_numeros=") + N(cuenta);
            for (const QString &numero : m.numeros)
                texto += QStringLiteral(" - Tlf.: ") + numero;
            break;
        }
        case _MENSAJE_DE_CLIENTE_ALERTA_PC_A_SERVIDOR_ALERTA__ALERTAS_ANTIGUAS_NO_ENTREGADAS: {
            tipo_mensaje_alertas_antiguas m;
            Leer_MemoryStream(stream, m.nombre);
            Leer_MemoryStream(stream, m.direccion);
            qint32 alertas = 0;
            Leer_MemoryStream(stream, alertas);
            texto += QStringLiteral(") Alertas antiguas de cliente ") + id +
                     QStringLiteral(" - Comerciante= ") + m.nombre + QStringLiteral(" - Dirección= ") +
                     m.direccion + QStringLiteral(" - numero_de_alertas=") + N(alertas);
            // The loop bound comes from Cuenta_Posible with the 22-byte minimum block. A claimed
            // 1000000 alerts with 44 bytes left gives 44/22+1 = 3, which is raised to the 256
            // floor, so at most 256 iterations run. A count of 0 or below runs none.
            for (qint64 i = Cuenta_Posible(stream, alertas, _TAMANO_MINIMO_BLOQUE_ALERTA); i > 0; --i) {
                tipo_alerta_en_mensaje alerta;
                Leer_MemoryStream(stream, alerta.id_alerta);
                Leer_MemoryStream(stream, alerta.fecha_hora_cliente_UTC_alerta);
                Leer_MemoryStream(stream, alerta.fecha_hora_cliente_LOCAL_alerta);
                const qint16 cuenta = Numeros(alerta.numeros);
                texto += QStringLiteral(" (id_alerta_PC=") + N(alerta.id_alerta) +
                         QStringLiteral(")(cliente UTC: ") + M(alerta.fecha_hora_cliente_UTC_alerta) +
                         QStringLiteral(" - cliente LOCAL: ") + M(alerta.fecha_hora_cliente_LOCAL_alerta) +
                         QStringLiteral(")(") + N(cuenta) + QStringLiteral(" móviles):");
                for (const QString &numero : alerta.numeros)
                    texto += QStringLiteral(" numero= ") + numero;
            }
            break;
        }
        case _MENSAJE_DE_CLIENTE_ALERTA_PC_A_SERVIDOR_ALERTA__SOLICITUD_ESTADO_ALERTA_ENTREGADA: {
            tipo_mensaje_estado_alerta m;
            Leer_MemoryStream(stream, m.id_alerta);
            const qint16 cuenta = Numeros(m.numeros);
            // The id_alerta is read before the number list because it comes first on the wire; the
            // printed count is again the raw one from Numeros.
            texto += QStringLiteral(") Cliente ") + id +
                     QStringLiteral(" solicita estados de alerta entregada => ") + QStringLiteral(" id_AL=") +
                     N(m.id_alerta) + QLatin1Char('(') + N(cuenta) + QStringLiteral(" móviles):");
            for (const QString &numero : m.numeros)
                texto += QStringLiteral(" numero= ") + numero;
            break;
        }
        case _MENSAJE_DE_CLIENTE_MOVIL_A_SERVIDOR_REGISTRO_MOVILES__REGISTRO_DE_MOVIL: {
            const tipo_identidad_cabecera &numero = cabecera.identidad;
            // Registration requests print the numbers directly instead of through ID, so no
            // id_cliente appears. The full number shows in parentheses only when it differs from
            // the national one.
            texto += QLatin1Char(')') + numero.numero_nacional;
            if (numero.numero_completo != numero.numero_nacional)
                texto += QLatin1Char('(') + numero.numero_completo +
                         QStringLiteral(") intentando registrarse. País: ");
            else
                texto += QStringLiteral(" intentando registrarse. País: ");
            texto += Registro_Equipo(Leer_Registro_Movil(stream));
            break;
        }
        case _MENSAJE_DE_CLIENTE_MOVIL_A_SERVIDOR_REGISTRO_MOVILES__DESREGISTRO_DE_MOVIL:
            // Deregistration uses the full ID, including id_cliente, but then reads the same
            // registration body as a registration request.
            texto += QLatin1Char(')') + id + QStringLiteral(" intentando des-registrarse. País: ") +
                     Registro_Equipo(Leer_Registro_Movil(stream));
            break;
        case _MENSAJE_DE_CLIENTE_MOVIL_A_SERVIDOR_REGISTRO_MOVILES__CONFIRMAR_NUMEROS_CON_APP_INSTALADA:
            // Only the value returned by Leer_Confirmar_Numeros is printed, as the amount of
            // numbers asked about; the numbers themselves are not listed.
            texto += QLatin1Char(')') + id + QStringLiteral(" pide confirmación de instalación de app de ") +
                     N(Leer_Confirmar_Numeros(stream)) + QStringLiteral(" números de móvil");
            break;
        }
    }

    // Formats one delivery as " (numero estado[ momento])". The time is added only when
    // Estado_Lleva_Fecha allows it for this state under the given connection version. An unknown
    // state returns the number followed by "(-ERROR-)", with neither the leading " (" nor the
    // time.
    QString Entrega(const tipo_entrega_movil &entrega, qint32 version) const
    {
        const QString abre = QStringLiteral(" (") + entrega.numero;
        const QString momento = Estado_Lleva_Fecha(entrega.estado_ldalerta, version)
                                    ? QLatin1Char(' ') + M(entrega.fecha_entrega_UTC)
                                    : QString();
        const char *estado = nullptr;
        switch (entrega.estado_ldalerta) {
        case _ESTADO_LDALERTA__PENDIENTE_AVISO_Y_PASO_MUCHO_TIEMPO:
            estado = " pendiente hace mucho";
            break;
        case _ESTADO_LDALERTA__PENDIENTE_AVISO:
            estado = " pendiente";
            break;
        case _ESTADO_LDALERTA__AVISANDO:
            estado = " avisando";
            break;
        case _ESTADO_LDALERTA__INTENTANDO_AVISAR:
            estado = " intentando avisar";
            break;
        case _ESTADO_LDALERTA__MOVIL_NO_REGISTRADO:
            estado = " sin app";
            break;
        case _ESTADO_LDALERTA__MOVIL_NO_HA_DADO_PERMISO:
            estado = " no dio permiso";
            break;
        case _ESTADO_LDALERTA__ALERTA_RECHAZADA_POR_DESTINO:
            estado = " rechazada";
            break;
        case _ESTADO_LDALERTA__ACEPTO_Y_DEJO_DE_AYUDAR:
            estado = " dejó de ayudar";
            break;
        case _ESTADO_LDALERTA__RECHAZADA_POR_TIMEOUT:
            estado = " rechazada por timeout";
            break;
        case _ESTADO_LDALERTA__ALERTA_FINALIZADA_EN_ORIGEN:
            estado = " finaliza en origen";
            break;
        case _ESTADO_LDALERTA__FIN_TIEMPO_ALERTA_EN_SERVIDOR:
            estado = " terminada por servidor por fin de tiempo";
            break;
        case _ESTADO_LDALERTA__AVISADO:
            estado = " AVISADO";
            break;
        case _ESTADO_LDALERTA__AVISADO_TARDE:
            estado = " AVISADO TARDE";
            break;
        default:
            return entrega.numero + QStringLiteral("(-ERROR-)");
        }
        return abre + QString::fromUtf8(estado) + momento + QLatin1Char(')');
    }

    static QString Aceptacion(qint16 estado)
    {
        switch (estado) {
        case _CLIENTE_MOVIL__NO_EXISTE:
            return QStringLiteral("no existe");
        case _CLIENTE_MOVIL__NO_ACEPTA_ALERTAS:
            return QStringLiteral("no");
        case _CLIENTE_MOVIL__PENDIENTE_DE_CONFIRMAR_SI_ACEPTA_ALERTAS:
            return QStringLiteral("pte.");
        case _CLIENTE_MOVIL__ACEPTA_ALERTAS:
            return QStringLiteral("sí");
        default:
            return QStringLiteral("???");
        }
    }

    static QString Clase_Registro(qint16 tipo)
    {
        switch (tipo) {
        case _TIPO_REGISTRO__PRIMER_REGISTRO:
            return QStringLiteral(" registrado");
        case _TIPO_REGISTRO__REREGISTRO_SIN_CAMBIO_DE_MOVIL:
            return QStringLiteral(" reregistrado con mismo móvil");
        case _TIPO_REGISTRO__REREGISTRO_CON_CAMBIO_DE_MOVIL:
            return QStringLiteral(" reregistrado con cambio de móvil");
        default:
            return QStringLiteral(" registro ¡¡ERROR!!");
        }
    }

    static QString Motivo_No_Registrado(qint32 motivo)
    {
        switch (motivo) {
        case _REGISTRO_MOVIL__NUMERO_MOVIL_INCORRECTO:
            return QStringLiteral(" por número incorrecto.");
        case _REGISTRO_MOVIL__NUMERO_MOVIL_YA_REGISTRADO_Y_OPERATIVO:
            return QStringLiteral(" por número ya registrado.");
        case _REGISTRO_MOVIL__SIN_REGISTRAR:
            return QStringLiteral(".");
        default:
            return QStringLiteral(" por ???");
        }
    }

    // Counterpart of Peticion for server-to-client messages, dispatching on
    // codigo_mensaje_servidor. Each case reads its fields in wire order, and an unmatched code
    // leaves only the header prefix.
    void Respuesta(QString &texto, const tipo_cabecera_respuesta &cabecera)
    {
        const QString id = ID(cabecera.identidad);
        switch (cabecera.codigo_mensaje_servidor) {
        case _MENSAJE_DE_SERVIDOR_ACTUALIZACION_ALERTA_A_CLIENTE_ALERTA_PC__AUTORIZACION:
            texto += QStringLiteral(") cliente ") + id + QStringLiteral(" se autoriza");
            break;
        case _MENSAJE_DE_SERVIDOR_ACTUALIZACION_ALERTA_A_CLIENTE_ALERTA_PC__RECHAZO:
            texto += QStringLiteral(") cliente ") + id + QStringLiteral(" rechazado");
            break;
        case _MENSAJE_DE_SERVIDOR_ACTUALIZACION_ALERTA_A_CLIENTE_ALERTA_PC__ACTUALIZACION:
            texto += QStringLiteral(") se envía actualización ") +
                     N(Leer_Actualizacion_Recibida(stream, false).numero_actualizacion) +
                     QStringLiteral(" a cliente ") + id;
            break;
        case _MENSAJE_DE_SERVIDOR_ACTUALIZACION_ALERTA_A_CLIENTE_ALERTA_PC__ANUNCIO: {
            // Only the image length is printed, never the image. An empty http field adds no " ir
            // a " part.
            const tipo_anuncio_recibido a = Leer_Anuncio(stream, false);
            texto += QStringLiteral(") cliente ") + id + QStringLiteral(" id_anuncio: ") + N(a.id_anuncio) +
                     QStringLiteral(" desde ") + M(a.fecha_inicio_UTC) + QStringLiteral(" hasta ") +
                     M(a.fecha_fin_UTC);
            // A type other than the two known constants prints " ERROR ", but the rest of the
            // announcement is still shown.
            texto += a.tipo == _TIPO_ANUNCIO__ANUNCIO              ? QStringLiteral(" anuncio ")
                     : a.tipo == _TIPO_ANUNCIO__PENDIENTE_DE_HACER ? QStringLiteral(" pendiente¿¿?? ")
                                                                   : QStringLiteral(" ERROR ");
            texto += N(a.numero_de_visionados) + QStringLiteral(" veces cada ") +
                     N(a.minutos_entre_visionados) + QStringLiteral(" minutos ");
            if (!a.http.isEmpty())
                texto += QStringLiteral(" ir a ") + a.http;
            texto += QStringLiteral(". Imagen= ") + N(a.longitud_imagen) + QStringLiteral("Bytes");
            break;
        }
        case _MENSAJE_DE_SERVIDOR_ACTUALIZACION_ALERTA_A_CLIENTE_ALERTA_PC__SECTORES: {
            qint32 sectores = 0;
            Leer_MemoryStream(stream, sectores);
            texto += QStringLiteral(") cliente ") + id + QLatin1Char(' ') + N(sectores) +
                     QStringLiteral(" sectores");
            break;
        }
        case _MENSAJE_DE_SERVIDOR_ACTUALIZACION_ALERTA_A_CLIENTE_ALERTA_PC__PAISES_Y_CIUDADES_CON_SERVICIO: {
            QList<tipo_pais_en_mensaje> paises;
            // The country list is consumed through Leer_Lista so that the city count after it is
            // read from the right position; only the returned count is printed.
            const qint32 cuenta_paises = Leer_Lista(stream, paises, lista_mensaje::_PAIS);
            qint32 ciudades = 0;
            Leer_MemoryStream(stream, ciudades);
            texto += QStringLiteral(") cliente ") + id + QLatin1Char(' ') + N(cuenta_paises) +
                     QStringLiteral(" paises con móviles profesionales y ") + N(ciudades) +
                     QStringLiteral(" ciudades.");
            break;
        }
        case _MENSAJE_DE_SERVIDOR_ACTUALIZACION_ALERTA_A_CLIENTE_ALERTA_PC__FIN_CONEXION:
            texto += QStringLiteral(") se cierra la conexión con cliente ") + id;
            break;
        case _MENSAJE_DE_SERVIDOR_ALERTA_A_CLIENTE_ALERTA_PC__ALERTA_RECIBIDA:
            texto += QStringLiteral(") alerta de cliente ") + id +
                     QStringLiteral(" recibida en servidor el ") + M(Leer_Fecha_Recepcion(stream));
            break;
        case _MENSAJE_DE_SERVIDOR_ALERTA_A_CLIENTE_ALERTA_PC__RESPUESTA_ACEPTACION_ALERTA: {
            // Same peek-and-rewind as Numeros. The raw count is printed, while the answers listed
            // are the ones Leer_Respuesta_Aceptacion returns, so "(3: sí, no)" can mean three were
            // announced but two were read.
            const qint64 inicio = stream.posicion;
            qint16 cuenta = 0;
            Leer_MemoryStream(stream, cuenta);
            stream.posicion = inicio;
            const QList<qint16> estados = Leer_Respuesta_Aceptacion(stream);
            QStringList respuestas;
            for (qint16 estado : estados)
                respuestas << Aceptacion(estado);
            texto += QStringLiteral(") Respuesta de alertas aceptadas/rechazadas al cliente ") +
                     N(cabecera.identidad.id_cliente) + QStringLiteral(" (") + N(cuenta) +
                     QStringLiteral(": ") + respuestas.join(QStringLiteral(", ")) + QLatin1Char(')');
            break;
        }
        case _MENSAJE_DE_SERVIDOR_ALERTA_A_CLIENTE_ALERTA_PC__ALERTAS_ATRASADAS_RECIBIDAS:
            texto += QStringLiteral(") alertas atrasadas de cliente ") + id +
                     QStringLiteral(" recibida en servidor el ") + M(Leer_Fecha_Recepcion(stream));
            break;
        case _MENSAJE_DE_SERVIDOR_ALERTA_A_CLIENTE_ALERTA_PC__CONFIRMACION_ENTREGAS_ALERTA_A_MOVIL:
            texto += QStringLiteral(") Alertas entregadas al cliente ") + id + QLatin1Char(' ');
            // Entries are read with the header's connection version, and Entrega gets the same
            // version to decide whether each entry shows a time.
            for (const tipo_entrega_movil &entrega :
                 Leer_Confirmacion_Entregas(stream, cabecera.version_conexion))
                texto += Entrega(entrega, cabecera.version_conexion);
            break;
        case _MENSAJE_DE_SERVIDOR_ALERTA_A_CLIENTE_ALERTA_PC__ALERTA_RECIBIDA_Y_RECHAZADA_POR_FECHA_MAL:
            texto +=
                QStringLiteral(") alerta de cliente ") + id + QStringLiteral(" recibida MAL en servidor");
            break;
        case _MENSAJE_DE_SERVIDOR_REGISTRO_MOVILES_A_CLIENTE_MOVIL__MOVIL_REGISTRADO: {
            // Leer_Movil_Registrado takes the connection version. When Es_Reregistro rejects the
            // registration kind, the line stops after that kind, so permissions and client data
            // appear only for reregistrations.
            const tipo_movil_registrado r = Leer_Movil_Registrado(stream, cabecera.version_conexion);
            texto += QStringLiteral(") Móvil ") + id + Clase_Registro(r.tipo_de_registro);
            if (!Es_Reregistro(r.tipo_de_registro))
                break;
            // numero_permisos is printed as sent, followed by each permission actually present in
            // the list.
            texto += QStringLiteral(". ") + N(r.numero_permisos) + QStringLiteral(" permisos");
            for (const tipo_permiso_movil &p : r.permisos)
                texto += QStringLiteral(" (") + N(p.entero_1) + QStringLiteral(", ") + p.texto_1 +
                         QStringLiteral(", ") + N(p.entero_2) + QStringLiteral(", ") + p.texto_2 +
                         QStringLiteral(", ") + p.texto_3 + QLatin1Char(')');
            const tipo_datos_cliente_mensaje &d = r.datos_cliente;
            texto += QStringLiteral(" - documento: ") + d.documento_identificacion +
                     QStringLiteral(" - nombre: ") + d.nombre + QStringLiteral(" - direccion: ") +
                     d.direccion + QStringLiteral(" - ciudad: ") + d.ciudad +
                     QStringLiteral(" - departamento: ") + d.departamento + QStringLiteral(" - país: ") +
                     d.pais + QStringLiteral(" - email: ") + d.email + QStringLiteral(" - sector: ") +
                     d.sector + QStringLiteral(", último id_alerta_PC recibido: ") +
                     N(r.id_alerta_maximo_enviado);
            break;
        }
        case _MENSAJE_DE_SERVIDOR_REGISTRO_MOVILES_A_CLIENTE_MOVIL__MOVIL_NO_REGISTRADO: {
            const tipo_identidad_cabecera &numero = cabecera.identidad;
            // As in the registration request, the numbers are printed directly without id_cliente,
            // and the full number appears only when it differs from the national one.
            texto += QStringLiteral(") Móvil ") + numero.numero_nacional;
            if (numero.numero_completo != numero.numero_nacional)
                texto += QLatin1Char('(') + numero.numero_completo + QStringLiteral(") NO registrado");
            else
                texto += QStringLiteral(") NO registrado");
            texto += Motivo_No_Registrado(Leer_Motivo_No_Registrado(stream));
            break;
        }
        case _MENSAJE_DE_SERVIDOR_REGISTRO_MOVILES_A_CLIENTE_MOVIL__MOVIL_DESREGISTRADO:
            texto += QStringLiteral(") Móvil ") + id + QStringLiteral(" des-registrado");
            break;
        case _MENSAJE_DE_SERVIDOR_REGISTRO_MOVILES_A_CLIENTE_MOVIL__MOVIL_NO_DESREGISTRADO:
            texto += QStringLiteral(") Móvil ") + id + QStringLiteral(" NO des-registrado");
            break;
        case _MENSAJE_DE_SERVIDOR_REGISTRO_MOVILES_A_CLIENTE_MOVIL__CONFIRMACION_DE_NUMEROS_CON_APP_INSTALADA:
            texto += QStringLiteral(") Móvil ") + id +
                     QStringLiteral(" confirmación de instalación de app en contactos");
            break;
        case _MENSAJE_DE_SERVIDOR_REGISTRO_MOVILES_A_CLIENTE_MOVIL__CONFIRMACION_DE_NUMEROS_CON_APP_INSTALADA_DATOS_ERRONEOS:
            texto += QStringLiteral(") Móvil ") + id +
                     QStringLiteral(" confirmación de instalación de app en contactos: ¡¡DATOS ERRONEOS!!");
            break;
        }
    }

    // These are references, not copies: every read moves the caller's own stream position, which
    // is why Pasa_Datos_de_Stream_a_Texto_Alertas resets it afterwards.
    tipo_memory_stream &stream;
    const QLocale &regional;
};

} // namespace

// Builds a fixed day-month-year, 24-hour pattern and only borrows the separators from the locale.
// Short formats "dd.MM.yy" and "HH:mm" yield the pattern "dd.MM.yyyy HH:mm:ss". Seconds that
// QDateTime cannot hold give an invalid value and an empty string.
QString Texto_Momento_Regional(qint64 segundos_unix, const QLocale &regional)
{
    const QDateTime momento = QDateTime::fromSecsSinceEpoch(segundos_unix, Qt::UTC);
    if (!momento.isValid())
        return QString();
    const QString fecha(Separador(regional.dateFormat(QLocale::ShortFormat), QLatin1Char('/')));
    const QString hora(Separador(regional.timeFormat(QLocale::ShortFormat), QLatin1Char(':')));
    return momento.toString(QStringLiteral("dd") + fecha + QStringLiteral("MM") + fecha +
                            QStringLiteral("yyyy HH") + hora + QStringLiteral("mm") + hora +
                            QStringLiteral("ss"));
}

// The position is forced to 0 before parsing because the caller may have left it anywhere, and
// again afterwards so the message can be used from its start. Only std::bad_alloc is caught; it
// appends "¡¡¡¡ERROR!!!!" to whatever text was built before the failure.
QString Pasa_Datos_de_Stream_a_Texto_Alertas(tipo_memory_stream &stream, const QLocale &regional)
{
    QString texto;
    stream.posicion = 0;
    try {
        tipo_traza(stream, regional).Componer(texto);
    } catch (const std::bad_alloc &) {
        texto += QStringLiteral("¡¡¡¡ERROR!!!!");
    }
    stream.posicion = 0;
    return texto;
}
