#include "Gestion_de_Bases_de_Datos.h"

#include "Gestion_de_Cadenas_BBDD.h"
#include "Gestion_de_Cifrado_Roreroro.h"
#include "Vigilante_BD.h"

#include "Registro_Diagnostico.h"
#include "Servidor_Firebird.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QThread>
#include <QTime>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include <ibase.h>

namespace {

const QString _FORMATO_FECHA = QStringLiteral("dd/MM/yyyy");
const QString _FORMATO_HORA = QStringLiteral("hh:mm:ss");
const QString _FORMATO_FECHA_HORA = QStringLiteral("dd/MM/yyyy hh:mm:ss");

bool Es_Texto(std::uint8_t tipo)
{
    return tipo == _CAMPO_STRING || tipo == _CAMPO_MEMO || tipo == _CAMPO_FECHA ||
           tipo == _CAMPO_FECHA_HORA || tipo == _CAMPO_HORA;
}

bool Es_Objeto(std::uint8_t tipo)
{
    return tipo == _CAMPO_STREAM || tipo == _CAMPO_BITMAP || tipo == _CAMPO_JPEG;
}

// Valor entero del miembro, sea cual sea su ancho.
std::optional<std::int64_t> Entero(const tipo_referencia_campo &campo)
{
    if (auto p = std::get_if<std::int16_t *>(&campo))
        return **p;
    if (auto p = std::get_if<std::int32_t *>(&campo))
        return **p;
    if (auto p = std::get_if<std::int64_t *>(&campo))
        return **p;
    return std::nullopt;
}

void Poner_Entero(const tipo_referencia_campo &campo, std::int64_t valor)
{
    if (auto p = std::get_if<std::int16_t *>(&campo))
        **p = static_cast<std::int16_t>(valor);
    else if (auto p = std::get_if<std::int32_t *>(&campo))
        **p = static_cast<std::int32_t>(valor);
    else if (auto p = std::get_if<std::int64_t *>(&campo))
        **p = valor;
}

QString *Texto(const tipo_referencia_campo &campo)
{
    auto p = std::get_if<QString *>(&campo);
    return p ? *p : nullptr;
}

tipo_objeto_binario *Objeto(const tipo_referencia_campo &campo)
{
    auto p = std::get_if<tipo_objeto_binario *>(&campo);
    return p ? *p : nullptr;
}

// El texto que se guarda en una columna de cadena: cortado a su longitud declarada.
QString Texto_Para_Columna(const tipo_campos &campo, const QString &texto)
{
    if (campo.tipo == _CAMPO_STRING && campo.longitud_string > 0)
        return Cortar_a_Caracteres(texto, campo.longitud_string);
    return texto;
}

// Bytes leídos como unidades UTF-16 little-endian; un byte suelto al final va solo.
QString Bytes_como_UTF16(const QByteArray &bytes)
{
    QString texto;
    for (qsizetype i = 0; i < bytes.size(); i += 2) {
        const auto bajo = static_cast<unsigned char>(bytes[i]);
        const auto alto = i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) : 0;
        texto += QChar(static_cast<char16_t>(bajo | alto << 8));
    }
    return texto;
}

// Valor de una columna clave en el WHERE, como parámetro; sin valor si el texto no sirve
// para la clase de la columna (una clave entera que no es un número no encuentra fila).
std::optional<QVariant> Valor_Clave(const tipo_campos &campo, const QString &texto)
{
    switch (campo.tipo) {
    case _CAMPO_INTEGER: {
        bool correcto = false;
        const qlonglong numero = texto.trimmed().toLongLong(&correcto);
        if (!correcto)
            return std::nullopt;
        return QVariant(numero);
    }
    case _CAMPO_DOUBLE:
        return QVariant(Convertir_Numero_DB(texto).toDouble());
    case _CAMPO_FECHA:
        return QVariant(QDate::fromString(texto, _FORMATO_FECHA));
    case _CAMPO_FECHA_HORA:
        return QVariant(QDateTime::fromString(texto, _FORMATO_FECHA_HORA));
    case _CAMPO_HORA:
        return QVariant(QTime::fromString(texto, _FORMATO_HORA));
    default:
        return QVariant(texto);
    }
}

// "WHERE c1=? AND c2=?" con sus valores; false si alguna clave no sirve.
bool Condicion_Clave(const tipo_tablas &tabla, const tipo_clave &clave, QString &sql, QVariantList &valores)
{
    for (int j = 1; j <= tabla.numero_campos_indice; ++j) {
        const auto valor = Valor_Clave(tabla.campos[j], clave[j]);
        if (!valor)
            return false;
        sql += (j == 1 ? QLatin1String(" WHERE ") : QLatin1String(" AND ")) + tabla.campos[j].nombre +
               QLatin1String("=?");
        valores << *valor;
    }
    return true;
}

QString Descripcion_Error(const QSqlError &error)
{
    QString texto = error.databaseText().trimmed();
    if (texto.isEmpty())
        texto = error.text().trimmed();
    return texto.simplified();
}

// El motor embebido abre el fichero en exclusiva: mientras otro proceso lo tiene, la apertura
// falla al bloquearlo ("I/O error during "lock" operation ... Database already opened with
// engine instance, incompatible with current"). El controlador solo da el texto del motor.
bool Error_Base_en_Uso(const QSqlError &error)
{
    const QString texto = error.databaseText();
    return texto.contains(QLatin1String("already opened with engine instance")) ||
           texto.contains(QLatin1String("during \"lock\" operation"));
}

} // namespace

// ---------------------------------------------------------------- conexión

// ---------------------------------------------------------------- sentencias del motor

QString Texto_Estado_Motor(const std::intptr_t *estado)
{
    QStringList lineas;
    char texto[512];
    const ISC_STATUS *p = estado;
    while (fb_interpret(texto, sizeof texto, &p) > 0)
        lineas << QString::fromUtf8(texto).trimmed();
    return lineas.join(QLatin1String(" - "));
}

