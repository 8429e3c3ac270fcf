#include "Atajo_GNOME.h"

#include "Nombres_Teclas.h"

#include <QProcess>
#include <QStandardPaths>

#include <X11/Xlib.h>

namespace {

const QString Esquema_Teclas()
{
    return QString::fromLatin1(_ESQUEMA_TECLAS_GNOME);
}

// El esquema reubicable del atajo propio, con su ruta.
const QString Esquema_Atajo()
{
    return QString::fromLatin1(_ESQUEMA_ATAJO_GNOME) + QLatin1Char(':') +
           QString::fromLatin1(_RUTA_ATAJO_GNOME);
}

const QString Clave_Lista()
{
    return QStringLiteral("custom-keybindings");
}

QString Programa_Gsettings()
{
    return QStandardPaths::findExecutable(QStringLiteral("gsettings"));
}

// gsettings con sus argumentos, sin shell. `salida` recibe la salida estándar sin el salto final.
bool Gsettings(const QStringList &argumentos, QString &salida, QString &error)
{
    const QString programa = Programa_Gsettings();
    if (programa.isEmpty()) {
        error = QStringLiteral("No se encuentra gsettings (paquete libglib2.0-bin)");
        return false;
    }
    QProcess proceso;
    proceso.start(programa, argumentos);
    const bool terminado = proceso.waitForFinished(30000);
    if (!terminado || proceso.exitStatus() != QProcess::NormalExit || proceso.exitCode() != 0) {
        if (!terminado)
            proceso.kill();
        error = QStringLiteral("gsettings %1: %2")
                    .arg(argumentos.join(QLatin1Char(' ')),
                         QString::fromLocal8Bit(proceso.readAllStandardError()).trimmed());
        return false;
    }
    salida = QString::fromUtf8(proceso.readAllStandardOutput()).trimmed();
    return true;
}

bool Hay_Esquema_Teclas()
{
    QString salida, error;
    return Gsettings({QStringLiteral("list-keys"), Esquema_Teclas()}, salida, error);
}

std::optional<QStringList> Lista_Atajos(QString &error)
{
    QString salida;
    if (!Gsettings({QStringLiteral("get"), Esquema_Teclas(), Clave_Lista()}, salida, error))
        return std::nullopt;
    std::optional<QStringList> lista = Leer_Lista_GVariant(salida);
    if (!lista)
        error = QStringLiteral("gsettings da una lista de atajos que no se entiende (%1); no se toca")
                    .arg(salida);
    return lista;
}

bool Poner_Lista_Atajos(const QStringList &lista, QString &error)
{
    QString salida;
    return Gsettings({QStringLiteral("set"), Esquema_Teclas(), Clave_Lista(), Literal_GVariant(lista)},
                     salida, error);
}

// Lector de literales de GVariant.
class tipo_lector_gvariant {
public:
    explicit tipo_lector_gvariant(const QString &texto) : texto(texto) {}

    void Espacios()
    {
        while (posicion < texto.size() && texto[posicion].isSpace())
            ++posicion;
    }

    bool Tomar(QStringView esperado)
    {
        Espacios();
        if (!QStringView(texto).mid(posicion).startsWith(esperado))
            return false;
        posicion += esperado.size();
        return true;
    }

    bool Al_Final()
    {
        Espacios();
        return posicion == texto.size();
    }

