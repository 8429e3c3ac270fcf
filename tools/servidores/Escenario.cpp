/*
 * Reads a JSON scenario file into a tipo_escenario. Leer_Escenario opens and parses the file, then
 * passes each top-level section to a helper (Alertas, Registro, Actualizaciones, Fallos) that
 * fills the scenario in place. Every helper rejects unknown keys and wrongly typed values by
 * throwing tipo_error_escenario through Fallar. Leer_Escenario catches that error and turns it
 * into the error text, so one bad value aborts the whole read. Absent keys keep the defaults the
 * structs already hold, and files named in "actualizaciones" are read relative to the scenario's
 * folder.
 */
#include "Escenario.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <stdexcept>

namespace {

// Errores de lectura del escenario; se convierten en el texto de error de Leer_Escenario.
struct tipo_error_escenario : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Fallar never returns, so every helper below can fill its destination on the line after a check,
// knowing a bad value has already left through the exception.
[[noreturn]] void Fallar(const QString &texto)
{
    throw tipo_error_escenario(texto.toStdString());
}

// Only extra keys are caught; missing keys pass and keep their defaults. `donde` only shapes the
// message: {"acepta":1,"x":2} under mobile 600 gives "clave desconocida "x" en el móvil 600".
void Comprobar_Claves(const QJsonObject &objeto, const QStringList &admitidas, const QString &donde)
{
    for (const QString &clave : objeto.keys())
        if (!admitidas.contains(clave))
            Fallar(QStringLiteral("clave desconocida \"%1\" en %2").arg(clave, donde));
}

// An absent value gives an empty object, so a missing section reads as all defaults. A JSON null
// or any non-object value fails instead.
QJsonObject Objeto(const QJsonValue &valor, const QString &donde)
{
    if (valor.isUndefined())
        return {};
    if (!valor.isObject())
        Fallar(QStringLiteral("%1 debe ser un objeto").arg(donde));
    return valor.toObject();
}

// Same rule as Objeto: an absent list is empty and the caller's loop does nothing, while null or a
// non-array fails.
QJsonArray Lista(const QJsonValue &valor, const QString &donde)
{
    if (valor.isUndefined())
        return {};
    if (!valor.isArray())
        Fallar(QStringLiteral("%1 debe ser una lista").arg(donde));
    return valor.toArray();
}

// An absent key leaves `destino` untouched, so callers set the default before the call. JSON
// numbers arrive as double and static_cast truncates toward zero for integer targets: 2.7 read
// into a qint16 becomes 2.
template <typename T> void Numero(const QJsonObject &objeto, const char *clave, T &destino)
{
    const QJsonValue valor = objeto.value(QLatin1String(clave));
    if (valor.isUndefined())
        return;
    if (!valor.isDouble())
        Fallar(QStringLiteral("\"%1\" debe ser un número").arg(QLatin1String(clave)));
    destino = static_cast<T>(valor.toDouble());
}

// Same contract as Numero for strings: absent keeps the old value, and a number or bool where text
// is expected fails.
void Texto(const QJsonObject &objeto, const char *clave, QString &destino)
{
    const QJsonValue valor = objeto.value(QLatin1String(clave));
    if (valor.isUndefined())
        return;
    if (!valor.isString())
        Fallar(QStringLiteral("\"%1\" debe ser un texto").arg(QLatin1String(clave)));
    destino = valor.toString();
}

// Only JSON true or false is accepted; 0 or 1 is rejected as not logical.
void Logico(const QJsonObject &objeto, const char *clave, bool &destino)
{
    const QJsonValue valor = objeto.value(QLatin1String(clave));
    if (valor.isUndefined())
        return;
    if (!valor.isBool())
        Fallar(QStringLiteral("\"%1\" debe ser true o false").arg(QLatin1String(clave)));
    destino = valor.toBool();
}

// absoluteFilePath leaves an absolute `ruta` unchanged and resolves a relative one against the
// scenario folder. The whole file is loaded into memory now, so an unreadable file fails the
// scenario load rather than a later send.
QByteArray Fichero(const QDir &carpeta, const QString &ruta)
{
    QFile fichero(carpeta.absoluteFilePath(ruta));
    if (!fichero.open(QIODevice::ReadOnly))
        Fallar(QStringLiteral("no se puede leer el fichero %1").arg(fichero.fileName()));
    return fichero.readAll();
}

// Steps keep the order written. A step with neither key keeps the struct defaults, PENDIENTE_AVISO
// at 0 seconds.
QList<tipo_paso_entrega> Entregas(const QJsonValue &valor)
{
    QList<tipo_paso_entrega> pasos;
    for (const QJsonValue paso : Lista(valor, QStringLiteral("\"entregas\""))) {
        const QJsonObject objeto = Objeto(paso, QStringLiteral("cada paso de \"entregas\""));
        Comprobar_Claves(objeto, {QStringLiteral("estado"), QStringLiteral("segundos")},
                         QStringLiteral("entregas"));
        tipo_paso_entrega nuevo;
        Numero(objeto, "estado", nuevo.estado);
        Numero(objeto, "segundos", nuevo.segundos);
        pasos << nuevo;
    }
    return pasos;
}

// A listed mobile starts from "accepts alerts, notified at 0 s", not from the struct defaults
// (NO_EXISTE). So a mobile written as {} accepts alerts and is notified immediately.
tipo_movil_escenario Movil(const QJsonValue &valor, const QString &numero)
{
    const QJsonObject objeto = Objeto(valor, QStringLiteral("el móvil %1").arg(numero));
    Comprobar_Claves(objeto, {QStringLiteral("acepta"), QStringLiteral("entregas")},
                     QStringLiteral("el móvil %1").arg(numero));
    tipo_movil_escenario movil{_CLIENTE_MOVIL__ACEPTA_ALERTAS, {{_ESTADO_LDALERTA__AVISADO, 0}}};
    Numero(objeto, "acepta", movil.acepta);
    // The contains check is needed because Entregas on an absent key returns an empty list, which
    // would wipe the default step. An explicit [] does empty it, and Estado_Entrega then always
    // answers PENDIENTE_AVISO.
    if (objeto.contains(QStringLiteral("entregas")))
        movil.entregas = Entregas(objeto.value(QStringLiteral("entregas")));
    return movil;
}

// Mobiles are keyed by the number text exactly as written in the JSON. "movil_desconocido"
// replaces the scenario's default (NO_EXISTE, MOVIL_NO_REGISTRADO) only when present.
void Alertas(const QJsonObject &objeto, tipo_escenario &escenario)
{
    Comprobar_Claves(
        objeto,
        {QStringLiteral("moviles"), QStringLiteral("movil_desconocido"), QStringLiteral("rechazar_fecha")},
        QStringLiteral("\"alertas\""));
    const QJsonObject moviles =
        Objeto(objeto.value(QStringLiteral("moviles")), QStringLiteral("\"moviles\""));
    for (auto i = moviles.begin(); i != moviles.end(); ++i)
        escenario.moviles.insert(i.key(), Movil(i.value(), i.key()));
    // "desconocido" is only the label used in error messages for this entry.
    if (objeto.contains(QStringLiteral("movil_desconocido")))
        escenario.movil_desconocido =
            Movil(objeto.value(QStringLiteral("movil_desconocido")), QStringLiteral("desconocido"));
    Logico(objeto, "rechazar_fecha", escenario.rechazar_fecha);
}

// Every field is an optional string; an absent one keeps whatever `datos` already held.
void Datos_Cliente(const QJsonObject &objeto, tipo_datos_cliente_mensaje &datos)
{
    Comprobar_Claves(objeto,
                     {QStringLiteral("documento_identificacion"), QStringLiteral("nombre"),
                      QStringLiteral("direccion"), QStringLiteral("ciudad"), QStringLiteral("departamento"),
                      QStringLiteral("pais"), QStringLiteral("email"), QStringLiteral("sector")},
                     QStringLiteral("\"datos_cliente\""));
    Texto(objeto, "documento_identificacion", datos.documento_identificacion);
    Texto(objeto, "nombre", datos.nombre);
    Texto(objeto, "direccion", datos.direccion);
    Texto(objeto, "ciudad", datos.ciudad);
    Texto(objeto, "departamento", datos.departamento);
    Texto(objeto, "pais", datos.pais);
    Texto(objeto, "email", datos.email);
    Texto(objeto, "sector", datos.sector);
}

void Registro(const QJsonObject &objeto, tipo_registro_escenario &registro)
{
    Comprobar_Claves(objeto,
                     {QStringLiteral("rechazar"), QStringLiteral("motivo"),
                      QStringLiteral("tipo_de_registro"), QStringLiteral("permisos"),
                      QStringLiteral("datos_cliente"), QStringLiteral("fecha_servicio"),
                      QStringLiteral("id_alerta_maximo_enviado")},
                     QStringLiteral("\"registro\""));
    Logico(objeto, "rechazar", registro.rechazar);
    Numero(objeto, "motivo", registro.motivo);
    tipo_movil_registrado &respuesta = registro.respuesta;
    // Set before Numero so it stays as the default when "tipo_de_registro" is absent.
    respuesta.tipo_de_registro = _TIPO_REGISTRO__PRIMER_REGISTRO;
    Numero(objeto, "tipo_de_registro", respuesta.tipo_de_registro);
    // "permisos" is a count, not a list. With 3, the loop builds permissions 1, 2 and 3 named
    // "permiso 1" to "permiso 3". With 0 or a negative count, the loop builds none.
    int permisos = 0;
    Numero(objeto, "permisos", permisos);
    for (int i = 1; i <= permisos; ++i)
        respuesta.permisos << tipo_permiso_movil{i, QStringLiteral("permiso %1").arg(i), 1, QString(),
                                                 QString()};
    // Derived from the list just built, so the count sent can never disagree with the entries.
    respuesta.numero_permisos = static_cast<qint16>(respuesta.permisos.size());
    // An absent "datos_cliente" becomes an empty object, and every field keeps its default.
    Datos_Cliente(Objeto(objeto.value(QStringLiteral("datos_cliente")), QStringLiteral("\"datos_cliente\"")),
                  respuesta.datos_cliente);
    Numero(objeto, "fecha_servicio", respuesta.fecha_servicio);
    Numero(objeto, "id_alerta_maximo_enviado", respuesta.id_alerta_maximo_enviado);
}

// Programs and images are read from disk here, once, relative to `carpeta`. A missing "fichero" or
// "imagen" leaves the bytes empty. The five lists are appended in file order, and that order is
// the order in which they are later sent.
void Actualizaciones(const QJsonObject &objeto, const QDir &carpeta, tipo_escenario &escenario)
{
    Comprobar_Claves(objeto,
                     {QStringLiteral("rechazar"), QStringLiteral("programas"), QStringLiteral("anuncios"),
                      QStringLiteral("sectores"), QStringLiteral("paises"), QStringLiteral("ciudades")},
                     QStringLiteral("\"actualizaciones\""));
    Logico(objeto, "rechazar", escenario.rechazar_actualizacion);
    for (const QJsonValue valor :
         Lista(objeto.value(QStringLiteral("programas")), QStringLiteral("\"programas\""))) {
        const QJsonObject programa = Objeto(valor, QStringLiteral("cada programa"));
        Comprobar_Claves(programa,
                         {QStringLiteral("numero"), QStringLiteral("fichero"), QStringLiteral("una_vez")},
                         QStringLiteral("\"programas\""));
        tipo_actualizacion_escenario nuevo;
        Numero(programa, "numero", nuevo.numero);
        QString ruta;
        Texto(programa, "fichero", ruta);
        // An empty path is treated as "no file", so the program entry is kept with empty bytes.
        if (!ruta.isEmpty())
            nuevo.fichero = Fichero(carpeta, ruta);
        Logico(programa, "una_vez", nuevo.una_vez);
        escenario.actualizaciones << nuevo;
    }
    for (const QJsonValue valor :
         Lista(objeto.value(QStringLiteral("anuncios")), QStringLiteral("\"anuncios\""))) {
        const QJsonObject anuncio = Objeto(valor, QStringLiteral("cada anuncio"));
        Comprobar_Claves(anuncio,
                         {QStringLiteral("id_anuncio"), QStringLiteral("fecha_inicio_UTC"),
                          QStringLiteral("fecha_fin_UTC"), QStringLiteral("tipo"),
                          QStringLiteral("numero_de_visionados"), QStringLiteral("minutos_entre_visionados"),
                          QStringLiteral("http"), QStringLiteral("imagen")},
                         QStringLiteral("\"anuncios\""));
        tipo_anuncio_recibido nuevo;
        Numero(anuncio, "id_anuncio", nuevo.id_anuncio);
        Numero(anuncio, "fecha_inicio_UTC", nuevo.fecha_inicio_UTC);
        Numero(anuncio, "fecha_fin_UTC", nuevo.fecha_fin_UTC);
        Numero(anuncio, "tipo", nuevo.tipo);
        Numero(anuncio, "numero_de_visionados", nuevo.numero_de_visionados);
        Numero(anuncio, "minutos_entre_visionados", nuevo.minutos_entre_visionados);
        Texto(anuncio, "http", nuevo.http);
        QString imagen;
        Texto(anuncio, "imagen", imagen);
        if (!imagen.isEmpty())
            nuevo.imagen = Fichero(carpeta, imagen);
        // The length always comes from the bytes actually read, so it is 0 for an ad without an
        // image.
        nuevo.longitud_imagen = static_cast<qint32>(nuevo.imagen.size());
        escenario.anuncios << nuevo;
    }
    // Unlike the sections above, sectors, countries and cities skip Comprobar_Claves, so unknown
    // keys there pass silently. `<<` appends after the default element that tipo_escenario puts
    // first in these lists, so the first sector read lands at index 1.
    for (const QJsonValue valor :
         Lista(objeto.value(QStringLiteral("sectores")), QStringLiteral("\"sectores\""))) {
        const QJsonObject sector = Objeto(valor, QStringLiteral("cada sector"));
        tipo_sector_en_mensaje nuevo;
        Numero(sector, "id_sector", nuevo.id_sector);
        Texto(sector, "nombre", nuevo.nombre);
        escenario.sectores << nuevo;
    }
    for (const QJsonValue valor :
         Lista(objeto.value(QStringLiteral("paises")), QStringLiteral("\"paises\""))) {
        const QJsonObject pais = Objeto(valor, QStringLiteral("cada país"));
        tipo_pais_en_mensaje nuevo;
        Texto(pais, "nombre", nuevo.nombre);
        Numero(pais, "codigo_internacional", nuevo.codigo_internacional);
        Numero(pais, "cifras_de_moviles", nuevo.cifras_de_moviles);
        Numero(pais, "inicio1_moviles", nuevo.inicio1_moviles);
        Numero(pais, "inicio2_moviles", nuevo.inicio2_moviles);
        escenario.paises << nuevo;
    }
    for (const QJsonValue valor :
         Lista(objeto.value(QStringLiteral("ciudades")), QStringLiteral("\"ciudades\""))) {
        const QJsonObject ciudad = Objeto(valor, QStringLiteral("cada ciudad"));
        tipo_ciudad_en_mensaje nuevo;
        Texto(ciudad, "pais", nuevo.pais);
        Numero(ciudad, "id_movil", nuevo.id_movil);
        Texto(ciudad, "nombre", nuevo.nombre);
        Texto(ciudad, "texto", nuevo.texto);
        Texto(ciudad, "numero", nuevo.numero);
        escenario.ciudades << nuevo;
    }
}

// The map is built once, on the first call. Its keys match the names Nombre gives back in the
// servers' log, so every fault must name one of these classes.
tipo_clase_fallo Clase_Fallo(const QString &nombre)
{
    static const QMap<QString, tipo_clase_fallo> clases{
        {QStringLiteral("sin_respuesta"), tipo_clase_fallo::sin_respuesta},
        {QStringLiteral("retraso"), tipo_clase_fallo::retraso},
        {QStringLiteral("corte_a_media_trama"), tipo_clase_fallo::corte_a_media_trama},
        {QStringLiteral("parada_a_media_trama"), tipo_clase_fallo::parada_a_media_trama},
        {QStringLiteral("identidad_erronea"), tipo_clase_fallo::identidad_erronea},
        {QStringLiteral("version_erronea"), tipo_clase_fallo::version_erronea},
        {QStringLiteral("bytes_aleatorios"), tipo_clase_fallo::bytes_aleatorios},
        {QStringLiteral("un_byte_por_segundo"), tipo_clase_fallo::un_byte_por_segundo},
        {QStringLiteral("rechazo"), tipo_clase_fallo::rechazo},
        {QStringLiteral("descarte"), tipo_clase_fallo::descarte},
    };
    // An unknown name, including a fault that has no "fallo" key at all, fails the whole scenario.
    if (!clases.contains(nombre))
        Fallar(QStringLiteral("fallo desconocido \"%1\"").arg(nombre));
    return clases.value(nombre);
}

// Faults keep their file order, and the servers later take the first one that matches a request.
// Values not given keep the struct defaults: segundos 0, bytes 64, veces -1.
void Fallos(const QJsonArray &lista, tipo_escenario &escenario)
{
    for (const QJsonValue valor : lista) {
        const QJsonObject objeto = Objeto(valor, QStringLiteral("cada fallo"));
        Comprobar_Claves(objeto,
                         {QStringLiteral("servicio"), QStringLiteral("codigo"), QStringLiteral("fallo"),
                          QStringLiteral("segundos"), QStringLiteral("version"), QStringLiteral("bytes"),
                          QStringLiteral("veces")},
                         QStringLiteral("\"fallos\""));
        tipo_fallo_escenario fallo;
        Texto(objeto, "servicio", fallo.servicio);
        // The check runs after Texto, so a fault without "servicio" is rejected here as well.
        if (!QStringList{QStringLiteral("alertas"), QStringLiteral("registro"),
                         QStringLiteral("actualizaciones")}
                 .contains(fallo.servicio))
            Fallar(QStringLiteral("servicio desconocido \"%1\" en \"fallos\"").arg(fallo.servicio));
        Numero(objeto, "codigo", fallo.codigo);
        QString clase;
        Texto(objeto, "fallo", clase);
        fallo.clase = Clase_Fallo(clase);
        Numero(objeto, "segundos", fallo.segundos);
        Numero(objeto, "version", fallo.version);
        Numero(objeto, "bytes", fallo.bytes);
        Numero(objeto, "veces", fallo.veces);
        escenario.fallos << fallo;
    }
}

} // namespace

