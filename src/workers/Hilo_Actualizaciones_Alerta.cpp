/*
 * Worker thread that talks to the update server. For an update request it connects, sends the PC's
 * identification with the latest ad id of each type, and then handles program updates and ads
 * until the server ends the connection. For a country or sector request it asks for a list, trying
 * the configured addresses in turn. Results reach the owner through FDatos (entregada_a_servidor,
 * rechazado, id_anuncio_recibido) and through closures given to Ejecutar_en_Hilo_Principal and
 * Aplicar_en_Hilo_Principal, which do the database work and write vg_configuracion_alerta_pc. An
 * update is decompressed, checked against the installation's public key and put in place of the
 * running program before a restart is requested.
 */
#include "Hilo_Actualizaciones_Alerta.h"

#include "Ajustes_Instalacion.h"
#include "Consultas_BD.h"
#include "Firma_Programa.h"
#include "Formulario_Configuracion.h"
#include "Gestion_de_Ficheros.h"
#include "Registro_Diagnostico.h"
#include "Sustitucion_Programa.h"

#include <QDateTime>
#include <QFileInfo>
#include <QImage>

namespace {

// Shorthand for turning numbers into text in memo messages.
QString N(qint64 numero)
{
    return QString::number(numero);
}

// Checks the header against the given identity using the header's own connection version.
bool Identidad_Correcta(const tipo_cabecera_respuesta &cabecera, const tipo_identidad_cabecera &identidad)
{
    return Comprobar_Cabecera(cabecera, cabecera.version_conexion, identidad) ==
           tipo_comprobacion_cabecera::correcta;
}

} // namespace

// The result fields start as "nothing known": -1 in every slot of id_anuncio_recibido means no ad
// of that type was received, and both flags stay false until a reply sets them.
tipo_hilo_Actualizaciones_Alerta::tipo_hilo_Actualizaciones_Alerta(TF_Consultas_BD &consultas,
                                                                   tipo_datos_actualizaciones_alerta &x_datos,
                                                                   QObject *padre)
    : tipo_hilo_servidor(x_datos.MemoInfo, x_datos.ShapeLed, tipo_hora_registro::Local, padre),
      consultas(consultas), FDatos(x_datos), direcciones(vg_direccion_IP_externa__servidor_actualizaciones),
      clave_publica(vg_ajustes_instalacion.clave_publica_actualizaciones)
{
    FDatos.id_anuncio_recibido.fill(-1);
    FDatos.entregada_a_servidor = false;
    FDatos.rechazado = false;
}

tipo_hilo_Actualizaciones_Alerta::~tipo_hilo_Actualizaciones_Alerta()
{
    // Parar runs before the members are destroyed, so the thread body never outlives the objects
    // it uses.
    Parar();
}

// An unknown request type returns without touching the network; the connection is closed and the
// LED turned red only on paths that did not return early.
void tipo_hilo_Actualizaciones_Alerta::Execute()
{
    tipo_memory_stream mensaje;
    switch (FDatos.tipo_de_solicitud) {
    case _TIPO_DE_SOLICITUD__ACTUALIZACION_ALERTA:
        // Una vez enviada la identificación no se repite en la otra dirección: solo se pasa a
        // ella si no se ha podido conectar.
        if (!Conectar(direcciones, _PUERTO_EXTERNO__SERVIDOR_ACTUALIZACIONES) || Terminated() ||
            !Conexion_Abierta())
            return;
        // The identification is sent only over the connection just opened; the update path never
        // retries other addresses.
        Actualizacion(mensaje);
        break;
    case _TIPO_DE_SOLICITUD__PAISES:
    case _TIPO_DE_SOLICITUD__SECTORES:
        if (!Listado(mensaje))
            return;
        break;
    default:
        return;
    }
    Cerrar_Conexion();
    Colorear_Led(tipo_color_led::Rojo);
}