    // 'texto' o "texto", con los escapes de GVariant.
    std::optional<QString> Texto()
    {
        Espacios();
        if (posicion >= texto.size() ||
            (texto[posicion] != QLatin1Char('\'') && texto[posicion] != QLatin1Char('"')))
            return std::nullopt;
        const QChar comilla = texto[posicion++];
        QString resultado;
        while (posicion < texto.size()) {
            const QChar caracter = texto[posicion++];
            if (caracter == comilla)
                return resultado;
            if (caracter != QLatin1Char('\\')) {
                resultado += caracter;
                continue;
            }
            if (posicion >= texto.size())
                return std::nullopt;
            const QChar escape = texto[posicion++];
            switch (escape.unicode()) {
            case 'n':
                resultado += QLatin1Char('\n');
                break;
            case 't':
                resultado += QLatin1Char('\t');
                break;
            case 'r':
                resultado += QLatin1Char('\r');
                break;
            case 'b':
                resultado += QLatin1Char('\b');
                break;
            case 'f':
                resultado += QLatin1Char('\f');
                break;
            case 'v':
                resultado += QLatin1Char('\v');
                break;
            case 'u':
            case 'U': {
                const int cifras = escape == QLatin1Char('u') ? 4 : 8;
                bool correcto = false;
                const uint codigo = texto.mid(posicion, cifras).toUInt(&correcto, 16);
                if (!correcto || posicion + cifras > texto.size() || codigo > 0x10FFFF)
                    return std::nullopt;
                posicion += cifras;
                const char32_t punto = codigo;
                resultado += QString::fromUcs4(&punto, 1);
                break;
            }
            default:
                resultado += escape;
            }
        }
        return std::nullopt;
    }

private:
    const QString &texto;
    qsizetype posicion = 0;
};

} // namespace

QString Acelerador_GNOME(const QString &atajo)
{
    const tipo_atajo leido = Texto_a_Atajo(atajo);
    if (leido.tecla == 0 || leido.tecla == _VK_SHIFT || leido.tecla == _VK_CONTROL || leido.tecla == _VK_MENU)
        return {};
    const QList<std::uint32_t> simbolos = Simbolos_X_de_Tecla(leido.tecla);
    const char *nombre = simbolos.isEmpty() ? nullptr : XKeysymToString(simbolos.constFirst());
    if (nombre == nullptr)
        return {};
    QString acelerador;
    if (leido.estado.shift)
        acelerador += QLatin1String("<Shift>");
    if (leido.estado.ctrl)
        acelerador += QLatin1String("<Control>");
    if (leido.estado.alt)
        acelerador += QLatin1String("<Alt>");
    return acelerador + QString::fromLatin1(nombre);
}

QString Entre_Comillas_Shell(const QString &texto)
{
    QString entre_comillas = texto;
    entre_comillas.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + entre_comillas + QLatin1Char('\'');
}

QString Orden_Alerta(const QString &programa)
{
    return Entre_Comillas_Shell(programa) + QLatin1String(" --alerta");
}

QString Literal_GVariant(const QString &texto)
{
    QString literal = QStringLiteral("'");
    for (const QChar caracter : texto) {
        if (caracter == QLatin1Char('\\') || caracter == QLatin1Char('\''))
            literal += QLatin1Char('\\') + caracter;
        else if (caracter.unicode() < 0x20 || caracter.unicode() == 0x7F)
            literal += QStringLiteral("\\u%1").arg(caracter.unicode(), 4, 16, QLatin1Char('0'));
        else
            literal += caracter;
    }
    return literal + QLatin1Char('\'');
}

QString Literal_GVariant(const QStringList &lista)
{
    if (lista.isEmpty())
        return QStringLiteral("@as []");
    QStringList elementos;
    for (const QString &elemento : lista)
        elementos << Literal_GVariant(elemento);
    return QLatin1Char('[') + elementos.join(QLatin1String(", ")) + QLatin1Char(']');
}

std::optional<QString> Leer_Texto_GVariant(const QString &literal)
{
    tipo_lector_gvariant lector(literal);
    std::optional<QString> texto = lector.Texto();
    if (!texto || !lector.Al_Final())
        return std::nullopt;
    return texto;
}