// There are three failure paths: the file cannot be opened, it is not a JSON object, or its
// content is rejected. `error` is written only on failure, and the return value is empty in those
// cases. "comentario" is accepted but never read.
std::optional<tipo_escenario> Leer_Escenario(const QString &fichero, QString &error)
{
    QFile entrada(fichero);
    if (!entrada.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("no se puede abrir %1").arg(fichero);
        return std::nullopt;
    }
    QJsonParseError analisis{};
    const QJsonDocument documento = QJsonDocument::fromJson(entrada.readAll(), &analisis);
    // A file that parses as a JSON array is valid JSON but not an object, and is rejected here
    // too.
    if (analisis.error != QJsonParseError::NoError || !documento.isObject()) {
        error = QStringLiteral("%1 no es un objeto JSON válido: %2 (posición %3)")
                    .arg(fichero, analisis.errorString())
                    .arg(analisis.offset);
        return std::nullopt;
    }
    const QJsonObject raiz = documento.object();
    tipo_escenario escenario;
    // The sections are read in a fixed order, so when several are wrong only the first error found
    // is reported.
    try {
        Comprobar_Claves(raiz,
                         {QStringLiteral("cliente"), QStringLiteral("alertas"), QStringLiteral("registro"),
                          QStringLiteral("actualizaciones"), QStringLiteral("fallos"),
                          QStringLiteral("comentario")},
                         QStringLiteral("el escenario"));
        const QJsonObject cliente =
            Objeto(raiz.value(QStringLiteral("cliente")), QStringLiteral("\"cliente\""));
        // All three "cliente" keys are optional; without "numero_nacional" the servers accept any
        // client identity.
        Comprobar_Claves(cliente,
                         {QStringLiteral("numero_nacional"), QStringLiteral("numero_completo"),
                          QStringLiteral("id_cliente")},
                         QStringLiteral("\"cliente\""));
        Texto(cliente, "numero_nacional", escenario.cliente.numero_nacional);
        Texto(cliente, "numero_completo", escenario.cliente.numero_completo);
        Numero(cliente, "id_cliente", escenario.cliente.id_cliente);
        Alertas(Objeto(raiz.value(QStringLiteral("alertas")), QStringLiteral("\"alertas\"")), escenario);
        Registro(Objeto(raiz.value(QStringLiteral("registro")), QStringLiteral("\"registro\"")),
                 escenario.registro);
        // The scenario's own folder is the base for the relative file paths in this section.
        Actualizaciones(
            Objeto(raiz.value(QStringLiteral("actualizaciones")), QStringLiteral("\"actualizaciones\"")),
            QFileInfo(fichero).absoluteDir(), escenario);
        Fallos(Lista(raiz.value(QStringLiteral("fallos")), QStringLiteral("\"fallos\"")), escenario);
    } catch (const tipo_error_escenario &fallo) {
        // Every content error is prefixed with the file name, for example "esc.json: \"motivo\"
        // debe ser un número".
        error = QStringLiteral("%1: %2").arg(fichero, QString::fromStdString(fallo.what()));
        return std::nullopt;
    }
    return escenario;
}

// The result is the step with the largest start time that is not later than `segundos`. Because of
// >=, a later step in the list with an equal start time wins. With steps {AVISADO, 0} and {X, 30},
// 10 s gives AVISADO and 45 s gives X. Steps with negative times can never beat the initial 0, and
// the initial PENDIENTE_AVISO is returned when no step has started yet.
tipo_paso_entrega Estado_Entrega(const tipo_movil_escenario &movil, double segundos)
{
    tipo_paso_entrega actual{_ESTADO_LDALERTA__PENDIENTE_AVISO, 0};
    for (const tipo_paso_entrega &paso : movil.entregas)
        if (paso.segundos <= segundos && paso.segundos >= actual.segundos)
            actual = paso;
    return actual;
}