// Una sentencia preparada con la API del motor y los parámetros que describe (fuera del espacio
// anónimo, como tipo_sentencias_motor, que la guarda).
struct tipo_sentencia_motor {
    isc_stmt_handle asa = 0;
    std::unique_ptr<XSQLDA, decltype(&std::free)> parametros{nullptr, &std::free};
    // Memoria de cada parámetro, alineada para un entero de 64 bits, y su indicador de nulo.
    std::vector<std::vector<std::int64_t>> datos;
    std::vector<short> nulos;
};

namespace {

XSQLDA *Nuevo_XSQLDA(short numero)
{
    auto *xsqlda = static_cast<XSQLDA *>(std::calloc(1, XSQLDA_LENGTH(numero)));
    if (xsqlda) {
        xsqlda->version = SQLDA_VERSION1;
        xsqlda->sqln = numero;
    }
    return xsqlda;
}

// Pone el valor en el parámetro tal como lo guardaría la capa de Qt; false si la columna no es
// entera o de texto, o el valor no cabe.
bool Poner_Parametro(XSQLVAR &var, const QVariant &valor)
{
    if (var.sqlind)
        *var.sqlind = 0;
    // Un entero sin escala del tamaño de la columna, si el valor cabe en él.
    const auto entero = [&var, &valor](auto numero) {
        bool correcto = false;
        const qlonglong leido = valor.toLongLong(&correcto);
        numero = static_cast<decltype(numero)>(leido);
        if (!correcto || static_cast<qlonglong>(numero) != leido || var.sqlscale != 0 ||
            var.sqllen != sizeof numero)
            return false;
        std::memcpy(var.sqldata, &numero, sizeof numero);
        return true;
    };
    switch (var.sqltype & ~1) {
    case SQL_SHORT:
        return entero(ISC_SHORT{});
    case SQL_LONG:
        return entero(ISC_LONG{});
    case SQL_INT64:
        return entero(ISC_INT64{});
    case SQL_VARYING: {
        // La conexión es UTF8: el texto va en UTF-8, tras su longitud en bytes.
        const QByteArray texto = valor.toString().toUtf8();
        if (texto.size() > var.sqllen)
            return false;
        const auto longitud = static_cast<ISC_USHORT>(texto.size());
        std::memcpy(var.sqldata, &longitud, sizeof longitud);
        std::memcpy(var.sqldata + sizeof longitud, texto.constData(), std::size_t(texto.size()));
        return true;
    }
    case SQL_TEXT: {
        const QByteArray texto = valor.toString().toUtf8();
        if (texto.size() > var.sqllen)
            return false;
        std::memcpy(var.sqldata, texto.constData(), std::size_t(texto.size()));
        std::memset(var.sqldata + texto.size(), ' ', std::size_t(var.sqllen - texto.size()));
        return true;
    }
    default:
        return false;
    }
}

} // namespace

struct tipo_sentencias_motor {
    // La conexión del motor sobre la que se prepararon, y su apertura.
    isc_db_handle base = 0;
    std::uint64_t apertura = 0;
    QHash<QString, std::shared_ptr<tipo_sentencia_motor>> preparadas;
    // La transacción ya empezada en que irá la próxima escritura: empezar una escribe la página
    // de cabecera de la base, y así esa escritura no espera a la siguiente alerta. No ha hecho
    // nada; se deshace al soltar las sentencias.
    isc_tr_handle empezada = 0;

    ~tipo_sentencias_motor() { Soltar(); }

    void Soltar()
    {
        if (empezada) {
            ISC_STATUS_ARRAY estado;
            isc_rollback_transaction(estado, &empezada);
            empezada = 0;
        }
        for (const std::shared_ptr<tipo_sentencia_motor> &sentencia : std::as_const(preparadas)) {
            ISC_STATUS_ARRAY estado;
            if (sentencia->asa)
                isc_dsql_free_statement(estado, &sentencia->asa, DSQL_drop);
        }
        preparadas.clear();
        base = 0;
        apertura = 0;
    }

    // La sentencia preparada para ese texto; la prepara la primera vez, en la transacción dada.
    std::shared_ptr<tipo_sentencia_motor> Preparada(const QString &sql, isc_tr_handle &transaccion,
                                                    ISC_STATUS *estado)
    {
        if (const auto hecha = preparadas.constFind(sql); hecha != preparadas.cend())
            return hecha.value();
        auto sentencia = std::make_shared<tipo_sentencia_motor>();
        if (isc_dsql_allocate_statement(estado, &base, &sentencia->asa))
            return nullptr;
        const QByteArray texto = sql.toUtf8();
        if (isc_dsql_prepare(estado, &transaccion, &sentencia->asa, 0, texto.constData(), SQL_DIALECT_V6,
                             nullptr)) {
            ISC_STATUS_ARRAY otro;
            isc_dsql_free_statement(otro, &sentencia->asa, DSQL_drop);
            return nullptr;
        }
        // Se guarda ya preparada: al soltarla se libera su asa.
        preparadas.insert(sql, sentencia);
        sentencia->parametros.reset(Nuevo_XSQLDA(1));
        if (!sentencia->parametros ||
            isc_dsql_describe_bind(estado, &sentencia->asa, SQLDA_VERSION1, sentencia->parametros.get()))
            return nullptr;
        const short numero = sentencia->parametros->sqld;
        if (numero > sentencia->parametros->sqln) {
            sentencia->parametros.reset(Nuevo_XSQLDA(numero));
            if (!sentencia->parametros ||
                isc_dsql_describe_bind(estado, &sentencia->asa, SQLDA_VERSION1, sentencia->parametros.get()))
                return nullptr;
        }
        sentencia->datos.resize(std::size_t(numero));
        sentencia->nulos.resize(std::size_t(numero));
        for (short i = 0; i < numero; ++i) {
            XSQLVAR &var = sentencia->parametros->sqlvar[i];
            // Sitio para el valor más su longitud (texto variable), en enteros de 64 bits.
            sentencia->datos[std::size_t(i)].resize(std::size_t(var.sqllen) / 8 + 2);
            var.sqldata = reinterpret_cast<ISC_SCHAR *>(sentencia->datos[std::size_t(i)].data());
            var.sqlind = &sentencia->nulos[std::size_t(i)];
        }
        return sentencia;
    }
};