std::optional<QStringList> Leer_Lista_GVariant(const QString &literal)
{
    tipo_lector_gvariant lector(literal);
    lector.Tomar(u"@as");
    if (!lector.Tomar(u"["))
        return std::nullopt;
    QStringList lista;
    if (!lector.Tomar(u"]")) {
        do {
            const std::optional<QString> elemento = lector.Texto();
            if (!elemento)
                return std::nullopt;
            lista << *elemento;
        } while (lector.Tomar(u","));
        if (!lector.Tomar(u"]"))
            return std::nullopt;
    }
    if (!lector.Al_Final())
        return std::nullopt;
    return lista;
}

bool Poner_Atajo_GNOME(const QString &programa, const QString &atajo, QStringList &informe, QString &error)
{
    const QString acelerador = Acelerador_GNOME(atajo);
    if (acelerador.isEmpty()) {
        error = QStringLiteral("La tecla de alerta «%1» no sirve como atajo de GNOME: cámbiela en la "
                               "configuración del programa")
                    .arg(atajo);
        return false;
    }
    if (Programa_Gsettings().isEmpty()) {
        error = QStringLiteral("No se encuentra gsettings (paquete libglib2.0-bin)");
        return false;
    }
    if (!Hay_Esquema_Teclas()) {
        error = QStringLiteral("Este escritorio no tiene los atajos de teclado de GNOME (esquema %1, paquete "
                               "gnome-settings-daemon-common)")
                    .arg(Esquema_Teclas());
        return false;
    }
    std::optional<QStringList> lista = Lista_Atajos(error);
    if (!lista)
        return false;
    // Primero el atajo completo y después la lista, para que GNOME nunca vea uno a medias.
    QString salida;
    const std::pair<const char *, QString> claves[] = {{"name", QString::fromUtf8(_NOMBRE_ATAJO_GNOME)},
                                                       {"command", Orden_Alerta(programa)},
                                                       {"binding", acelerador}};
    for (const auto &[clave, valor] : claves)
        if (!Gsettings(
                {QStringLiteral("set"), Esquema_Atajo(), QString::fromLatin1(clave), Literal_GVariant(valor)},
                salida, error))
            return false;
    const QString ruta = QString::fromLatin1(_RUTA_ATAJO_GNOME);
    if (!lista->contains(ruta) && !Poner_Lista_Atajos(*lista << ruta, error))
        return false;
    informe << QStringLiteral("Atajo de GNOME: %1 ejecuta %2").arg(acelerador, Orden_Alerta(programa));
    const QString escritorio = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
    if (!escritorio.isEmpty() && !escritorio.contains(QLatin1String("GNOME"), Qt::CaseInsensitive))
        informe << QStringLiteral(
                       "Aviso: el escritorio de esta sesión es %1; el atajo solo funciona en GNOME")
                       .arg(escritorio);
    return true;
}

bool Quitar_Atajo_GNOME(const QString &programa, QStringList &informe, QString &error)
{
    if (Programa_Gsettings().isEmpty() || !Hay_Esquema_Teclas())
        return true;
    QString salida;
    if (!Gsettings({QStringLiteral("get"), Esquema_Atajo(), QStringLiteral("command")}, salida, error))
        return false;
    const std::optional<QString> orden = Leer_Texto_GVariant(salida);
    std::optional<QStringList> lista = Lista_Atajos(error);
    if (!lista)
        return false;
    const QString ruta = QString::fromLatin1(_RUTA_ATAJO_GNOME);
    if (orden != Orden_Alerta(programa)) {
        if (lista->contains(ruta))
            informe
                << QStringLiteral("Se deja el atajo de GNOME, que ejecuta %1").arg(orden.value_or(salida));
        return true;
    }
    if (lista->removeAll(ruta) > 0 && !Poner_Lista_Atajos(*lista, error))
        return false;
    for (const char *clave : {"name", "command", "binding"})
        if (!Gsettings({QStringLiteral("reset"), Esquema_Atajo(), QString::fromLatin1(clave)}, salida, error))
            return false;
    informe << QStringLiteral("Quitado el atajo de GNOME de %1").arg(programa);
    return true;
}
