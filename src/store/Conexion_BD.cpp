// La conexión con la base de datos: apertura, transacción explícita, y la pérdida y la
// recuperación de la conexión con un servidor.

#include "Conexion_BD.h"

#include "Internos_BD.h"
#include "Vigilante_BD.h"

#include "Registro_Diagnostico.h"
#include "Servidor_Firebird.h"

#include <QSqlDriver>
#include <QSqlQuery>

QString Descripcion_Error(const QSqlError &error)
{
    QString texto = error.databaseText().trimmed();
    if (texto.isEmpty())
        texto = error.text().trimmed();
    return texto.simplified();
}

namespace {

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
