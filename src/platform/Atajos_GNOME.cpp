/*
 * Reads and checks GNOME custom keyboard shortcuts through the gsettings program, which is run
 * directly, without a shell, and given 30 seconds to finish. Values travel as GVariant text
 * literals: the Literal_GVariant overloads write them, and tipo_lector_gvariant, a cursor over a
 * borrowed string, reads them back. Comprobar_Atajo_Alerta uses all of this: it fetches the list
 * of shortcut paths, reads each one's command, splits the command with Palabras_Shell, and asks
 * Orden_Lanza_Alerta whether it runs the given program with --alerta.
 */
#include "Atajos_GNOME.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

// Lector de literales de GVariant.
class tipo_lector_gvariant {
public:
    // Keeps a reference, not a copy, so the string must outlive the reader, as the parameter of
    // Leer_Texto_GVariant and Leer_Lista_GVariant does.
    explicit tipo_lector_gvariant(const QString &texto) : texto(texto) {}

    void Espacios()
    {
        while (posicion < texto.size() && texto[posicion].isSpace())
            ++posicion;
    }

    // Skips blanks, then consumes `esperado` only if it comes next. On a mismatch the position
    // stays just after the blanks, so another Tomar can be tried.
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
            // Any other escaped character stands for itself, so a backslash before a quote or
            // before another backslash yields that character.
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

// Las palabras de una orden como las parte el shell que la ejecuta (GNOME usa sus reglas):
// comillas simples, comillas dobles y la barra inversa fuera de ellas.
QStringList Palabras_Shell(const QString &orden)
{
    QStringList palabras;
    QString palabra;
    // Set by a quote as well as by a character, so '' yields an empty word instead of nothing.
    bool hay_palabra = false;
    QChar comilla;
    for (qsizetype i = 0; i < orden.size(); ++i) {
        const QChar c = orden[i];
        // Inside quotes, the same quote closes them and every other character joins the word,
        // spaces included. Inside double quotes, a backslash also takes the next character
        // literally. For example, '/opt/a b/prog' --alerta gives /opt/a b/prog and --alerta.
        if (!comilla.isNull()) {
            if (c == comilla)
                comilla = QChar();
            else if (comilla == u'"' && c == u'\\' && i + 1 < orden.size())
                palabra += orden[++i];
            else
                palabra += c;
        } else if (c == u'\'' || c == u'"') {
            comilla = c;
            hay_palabra = true;
        } else if (c == u'\\' && i + 1 < orden.size()) {
            palabra += orden[++i];
            hay_palabra = true;
        } else if (c.isSpace()) {
            if (hay_palabra)
                palabras << palabra;
            palabra.clear();
            hay_palabra = false;
        } else {
            palabra += c;
            hay_palabra = true;
        }
    }
    if (hay_palabra)
        palabras << palabra;
    return palabras;
}

} // namespace

QString Esquema_Teclas_GNOME()
{
    return QString::fromLatin1(_ESQUEMA_TECLAS_GNOME);
}

QString Clave_Lista_Atajos_GNOME()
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
    // Waits up to 30 seconds. A process still running is killed before failure is reported, and
    // the message carries the arguments and gsettings' standard error.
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

bool Hay_Esquema_Teclas_GNOME()
{
    QString salida, error;
    // list-keys fails for a schema that is not installed, so success alone answers the question
    // and the output is discarded.
    return Gsettings({QStringLiteral("list-keys"), Esquema_Teclas_GNOME()}, salida, error);
}

std::optional<QStringList> Lista_Atajos_GNOME(QString &error)
{
    QString salida;
    if (!Gsettings({QStringLiteral("get"), Esquema_Teclas_GNOME(), Clave_Lista_Atajos_GNOME()}, salida,
                   error))
        return std::nullopt;
    // Output that does not parse as a string array yields nullopt with an error, so no caller
    // rewrites a list it could not read.
    std::optional<QStringList> lista = Leer_Lista_GVariant(salida);
    if (!lista)
        error = QStringLiteral("gsettings da una lista de atajos que no se entiende (%1); no se toca")
                    .arg(salida);
    return lista;
}

QString Entre_Comillas_Shell(const QString &texto)
{
    QString entre_comillas = texto;
    // Each single quote ends the quoting, adds an escaped quote and reopens the quoting, so it's
    // becomes 'it'\''s'.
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
    // A bare [] gives GVariant no element type to infer, so @as marks it as an empty string array.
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
    // The @as prefix is optional because gsettings prints it only for an empty list.
    lector.Tomar(u"@as");
    if (!lector.Tomar(u"["))
        return std::nullopt;
    QStringList lista;
    // After [, either ] closes an empty list or comma-separated texts follow. A trailing comma
    // fails, because Texto then finds no quote.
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

bool Orden_Lanza_Alerta(const QString &orden, const QString &programa)
{
    const QStringList palabras = Palabras_Shell(orden);
    // Needs the program word plus --alerta somewhere among the words.
    if (palabras.size() < 2 || !palabras.contains(QStringLiteral("--alerta")))
        return false;
    // La misma instalación aunque el camino se escriba de otra forma (con enlaces, o relativo a ~).
    QString primero = palabras.first();
    // Only a leading ~/ is expanded; any other form stays as written.
    if (primero.startsWith(QLatin1String("~/")))
        primero = QDir::home().filePath(primero.mid(2));
    const QFileInfo escrito(primero), nuestro(programa);
    // The canonical comparison requires the written path to exist. canonicalFilePath is empty for
    // a missing file, and two missing files would otherwise match as equal empty strings.
    return escrito.absoluteFilePath() == nuestro.absoluteFilePath() ||
           (!escrito.canonicalFilePath().isEmpty() &&
            escrito.canonicalFilePath() == nuestro.canonicalFilePath());
}

tipo_atajo_alerta Comprobar_Atajo_Alerta(const QString &programa)
{
    // Returns Sin_Comprobar rather than Sin_Atajo outside GNOME, or when gsettings or the schema
    // is missing, because then the answer is unknown.
    if (!qEnvironmentVariable("XDG_CURRENT_DESKTOP").contains(QLatin1String("GNOME"), Qt::CaseInsensitive) ||
        Programa_Gsettings().isEmpty() || !Hay_Esquema_Teclas_GNOME())
        return tipo_atajo_alerta::Sin_Comprobar;
    QString error;
    const std::optional<QStringList> lista = Lista_Atajos_GNOME(error);
    if (!lista)
        return tipo_atajo_alerta::Sin_Comprobar;
    for (const QString &ruta : *lista) {
        QString salida;
        // Each entry is a path for the relocatable custom-keybinding schema, addressed as
        // schema:path. An entry whose command cannot be read is skipped instead of ending the
        // search.
        if (!Gsettings({QStringLiteral("get"),
                        QString::fromLatin1(_ESQUEMA_ATAJO_GNOME) + QLatin1Char(':') + ruta,
                        QStringLiteral("command")},
                       salida, error))
            continue;
        const std::optional<QString> orden = Leer_Texto_GVariant(salida);
        if (orden && Orden_Lanza_Alerta(*orden, programa))
            return tipo_atajo_alerta::Puesto;
    }
    return tipo_atajo_alerta::Sin_Atajo;
}
