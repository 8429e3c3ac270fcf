/*
 * Reads and writes the installation INI file in the install folder. Leer_Ajustes_Instalacion
 * starts from the defaults of tipo_ajustes_instalacion and overwrites a field only when its key
 * holds a usable value. It also counts the keys present, to tell a missing file (defaults kept)
 * from one that was read and from one with none of the keys (Danado). Cargar_Ajustes_Instalacion
 * rejects the damaged case with a message and otherwise replaces vg_ajustes_instalacion. Database
 * location text is parsed into server, port and file, and turned back into a Firebird connection
 * name.
 */
#include "Ajustes_Instalacion.h"

#include "Registro_Diagnostico.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

// Replaced only by Cargar_Ajustes_Instalacion and Cargar_Ajustes_de_Ini, and only after a
// successful read.
tipo_ajustes_instalacion vg_ajustes_instalacion;

namespace {

QString Ruta_Ini(const QString &carpeta)
{
    return QDir(carpeta).filePath(QString::fromLatin1(_FICHERO_AJUSTES_INSTALACION));
}

// Bytes en hexadecimal de una longitud exacta; false si el texto no lo es.
bool Leer_Hex(const QString &texto, int longitud, QByteArray &bytes)
{
    // Spaces are allowed between bytes: with longitud 2, "ab cd" becomes "abcd", which has 4 = 2×2
    // characters and gives 2 bytes.
    const QString limpio = QString(texto).remove(QLatin1Char(' '));
    if (limpio.size() != longitud * 2)
        return false;
    // Checked by hand because QByteArray::fromHex skips invalid characters silently and would
    // return a shorter array.
    for (QChar c : limpio)
        if (!QStringLiteral("0123456789abcdefABCDEF").contains(c))
            return false;
    bytes = QByteArray::fromHex(limpio.toLatin1());
    return bytes.size() == longitud;
}

class Lector {
public:
    explicit Lector(const QString &fichero) : ajustes(fichero, QSettings::IniFormat) {}

    void texto(const char *clave, QString &destino)
    {
        const QVariant valor = leer(clave);
        // A missing key keeps the default. A key that is present replaces it, even when its
        // trimmed value is empty.
        if (valor.isValid())
            destino = valor.toString().trimmed();
    }

    void entero_positivo(const char *clave, qint64 &destino)
    {
        const QVariant valor = leer(clave);
        if (!valor.isValid())
            return;
        bool correcto = false;
        const qint64 numero = valor.toString().trimmed().toLongLong(&correcto);
        // Zero, negative or non-numeric values, such as "0", "-5" or "abc", log a warning and keep
        // the default.
        if (correcto && numero > 0)
            destino = numero;
        else
            aviso(clave);
    }

    // `secreto`: el valor no se menciona en el aviso.
    bool hex(const char *clave, int longitud, QByteArray &destino)
    {
        const QVariant valor = leer(clave);
        // A blank value counts as found but keeps the default without a warning.
        if (!valor.isValid() || valor.toString().trimmed().isEmpty())
            return false;
        if (Leer_Hex(valor.toString(), longitud, destino))
            return true;
        aviso(clave);
        return false;
    }

    QSettings::Status estado() const { return ajustes.status(); }
    // Cuántas de las claves pedidas tiene el fichero.
    int claves_encontradas() const { return encontradas; }

private:
    QVariant leer(const char *clave)
    {
        QVariant valor = ajustes.value(QLatin1String(clave));
        // Every key present is counted, even one whose value is later rejected. So a file whose
        // values are all invalid still reads as Leido.
        encontradas += valor.isValid();
        return valor;
    }

    void aviso(const char *clave)
    {
        qCWarning(log_ajustes, "%s: el valor de \"%s\" no es válido; se usa el valor por defecto",
                  qPrintable(ajustes.fileName()), clave);
    }

    QSettings ajustes;
    int encontradas = 0;
};

} // namespace

tipo_ubicacion_base_datos tipo_ajustes_instalacion::ubicacion_base_datos() const
{
    return Interpretar_Ubicacion_Base_Datos(base_datos, carpeta_instalacion);
}

QString Carpeta_Instalacion()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // Without a QCoreApplication the executable's folder is found through Linux's /proc/self/exe
    // link.
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).absolutePath();
}

