// Identidad del PC en Linux: /proc/cpuinfo, el os-release del sistema, los adaptadores
// de red de /sys/class/net y las huellas de la instalación del sistema.
#include "Identidad_PC.h"
#include "Registro_Diagnostico.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <tuple>
#include <vector>

namespace {

QString Leer_Texto(const QString &ruta)
{
    QFile fichero(ruta);
    if (!fichero.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(fichero.read(64 * 1024));
}

// Primer valor de una de las claves de /proc/cpuinfo, por orden de preferencia.
// x86 da "model name"; ARM y RISC-V, según núcleo, "Processor", "Hardware", "cpu model" o "uarch".
QString Nombre_Procesador(const QString &raiz)
{
    const QStringList lineas = Leer_Texto(raiz + QStringLiteral("/proc/cpuinfo")).split(u'\n');
    for (const char *clave : {"model name", "Processor", "cpu model", "Hardware", "uarch"}) {
        for (const QString &linea : lineas) {
            const qsizetype dos_puntos = linea.indexOf(u':');
            if (dos_puntos < 0 || linea.left(dos_puntos).trimmed() != QLatin1String(clave))
                continue;
            QString valor = linea.mid(dos_puntos + 1).simplified();
            if (!valor.isEmpty())
                return valor;
        }
    }
    return {};
}

// Un valor de os-release: entre comillas dobles (donde \ quita su sentido al carácter que
// sigue), entre comillas simples o tal cual.
QString Valor_Os_Release(const QString &valor)
{
    const qsizetype n = valor.size();
    if (n >= 2 && valor.front() == u'\'' && valor.back() == u'\'')
        return valor.mid(1, n - 2);
    if (n < 2 || valor.front() != u'"' || valor.back() != u'"')
        return valor;
    QString resultado;
    for (qsizetype i = 1; i < n - 1; ++i) {
        if (valor[i] == u'\\' && i + 1 < n - 1)
            ++i;
        resultado += valor[i];
    }
    return resultado;
}

// El nombre del sistema operativo con su versión (PRETTY_NAME de os-release). Un os-release sin
// él vale "Linux", lo que ese fichero da por supuesto; sin os-release, nada.
QString Nombre_Sistema_Operativo(const QString &raiz)
{
    for (const char *ruta : {"/etc/os-release", "/usr/lib/os-release"}) {
        if (!QFileInfo::exists(raiz + QLatin1String(ruta)))
            continue;
        const QStringList lineas = Leer_Texto(raiz + QLatin1String(ruta)).split(u'\n');
        for (const QString &linea : lineas) {
            const QString limpia = linea.trimmed();
            if (limpia.startsWith(QLatin1String("PRETTY_NAME=")))
                return Valor_Os_Release(limpia.mid(12)).simplified();
        }
        return QStringLiteral("Linux");
    }
    return {};
}

struct tipo_adaptador {
    bool inalambrico = false;
    QString nombre;
    QString direccion;
};

// El primer adaptador físico: los virtuales (lo, puentes, veth, túneles) no tienen `device`
// en sysfs. Se prefiere el cableado y, entre iguales, el nombre, que no cambia entre arranques.
QString Direccion_MAC(const QString &raiz)
{
    const QDir red(raiz + QStringLiteral("/sys/class/net"));
    std::vector<tipo_adaptador> adaptadores;
    for (const QString &nombre : red.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System)) {
        const QString carpeta = red.filePath(nombre) + u'/';
        if (!QFileInfo::exists(carpeta + QStringLiteral("device")))
            continue;
        if (Leer_Texto(carpeta + QStringLiteral("type")).trimmed() != QLatin1String("1"))
            continue; // solo Ethernet y Wi-Fi (ARPHRD_ETHER)
        const QString direccion = Leer_Texto(carpeta + QStringLiteral("address")).trimmed().toUpper();
        const QStringList octetos = direccion.split(u':');
        bool valida = octetos.size() == 6;
        for (const QString &octeto : octetos) {
            bool es_hexadecimal = false;
            octeto.toUInt(&es_hexadecimal, 16);
            valida = valida && es_hexadecimal && octeto.size() == 2;
        }
        if (!valida || direccion == QLatin1String("00:00:00:00:00:00"))
            continue;
        const bool inalambrico = QFileInfo::exists(carpeta + QStringLiteral("wireless")) ||
                                 QFileInfo::exists(carpeta + QStringLiteral("phy80211"));
        adaptadores.push_back({inalambrico, nombre, octetos.join(u'-')});
    }
    if (adaptadores.empty()) {
        qCInfo(log_plataforma, "no hay ningún adaptador de red físico con dirección MAC");
        return {};
    }
    const auto primero = std::min_element(
        adaptadores.begin(), adaptadores.end(), [](const tipo_adaptador &a, const tipo_adaptador &b) {
            return std::tie(a.inalambrico, a.nombre) < std::tie(b.inalambrico, b.nombre);
        });
    return primero->direccion;
}

// Huellas de la instalación: el nacimiento del sistema de ficheros raíz, el lost+found que
// crea mkfs, el registro del instalador de Debian y el machine-id del primer arranque.
// Vale la más antigua de las creíbles: las imágenes reproducibles y los relojes sin pila
// dejan fechas de 1970 que no dicen nada.
QDateTime Fecha_Instalacion(const QString &raiz)
{
    const QDateTime primera_creible(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC);
    const QDateTime ahora = QDateTime::currentDateTimeUtc().addDays(1);
    QDateTime mas_antigua;
    const auto considerar = [&](const QDateTime &momento) {
        if (momento.isValid() && momento >= primera_creible && momento <= ahora &&
            (!mas_antigua.isValid() || momento < mas_antigua))
            mas_antigua = momento;
    };
    const QFileInfo raiz_sistema(raiz + u'/');
    considerar(raiz_sistema.birthTime());
    for (const char *huella :
         {"/lost+found", "/var/log/installer/syslog", "/var/log/installer/status", "/etc/machine-id"}) {
        const QFileInfo info(raiz + QLatin1String(huella));
        if (!info.exists())
            continue;
        considerar(info.birthTime());
        considerar(info.lastModified());
    }
    if (!mas_antigua.isValid())
        qCInfo(log_plataforma, "el sistema no guarda la fecha de su instalación");
    return mas_antigua.toLocalTime();
}

} // namespace

tipo_identidad_plataforma Leer_Identidad_Plataforma(const QString &raiz)
{
    tipo_identidad_plataforma identidad;
    identidad.nombre_procesador = Nombre_Procesador(raiz);
    identidad.sistema_operativo = Nombre_Sistema_Operativo(raiz);
    identidad.direccion_mac = Direccion_MAC(raiz);
    identidad.fecha_instalacion = Fecha_Instalacion(raiz);
    return identidad;
}

tipo_identidad_plataforma Leer_Identidad_Plataforma()
{
    return Leer_Identidad_Plataforma(QString());
}