static_assert(sizeof(isc_db_handle) == sizeof(unsigned int));

tipo_conexion_bd::tipo_espera::tipo_espera(tipo_conexion_bd &conexion) : conexion(conexion)
{
    if (conexion.vigilante)
        conexion.vigilante->Empezar(conexion.asa);
}

tipo_conexion_bd::tipo_espera::~tipo_espera()
{
    if (conexion.vigilante && conexion.vigilante->Acabar())
        conexion.Marcar_Perdida();
}

tipo_conexion_bd::tipo_conexion_bd(const QString &nombre)
    : sentencias_motor(std::make_unique<tipo_sentencias_motor>()), nombre_conexion(nombre)
{
    QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), nombre_conexion);
}

tipo_conexion_bd::~tipo_conexion_bd()
{
    Cerrar();
    QSqlDatabase::removeDatabase(nombre_conexion);
}

bool tipo_conexion_bd::Abrir(const tipo_ubicacion_base_datos &donde, const QString &usuario_bd,
                             const QString &contraseña_bd, QString &error)
{
    Cerrar();
    QSqlDatabase base = Base();
    ubicacion = donde;
    usuario = usuario_bd;
    contraseña = contraseña_bd;
    fichero = Nombre_Conexion_Firebird(ubicacion);
    if (!base.isValid()) {
        error = QStringLiteral("No se puede abrir la base de datos %1: falta el controlador QIBASE de Qt")
                    .arg(fichero);
        return false;
    }
    base.setDatabaseName(ubicacion.fichero);
    base.setHostName(ubicacion.servidor);
    base.setPort(ubicacion.puerto > 0 ? ubicacion.puerto : -1);
    base.setUserName(usuario);
    // El motor embebido no autentica: con la contraseña, el cliente calcularía para nada la
    // clave de su protocolo de autenticación (unos 7 millones de instrucciones al arrancar).
    base.setPassword(ubicacion.embebida() ? QString() : contraseña);
    base.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
    en_uso = false;
    // Un servidor que acepta la conexión y no contesta dejaría la apertura esperando sin
    // límite: antes se le pregunta con una espera acotada.
    if (!ubicacion.embebida() && !Servidor_BD_Atiende(ubicacion, usuario, contraseña)) {
        error = QStringLiteral("No se puede abrir la base de datos %1: el servidor no contesta").arg(fichero);
        qCWarning(log_base_datos, "%s", qPrintable(error));
        return false;
    }
    if (!base.open()) {
        en_uso = Error_Base_en_Uso(base.lastError());
        error = QStringLiteral("No se puede abrir la base de datos %1: %2")
                    .arg(fichero, Descripcion_Error(base.lastError()));
        qCWarning(log_base_datos, "%s", qPrintable(error));
        return false;
    }
    Tras_Abrir();
    qCInfo(log_base_datos, "Base de datos abierta: %s", qPrintable(fichero));
    return true;
}

void tipo_conexion_bd::Tras_Abrir()
{
    ++numero_apertura;
    perdida = false;
    transaccion_perdida = false;
    transaccion_activa = false;
    // El controlador da el asa de la conexión del cliente de Firebird (isc_db_handle).
    const QVariant asa_controlador = Base().driver()->handle();
    asa = asa_controlador.isValid() && asa_controlador.metaType().sizeOf() == sizeof(isc_db_handle)
              ? *static_cast<const isc_db_handle *>(asa_controlador.constData())
              : 0;
    if (!ubicacion.embebida() && !vigilante)
        vigilante =
            std::make_unique<tipo_vigilante_bd>(std::chrono::milliseconds(_LIMITE_ESPERA_SERVIDOR_BD_MS));
}

void tipo_conexion_bd::Cerrar()
{
    // Las sentencias del motor se sueltan antes de cerrar la conexión en que se prepararon.
    sentencias_motor->Soltar();
    QSqlDatabase base = Base();
    if (base.isOpen()) {
        Rollback();
        base.close();
    }
    transaccion_activa = false;
    vigilante.reset();
}

bool tipo_conexion_bd::Abierta() const
{
    return Base().isOpen();
}

QSqlDatabase tipo_conexion_bd::Base() const
{
    return QSqlDatabase::database(nombre_conexion, false);
}

void tipo_conexion_bd::Marcar_Perdida()
{
    if (perdida)
        return;
    perdida = true;
    transaccion_perdida = transaccion_activa;
    transaccion_activa = false;
    // El primer intento de volver a abrirla espera la pausa: un servidor que no contesta no
    // retiene además las sentencias que vienen justo detrás.
    ultimo_intento.start();
    qCWarning(log_base_datos, "Se ha perdido la conexión con la base de datos %s%s", qPrintable(fichero),
              transaccion_perdida ? "; la transacción en curso no se ha guardado" : "");
}

void tipo_conexion_bd::Comprobar_Perdida()
{
    if (!vigilante || perdida || !Abierta())
        return;
    // Una pregunta mínima al servidor por la conexión: si no llega, la conexión está perdida.
    tipo_espera espera(*this);
    ISC_STATUS_ARRAY estado{};
    const char elemento = isc_info_attachment_id;
    char respuesta[32];
    isc_db_handle base = asa;
    if (isc_database_info(estado, &base, 1, &elemento, sizeof respuesta, respuesta) != 0)
        Marcar_Perdida();
}