void tipo_hilo_Actualizaciones_Alerta::Actualizacion(tipo_memory_stream &mensaje)
{
    // Ultimos_Anuncios fills al_ultima_version_anuncio, which is read into
    // identificacion.ultimos_anuncios below, so it has to run first.
    Ejecutar_en_Hilo_Principal([this] { Ultimos_Anuncios(); });
    tipo_mensaje_actualizacion identificacion;
    identificacion.equipo = {datos_movil.modelo_de_movil, datos_movil.sistema_operativo, datos_movil.MAC_red,
                             datos_movil.fecha_instalacion_windows};
    identificacion.datos_cliente = {datos_cliente.documento_identificacion,
                                    datos_cliente.nombre,
                                    datos_cliente.direccion,
                                    datos_cliente.ciudad,
                                    datos_cliente.departamento,
                                    datos_cliente.pais,
                                    datos_cliente.email,
                                    datos_cliente.sector};
    identificacion.ultimos_anuncios = al_ultima_version_anuncio;
    Construir_Actualizacion(mensaje, identidad_pc, identificacion);
    if (!Enviar_Peticion(mensaje, QStringLiteral("ERROR enviando identificación")) ||
        !Recibir_Respuesta(mensaje, QStringLiteral("ERROR esperando respuesta")))
        return;

    // A rejection or an unknown code marks the request as both delivered and rejected, while an
    // authorisation marks it delivered only when the identity matches.
    const tipo_cabecera_respuesta cabecera = Leer_Cabecera_Respuesta(mensaje);
    switch (cabecera.codigo_mensaje_servidor) {
    case _MENSAJE_DE_SERVIDOR_ACTUALIZACION_ALERTA_A_CLIENTE_ALERTA_PC__RECHAZO:
        // A version other than 1 is only logged here; the reply still counts as a rejection.
        if (cabecera.version_conexion != 1)
            Añadir_a_Memo(Texto_Error_Version(cabecera.version_conexion));
        FDatos.entregada_a_servidor = true;
        FDatos.rechazado = true;
        return;
    case _MENSAJE_DE_SERVIDOR_ACTUALIZACION_ALERTA_A_CLIENTE_ALERTA_PC__AUTORIZACION:
        if (cabecera.version_conexion != 1) {
            Añadir_a_Memo(Texto_Error_Version(cabecera.version_conexion));
            return;
        }
        // Con otra identidad el servidor sigue enviando; lo que no sea nuestro se salta.
        if (Identidad_Correcta(cabecera, identidad_pc))
            FDatos.entregada_a_servidor = true;
        break;
    default:
        Añadir_a_Memo(QStringLiteral("ERROR c.m. ") + N(cabecera.codigo_mensaje_servidor));
        FDatos.entregada_a_servidor = true;
        FDatos.rechazado = true;
        return;
    }
    // The receive loop also runs after an authorisation meant for another identity, because the
    // server keeps sending and foreign messages are skipped inside it.
    Bucle_Recepcion(mensaje);
    Añadir_a_Memo(QStringLiteral("Fin de conexión"));
}