tipo_ajustes_instalacion Leer_Ajustes_Instalacion(const QString &carpeta, tipo_lectura_ajustes *lectura)
{
    tipo_ajustes_instalacion resultado;
    resultado.carpeta_instalacion = QDir(carpeta).absolutePath();
    const QString fichero = Ruta_Ini(carpeta);
    tipo_lectura_ajustes estado = tipo_lectura_ajustes::Sin_Fichero;
    // Set to Sin_Fichero first, so the early return for a missing file reports that state.
    if (lectura)
        *lectura = estado;
    if (!QFileInfo::exists(fichero)) {
        qCInfo(log_ajustes, "%s no existe; se usan los ajustes por defecto", qPrintable(fichero));
        return resultado;
    }
    Lector lector(fichero);
    // An unreadable file only logs a warning. Reading goes on, and the key count below decides
    // whether the file counts as damaged.
    if (lector.estado() != QSettings::NoError)
        qCWarning(log_ajustes, "%s no se puede leer entero; se usan los valores por defecto que falten",
                  qPrintable(fichero));

    lector.texto("servidores/direccion_1", resultado.direcciones_servidores[0]);
    lector.texto("servidores/direccion_2", resultado.direcciones_servidores[1]);
    lector.entero_positivo("servidores/tamano_maximo_trama", resultado.tamano_maximo_trama);
    lector.entero_positivo("actualizaciones/tamano_maximo_descompresion",
                           resultado.tamano_maximo_descompresion);

    QByteArray bytes;
    // Copied only when Leer_Hex has checked that exactly _LONGITUD_CLAVE_CIFRADO bytes were
    // decoded.
    if (lector.hex("cifrado/clave", _LONGITUD_CLAVE_CIFRADO, bytes))
        std::copy(bytes.cbegin(), bytes.cend(), resultado.clave_cifrado.begin());
    if (lector.hex("actualizaciones/clave_publica", _LONGITUD_CLAVE_PUBLICA, bytes))
        resultado.clave_publica_actualizaciones = bytes;

    lector.texto("base_de_datos/ubicacion", resultado.base_datos);
    lector.texto("base_de_datos/usuario", resultado.usuario_base_datos);
    lector.texto("base_de_datos/contrasena", resultado.contrasena_base_datos);

    lector.texto("contacto/correo", resultado.correo_contacto);
    lector.texto("contacto/telefonos", resultado.telefonos_contacto);
    lector.texto("contacto/web", resultado.web_contacto);
    // Un fichero que existe sin ninguno de los ajustes (vacío, lleno de ceros tras un corte de
    // luz, basura, sin permiso de lectura) no es una instalación con los valores por defecto.
    estado = lector.claves_encontradas() > 0 ? tipo_lectura_ajustes::Leido : tipo_lectura_ajustes::Danado;
    if (estado == tipo_lectura_ajustes::Danado)
        qCCritical(log_ajustes, "%s no tiene ninguno de los ajustes de la instalación", qPrintable(fichero));
    if (lectura)
        *lectura = estado;
    return resultado;
}

bool Cargar_Ajustes_Instalacion(const QString &carpeta, QString *error)
{
    // A missing file (Sin_Fichero) is not Danado, so defaults are loaded and the call returns
    // true.
    tipo_lectura_ajustes lectura = tipo_lectura_ajustes::Leido;
    tipo_ajustes_instalacion leidos = Leer_Ajustes_Instalacion(carpeta, &lectura);
    if (lectura == tipo_lectura_ajustes::Danado) {
        if (error)
            *error =
                QStringLiteral("El fichero de ajustes %1 está vacío, dañado o no se puede leer: no tiene "
                               "ninguno de los ajustes de la instalación. Restáurelo o vuelva a crearlo "
                               "con orvalis-instalar.")
                    .arg(Ruta_Ini(QDir(carpeta).absolutePath()));
        return false;
    }
    // The global changes only after the damage check, so a rejected file leaves the previous
    // settings in place.
    vg_ajustes_instalacion = std::move(leidos);
    const tipo_ubicacion_base_datos ubicacion = vg_ajustes_instalacion.ubicacion_base_datos();
    qCInfo(log_ajustes, "Instalación en %s; base de datos %s%s; servidores %s y %s",
           qPrintable(vg_ajustes_instalacion.carpeta_instalacion),
           ubicacion.embebida() ? "embebida en " : "en el servidor ",
           qPrintable(ubicacion.embebida() ? ubicacion.fichero : ubicacion.servidor),
           qPrintable(vg_ajustes_instalacion.direcciones_servidores[0]),
           qPrintable(vg_ajustes_instalacion.direcciones_servidores[1]));
    return true;
}

bool Cargar_Ajustes_de_Ini(const QString &ruta_ini)
{
    const QFileInfo fichero(ruta_ini);
    // Only a regular file with the expected name is accepted, and unlike
    // Cargar_Ajustes_Instalacion it must read as Leido.
    if (fichero.fileName() != QLatin1String(_FICHERO_AJUSTES_INSTALACION) || !fichero.isFile())
        return false;
    tipo_lectura_ajustes lectura = tipo_lectura_ajustes::Leido;
    tipo_ajustes_instalacion leidos = Leer_Ajustes_Instalacion(fichero.absolutePath(), &lectura);
    if (lectura != tipo_lectura_ajustes::Leido)
        return false;
    vg_ajustes_instalacion = std::move(leidos);
    return true;
}