bool tipo_conexion_bd::Recuperar()
{
    if (transaccion_perdida)
        return false;
    if (!perdida)
        return true;
    if (ultimo_intento.elapsed() < _PAUSA_RECONEXION_BD_MS)
        return false;
    ultimo_intento.start();
    if (!Servidor_BD_Atiende(ubicacion, usuario, contraseña))
        return false;
    QSqlDatabase base = Base();
    // El controlador suelta el asa de la transacción que murió con la conexión; las sentencias
    // del motor y su transacción empezada se sueltan antes de cerrarla.
    sentencias_motor->Soltar();
    base.rollback();
    base.close();
    if (!base.open()) {
        qCWarning(log_base_datos, "No se puede volver a abrir la base de datos %s: %s", qPrintable(fichero),
                  qPrintable(Descripcion_Error(base.lastError())));
        return false;
    }
    Tras_Abrir();
    qCInfo(log_base_datos, "Conexión con la base de datos %s recuperada", qPrintable(fichero));
    return true;
}

bool tipo_conexion_bd::Iniciar_Transaccion()
{
    if (transaccion_perdida)
        return false;
    if (!transaccion_activa) {
        {
            tipo_espera espera(*this);
            transaccion_activa = Base().transaction();
        }
        if (!transaccion_activa)
            Comprobar_Perdida();
        ++numero_transaccion;
    }
    return transaccion_activa;
}

bool tipo_conexion_bd::Commit()
{
    if (transaccion_perdida) {
        transaccion_perdida = false;
        Anotar_Fallo(QStringLiteral("la conexión se perdió con la transacción en curso"));
        return false;
    }
    if (!transaccion_activa)
        return true;
    QSqlDatabase base = Base();
    QString motivo;
    {
        tipo_espera espera(*this);
        // La confirmación va como sentencia sobre la transacción del controlador: si el motor
        // la rechaza, el controlador conserva el asa de la transacción, que sigue viva, y el
        // Rollback la termina de verdad. (Su propia confirmación olvida el asa aunque falle.)
        QSqlQuery confirmacion(base);
        if (confirmacion.exec(QStringLiteral("COMMIT"))) {
            // El motor ya ha terminado la transacción; el controlador suelta su asa vieja.
            base.commit();
            transaccion_activa = false;
            return true;
        }
        motivo = Descripcion_Error(confirmacion.lastError());
    }
    qCWarning(log_base_datos, "No se pudo confirmar la transacción; se deshace: %s", qPrintable(motivo));
    Anotar_Fallo(motivo);
    Comprobar_Perdida();
    Rollback();
    return false;
}

void tipo_conexion_bd::Rollback()
{
    transaccion_perdida = false;
    if (transaccion_activa && !perdida) {
        tipo_espera espera(*this);
        if (!Base().rollback())
            qCWarning(log_base_datos, "No se pudo deshacer la transacción: %s",
                      qPrintable(Descripcion_Error(Base().lastError())));
    }
    transaccion_activa = false;
}

void tipo_conexion_bd::Anotar_Fallo(const QString &motivo)
{
    ++sentencias_fallidas;
    ultimo_error = motivo;
}

QString Texto_Error_Lectura(const tipo_conexion_bd &conexion)
{
    return QStringLiteral("No se puede leer la base de datos %1: %2")
        .arg(conexion.Nombre_Fichero(), conexion.Ultimo_Error());
}

tipo_consulta_bd::tipo_consulta_bd(tipo_conexion_bd &conexion_bd)
    : conexion(conexion_bd), consulta(conexion_bd.Base()), apertura(conexion_bd.Numero_Apertura())
{
    consulta.setForwardOnly(true);
}

void tipo_consulta_bd::Atar_a_Conexion()
{
    if (apertura == conexion.Numero_Apertura())
        return;
    consulta = QSqlQuery(conexion.Base());
    consulta.setForwardOnly(true);
    apertura = conexion.Numero_Apertura();
    sentencia_preparada.clear();
}

void Usar_Configuracion_Motor(const QString &carpeta)
{
    if (qEnvironmentVariableIsSet("FIREBIRD") ||
        !QFileInfo::exists(QDir(carpeta).filePath(QString::fromLatin1(_FICHERO_CONFIGURACION_MOTOR))))
        return;
    // El motor busca aquí su firebird.conf; sus mensajes y complementos siguen en las carpetas
    // del sistema. El fbintl.conf del sistema pone el módulo de juegos de caracteres bajo esta
    // raíz, donde no está: faltan los juegos que el motor no lleva dentro, y la base y la
    // conexión son UTF8, que sí lleva.
    qputenv("FIREBIRD", QFile::encodeName(QDir(carpeta).absolutePath()));
    qCInfo(log_base_datos, "Configuración del motor: %s/%s", qPrintable(QDir(carpeta).absolutePath()),
           _FICHERO_CONFIGURACION_MOTOR);
}

void Cerrar_Motor_Base_Datos()
{
    fb_shutdown(10000, fb_shutrsn_app_stopped);
}

// ---------------------------------------------------------------- sentencias

bool Gestionar_Error_BD(int espera, const QElapsedTimer &desde)
{
    QThread::msleep(static_cast<unsigned long>(espera));
    return desde.elapsed() >= _LIMITE_REINTENTOS_BD_MS;
}

bool Error_Transitorio_BD(const QSqlError &error)
{
    // SQLCODE -913: bloqueo mutuo o conflicto con una actualización concurrente.
    if (error.nativeErrorCode() == QLatin1String("-913"))
        return true;
    // Los demás pasajeros comparten SQLCODE con errores permanentes: se reconocen por el texto
    // que el propio motor da a cada código de error.
    static const QStringList textos_transitorios = [] {
        QStringList textos;
        for (const ISC_STATUS codigo :
             {isc_lock_conflict, isc_deadlock, isc_update_conflict, isc_lock_timeout}) {
            const ISC_STATUS vector[] = {isc_arg_gds, codigo, isc_arg_end};
            const ISC_STATUS *p = vector;
            char texto[512];
            if (fb_interpret(texto, sizeof texto, &p) > 0)
                textos << QString::fromUtf8(texto).trimmed();
        }
        return textos;
    }();
    const QStringList lineas = error.databaseText().split(QLatin1Char('\n'));
    return std::any_of(lineas.cbegin(), lineas.cend(),
                       [](const QString &linea) { return textos_transitorios.contains(linea.trimmed()); });
}