// Each pass handles one server message. The loop ends on FIN_CONEXION, on a stop request, a failed
// receive, a version other than 1, an unknown code, or a failed update or ad.
void tipo_hilo_Actualizaciones_Alerta::Bucle_Recepcion(tipo_memory_stream &mensaje)
{
    while (!Terminated()) {
        if (!Recibir_Respuesta(mensaje, QString(), QStringLiteral("Recibido: ")))
            return;
        const tipo_cabecera_respuesta cabecera = Leer_Cabecera_Respuesta(mensaje);
        const qint32 version = cabecera.version_conexion;
        switch (cabecera.codigo_mensaje_servidor) {
        case _MENSAJE_DE_SERVIDOR_ACTUALIZACION_ALERTA_A_CLIENTE_ALERTA_PC__FIN_CONEXION:
            if (version != 1)
                Añadir_a_Memo(QStringLiteral("ERROR fin conexión v.c. ") + N(version));
            return;
        case _MENSAJE_DE_SERVIDOR_ACTUALIZACION_ALERTA_A_CLIENTE_ALERTA_PC__ACTUALIZACION: {
            if (version != 1) {
                Añadir_a_Memo(QStringLiteral("ERROR actualización v.c. ") + N(version));
                return;
            }
            if (!Identidad_Correcta(cabecera, identidad_pc))
                break;
            tipo_actualizacion_recibida actualizacion = Leer_Actualizacion_Recibida(mensaje);
            // The number is stored before the file is checked, so every later log line and the row
            // written by Nueva_Version use it.
            id_actualizacion_nueva = actualizacion.numero_actualizacion;
            if (actualizacion.fichero.tamano() == 0) {
                Añadir_a_Memo(QStringLiteral("ERROR fichero actualización ") +
                              N(actualizacion.fichero.tamano()));
                return;
            }
            if (!Instalar_Actualizacion(actualizacion.fichero))
                return;
            break;
        }
        case _MENSAJE_DE_SERVIDOR_ACTUALIZACION_ALERTA_A_CLIENTE_ALERTA_PC__ANUNCIO:
            if (version != 1) {
                Añadir_a_Memo(QStringLiteral("ERROR en anuncio v.c. ") + N(version));
                return;
            }
            if (!Identidad_Correcta(cabecera, identidad_pc))
                break;
            if (!Recibir_Anuncio(mensaje))
                return;
            break;
        default:
            Añadir_a_Memo(QStringLiteral("Mensaje inválido ") + N(cabecera.codigo_mensaje_servidor));
            return;
        }
    }
}

// El programa nuevo se instala solo entero y firmado por el editor; si algo falla, el
// programa en uso sigue en su sitio y no se reinicia nada.
bool tipo_hilo_Actualizaciones_Alerta::Instalar_Actualizacion(tipo_memory_stream &fichero_comprimido)
{
    // The steps run in order: decompress, verify the signature, then replace the program. Any
    // failure returns false, which ends the receive loop and leaves the running program in place.
    tipo_memory_stream firmado;
    switch (Descomprime_Stream(fichero_comprimido, firmado)) {
    case tipo_resultado_descompresion::correcto:
        break;
    case tipo_resultado_descompresion::datos_danados:
        qCWarning(log_hilos, "La actualización %d no se puede descomprimir", id_actualizacion_nueva);
        Añadir_a_Memo(QStringLiteral("ERROR fichero actualización dañado"));
        return false;
    case tipo_resultado_descompresion::demasiado_grande:
        qCWarning(log_hilos, "La actualización %d pasa del tamaño máximo al descomprimirla",
                  id_actualizacion_nueva);
        Añadir_a_Memo(QStringLiteral("ERROR fichero actualización demasiado grande"));
        return false;
    }
    QByteArray programa;
    const tipo_resultado_verificacion verificacion =
        Verificar_Programa(firmado.datos, clave_publica, programa);
    if (verificacion != tipo_resultado_verificacion::Correcta) {
        const QString motivo = Texto_Resultado_Verificacion(verificacion);
        qCWarning(log_hilos, "La actualización %d se rechaza: %s", id_actualizacion_nueva,
                  qPrintable(motivo));
        Añadir_a_Memo(QStringLiteral("ERROR fichero actualización rechazado: ") + motivo);
        return false;
    }
    const tipo_resultado_sustitucion sustitucion =
        Sustituir_Programa(FDatos.ruta_y_nombre_aplicacion, programa, QDateTime::currentDateTime());
    // The two failure kinds are kept apart: rechazada is logged as a rejected update, and
    // !correcta as a failed install.
    if (sustitucion.rechazada) {
        qCWarning(log_hilos, "La actualización %d se rechaza: %s", id_actualizacion_nueva,
                  qPrintable(sustitucion.error));
        Añadir_a_Memo(QStringLiteral("ERROR fichero actualización rechazado: ") + sustitucion.error);
        return false;
    }
    if (!sustitucion.correcta) {
        qCWarning(log_hilos, "La actualización %d no se ha instalado: %s", id_actualizacion_nueva,
                  qPrintable(sustitucion.error));
        Añadir_a_Memo(QStringLiteral("ERROR instalando actualización: ") + sustitucion.error);
        return false;
    }
    qCInfo(log_hilos, "Actualización %d instalada en %s; el programa anterior queda en %s",
           id_actualizacion_nueva, qPrintable(FDatos.ruta_y_nombre_aplicacion),
           qPrintable(sustitucion.ruta_apartada));
    // The version row is written only once the program file has actually been replaced.
    Ejecutar_en_Hilo_Principal([this] { Nueva_Version(); });
    tipo_memory_stream recibida;
    Construir_Solo_Cabecera(
        recibida, _MENSAJE_DE_CLIENTE_ALERTA_PC_A_SERVIDOR_ACTUALIZACION_ALERTA__ACTUALIZACION_RECIBIDA,
        identidad_pc);
    // A failed confirmation does not undo anything; the shortcut and the restart still go ahead,
    // and only the return value reports the failure.
    const bool confirmada =
        Enviar_Peticion(recibida, QStringLiteral("ERROR enviando confirmación de recepción"));
    Ejecutar_en_Hilo_Principal([this] { Acceso_Directo_Inicio(); });
    // El programa ya está cambiado: el reinicio se pide también si se ha pedido terminar.
    // El anterior vuelve a su sitio si la versión nueva no llega a arrancar.
    Aplicar_en_Hilo_Principal([apartado = sustitucion.ruta_apartada] {
        vg_configuracion_alerta_pc.reiniciar_alerta = true;
        vg_configuracion_alerta_pc.programa_apartado = apartado;
    });
    // False here ends the receive loop even though the new program is already installed.
    return confirmada;
}

