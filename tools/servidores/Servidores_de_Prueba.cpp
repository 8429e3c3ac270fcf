/*
 * Runs the alert, registration and update test servers described by a scenario. Escuchar opens one
 * listener per service port, or leaves the port closed or saturated when the scenario asks for a
 * port-level fault. Each accepted connection gets its own thread running a tipo_conversacion,
 * which reads a request, answers it from the scenario (applying any fault the scenario asks for)
 * and then closes. Several things are shared between threads and guarded by the object's mutex:
 * the fault counters, the alert reception times, the programs already sent and the JSON log file.
 * Parar raises the stop flag that every wait loop polls, closes the listeners and joins the
 * threads; the destructor calls it.
 */
#include "Servidores_de_Prueba.h"

#include "Campos_JSON.h"
#include "Cifrar_Descifrar.h"
#include "Convertir_Stream_a_Texto_Alertas.h"
#include "Intercambio_de_Tramas.h"
#include "NXA_Servidores_de_Alerta.h"
#include "Registro_Diagnostico.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <arpa/inet.h>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <functional>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

namespace {

// These names are the "servicio" strings a scenario fault uses, and Tomar_Fallo and Fallo_Puerto
// compare against them; any value not listed maps to "alertas".
const char *Nombre(tipo_servicio servicio)
{
    switch (servicio) {
    case tipo_servicio::actualizaciones:
        return "actualizaciones";
    case tipo_servicio::registro:
        return "registro";
    default:
        return "alertas";
    }
}

// Same spelling as the scenario's "fallo" names, so log lines can be matched against the scenario
// file.
const char *Nombre(tipo_clase_fallo clase)
{
    switch (clase) {
    case tipo_clase_fallo::sin_respuesta:
        return "sin_respuesta";
    case tipo_clase_fallo::retraso:
        return "retraso";
    case tipo_clase_fallo::corte_a_media_trama:
        return "corte_a_media_trama";
    case tipo_clase_fallo::parada_a_media_trama:
        return "parada_a_media_trama";
    case tipo_clase_fallo::identidad_erronea:
        return "identidad_erronea";
    case tipo_clase_fallo::version_erronea:
        return "version_erronea";
    case tipo_clase_fallo::bytes_aleatorios:
        return "bytes_aleatorios";
    case tipo_clase_fallo::un_byte_por_segundo:
        return "un_byte_por_segundo";
    case tipo_clase_fallo::rechazo:
        return "rechazo";
    default:
        return "descarte";
    }
}

// Un puerto que nunca acepta a nadie: escucha con la cola a 0 y la llena con una conexión
// propia que no se acepta; el núcleo descarta entonces cada intento nuevo de conectar, como
// un equipo caído. Deja los dos descriptores en `descriptores`.
bool Escuchar_Sin_Aceptar(const QHostAddress &direccion, quint16 puerto, std::vector<int> &descriptores)
{
    sockaddr_in destino{};
    destino.sin_family = AF_INET;
    destino.sin_port = htons(puerto);
    // Only IPv4 is handled: the Qt address is turned into a 32-bit IPv4 value in network order.
    destino.sin_addr.s_addr = htonl(direccion.toIPv4Address());
    const auto *dir = reinterpret_cast<const sockaddr *>(&destino);
    const int escucha = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (escucha < 0)
        return false;
    descriptores.push_back(escucha);
    // SO_REUSEADDR lets the port be bound again while an earlier connection on it is still in
    // TIME_WAIT.
    const int si = 1;
    setsockopt(escucha, SOL_SOCKET, SO_REUSEADDR, &si, sizeof si);
    // A backlog of 0 leaves room for the single pending connection made just below.
    if (bind(escucha, dir, sizeof destino) != 0 || listen(escucha, 0) != 0)
        return false;
    // This self-connection is never accepted, so it stays in the queue. Descriptors pushed before
    // any failure stay in `descriptores`, and Parar still closes them.
    const int relleno = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (relleno < 0)
        return false;
    descriptores.push_back(relleno);
    return ::connect(relleno, dir, sizeof destino) == 0;
}

// Servidor TCP que entrega cada conexión entrante, como descriptor, a quien la atiende.
class tipo_escucha : public QTcpServer {
public:
    // Overriding incomingConnection hands over the raw descriptor instead of a QTcpSocket. The
    // conversation thread can then build its own socket, which has to live in the thread that uses
    // it.
    explicit tipo_escucha(std::function<void(qintptr)> atender) : atender(std::move(atender)) {}

protected:
    void incomingConnection(qintptr descriptor) override { atender(descriptor); }

private:
    std::function<void(qintptr)> atender;
};

// compressBound gives the largest size zlib can produce, and the buffer is then cut to the real
// length. Z_BEST_SPEED favours speed over ratio. On any zlib error the result is empty, just like
// a program that has no file.
QByteArray Comprimir(const QByteArray &datos)
{
    uLongf longitud = compressBound(static_cast<uLong>(datos.size()));
    QByteArray salida(static_cast<qsizetype>(longitud), '\0');
    if (compress2(reinterpret_cast<Bytef *>(salida.data()), &longitud,
                  reinterpret_cast<const Bytef *>(datos.constData()), static_cast<uLong>(datos.size()),
                  Z_BEST_SPEED) != Z_OK)
        return {};
    salida.resize(static_cast<qsizetype>(longitud));
    return salida;
}

} // namespace