bool Ejecutar_Sentencia(tipo_consulta_bd &c, const QString &sql, const QVariantList &valores)
{
    QElapsedTimer desde;
    desde.start();
    for (;;) {
        QSqlError fallo;
        if (!c.conexion.Recuperar()) {
            fallo = QSqlError(
                QStringLiteral("sin conexión con la base de datos"),
                QStringLiteral("sin conexión con la base de datos %1").arg(c.conexion.Nombre_Fichero()),
                QSqlError::ConnectionError);
        } else if (c.Atar_a_Conexion(); !c.conexion.Iniciar_Transaccion()) {
            fallo = c.conexion.Base().lastError();
        } else {
            tipo_conexion_bd::tipo_espera espera(c.conexion);
            if ((c.sentencia_preparada != sql ||
                 c.transaccion_preparada != c.conexion.Numero_Transaccion()) &&
                !c.consulta.prepare(sql)) {
                fallo = c.consulta.lastError();
            } else {
                c.sentencia_preparada = sql;
                c.transaccion_preparada = c.conexion.Numero_Transaccion();
                for (int i = 0; i < valores.size(); ++i)
                    c.consulta.bindValue(i, valores[i]);
                if (c.consulta.exec())
                    return true;
                fallo = c.consulta.lastError();
            }
        }
        c.sentencia_preparada.clear();
        c.conexion.Comprobar_Perdida();
        const bool transitorio = Error_Transitorio_BD(fallo);
        if (!transitorio || Gestionar_Error_BD(_ESPERA_REINTENTO_BD_MS, desde)) {
            const QString error = Descripcion_Error(fallo);
            // La sentencia lleva los valores como parámetros: no aparecen en el registro.
            if (transitorio)
                qCWarning(log_base_datos, "Se abandona la sentencia tras %lld ms de reintentos: %s (%s)",
                          static_cast<long long>(desde.elapsed()), qPrintable(sql), qPrintable(error));
            else
                qCWarning(log_base_datos, "La sentencia ha fallado y no se reintenta: %s (%s)",
                          qPrintable(sql), qPrintable(error));
            c.consulta.finish();
            c.conexion.Anotar_Fallo(error);
            return false;
        }
    }
}

// ---------------------------------------------------------------- registros

QString Cadena_Campos_Para_CRC(const tipo_tablas &tabla, const tipo_campos_registro &campos)
{
    QString cadena;
    for (int j = 1; j <= tabla.numero_campos; ++j) {
        if (j == tabla.campo_crc)
            continue;
        const tipo_campos &campo = tabla.campos[j];
        if (Es_Texto(campo.tipo)) {
            if (const QString *texto = Texto(campos[j]))
                cadena += Texto_Para_Columna(campo, *texto);
        } else if (campo.tipo == _CAMPO_INTEGER) {
            if (const auto valor = Entero(campos[j]))
                cadena += QString::number(*valor);
        } else if (campo.tipo == _CAMPO_DOUBLE) {
            if (auto p = std::get_if<double *>(&campos[j]))
                cadena += QString::number(**p, 'g', 15);
        } else if (Es_Objeto(campo.tipo)) {
            const tipo_objeto_binario *objeto = Objeto(campos[j]);
            if (objeto && *objeto && !(*objeto)->isEmpty()) {
                cadena += Bytes_como_UTF16((*objeto)->left(100));
                cadena += Bytes_como_UTF16((*objeto)->right(100));
            }
        }
    }
    return cadena;
}

bool Cargar_Longitud_Campos_Texto(tipo_consulta_bd &c, QString &error)
{
    // La longitud en caracteres: con UTF8, RDB$FIELD_LENGTH cuenta bytes.
    const QString sql = QStringLiteral(
        "SELECT RDB$RELATION_FIELDS.RDB$FIELD_NAME AS campo,RDB$RELATION_NAME AS tabla,"
        "RDB$CHARACTER_LENGTH AS longitud FROM RDB$RELATION_FIELDS JOIN RDB$FIELDS ON "
        "RDB$RELATION_FIELDS.RDB$FIELD_SOURCE=RDB$FIELDS.RDB$FIELD_NAME WHERE RDB$FIELD_TYPE=37 AND "
        "SUBSTRING(RDB$RELATION_NAME FROM 4 FOR 1)<>'$'");
    c.sentencia_preparada.clear();
    c.Atar_a_Conexion();
    tipo_conexion_bd::tipo_espera espera(c.conexion);
    if (!c.conexion.Iniciar_Transaccion() || !c.consulta.exec(sql)) {
        error = Descripcion_Error(c.consulta.lastError().isValid() ? c.consulta.lastError()
                                                                   : c.conexion.Base().lastError());
        return false;
    }
    while (c.consulta.next()) {
        const QString campo = c.consulta.value(0).toString().trimmed();
        const QString nombre_tabla = c.consulta.value(1).toString().trimmed();
        const int longitud = c.consulta.value(2).toInt();
        for (int t = 1; t <= _NUMERO_TABLAS; ++t) {
            tipo_tablas &tabla = _TABLAS[t];
            if (tabla.nombre_tabla.toUpper() != nombre_tabla)
                continue;
            for (int j = 1; j <= tabla.numero_campos; ++j)
                if (tabla.campos[j].nombre.toUpper() == campo)
                    tabla.campos[j].longitud_string = static_cast<std::uint16_t>(longitud);
        }
    }
    c.consulta.finish();
    return true;
}