// An empty or non-JPEG image ends the loop without saving anything. A valid ad is copied into the
// member anuncio because Guardar_Anuncio reads it from there.
bool tipo_hilo_Actualizaciones_Alerta::Recibir_Anuncio(tipo_memory_stream &mensaje)
{
    const tipo_anuncio_recibido recibido = Leer_Anuncio(mensaje);
    if (recibido.imagen.isEmpty()) {
        Añadir_a_Memo(QStringLiteral("ERROR en fichero anuncio ") + N(recibido.imagen.size()));
        return false;
    }
    if (QImage::fromData(recibido.imagen, "JPEG").isNull()) {
        qCWarning(log_hilos, "La imagen del anuncio %d (%lld bytes) no es un JPEG", recibido.id_anuncio,
                  static_cast<long long>(recibido.imagen.size()));
        Añadir_a_Memo(QStringLiteral("ERROR en fichero anuncio ") + N(recibido.imagen.size()) +
                      QStringLiteral(": no es una imagen JPEG"));
        return false;
    }
    // Resetting first clears any fields left over from the previous ad.
    anuncio = tipo_al_anuncios{};
    anuncio.id_anuncio = recibido.id_anuncio;
    anuncio.fecha_inicio_UTC = recibido.fecha_inicio_UTC;
    anuncio.fecha_fin_UTC = recibido.fecha_fin_UTC;
    anuncio.tipo = recibido.tipo;
    anuncio.numero_de_visionados = recibido.numero_de_visionados;
    anuncio.minutos_entre_visionados = recibido.minutos_entre_visionados;
    anuncio.http = recibido.http;
    anuncio.imagen = recibido.imagen;
    anuncio.activo = _ANUNCIO_ACTIVO__SI;
    Ejecutar_en_Hilo_Principal([this] { Guardar_Anuncio(); });
    // The image is released after saving, so the member does not hold its bytes until the next ad.
    anuncio.imagen.reset();

    tipo_memory_stream confirmacion;
    Construir_Solo_Cabecera(confirmacion,
                            _MENSAJE_DE_CLIENTE_ALERTA_PC_A_SERVIDOR_ACTUALIZACION_ALERTA__ANUNCIO_RECIBIDO,
                            identidad_pc);
    if (!Enviar_Peticion(confirmacion, QStringLiteral("ERROR enviando confirmación de recepción de anuncio")))
        return false;
    // The id is recorded only after the confirmation went out, and only for types 0 to
    // _NUMERO_DE_TIPOS_DE_ANUNCIO-1; an ad with any other type is still saved and confirmed.
    if (anuncio.tipo >= 0 && anuncio.tipo < _NUMERO_DE_TIPOS_DE_ANUNCIO)
        FDatos.id_anuncio_recibido[static_cast<std::size_t>(anuncio.tipo)] = anuncio.id_anuncio;
    return true;
}