// Una conexión: lee peticiones, contesta según el escenario y aplica los fallos pedidos.
struct tipo_servidores_prueba::tipo_conversacion {
    tipo_conversacion(tipo_servidores_prueba &servidores, tipo_servicio servicio)
        : servidores(servidores), servicio(servicio)
    {}

    tipo_servidores_prueba &servidores;
    tipo_servicio servicio;
    QTcpSocket socket;
    std::optional<tipo_fallo_escenario> fallo; // el de la petición en curso
    // This identity is set by Leer_Peticion for each request and echoed back by Cabecera when the
    // scenario fixes no client.
    tipo_identidad_cabecera identidad_peticion;

    // Every wait loop in the conversation polls this, so Parar can end threads that are blocked
    // waiting on a client.
    bool Terminar() const { return servidores.parar.load(); }
    tipo_peticion_terminar Peticion_Terminar() const
    {
        // The lambda captures `this`, so it is only valid while the conversation lives; it is
        // passed only to Enviar and Recibir calls made during that lifetime.
        return [this] { return Terminar(); };
    }

    // Espera `segundos` o hasta que se pida parar.
    void Esperar(double segundos) const
    {
        QElapsedTimer reloj;
        reloj.start();
        while (!Terminar() && reloj.elapsed() < static_cast<qint64>(segundos * 1000))
            QThread::msleep(20);
    }

    // Each message produces a console trace and one compact JSON line in the log file. Keys in
    // `extra` are inserted last, so they override message fields with the same name. The mutex is
    // held only around the file write, so lines from different threads never interleave. If the
    // log did not open, nothing is written to the file.
    void Anotar(const char *sentido, tipo_memory_stream &mensaje, QJsonObject extra = {})
    {
        const QString traza = Pasa_Datos_de_Stream_a_Texto_Alertas(mensaje);
        qCInfo(log_herramientas).noquote()
            << Nombre(servicio) << (qstrcmp(sentido, "recibido") == 0 ? "Recibido:" : "Enviado:") << traza;
        QJsonObject linea = Campos_Mensaje(mensaje);
        linea.insert(QStringLiteral("servicio"), QLatin1String(Nombre(servicio)));
        linea.insert(QStringLiteral("sentido"), QLatin1String(sentido));
        linea.insert(QStringLiteral("traza"), traza);
        for (auto i = extra.begin(); i != extra.end(); ++i)
            linea.insert(i.key(), i.value());
        QMutexLocker bloqueo(&servidores.mutex);
        if (servidores.registro.isOpen()) {
            servidores.registro.write(QJsonDocument(linea).toJson(QJsonDocument::Compact) + '\n');
            servidores.registro.flush();
        }
    }

    // Toma el primer fallo del escenario que corresponde a esta petición y le descuenta una vez.
    void Tomar_Fallo(qint16 codigo_peticion)
    {
        fallo.reset();
        QMutexLocker bloqueo(&servidores.mutex);
        for (qsizetype i = 0; i < servidores.escenario.fallos.size(); ++i) {
            const tipo_fallo_escenario &candidato = servidores.escenario.fallos[i];
            int &restantes = servidores.fallos_restantes[i];
            if (candidato.servicio != QLatin1String(Nombre(servicio)) || restantes == 0 ||
                (candidato.codigo != 0 && candidato.codigo != codigo_peticion))
                continue;
            if (restantes > 0)
                --restantes;
            fallo = candidato;
            return;
        }
    }

