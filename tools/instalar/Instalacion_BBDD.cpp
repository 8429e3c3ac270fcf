/*
 * Sets up a new installation: the folder, a copy of the program, the private settings file and a
 * Firebird database with its schema and starting rows. Instalar_Orvalis drives the sequence. It
 * writes the settings first, then either keeps a database that already exists or calls
 * Crear_Base_Datos_Orvalis. That function issues CREATE DATABASE through the Firebird C API, runs
 * the schema script one statement at a time on a Qt connection, loads the catalog and inserts the
 * starting rows. Leer_Configuracion_Instalada opens an installed database the same way and reads
 * one configuration entry. Rows are written and checked against the global
 * vg_añadido_a_cadena_para_hash, so it is set before any Insertar or Leer_Primera_Fila call.
 */
#include "Instalacion_BBDD.h"

#include "Ajustes_Instalacion.h"
#include "Consultas_BD.h"
#include "Datos_Tablas.h"
#include "Formulario_Configuracion.h"
#include "Gestion_de_Bases_de_Datos.h"
#include "Gestion_de_Cifrado_Roreroro.h"
#include "Registro_Diagnostico.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSqlError>
#include <QUuid>

#include <ibase.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Read only by Sentencias_Esquema, which strips its comments and splits it on ';'.
extern const char *const _GUION_ESQUEMA; // esquema.sql, incluido al compilar