// Sends the list request for countries or sectors through Peticion_Repartida, which hands each
// reply to the lambda below. The return value is resultado.conectado, so Execute closes the
// connection only when some address answered.
bool tipo_hilo_Actualizaciones_Alerta::Listado(tipo_memory_stream &mensaje)
{
    const bool paises = FDatos.tipo_de_solicitud == _TIPO_DE_SOLICITUD__PAISES;
    Construir_Solo_Cabecera(
        mensaje,
        paises
            ? _MENSAJE_DE_CLIENTE_ALERTA_PC_A_SERVIDOR_ACTUALIZACION_ALERTA__SOLICITUD_PAISES_Y_CIUDADES_CON_SERVICIO
            : _MENSAJE_DE_CLIENTE_ALERTA_PC_A_SERVIDOR_ACTUALIZACION_ALERTA__SOLICITUD_SECTORES,
        identidad_pc);
    const qint16 esperado =
        paises ? _MENSAJE_DE_SERVIDOR_ACTUALIZACION_ALERTA_A_CLIENTE_ALERTA_PC__PAISES_Y_CIUDADES_CON_SERVICIO
               : _MENSAJE_DE_SERVIDOR_ACTUALIZACION_ALERTA_A_CLIENTE_ALERTA_PC__SECTORES;
    // Una respuesta que no es la lista (otro código, otra versión, otra identidad) no vale: se
    // pregunta a la otra dirección. Si ninguna da la lista, la última que contestó dice si
    // el servidor la ha rechazado.
    const tipo_resultado_peticion resultado = Peticion_Repartida(
        direcciones, _PUERTO_EXTERNO__SERVIDOR_ACTUALIZACIONES, mensaje,
        QStringLiteral("ERROR enviando identificación solicitud"),
        QStringLiteral("ERROR esperando respuesta de solicitud"),
        [&](tipo_memory_stream &respuesta) {
            // Each reply rewrites the flags. A wrong code marks delivered and rejected for sectors
            // but changes nothing for countries; a right code marks delivered; a wrong version or
            // identity marks rejected; a full match clears rejected and takes the list.
            const tipo_cabecera_respuesta cabecera = Leer_Cabecera_Respuesta(respuesta);
            if (cabecera.codigo_mensaje_servidor != esperado) {
                Añadir_a_Memo(QStringLiteral("ERROR c.m. ") + N(cabecera.codigo_mensaje_servidor));
                // Solo la de sectores cuenta un código inesperado como respuesta rechazada.
                if (!paises)
                    FDatos.entregada_a_servidor = FDatos.rechazado = true;
                return false;
            }
            FDatos.entregada_a_servidor = true;
            if (cabecera.version_conexion != 1) {
                Añadir_a_Memo(Texto_Error_Version(cabecera.version_conexion));
                FDatos.rechazado = true;
                return false;
            }
            if (!Identidad_Correcta(cabecera, identidad_pc)) {
                FDatos.rechazado = true;
                return false;
            }
            FDatos.rechazado = false;
            Tomar_Listado(respuesta, paises);
            return true;
        },
        {});
    return resultado.conectado;
}

// Las listas se leen aquí y se ponen en el registro del proceso en el hilo del dueño.
void tipo_hilo_Actualizaciones_Alerta::Tomar_Listado(tipo_memory_stream &respuesta, bool paises)
{
    // The lists are parsed on this thread and captured by value, so vg_configuracion_alerta_pc is
    // written only inside the closures.
    if (paises) {
        QList<tipo_paises_con_servicio> lista_paises;
        QList<tipo_ciudades_con_servicio> lista_ciudades;
        Leer_Paises_y_Ciudades(respuesta, lista_paises, lista_ciudades);
        Aplicar_en_Hilo_Principal([lista_paises, lista_ciudades] {
            vg_configuracion_alerta_pc.vector_paises_con_servicio = lista_paises;
            vg_configuracion_alerta_pc.vector_ciudades_con_servicio = lista_ciudades;
        });
    } else {
        QList<tipo_sectores_recibidos> lista_sectores;
        Leer_Sectores(respuesta, lista_sectores);
        Aplicar_en_Hilo_Principal(
            [lista_sectores] { vg_configuracion_alerta_pc.vector_sectores_recibidos = lista_sectores; });
    }
}