void Valores_a_0(const tipo_tablas &tabla, const tipo_campos_registro &campos)
{
    for (int j = 1; j <= tabla.numero_campos; ++j) {
        const tipo_referencia_campo &campo = campos[j];
        if (QString *texto = Texto(campo))
            texto->clear();
        else if (tipo_objeto_binario *objeto = Objeto(campo))
            objeto->reset();
        else if (auto p = std::get_if<double *>(&campo))
            **p = 0;
        else
            Poner_Entero(campo, j <= tabla.numero_campos_indice ? -1 : 0);
    }
}

bool Cargar_Valores_en_Registro(const tipo_tablas &tabla, const tipo_campos_registro &campos,
                                const QSqlQuery &consulta, const QString &cadena_a_añadir_a_campos,
                                bool renombrando)
{
    const QSqlRecord columnas = consulta.record();
    std::int64_t crc_leido = 0;
    for (int j = 1; j <= tabla.numero_campos; ++j) {
        const tipo_campos &campo = tabla.campos[j];
        const QString nombre =
            renombrando ? QStringLiteral("T%1C%2").arg(tabla.numero_tabla).arg(j) + cadena_a_añadir_a_campos
                        : campo.nombre;
        const QVariant valor = consulta.value(columnas.indexOf(nombre));
        const tipo_referencia_campo &miembro = campos[j];
        switch (campo.tipo) {
        case _CAMPO_INTEGER:
            Poner_Entero(miembro, valor.toLongLong());
            if (j == tabla.campo_crc)
                crc_leido = valor.toLongLong();
            break;
        case _CAMPO_DOUBLE:
            if (auto p = std::get_if<double *>(&miembro))
                **p = valor.toDouble();
            break;
        case _CAMPO_FECHA_HORA:
            if (QString *texto = Texto(miembro)) {
                const QDateTime momento = valor.toDateTime();
                *texto = momento.isValid() ? momento.toString(_FORMATO_FECHA_HORA) : QString();
            }
            break;
        case _CAMPO_FECHA:
            if (QString *texto = Texto(miembro))
                *texto = valor.isNull() ? QString() : valor.toDate().toString(_FORMATO_FECHA);
            break;
        case _CAMPO_HORA:
            if (QString *texto = Texto(miembro))
                *texto = valor.isNull() ? QString() : valor.toTime().toString(_FORMATO_HORA);
            break;
        case _CAMPO_STRING:
        case _CAMPO_MEMO:
            if (QString *texto = Texto(miembro))
                *texto = valor.toString();
            break;
        case _CAMPO_STREAM:
        case _CAMPO_BITMAP:
        case _CAMPO_JPEG:
            if (tipo_objeto_binario *objeto = Objeto(miembro)) {
                const QByteArray bytes = valor.toByteArray();
                if (bytes.isEmpty())
                    objeto->reset();
                else
                    *objeto = bytes;
            }
            break;
        default:
            break;
        }
    }
    if (tabla.campo_crc > 0 && Hash_Murmur2(Cadena_Campos_Para_CRC(tabla, campos),
                                            vg_añadido_a_cadena_para_hash, _SEMILLA_HASH) != crc_leido) {
        Valores_a_0(tabla, campos);
        return false;
    }
    return true;
}

QString Crear_Cadena_Campos_para_Consulta_Renombrando(std::int16_t numero_tabla,
                                                      const QString &cadena_a_añadir_a_tabla,
                                                      const QString &cadena_a_añadir_a_campos)
{
    const tipo_tablas &tabla = _TABLAS[numero_tabla];
    QStringList piezas;
    for (int j = 1; j <= tabla.numero_campos; ++j)
        piezas << tabla.nombre_tabla + cadena_a_añadir_a_tabla + QLatin1Char('.') + tabla.campos[j].nombre +
                      QStringLiteral(" AS T%1C%2").arg(numero_tabla).arg(j) + cadena_a_añadir_a_campos;
    return piezas.join(QLatin1Char(','));
}

tipo_lectura Leer_Primera_Fila(const tipo_tablas &tabla, const tipo_campos_registro &campos,
                               tipo_consulta_bd &c, const QString &sql, const QVariantList &valores)
{
    bool ejecutada = Ejecutar_Sentencia(c, sql, valores);
    bool valida = false;
    if (ejecutada) {
        tipo_conexion_bd::tipo_espera espera(c.conexion);
        while (!valida && c.consulta.next())
            valida = Cargar_Valores_en_Registro(tabla, campos, c.consulta, QString(), false);
    }
    // Un error al traer las filas también acaba el bucle: no es que no haya fila.
    if (ejecutada && !valida && c.consulta.lastError().isValid()) {
        const QString error = Descripcion_Error(c.consulta.lastError());
        qCWarning(log_base_datos, "La lectura ha fallado al traer las filas: %s (%s)", qPrintable(sql),
                  qPrintable(error));
        c.conexion.Anotar_Fallo(error);
        c.conexion.Comprobar_Perdida();
        ejecutada = false;
    }
    if (!valida)
        Valores_a_0(tabla, campos);
    c.consulta.finish();
    if (!ejecutada)
        return tipo_lectura::fallida;
    return valida ? tipo_lectura::fila : tipo_lectura::sin_fila;
}

tipo_lectura Consulta_Valores(const tipo_tablas &tabla, const tipo_clave &clave,
                              const tipo_campos_registro &campos, tipo_consulta_bd &c)
{
    QString sql = QLatin1String("SELECT * FROM ") + tabla.nombre_tabla;
    QVariantList valores;
    if (!Condicion_Clave(tabla, clave, sql, valores)) {
        Valores_a_0(tabla, campos);
        return tipo_lectura::sin_fila;
    }
    return Leer_Primera_Fila(tabla, campos, c, sql, valores);
}