namespace {

// Turns a Firebird status vector into one line. Each fb_interpret call writes one message into the
// 512-byte buffer and advances the pointer, returning zero when no messages remain. The messages
// are joined with ": ".
QString Texto_Estado(const ISC_STATUS *estado)
{
    QStringList partes;
    char linea[512];
    const ISC_STATUS *vector = estado;
    while (fb_interpret(linea, sizeof linea, &vector))
        partes << QString::fromLocal8Bit(linea);
    return partes.join(QLatin1String(": "));
}

// Wraps text as an SQL string literal, doubling each single quote, so O'Neil becomes 'O''Neil'.
// Crear_Fichero builds its whole statement as text, so the file name, user and password all pass
// through here.
QByteArray Literal_SQL(const QByteArray &texto)
{
    return '\'' + QByteArray(texto).replace('\'', "''") + '\'';
}

// La base de datos vacía, con UTF8 por defecto: un fichero por el motor embebido o, con
// servidor, "servidor[/puerto]:ruta" en ese servidor.
bool Crear_Fichero(const tipo_ubicacion_base_datos &ubicacion, const QString &usuario,
                   const QString &contraseña, QString &error)
{
    const QString fichero = Nombre_Conexion_Firebird(ubicacion);
    const QByteArray sql = "CREATE DATABASE " + Literal_SQL(QFile::encodeName(fichero)) + " USER " +
                           Literal_SQL(usuario.toUtf8()) + " PASSWORD " + Literal_SQL(contraseña.toUtf8()) +
                           " PAGE_SIZE 8192 DEFAULT CHARACTER SET UTF8";
    // Both handles start at zero: with a null database handle, execute_immediate runs CREATE
    // DATABASE and leaves the handle attached to the new file.
    ISC_STATUS_ARRAY estado{};
    isc_db_handle base = 0;
    isc_tr_handle transaccion = 0;
    if (isc_dsql_execute_immediate(estado, &base, &transaccion, 0, sql.constData(), SQL_DIALECT_V6,
                                   nullptr)) {
        error = QStringLiteral("No se pudo crear la base de datos %1: %2").arg(fichero, Texto_Estado(estado));
        return false;
    }
    // Only the creation is needed from this handle. It is released at once, and the schema is run
    // later on a separate Qt connection.
    isc_detach_database(estado, &base);
    return true;
}

// Logotipo dibujado: una baliza de alarma sobre fondo de color, en JPEG.
QByteArray Logotipo_JPEG(QColor fondo, QColor baliza, QColor ondas)
{
    // A 240×120 canvas with the beacon centred at x=120: a circle of radius 26 at (120,64) whose
    // bottom edge is at y=90, where the top of the 68-pixel-wide base bar also sits.
    QImage imagen(240, 120, QImage::Format_RGB32);
    imagen.fill(fondo);
    {
        // The painter lives in its own block, so it has finished with the image before save reads
        // it.
        QPainter pintor(&imagen);
        pintor.setRenderHint(QPainter::Antialiasing);
        pintor.setPen(Qt::NoPen);
        pintor.setBrush(baliza);
        pintor.drawEllipse(QPointF(120, 64), 26, 26);
        pintor.drawRect(QRectF(86, 90, 68, 10));
        pintor.setBrush(Qt::NoBrush);
        pintor.setPen(QPen(ondas, 5, Qt::SolidLine, Qt::RoundCap));
        for (int radio : {40, 56}) {
            const QRectF arco(120 - radio, 64 - radio, 2 * radio, 2 * radio);
            // Qt angles are in sixteenths of a degree, so the first arc spans 30° to 90° and the
            // second 90° to 150°. Each radius, 40 and 56, therefore draws one wave on each side of
            // vertical above the beacon.
            pintor.drawArc(arco, 30 * 16, 60 * 16);
            pintor.drawArc(arco, 90 * 16, 60 * 16);
        }
    }
    QByteArray bytes;
    QBuffer destino(&bytes);
    destino.open(QIODevice::WriteOnly);
    // Saved at quality 90. If no JPEG writer is available the save fails and the returned array
    // stays empty, which Filas_Iniciales checks for.
    imagen.save(&destino, "JPG", 90);
    return bytes;
}

// Inserts two logos, one version row and three configuration entries, then commits them together.
// The inserts are chained with &&, so after the first failure no further insert runs and Commit is
// not attempted; the error text is then generic.
bool Filas_Iniciales(tipo_consulta_bd &consulta, QString &error)
{
    // Rows are signed with the base addition, the same text Leer_Configuracion_Instalada starts
    // from before it looks for a generation entry.
    vg_añadido_a_cadena_para_hash = Añadido_Base();
    bool correcto = true;

    const struct {
        const char *nombre;
        QColor fondo, baliza, ondas;
    } logotipos[] = {
        {"LOGO01", QColor(0x12, 0x2b, 0x4a), QColor(0xf2, 0x8c, 0x28), Qt::white},
        {"LOGO02", QColor(0xf4, 0xf4, 0xf4), QColor(0xc0, 0x1f, 0x2f), QColor(0x12, 0x2b, 0x4a)}};
    for (const auto &logotipo : logotipos) {
        tipo_imagenes_alertas fila;
        fila.id_imagen_alertas = 0;
        fila.nombre = QString::fromLatin1(logotipo.nombre);
        fila.imagen = Logotipo_JPEG(logotipo.fondo, logotipo.baliza, logotipo.ondas);
        // Checked before inserting, so a missing JPEG writer stops the creation with a specific
        // message instead of storing an empty image.
        if (fila.imagen->isEmpty()) {
            error = QStringLiteral("No se pudo dibujar el logotipo %1 (falta el formato JPEG de Qt)")
                        .arg(fila.nombre);
            return false;
        }
        correcto = correcto && Insertar(_TABLA_IMAGENES_ALERTAS, fila, consulta, false);
    }

    tipo_al_versiones version;
    version.id_version = 0;
    // Records the database schema number, 0 for the executable, and the creation time in UTC
    // seconds.
    version.BBDD = _NUMERO_DE_VERSION_BBDD;
    version.ejecutable = 0;
    version.fecha_hora_UTC = QDateTime::currentSecsSinceEpoch();
    correcto = correcto && Insertar(_TABLA_AL_VERSIONES, version, consulta, false);

    const std::pair<QString, QString> entradas[] = {
        {QString::fromLatin1(_CONCEPTO_CONFIGURACION__NOMBRE_IMPRESORA_POS),
         QString::fromLatin1(_SIN_IMPRESORA_POS)},
        {QString::fromLatin1(_CONCEPTO_CONFIGURACION__TECLA_ALERTA), QStringLiteral("Shift+Ctrl+F12")},
        {QString::fromUtf8(_CONCEPTO_CONFIGURACION__CONTRASEÑA), Texto_Hash_Contraseña(QString())},
    };
    for (const auto &[concepto, valor] : entradas) {
        tipo_configuraciones fila;
        fila.id_configuracion = 0;
        fila.concepto = concepto;
        fila.valor = valor;
        correcto = correcto && Insertar(_TABLA_CONFIGURACIONES, fila, consulta, false);
    }
    correcto = correcto && consulta.conexion.Commit();
    if (!correcto)
        error = QStringLiteral("No se pudieron escribir las filas iniciales");
    return correcto;
}

// Si la base del servidor ya existe y se puede abrir con esas credenciales.
bool Base_Accesible(const tipo_ubicacion_base_datos &ubicacion, const QString &usuario,
                    const QString &contraseña)
{
    // A fresh UUID-based connection name keeps this check apart from any other Qt connection. The
    // error text is dropped, so any failure to open, including wrong credentials or an unreachable
    // server, counts as not accessible.
    tipo_conexion_bd conexion(QStringLiteral("comprobar-") +
                              QUuid::createUuid().toString(QUuid::WithoutBraces));
    QString error;
    return conexion.Abrir(ubicacion, usuario, contraseña, error);
}

} // namespace