// Gets the id of the latest stored ad for each type from 0 to _NUMERO_DE_TIPOS_DE_ANUNCIO-1.
void tipo_hilo_Actualizaciones_Alerta::Ultimos_Anuncios()
{
    for (int tipo = 0; tipo < _NUMERO_DE_TIPOS_DE_ANUNCIO; ++tipo)
        al_ultima_version_anuncio[static_cast<std::size_t>(tipo)] =
            consultas.Consulta_T_AL_Anuncios_Ultimo_Anuncio(static_cast<std::int16_t>(tipo)).id_anuncio;
}

void tipo_hilo_Actualizaciones_Alerta::Nueva_Version()
{
    tipo_al_versiones ultima;
    const tipo_lectura lectura = consultas.Consulta_T_AL_Versiones_Ultima(ultima);
    // With no earlier row (tipo_lectura other than fila) the new row gets BBDD 0, but a failed
    // read skips the insert entirely.
    if (lectura == tipo_lectura::fallida) {
        // Una fila con la versión del esquema equivocada haría repetir sus conversiones.
        qCWarning(log_hilos, "No se ha podido leer la última versión; no se guarda la fila de la versión %d",
                  id_actualizacion_nueva);
        return;
    }
    const qint64 ahora = QDateTime::currentSecsSinceEpoch();
    const bool hay_ultima = lectura == tipo_lectura::fila;
    tipo_al_versiones nueva;
    nueva.id_version = 0; // la numera el generador
    nueva.BBDD = hay_ultima ? ultima.BBDD : 0;
    nueva.ejecutable = id_actualizacion_nueva;
    // Keeps timestamps rising: a last row at 1000 with now also 1000 gives 1001, while a last row
    // at 900 gives now.
    nueva.fecha_hora_UTC = hay_ultima && ultima.fecha_hora_UTC >= ahora ? ultima.fecha_hora_UTC + 1 : ahora;
    if (!consultas.Insertar_T_AL_Versiones(nueva, true))
        qCWarning(log_hilos, "No se ha podido guardar la fila de la versión %d", id_actualizacion_nueva);
}

void tipo_hilo_Actualizaciones_Alerta::Acceso_Directo_Inicio()
{
    // The check uses the complete base name plus ".desktop", so a name like "alerta.lnk" is looked
    // for as "alerta.desktop". The path is built by plain concatenation, which expects the folder
    // to end in a separator.
    const QString carpeta = Camino_Inicio();
    const QString nombre = QString::fromLatin1(_NOMBRE_ACCESO_DIRECTO_INICIO);
    if (QFileInfo::exists(carpeta + QFileInfo(nombre).completeBaseName() + QStringLiteral(".desktop")))
        return;
    const QFileInfo programa(FDatos.ruta_y_nombre_aplicacion);
    // Como la de la instalación: por el servicio de usuario cuando lo hay.
    if (!Crear_Acceso_Directo(programa.absoluteFilePath(), QStringLiteral("--sesion"),
                              programa.absolutePath() + QLatin1Char('/'), nombre, carpeta))
        qCWarning(log_hilos, "No se ha podido crear el acceso directo de inicio en %s", qPrintable(carpeta));
}

// A failed insert is only logged; the ad has already been validated and is still confirmed to the
// server.
void tipo_hilo_Actualizaciones_Alerta::Guardar_Anuncio()
{
    if (!consultas.Insertar_T_AL_Anuncios(anuncio, true))
        qCWarning(log_hilos, "No se ha podido guardar el anuncio %d", anuncio.id_anuncio);
}