    bool Con_Fallo(tipo_clase_fallo clase) const { return fallo && fallo->clase == clase; }

    // Cabecera de respuesta con la identidad del escenario (o la pedida) y el fallo aplicado.
    tipo_cabecera_respuesta Cabecera(qint16 codigo, const tipo_identidad_cabecera &identidad) const
    {
        // The version always comes from Version_Requerida for the reply code, unless
        // version_erronea replaces it. identidad_erronea adds 1 to the client id, turning id 1
        // into 2.
        tipo_cabecera_respuesta cabecera{codigo, Version_Requerida(codigo), identidad};
        if (Con_Fallo(tipo_clase_fallo::identidad_erronea))
            cabecera.identidad.id_cliente += 1;
        if (Con_Fallo(tipo_clase_fallo::version_erronea))
            cabecera.version_conexion = fallo->version;
        return cabecera;
    }
    // Sin números en el escenario, el servidor acepta a cualquier cliente y le devuelve su identidad.
    bool Cliente_Fijo() const { return !servidores.escenario.cliente.numero_nacional.isEmpty(); }
    tipo_cabecera_respuesta Cabecera(qint16 codigo) const
    {
        // With a fixed client, every reply carries the scenario identity; otherwise it carries the
        // identity of the request being answered.
        return Cabecera(codigo, Cliente_Fijo() ? servidores.escenario.cliente : identidad_peticion);
    }