// Removes each '--' comment up to the end of its line, splits on ';' and keeps the trimmed,
// non-empty pieces. For example, "CREATE TABLE A (X INT); -- fin\n;" yields the single statement
// "CREATE TABLE A (X INT)".
QStringList Sentencias_Esquema()
{
    QString guion = QString::fromUtf8(_GUION_ESQUEMA);
    guion.remove(QRegularExpression(QStringLiteral("--[^\n]*")));
    QStringList sentencias;
    for (const QString &sentencia : guion.split(QLatin1Char(';')))
        if (!sentencia.trimmed().isEmpty())
            sentencias << sentencia.trimmed();
    return sentencias;
}

// Accepts only a remote location that has both a server and a file. If the part before ':'
// contains '/', the parsed port must be non-zero: for "host/abc:/datos/x.fdb", a parsed port of 0
// rejects the value rather than falling back to the default.
std::optional<tipo_ubicacion_base_datos> Ubicacion_en_Servidor(const QString &valor)
{
    const QString texto = valor.trimmed();
    const tipo_ubicacion_base_datos ubicacion = Interpretar_Ubicacion_Base_Datos(texto, QString());
    // The server part is the text before the first ':'. With no ':', indexOf gives -1 and left
    // keeps the whole text.
    const QString servidor = texto.left(texto.indexOf(QLatin1Char(':')));
    // Un puerto ilegible no se cambia en silencio por el de por defecto.
    if (ubicacion.embebida() || ubicacion.fichero.trimmed().isEmpty() ||
        (servidor.contains(QLatin1Char('/')) && ubicacion.puerto == 0) ||
        ubicacion.servidor.trimmed().isEmpty())
        return std::nullopt;
    return ubicacion;
}

// Builds a location with only fichero set, which the header describes as the embedded-engine form.
bool Crear_Base_Datos_Orvalis(const QString &fichero, const QString &usuario, const QString &contraseña,
                              QString &error)
{
    tipo_ubicacion_base_datos ubicacion;
    ubicacion.fichero = fichero;
    return Crear_Base_Datos_Orvalis(ubicacion, usuario, contraseña, error);
}

bool Crear_Base_Datos_Orvalis(const tipo_ubicacion_base_datos &ubicacion, const QString &usuario,
                              const QString &contraseña, QString &error)
{
    const QString fichero = Nombre_Conexion_Firebird(ubicacion);
    // Only for an embedded file is an existing database refused and its folder created here. A
    // server location goes straight to CREATE DATABASE.
    if (ubicacion.embebida()) {
        if (QFileInfo::exists(fichero)) {
            error = QStringLiteral("La base de datos %1 ya existe; no se sobrescribe").arg(fichero);
            return false;
        }
        if (!QDir().mkpath(QFileInfo(fichero).absolutePath())) {
            error = QStringLiteral("No se puede crear la carpeta de %1").arg(fichero);
            return false;
        }
    }
    if (!Crear_Fichero(ubicacion, usuario, contraseña, error))
        return false;

    // A UUID-based connection name keeps this connection separate from any other in the process.
    tipo_conexion_bd conexion(QStringLiteral("instalar-") +
                              QUuid::createUuid().toString(QUuid::WithoutBraces));
    if (!conexion.Abrir(ubicacion, usuario, contraseña, error))
        return false;
    tipo_consulta_bd consulta(conexion);
    // Sentencias de definición: van sin preparar y no las reutiliza nadie.
    for (const QString &sentencia : Sentencias_Esquema()) {
        // Iniciar_Transaccion is called before each statement, and Commit runs once after the
        // loop. The first failure returns with the driver's error text.
        if (!conexion.Iniciar_Transaccion() || !consulta.consulta.exec(sentencia)) {
            error = QStringLiteral("El esquema no se pudo crear en %1: %2")
                        .arg(fichero, consulta.consulta.lastError().text());
            return false;
        }
    }
    if (!conexion.Commit()) {
        error = QStringLiteral("El esquema no se pudo confirmar en %1").arg(fichero);
        return false;
    }
    // Cleared because the query has just run unprepared statements, and Filas_Iniciales reuses
    // this same query.
    consulta.sentencia_preparada.clear();
    // Table descriptions and text field lengths are loaded only after the schema commit, since the
    // lengths come from the new database's catalog. Both are in place before the starting rows are
    // inserted.
    Cargar_Datos_Tablas_Alerta();
    QString motivo;
    if (!Cargar_Longitud_Campos_Texto(consulta, motivo)) {
        error = QStringLiteral("No se puede leer el catálogo de %1: %2").arg(fichero, motivo);
        return false;
    }
    return Filas_Iniciales(consulta, error);
}