namespace {

// Una fila como se escribe: columnas, marca de cada valor ("?" o NULL) y valores.
struct tipo_fila_sql {
    QStringList nombres, marcas, claves;
    QVariantList valores;
};

// Pone la suma en el registro y saca los valores de la fila tal como se guardan.
tipo_fila_sql Fila_SQL(const tipo_tablas &tabla, const tipo_campos_registro &campos)
{
    if (tabla.campo_crc > 0)
        Poner_Entero(campos[tabla.campo_crc], Hash_Murmur2(Cadena_Campos_Para_CRC(tabla, campos),
                                                           vg_añadido_a_cadena_para_hash, _SEMILLA_HASH));
    tipo_fila_sql fila;
    for (int j = 1; j <= tabla.numero_campos; ++j) {
        const tipo_campos &campo = tabla.campos[j];
        const tipo_referencia_campo &miembro = campos[j];
        fila.nombres << campo.nombre;
        if (j <= tabla.numero_campos_indice)
            fila.claves << campo.nombre;
        QVariant valor;
        if (const QString *texto = Texto(miembro)) {
            switch (campo.tipo) {
            case _CAMPO_STRING:
                valor = Texto_Para_Columna(campo, *texto);
                break;
            case _CAMPO_FECHA:
                if (!texto->isEmpty())
                    valor = QDate::fromString(*texto, _FORMATO_FECHA);
                break;
            case _CAMPO_FECHA_HORA:
                if (!texto->isEmpty())
                    valor = QDateTime::fromString(*texto, _FORMATO_FECHA_HORA);
                break;
            case _CAMPO_HORA:
                if (!texto->isEmpty())
                    valor = QTime::fromString(*texto, _FORMATO_HORA);
                break;
            default:
                if (!texto->isEmpty())
                    valor = *texto;
            }
        } else if (const tipo_objeto_binario *objeto = Objeto(miembro)) {
            if (*objeto)
                valor = **objeto;
        } else if (auto p = std::get_if<double *>(&miembro)) {
            valor = **p;
        } else if (const auto entero = Entero(miembro)) {
            valor = QVariant(static_cast<qlonglong>(*entero));
        }
        if (valor.isValid()) {
            fila.marcas << QStringLiteral("?");
            fila.valores << valor;
        } else {
            fila.marcas << QStringLiteral("NULL");
        }
    }
    return fila;
}

QString Sentencia_Escritura(const tipo_tablas &tabla, const tipo_fila_sql &fila, tipo_escritura escritura)
{
    const QString columnas_y_valores = tabla.nombre_tabla + QLatin1String(" (") +
                                       fila.nombres.join(QLatin1Char(',')) + QLatin1String(") VALUES (") +
                                       fila.marcas.join(QLatin1Char(',')) + QLatin1Char(')');
    if (escritura == tipo_escritura::fila_nueva)
        return QLatin1String("INSERT INTO ") + columnas_y_valores;
    return QLatin1String("UPDATE OR INSERT INTO ") + columnas_y_valores + QLatin1String(" MATCHING (") +
           fila.claves.join(QLatin1Char(',')) + QLatin1Char(')');
}

} // namespace

bool Insertar(const tipo_tablas &tabla, const tipo_campos_registro &campos, tipo_consulta_bd &c,
              bool hacer_commit, QString *cadena_SQL, tipo_escritura escritura)
{
    const tipo_referencia_campo &clave = campos[1];
    if (!tabla.generador.isEmpty() && tabla.campos[1].tipo == _CAMPO_INTEGER && Entero(clave) == 0) {
        const auto nueva = Consulta_Id_Tabla(tabla, 1, c, false);
        if (!nueva)
            return false;
        Poner_Entero(clave, *nueva);
        escritura = tipo_escritura::fila_nueva;
    }
    const tipo_fila_sql fila = Fila_SQL(tabla, campos);
    const QString sql = Sentencia_Escritura(tabla, fila, escritura);
    if (cadena_SQL)
        *cadena_SQL = sql;
    if (!Ejecutar_Sentencia(c, sql, fila.valores))
        return false;
    c.consulta.finish();
    return !hacer_commit || c.conexion.Commit();
}

bool Insertar_Filas(const tipo_tablas &tabla, const std::vector<tipo_campos_registro> &filas,
                    tipo_consulta_bd &c)
{
    if (filas.empty())
        return true;
    // Cada valor entra como parámetro del bloque, del tipo de su columna, y la escritura de la
    // fila lo nombra entre comillas (":F1C2" lo tomaría Qt por un parámetro con nombre).
    QStringList parametros, escrituras;
    QVariantList valores;
    for (std::size_t f = 0; f < filas.size(); ++f) {
        tipo_fila_sql fila = Fila_SQL(tabla, filas[f]);
        int v = 0;
        for (int j = 0; j < fila.marcas.size(); ++j) {
            if (fila.marcas[j] != QLatin1String("?"))
                continue;
            const QString nombre = QStringLiteral("F%1C%2").arg(f + 1).arg(j + 1);
            parametros << nombre + QLatin1String(" TYPE OF COLUMN ") + tabla.nombre_tabla + QLatin1Char('.') +
                              fila.nombres[j] + QLatin1String("=?");
            fila.marcas[j] = QLatin1String(":\"") + nombre + QLatin1Char('"');
            valores << fila.valores[v++];
        }
        escrituras << Sentencia_Escritura(tabla, fila, tipo_escritura::fila_nueva) + QLatin1Char(';');
    }
    const QString sql = QLatin1String("EXECUTE BLOCK (") + parametros.join(QLatin1Char(',')) +
                        QLatin1String(") AS BEGIN ") + escrituras.join(QLatin1Char(' ')) +
                        QLatin1String(" END");
    if (!Ejecutar_Sentencia(c, sql, valores))
        return false;
    c.consulta.finish();
    return true;
}