    // Envía una respuesta aplicando el fallo en curso. false si la conversación debe acabar.
    bool Responder(tipo_memory_stream &respuesta)
    {
        QJsonObject extra;
        if (fallo)
            extra.insert(QStringLiteral("fallo"), QLatin1String(Nombre(fallo->clase)));
        if (Con_Fallo(tipo_clase_fallo::sin_respuesta)) {
            qCInfo(log_herramientas, "%s: no se contesta (fallo pedido)", Nombre(servicio));
            // The client's bytes are read and ignored until it disconnects or a stop is requested.
            while (!Terminar() && socket.state() == QAbstractSocket::ConnectedState)
                socket.waitForReadyRead(200);
            return false;
        }
        if (Con_Fallo(tipo_clase_fallo::retraso))
            Esperar(fallo->segundos);
        if (Con_Fallo(tipo_clase_fallo::bytes_aleatorios)) {
            // fillRange writes whole 32-bit words, so only bytes/4 of them are random. With 66
            // bytes, 64 are random and the last 2 stay zero. A negative count gives an empty body.
            QByteArray basura(std::max(fallo->bytes, 0), '\0');
            QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(basura.data()),
                                                  basura.size() / 4);
            socket.write(Trama_de_Mensaje(basura));
            socket.flush();
            while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(1000)) {
            }
            // The log records the normal reply that was replaced, tagged with the fault name.
            Anotar("enviado", respuesta, extra);
            return false;
        }
        // Logged here, before Cifrar touches the message below, so the trace is read from the
        // message as built.
        Anotar("enviado", respuesta, extra);
        if (Con_Fallo(tipo_clase_fallo::un_byte_por_segundo)) {
            Cifrar(respuesta, 0);
            const QByteArray trama = Trama_de_Mensaje(respuesta.datos);
            for (qsizetype i = 0;
                 i < trama.size() && !Terminar() && socket.state() == QAbstractSocket::ConnectedState; ++i) {
                socket.write(trama.mid(i, 1));
                socket.waitForBytesWritten(1000);
                if (i + 1 < trama.size())
                    Esperar(1);
            }
            return false;
        }
        if (Con_Fallo(tipo_clase_fallo::corte_a_media_trama) ||
            Con_Fallo(tipo_clase_fallo::parada_a_media_trama)) {
            Cifrar(respuesta, 0);
            const QByteArray trama = Trama_de_Mensaje(respuesta.datos);
            // Half the frame is sent, but never less than 5 bytes: a 40-byte frame sends 20 and an
            // 8-byte frame sends 5. A frame shorter than 5 bytes is sent whole.
            socket.write(trama.left(std::max<qsizetype>(trama.size() / 2, 5)));
            while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(1000)) {
            }
            if (Con_Fallo(tipo_clase_fallo::parada_a_media_trama))
                Esperar(fallo->segundos);
            return false;
        }
        return Enviar(socket, respuesta, Peticion_Terminar());
    }

    // Lee una petición; la anota y devuelve su cabecera. false si no llega o no se descifra.
    bool Leer_Peticion(tipo_memory_stream &peticion, tipo_cabecera_peticion &cabecera)
    {
        if (!Recibir(socket, peticion, Peticion_Terminar())) {
            if (peticion.tamano() > 0)
                qCWarning(log_herramientas, "%s: llega una trama que no se descifra", Nombre(servicio));
            return false;
        }
        cabecera = Leer_Cabecera_Peticion(peticion);
        identidad_peticion = cabecera.identidad;
        const bool identidad_esperada =
            cabecera.codigo_mensaje ==
                _MENSAJE_DE_CLIENTE_MOVIL_A_SERVIDOR_REGISTRO_MOVILES__REGISTRO_DE_MOVIL ||
            !Cliente_Fijo() ||
            (cabecera.identidad.numero_nacional == servidores.escenario.cliente.numero_nacional &&
             cabecera.identidad.numero_completo == servidores.escenario.cliente.numero_completo &&
             cabecera.identidad.id_cliente == servidores.escenario.cliente.id_cliente);
        if (!identidad_esperada)
            qCWarning(log_herramientas, "%s: la petición no trae la identidad del escenario",
                      Nombre(servicio));
        Anotar("recibido", peticion, {{QStringLiteral("identidad_esperada"), identidad_esperada}});
        cabecera = Leer_Cabecera_Peticion(peticion); // la anotación deja la posición en 0
        // A fault is chosen for each request read, including the acknowledgements in the update
        // exchange, and it applies to the next reply sent.
        Tomar_Fallo(cabecera.codigo_mensaje);
        return true;
    }

    qint64 Ahora_ms() const { return QDateTime::currentMSecsSinceEpoch(); }

    // With `nueva`, the reception time is reset to now. Otherwise an existing time is kept, and an
    // alert never seen before starts counting from now, so its elapsed time is 0.
    qint64 Recepcion_Alerta(qint32 id_alerta, bool nueva)
    {
        QMutexLocker bloqueo(&servidores.mutex);
        if (nueva || !servidores.recepcion_alertas.contains(id_alerta))
            servidores.recepcion_alertas.insert(id_alerta, Ahora_ms());
        return servidores.recepcion_alertas.value(id_alerta);
    }

    // A number not listed in the scenario gets movil_desconocido. The reference points into the
    // scenario.
    const tipo_movil_escenario &Movil(const QString &numero) const
    {
        const auto encontrado = servidores.escenario.moviles.constFind(numero);
        return encontrado != servidores.escenario.moviles.constEnd() ? *encontrado
                                                                     : servidores.escenario.movil_desconocido;
    }

    void Alertas(tipo_memory_stream &peticion, const tipo_cabecera_peticion &cabecera)
    {
        tipo_memory_stream respuesta;
        // Seconds since the epoch, as sent in the reception replies.
        const qint64 ahora = Ahora_ms() / 1000;
        switch (cabecera.codigo_mensaje) {
        case _MENSAJE_DE_CLIENTE_ALERTA_PC_A_SERVIDOR_ALERTA__ALERTA: {
            const tipo_mensaje_alerta alerta = Leer_Alerta(peticion, cabecera.version_conexion);
            Recepcion_Alerta(alerta.alerta.id_alerta, true);
            if (servidores.escenario.rechazar_fecha)
                Construir_Solo_Cabecera_Respuesta(
                    respuesta,
                    Cabecera(
                        _MENSAJE_DE_SERVIDOR_ALERTA_A_CLIENTE_ALERTA_PC__ALERTA_RECIBIDA_Y_RECHAZADA_POR_FECHA_MAL));
            else
                Construir_Fecha_Recepcion(
                    respuesta, Cabecera(_MENSAJE_DE_SERVIDOR_ALERTA_A_CLIENTE_ALERTA_PC__ALERTA_RECIBIDA),
                    ahora);
            break;
        }
        case _MENSAJE_DE_CLIENTE_ALERTA_PC_A_SERVIDOR_ALERTA__SOLICITUD_ACEPTACION_DE_ALERTA: {
            QList<qint16> estados;
            for (const QString &numero : Leer_Solicitud_Aceptacion(peticion).numeros)
                estados << Movil(numero).acepta;
            Construir_Respuesta_Aceptacion(
                respuesta,
                Cabecera(_MENSAJE_DE_SERVIDOR_ALERTA_A_CLIENTE_ALERTA_PC__RESPUESTA_ACEPTACION_ALERTA),
                estados);
            break;
        }
        case _MENSAJE_DE_CLIENTE_ALERTA_PC_A_SERVIDOR_ALERTA__ALERTAS_ANTIGUAS_NO_ENTREGADAS:
            for (const tipo_alerta_en_mensaje &alerta : Leer_Alertas_Antiguas(peticion).alertas)
                Recepcion_Alerta(alerta.id_alerta, true);
            Construir_Fecha_Recepcion(
                respuesta,
                Cabecera(_MENSAJE_DE_SERVIDOR_ALERTA_A_CLIENTE_ALERTA_PC__ALERTAS_ATRASADAS_RECIBIDAS),
                ahora);
            break;
        case _MENSAJE_DE_CLIENTE_ALERTA_PC_A_SERVIDOR_ALERTA__SOLICITUD_ESTADO_ALERTA_ENTREGADA: {
            const tipo_mensaje_estado_alerta solicitud = Leer_Solicitud_Estado_Alerta(peticion);
            const qint64 recepcion = Recepcion_Alerta(solicitud.id_alerta, false);
            // Elapsed seconds since the alert was received, with millisecond precision, for
            // choosing the delivery step.
            const double transcurridos = static_cast<double>(Ahora_ms() - recepcion) / 1000.0;
            QList<tipo_entrega_movil> entregas;
            for (const QString &numero : solicitud.numeros) {
                const tipo_paso_entrega paso = Estado_Entrega(Movil(numero), transcurridos);
                // The delivery time reported is the reception second plus the step's start,
                // rounded. For a reception at 1000000500 ms and a step at 29.6 s, that is 1000000
                // + 30 = 1000030.
                entregas << tipo_entrega_movil{
                    numero, paso.estado, recepcion / 1000 + static_cast<qint64>(std::llround(paso.segundos))};
            }
            Construir_Confirmacion_Entregas(
                respuesta,
                Cabecera(
                    _MENSAJE_DE_SERVIDOR_ALERTA_A_CLIENTE_ALERTA_PC__CONFIRMACION_ENTREGAS_ALERTA_A_MOVIL),
                entregas);
            break;
        }
        default:
            qCWarning(log_herramientas, "alertas: petición inesperada %d", cabecera.codigo_mensaje);
            // An unexpected code gets no reply at all; Atender then closes the connection.
            return;
        }
        Responder(respuesta);
    }

    // The request body is ignored. The reply echoes the request's numbers with the scenario's
    // client id, passed explicitly, so it applies even when no client is fixed; identidad_erronea
    // can still alter it.
    void Registro(tipo_memory_stream &, const tipo_cabecera_peticion &cabecera)
    {
        if (cabecera.codigo_mensaje !=
            _MENSAJE_DE_CLIENTE_MOVIL_A_SERVIDOR_REGISTRO_MOVILES__REGISTRO_DE_MOVIL) {
            qCWarning(log_herramientas, "registro: petición inesperada %d", cabecera.codigo_mensaje);
            return;
        }
        const tipo_registro_escenario &registro = servidores.escenario.registro;
        tipo_identidad_cabecera numero = cabecera.identidad;
        numero.id_cliente = servidores.escenario.cliente.id_cliente;
        tipo_memory_stream respuesta;
        if (registro.rechazar)
            Construir_Movil_No_Registrado(
                respuesta,
                Cabecera(_MENSAJE_DE_SERVIDOR_REGISTRO_MOVILES_A_CLIENTE_MOVIL__MOVIL_NO_REGISTRADO, numero),
                registro.motivo);
        else
            Construir_Movil_Registrado(
                respuesta,
                Cabecera(_MENSAJE_DE_SERVIDOR_REGISTRO_MOVILES_A_CLIENTE_MOVIL__MOVIL_REGISTRADO, numero),
                registro.respuesta);
        Responder(respuesta);
    }

    // Envía un mensaje de la conversación de actualización y espera el acuse `acuse`.
    bool Enviar_y_Esperar_Acuse(tipo_memory_stream &mensaje, qint16 acuse)
    {
        if (!Responder(mensaje))
            return false;
        tipo_memory_stream recibido;
        tipo_cabecera_peticion cabecera;
        // Each acknowledgement goes through Leer_Peticion, so it is logged and takes a fresh fault
        // for its own code, which then applies to the next message sent.
        if (!Leer_Peticion(recibido, cabecera))
            return false;
        if (cabecera.codigo_mensaje != acuse) {
            qCWarning(log_herramientas, "actualizaciones: se esperaba %d y llega %d", acuse,
                      cabecera.codigo_mensaje);
            return false;
        }
        return true;
    }

    // A "una_vez" program is recorded as sent across all connections before it is sent. A send
    // that fails still counts, and the program is not offered again.
    bool Programa_Pendiente(const tipo_actualizacion_escenario &programa)
    {
        if (!programa.una_vez)
            return true;
        QMutexLocker bloqueo(&servidores.mutex);
        if (servidores.programas_enviados.contains(programa.numero))
            return false;
        servidores.programas_enviados << programa.numero;
        return true;
    }

    void Actualizaciones(tipo_memory_stream &peticion, const tipo_cabecera_peticion &cabecera)
    {
        const tipo_escenario &escenario = servidores.escenario;
        tipo_memory_stream respuesta;
        switch (cabecera.codigo_mensaje) {
        case _MENSAJE_DE_CLIENTE_ALERTA_PC_A_SERVIDOR_ACTUALIZACION_ALERTA__SOLICITUD_SECTORES:
            Construir_Sectores(
                respuesta, Cabecera(_MENSAJE_DE_SERVIDOR_ACTUALIZACION_ALERTA_A_CLIENTE_ALERTA_PC__SECTORES),
                escenario.sectores);
            Responder(respuesta);
            return;
        case _MENSAJE_DE_CLIENTE_ALERTA_PC_A_SERVIDOR_ACTUALIZACION_ALERTA__SOLICITUD_PAISES_Y_CIUDADES_CON_SERVICIO:
            Construir_Paises_y_Ciudades(
                respuesta,
                Cabecera(
                    _MENSAJE_DE_SERVIDOR_ACTUALIZACION_ALERTA_A_CLIENTE_ALERTA_PC__PAISES_Y_CIUDADES_CON_SERVICIO),
                escenario.paises, escenario.ciudades);
            Responder(respuesta);
            return;
        case _MENSAJE_DE_CLIENTE_ALERTA_A_SERVIDOR_ACTUALIZACION_ALERTA__ACTUALIZACION:
            break;
        default:
            qCWarning(log_herramientas, "actualizaciones: petición inesperada %d", cabecera.codigo_mensaje);
            return;
        }

        // The request is read even when the update is rejected, because the last ad ids per type
        // are used below.
        const tipo_mensaje_actualizacion identificacion = Leer_Actualizacion(peticion);
        if (escenario.rechazar_actualizacion) {
            Construir_Solo_Cabecera_Respuesta(
                respuesta, Cabecera(_MENSAJE_DE_SERVIDOR_ACTUALIZACION_ALERTA_A_CLIENTE_ALERTA_PC__RECHAZO));
            Responder(respuesta);
            return;
        }
        Construir_Solo_Cabecera_Respuesta(
            respuesta, Cabecera(_MENSAJE_DE_SERVIDOR_ACTUALIZACION_ALERTA_A_CLIENTE_ALERTA_PC__AUTORIZACION));
        if (!Responder(respuesta))
            return;
        fallo.reset(); // un fallo pedido para 2101 vale solo para su respuesta
        for (qsizetype i = 0; i < escenario.actualizaciones.size(); ++i) {
            const tipo_actualizacion_escenario &programa = escenario.actualizaciones[i];
            if (!Programa_Pendiente(programa))
                continue;
            tipo_memory_stream mensaje;
            Construir_Actualizacion_Recibida(
                mensaje,
                Cabecera(_MENSAJE_DE_SERVIDOR_ACTUALIZACION_ALERTA_A_CLIENTE_ALERTA_PC__ACTUALIZACION),
                programa.numero, servidores.programas_comprimidos[i]);
            if (!Enviar_y_Esperar_Acuse(
                    mensaje,
                    _MENSAJE_DE_CLIENTE_ALERTA_PC_A_SERVIDOR_ACTUALIZACION_ALERTA__ACTUALIZACION_RECIBIDA))
                return;
        }
        for (const tipo_anuncio_recibido &anuncio : escenario.anuncios) {
            // An ad is skipped when its id is not newer than the client's last ad of that type. An
            // ad with an unknown type is always sent, and the bounds check keeps it from indexing
            // outside ultimos_anuncios.
            const bool tipo_conocido = anuncio.tipo >= 0 && anuncio.tipo < _NUMERO_DE_TIPOS_DE_ANUNCIO;
            if (tipo_conocido && anuncio.id_anuncio <= identificacion.ultimos_anuncios[anuncio.tipo])
                continue;
            tipo_memory_stream mensaje;
            Construir_Anuncio(
                mensaje, Cabecera(_MENSAJE_DE_SERVIDOR_ACTUALIZACION_ALERTA_A_CLIENTE_ALERTA_PC__ANUNCIO),
                anuncio);
            if (!Enviar_y_Esperar_Acuse(
                    mensaje, _MENSAJE_DE_CLIENTE_ALERTA_PC_A_SERVIDOR_ACTUALIZACION_ALERTA__ANUNCIO_RECIBIDO))
                return;
        }
        // The closing message is sent only after every program and ad has been acknowledged; any
        // failure above returns without it.
        tipo_memory_stream fin;
        Construir_Solo_Cabecera_Respuesta(
            fin, Cabecera(_MENSAJE_DE_SERVIDOR_ACTUALIZACION_ALERTA_A_CLIENTE_ALERTA_PC__FIN_CONEXION));
        Responder(fin);
    }

    // A connection serves one request, except the update exchange, which reads its
    // acknowledgements inside Actualizaciones. The disconnect waits at most 2 seconds.
    void Atender()
    {
        tipo_memory_stream peticion;
        tipo_cabecera_peticion cabecera;
        if (!Leer_Peticion(peticion, cabecera))
            return;
        switch (servicio) {
        case tipo_servicio::alertas:
            Alertas(peticion, cabecera);
            break;
        case tipo_servicio::registro:
            Registro(peticion, cabecera);
            break;
        case tipo_servicio::actualizaciones:
            Actualizaciones(peticion, cabecera);
            break;
        }
        socket.disconnectFromHost();
        if (socket.state() != QAbstractSocket::UnconnectedState)
            socket.waitForDisconnected(2000);
    }
};