bool Guardar_Ajustes_Privados(const tipo_ajustes_instalacion &ajustes, const QString &carpeta)
{
    // El fichero queda en 0600 antes de escribir nada: uno nuevo nace así y uno que ya
    // existía pasa a serlo. QSettings escribe por QSaveFile, que da esos mismos permisos al
    // temporal que luego ocupa su sitio, así que la contraseña no es legible en ningún momento.
    const QByteArray ruta =
        QFile::encodeName(QDir(carpeta).filePath(QString::fromLatin1(_FICHERO_AJUSTES_INSTALACION)));
    // O_CREAT without O_TRUNC: an existing file keeps its contents until the settings are
    // rewritten; only its mode changes here.
    const int descriptor = ::open(ruta.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return false;
    const bool privado = ::fchmod(descriptor, 0600) == 0;
    ::close(descriptor);
    // The chmod after writing keeps 0600 on whatever file ends up at the path.
    return privado && Guardar_Ajustes_Instalacion(ajustes, carpeta) && ::chmod(ruta.constData(), 0600) == 0;
}

// Stops at the first failing step with error set. Earlier steps stay done, and informe lists those
// that finished.
bool Instalar_Orvalis(const tipo_opciones_instalacion &opciones, QStringList &informe, QString &error)
{
    const QString carpeta = QDir(opciones.carpeta).absolutePath();
    if (!QDir().mkpath(carpeta)) {
        error = QStringLiteral("No se puede crear la carpeta %1").arg(carpeta);
        return false;
    }
    // Unos ajustes que ya estén (contraseña de la base, claves) se conservan.
    tipo_ajustes_instalacion ajustes = Leer_Ajustes_Instalacion(carpeta);
    if (!opciones.servidores.isEmpty())
        ajustes.direcciones_servidores = {opciones.servidores, opciones.servidores};
    if (!opciones.servidor_bd.isEmpty()) {
        // Validated before the program is copied or anything is written, so a malformed value
        // leaves the folder unchanged apart from its creation.
        if (!Ubicacion_en_Servidor(opciones.servidor_bd)) {
            error = QStringLiteral("«%1» no nombra una base de datos en un servidor: se espera "
                                   "servidor:ruta o servidor/puerto:ruta")
                        .arg(opciones.servidor_bd);
            return false;
        }
        ajustes.base_datos = opciones.servidor_bd.trimmed();
        // The user changes only when one is given. The password is always replaced, even by an
        // empty one.
        if (!opciones.usuario_bd.isEmpty())
            ajustes.usuario_base_datos = opciones.usuario_bd;
        ajustes.contrasena_base_datos = opciones.contrasena_bd;
    }
    const tipo_ubicacion_base_datos ubicacion = ajustes.ubicacion_base_datos();
    if (!opciones.programa.isEmpty()) {
        const QString destino = QDir(carpeta).filePath(QString::fromLatin1(_NOMBRE_PROGRAMA));
        // Comparing absolute paths stops the remove below from deleting the source when it already
        // is the destination. The remove comes first because QFile::copy does not overwrite an
        // existing file.
        if (QFileInfo(opciones.programa).absoluteFilePath() != QFileInfo(destino).absoluteFilePath()) {
            QFile::remove(destino);
            if (!QFile::copy(opciones.programa, destino)) {
                error =
                    QStringLiteral("No se pudo copiar el programa %1 en %2").arg(opciones.programa, carpeta);
                return false;
            }
        }
        informe << QStringLiteral("Programa: %1").arg(destino);
    }
    // Settings are written before the database is touched, so they exist even if creation fails.
    if (!Guardar_Ajustes_Privados(ajustes, carpeta)) {
        error = QStringLiteral("No se pudo escribir %1 en %2")
                    .arg(QString::fromLatin1(_FICHERO_AJUSTES_INSTALACION), carpeta);
        return false;
    }
    informe << QStringLiteral("Ajustes (solo legibles por su dueño): %1")
                   .arg(QDir(carpeta).filePath(QString::fromLatin1(_FICHERO_AJUSTES_INSTALACION)));
    const QString base = Nombre_Conexion_Firebird(ubicacion);
    // For an embedded database, the file's presence is enough. For a server, only a successful
    // open counts, so an unreachable server or a wrong password leads to a creation attempt.
    if (ubicacion.embebida()
            ? QFileInfo::exists(ubicacion.fichero)
            : Base_Accesible(ubicacion, ajustes.usuario_base_datos, ajustes.contrasena_base_datos)) {
        informe << QStringLiteral("Se conserva la base de datos que ya existe: %1").arg(base);
    } else {
        if (!Crear_Base_Datos_Orvalis(ubicacion, ajustes.usuario_base_datos, ajustes.contrasena_base_datos,
                                      error))
            return false;
        informe << QStringLiteral("Base de datos nueva: %1").arg(base);
    }
    qCInfo(log_herramientas, "Instalación creada en %s", qPrintable(carpeta));
    return true;
}

// Opens the installed database with the stored settings and reads one configuration row, checked
// with the hash addition the database uses.
bool Leer_Configuracion_Instalada(const QString &carpeta, const QString &concepto, QString &valor,
                                  QString &error)
{
    const tipo_ajustes_instalacion ajustes = Leer_Ajustes_Instalacion(carpeta);
    const tipo_ubicacion_base_datos ubicacion = ajustes.ubicacion_base_datos();
    // Checked first, so a missing embedded file gives this message instead of an open attempt.
    if (ubicacion.embebida() && !QFileInfo::exists(ubicacion.fichero)) {
        error = QStringLiteral("No hay ninguna base de datos en %1").arg(ubicacion.fichero);
        return false;
    }
    tipo_conexion_bd conexion(QStringLiteral("leer-") + QUuid::createUuid().toString(QUuid::WithoutBraces));
    if (!conexion.Abrir(ubicacion, ajustes.usuario_base_datos, ajustes.contrasena_base_datos, error))
        return false;
    tipo_consulta_bd consulta(conexion);
    Cargar_Datos_Tablas_Alerta();
    QString motivo;
    if (!Cargar_Longitud_Campos_Texto(consulta, motivo)) {
        error =
            QStringLiteral("No se puede leer el catálogo de %1: %2").arg(conexion.Nombre_Fichero(), motivo);
        return false;
    }
    // Como al arrancar el programa: la entrada de la generación se comprueba con el texto
    // base y las demás con la generación, si la hay.
    const auto leer = [&consulta](const QString &denominacion, tipo_configuraciones &fila) {
        // True only when the read returns a row. A missing row and one the read rejects both give
        // false.
        return Leer_Primera_Fila(_TABLAS[_TABLA_CONFIGURACIONES], Campos_Registro(fila), consulta,
                                 QStringLiteral("SELECT * FROM Configuraciones WHERE denominacion=?"),
                                 {denominacion}) == tipo_lectura::fila;
    };
    vg_añadido_a_cadena_para_hash = Añadido_Base();
    tipo_configuraciones generacion;
    // If the generation entry is missing or empty, the base addition stays in force for the
    // requested entry.
    if (leer(QString::fromLatin1(_CONCEPTO_CONFIGURACION__GENERACION), generacion) &&
        !generacion.valor.isEmpty())
        vg_añadido_a_cadena_para_hash = Añadido_de_Generacion(generacion.valor);
    tipo_configuraciones fila;
    const bool leida = leer(concepto, fila);
    // finish releases the result set before Commit ends the read transaction.
    consulta.consulta.finish();
    conexion.Commit();
    if (!leida) {
        error = QStringLiteral("La entrada «%1» de la configuración falta o está dañada en %2")
                    .arg(concepto, conexion.Nombre_Fichero());
        return false;
    }
    valor = fila.valor;
    return true;
}