bool Guardar_Ajustes_Instalacion(const tipo_ajustes_instalacion &ajustes, const QString &carpeta)
{
    // QSettings keeps any other keys already in the file and overwrites only the ones set here.
    QSettings ini(Ruta_Ini(carpeta), QSettings::IniFormat);
    ini.setValue(QStringLiteral("servidores/direccion_1"), ajustes.direcciones_servidores[0]);
    ini.setValue(QStringLiteral("servidores/direccion_2"), ajustes.direcciones_servidores[1]);
    ini.setValue(QStringLiteral("servidores/tamano_maximo_trama"), ajustes.tamano_maximo_trama);
    // Stored as lowercase hex with no spaces, which Leer_Hex reads back at the same length.
    ini.setValue(QStringLiteral("cifrado/clave"),
                 QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(ajustes.clave_cifrado.data()),
                                                _LONGITUD_CLAVE_CIFRADO)
                                         .toHex()));
    ini.setValue(QStringLiteral("base_de_datos/ubicacion"), ajustes.base_datos);
    ini.setValue(QStringLiteral("base_de_datos/usuario"), ajustes.usuario_base_datos);
    ini.setValue(QStringLiteral("base_de_datos/contrasena"), ajustes.contrasena_base_datos);
    ini.setValue(QStringLiteral("actualizaciones/clave_publica"),
                 QString::fromLatin1(ajustes.clave_publica_actualizaciones.toHex()));
    ini.setValue(QStringLiteral("actualizaciones/tamano_maximo_descompresion"),
                 ajustes.tamano_maximo_descompresion);
    ini.setValue(QStringLiteral("contacto/correo"), ajustes.correo_contacto);
    ini.setValue(QStringLiteral("contacto/telefonos"), ajustes.telefonos_contacto);
    ini.setValue(QStringLiteral("contacto/web"), ajustes.web_contacto);
    ini.sync();
    // sync() writes to disk now, so status() reports any write error to the caller.
    return ini.status() == QSettings::NoError;
}

// Builds server/port:file. For example, server "db" with port 3050 and file "/data/a.fdb" gives
// "db/3050:/data/a.fdb". With port 0 it gives "db:/data/a.fdb". An embedded database gives only
// the file.
QString Nombre_Conexion_Firebird(const tipo_ubicacion_base_datos &ubicacion)
{
    if (ubicacion.embebida())
        return ubicacion.fichero;
    QString servidor = ubicacion.servidor;
    if (ubicacion.puerto > 0)
        servidor += QLatin1Char('/') + QString::number(ubicacion.puerto);
    return servidor + QLatin1Char(':') + ubicacion.fichero;
}

tipo_ubicacion_base_datos Interpretar_Ubicacion_Base_Datos(const QString &valor,
                                                           const QString &carpeta_instalacion)
{
    tipo_ubicacion_base_datos ubicacion;
    const QString texto = valor.trimmed();
    const qsizetype dos_puntos = texto.indexOf(QLatin1Char(':'));
    // Una ruta local empieza por '/' o '.', o no lleva ':'; lo demás nombra un servidor.
    if (dos_puntos > 0 && !texto.startsWith(QLatin1Char('/')) && !texto.startsWith(QLatin1Char('.'))) {
        QString servidor = texto.left(dos_puntos);
        const qsizetype barra = servidor.indexOf(QLatin1Char('/'));
        if (barra >= 0) {
            bool correcto = false;
            const int puerto = servidor.mid(barra + 1).toInt(&correcto);
            if (correcto && puerto > 0 && puerto < 65536)
                ubicacion.puerto = puerto;
            else
                qCWarning(log_ajustes,
                          "El puerto de la base de datos \"%s\" no es válido; se usa el puerto por defecto",
                          qPrintable(servidor.mid(barra + 1)));
            servidor.truncate(barra);
        }
        ubicacion.servidor = servidor;
        ubicacion.fichero = texto.mid(dos_puntos + 1);
        return ubicacion;
    }
    // An empty value becomes ORVALIS.FDB in the install folder. A relative path is resolved
    // against that folder, and cleanPath removes "." and ".." parts.
    ubicacion.fichero = QDir::cleanPath(
        QDir(carpeta_instalacion).absoluteFilePath(texto.isEmpty() ? QStringLiteral("ORVALIS.FDB") : texto));
    return ubicacion;
}