tipo_servidores_prueba::tipo_servidores_prueba(tipo_escenario escenario_, const QString &fichero_registro,
                                               QObject *padre)
    : QObject(padre), escenario(std::move(escenario_))
{
    // One counter per fault, at the same index, starting from "veces". Programs are compressed
    // once here, so each conversation reuses the bytes.
    for (const tipo_fallo_escenario &fallo : escenario.fallos)
        fallos_restantes << fallo.veces;
    for (const tipo_actualizacion_escenario &programa : escenario.actualizaciones)
        programas_comprimidos << (programa.fichero.isEmpty() ? QByteArray() : Comprimir(programa.fichero));
    if (!fichero_registro.isEmpty()) {
        registro.setFileName(fichero_registro);
        // A log that fails to open is only warned about; Anotar checks isOpen before each write.
        if (!registro.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
            qCWarning(log_herramientas, "No se puede escribir el registro %s", qPrintable(fichero_registro));
    }
}

tipo_servidores_prueba::~tipo_servidores_prueba()
{
    // Parar joins every conversation thread, so none can outlive the object it points to.
    Parar();
}

bool tipo_servidores_prueba::Escuchar(const QHostAddress &direccion, QString &error)
{
    // Ports are opened in this order. If one fails, the listeners already opened are dropped, but
    // descriptors used for "descarte" stay open until Parar.
    const std::pair<tipo_servicio, quint16> puertos[] = {
        {tipo_servicio::actualizaciones, _PUERTO_EXTERNO__SERVIDOR_ACTUALIZACIONES},
        {tipo_servicio::registro, _PUERTO_EXTERNO__SERVIDOR_REGISTRO_DE_MOVILES},
        {tipo_servicio::alertas, _PUERTO_EXTERNO__SERVIDOR_ALERTAS},
    };
    for (const auto &[servicio, puerto] : puertos) {
        const std::optional<tipo_clase_fallo> fallo_puerto = Fallo_Puerto(servicio);
        // With "rechazo", nothing is bound on the port, so the system refuses connections.
        if (fallo_puerto == tipo_clase_fallo::rechazo) {
            qCInfo(log_herramientas, "Servidor de %s en %s:%u: nadie escucha (fallo pedido)",
                   Nombre(servicio), qPrintable(direccion.toString()), puerto);
            continue;
        }
        if (fallo_puerto == tipo_clase_fallo::descarte) {
            if (!Escuchar_Sin_Aceptar(direccion, puerto, descriptores_descarte)) {
                error = QStringLiteral("no se puede llenar la cola de %1:%2 (%3)")
                            .arg(direccion.toString())
                            .arg(puerto)
                            .arg(QString::fromLocal8Bit(std::strerror(errno)));
                escuchas.clear();
                return false;
            }
            qCInfo(log_herramientas, "Servidor de %s en %s:%u: descarta cada conexión (fallo pedido)",
                   Nombre(servicio), qPrintable(direccion.toString()), puerto);
            continue;
        }
        auto escucha = std::make_unique<tipo_escucha>(
            [this, servicio = servicio](qintptr descriptor) { Atender(servicio, descriptor); });
        if (!escucha->listen(direccion, puerto)) {
            error = QStringLiteral("no se puede escuchar en %1:%2 (%3)")
                        .arg(direccion.toString())
                        .arg(puerto)
                        .arg(escucha->errorString());
            escuchas.clear();
            return false;
        }
        qCInfo(log_herramientas, "Servidor de %s en %s:%u", Nombre(servicio),
               qPrintable(direccion.toString()), puerto);
        escuchas.push_back(std::move(escucha));
    }
    return true;
}

// The first "rechazo" or "descarte" fault for the service wins; "codigo" and "veces" are not
// looked at.
std::optional<tipo_clase_fallo> tipo_servidores_prueba::Fallo_Puerto(tipo_servicio servicio) const
{
    for (const tipo_fallo_escenario &fallo : escenario.fallos)
        if (fallo.servicio == QLatin1String(Nombre(servicio)) &&
            (fallo.clase == tipo_clase_fallo::rechazo || fallo.clase == tipo_clase_fallo::descarte))
            return fallo.clase;
    return std::nullopt;
}

// This runs in the listener's thread for each new descriptor. After a stop, the accepted
// connection is aborted at once. Finished threads are dropped before a new one is added, so
// `hilos` keeps only live or still-unjoined threads.
void tipo_servidores_prueba::Atender(tipo_servicio servicio, qintptr descriptor)
{
    if (parar) {
        QTcpSocket descartar;
        descartar.setSocketDescriptor(descriptor);
        descartar.abort();
        return;
    }
    std::erase_if(hilos, [](const std::unique_ptr<QThread> &hilo) { return hilo->isFinished(); });
    std::unique_ptr<QThread> hilo(
        QThread::create([this, servicio, descriptor] { Conversacion(servicio, descriptor); }));
    hilo->start();
    hilos.push_back(std::move(hilo));
}

// This runs in the new thread. The socket is adopted here, and if adoption fails the connection is
// simply not served.
void tipo_servidores_prueba::Conversacion(tipo_servicio servicio, qintptr descriptor)
{
    tipo_conversacion conversacion{*this, servicio};
    if (!conversacion.socket.setSocketDescriptor(descriptor))
        return;
    conversacion.Atender();
}

// The flag is raised first, so wait loops end. Closing the listeners stops new connections, and
// the join comes last. A second call finds the lists empty and only sets the flag again.
void tipo_servidores_prueba::Parar()
{
    parar = true;
    escuchas.clear();
    for (const int descriptor : descriptores_descarte)
        close(descriptor);
    descriptores_descarte.clear();
    for (const std::unique_ptr<QThread> &hilo : hilos)
        hilo->wait();
    hilos.clear();
}