namespace {

// Prepara (la primera vez) la sentencia de cada fila en una transacción propia y, si `escribir`,
// la ejecuta con los valores de la fila y confirma; si no, deshace la transacción vacía.
bool Filas_Nuevas_Motor(tipo_conexion_bd &conexion, const std::vector<tipo_fila_nueva> &filas, bool escribir)
{
    // Una conexión perdida con el servidor se vuelve a abrir antes, si contesta.
    if (!conexion.Recuperar())
        return false;
    tipo_sentencias_motor &sentencias = conexion.Sentencias_Motor();
    if (!conexion.Abierta() || !conexion.Asa_Motor())
        return false;
    // Otra apertura de la conexión: las sentencias de la vieja no valen.
    if (sentencias.apertura != conexion.Numero_Apertura()) {
        sentencias.Soltar();
        sentencias.base = conexion.Asa_Motor();
        sentencias.apertura = conexion.Numero_Apertura();
    }
    std::vector<tipo_fila_sql> filas_sql;
    QStringList textos;
    for (const tipo_fila_nueva &fila : filas) {
        filas_sql.push_back(Fila_SQL(*fila.tabla, fila.campos));
        textos << Sentencia_Escritura(*fila.tabla, filas_sql.back(), tipo_escritura::fila_nueva);
    }
    // Ya preparadas y con la transacción de la próxima escritura empezada: nada que hacer.
    if (!escribir && sentencias.empezada &&
        std::all_of(textos.cbegin(), textos.cend(),
                    [&sentencias](const QString &texto) { return sentencias.preparadas.contains(texto); }))
        return true;
    // Con la base en un servidor, ninguna de estas llamadas le espera sin límite.
    std::optional<tipo_conexion_bd::tipo_espera> espera(std::in_place, conexion);
    ISC_STATUS_ARRAY estado;
    isc_tr_handle transaccion = std::exchange(sentencias.empezada, 0);
    bool correcto =
        transaccion != 0 || !isc_start_transaction(estado, &transaccion, 1, &sentencias.base, 0, nullptr);
    QString sql;
    for (std::size_t f = 0; f < filas.size() && correcto; ++f) {
        const tipo_fila_sql &fila = filas_sql[f];
        sql = textos[qsizetype(f)];
        const std::shared_ptr<tipo_sentencia_motor> sentencia =
            sentencias.Preparada(sql, transaccion, estado);
        correcto = sentencia != nullptr && sentencia->parametros->sqld == fila.valores.size();
        if (!escribir)
            continue;
        for (qsizetype i = 0; i < fila.valores.size() && correcto; ++i)
            correcto = Poner_Parametro(sentencia->parametros->sqlvar[i], fila.valores[i]);
        correcto = correcto && !isc_dsql_execute(estado, &transaccion, &sentencia->asa, SQLDA_VERSION1,
                                                 sentencia->parametros.get());
    }
    // Sin escribir, la transacción queda empezada para la próxima escritura.
    if (correcto && !escribir) {
        sentencias.empezada = transaccion;
        return true;
    }
    if (correcto) {
        sql = QStringLiteral("COMMIT");
        if (!isc_commit_transaction(estado, &transaccion))
            return true;
    }
    // El motor pudo no dejar ningún motivo (un valor que no cabe): entonces no hay error que leer.
    const QString motivo = estado[1] ? Texto_Estado_Motor(estado) : QStringLiteral("valor no admitido");
    if (transaccion) {
        ISC_STATUS_ARRAY otro;
        isc_rollback_transaction(otro, &transaccion);
    }
    espera.reset();
    conexion.Comprobar_Perdida();
    // Lo preparado puede ser lo que falla: la próxima vez se prepara de nuevo.
    sentencias.Soltar();
    qCWarning(log_base_datos, "No se pudieron %s las filas nuevas: %s (%s)",
              escribir ? "escribir" : "preparar", qPrintable(sql), qPrintable(motivo));
    return false;
}

} // namespace

bool Insertar_Filas_Confirmadas(tipo_conexion_bd &conexion, const std::vector<tipo_fila_nueva> &filas)
{
    return Filas_Nuevas_Motor(conexion, filas, true);
}

bool Preparar_Filas_Nuevas(tipo_conexion_bd &conexion, const std::vector<tipo_fila_nueva> &filas)
{
    return Filas_Nuevas_Motor(conexion, filas, false);
}

bool Eliminar(const tipo_tablas &tabla, const tipo_clave &clave, tipo_consulta_bd &c, bool hacer_commit)
{
    QString sql = QLatin1String("DELETE FROM ") + tabla.nombre_tabla;
    QVariantList valores;
    if (!Condicion_Clave(tabla, clave, sql, valores))
        return false;
    if (!Ejecutar_Sentencia(c, sql, valores))
        return false;
    c.consulta.finish();
    return !hacer_commit || c.conexion.Commit();
}

std::optional<std::int64_t> Consulta_Id_Tabla(const tipo_tablas &tabla, std::int64_t numero_de_ids,
                                              tipo_consulta_bd &c, bool hacer_commit)
{
    // GEN_ID no deja deducir el tipo de un parámetro: el entero va en decimal.
    const QString sql = QLatin1String("SELECT GEN_ID(") + tabla.generador + QLatin1Char(',') +
                        QString::number(numero_de_ids) + QLatin1String(") AS id FROM RDB$DATABASE");
    if (!Ejecutar_Sentencia(c, sql))
        return std::nullopt;
    std::int64_t id = 0;
    if (c.consulta.next() && tabla.campos[1].tipo == _CAMPO_INTEGER)
        id = tabla.campos[1].tamaño == 8 ? c.consulta.value(0).toLongLong() : c.consulta.value(0).toInt();
    c.consulta.finish();
    if (hacer_commit && !c.conexion.Commit())
        return std::nullopt;
    return id;
}
