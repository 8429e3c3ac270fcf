// Sustitución del fichero del programa: la nueva versión entra entera o no entra.
#include "Programa_con_Version.h"
#include "Qt_en_Pruebas.h"
#include "Sustitucion_Programa.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

namespace {

// A fixed local moment, so every expected set-aside name ends in the same 14-digit stamp.
const QDateTime _MOMENTO(QDate(2024, 3, 31), QTime(15, 30, 0));
const QByteArray _VERSION_1 = Programa_con_Version(3, 0, 0, 0, "versión 1");
const QByteArray _VERSION_2 = Programa_con_Version(3, 1, 0, 0, "versión 2");

// A file that cannot be opened reads as "(no existe)" rather than empty, so a missing file never
// matches expected contents.
QByteArray Leer(const QString &ruta)
{
    QFile fichero(ruta);
    return fichero.open(QIODevice::ReadOnly) ? fichero.readAll() : QByteArray("(no existe)");
}

// Permissions are set after closing. An ASSERT failure here only leaves this helper; the calling
// test carries on.
void Escribir(const QString &ruta, const QByteArray &datos, QFileDevice::Permissions permisos)
{
    QFile fichero(ruta);
    ASSERT_TRUE(fichero.open(QIODevice::WriteOnly));
    fichero.write(datos);
    fichero.close();
    fichero.setPermissions(permisos);
}

// Hidden files are included and the list is sorted, so the exact comparisons below catch any
// leftover dot-named temporary.
QStringList Contenido(const QString &carpeta)
{
    return QDir(carpeta).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

TEST(Sustitucion_Programa, El_Nombre_Apartado_Lleva_La_Hora_Local_Antes_De_La_Extension)
{
    const struct {
        const char *ruta;
        const char *apartado;
    } casos[] = {
        {"/opt/Orvalis/Orvalis.exe", "/opt/Orvalis/Orvalis20240331153000.exe"},
        {"/opt/Orvalis/orvalis", "/opt/Orvalis/orvalis20240331153000"},
        {"/opt/orvalis.d/orvalis", "/opt/orvalis.d/orvalis20240331153000"},
        {"/opt/Orvalis/orvalis.bin.exe", "/opt/Orvalis/orvalis.bin20240331153000.exe"},
    };
    // The stamp goes before the last extension of the file name only. A name without a dot gets it
    // appended, a dot in the folder name is ignored, and in "orvalis.bin.exe" only ".exe" moves
    // after it.
    for (const auto &caso : casos)
        EXPECT_EQ(Nombre_Programa_Apartado(QString::fromLatin1(caso.ruta), _MOMENTO),
                  QString::fromLatin1(caso.apartado));
}

TEST(Sustitucion_Programa, La_Version_Nueva_Ocupa_El_Sitio_Y_La_Anterior_Queda_Apartada)
{
    QTemporaryDir carpeta;
    const QString programa = carpeta.filePath(QStringLiteral("orvalis"));
    // The old program has owner rwx and group r-x with no other access, so the check below shows
    // what the new file keeps and what it gains.
    Escribir(programa, _VERSION_1,
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                 QFileDevice::ReadGroup | QFileDevice::ExeGroup);
    const tipo_resultado_sustitucion resultado = Sustituir_Programa(programa, _VERSION_2, _MOMENTO);
    ASSERT_TRUE(resultado.correcta) << resultado.error.toStdString();
    // The old program now lives beside it under the stamped name.
    EXPECT_EQ(resultado.ruta_apartada, carpeta.filePath(QStringLiteral("orvalis20240331153000")));
    EXPECT_EQ(Leer(programa), _VERSION_2);
    EXPECT_EQ(Leer(resultado.ruta_apartada), _VERSION_1);
    const QFileDevice::Permissions permisos = QFile::permissions(programa);
    EXPECT_TRUE(permisos & QFileDevice::ExeOwner);
    // ExeOther appears although the old file lacked it, while ReadGroup is carried over from it.
    EXPECT_TRUE(permisos & QFileDevice::ExeOther) << "la versión nueva es ejecutable";
    EXPECT_TRUE(permisos & QFileDevice::ReadGroup) << "conserva los permisos de la anterior";
    // Exactly two entries: the temporary used to write the new version is gone.
    EXPECT_EQ(Contenido(carpeta.path()),
              (QStringList{QStringLiteral("orvalis"), QStringLiteral("orvalis20240331153000")}))
        << "no queda ningún temporal";
}

TEST(Sustitucion_Programa, Sin_Programa_Anterior_La_Version_Nueva_Se_Pone_Igual)
{
    QTemporaryDir carpeta;
    const QString programa = carpeta.filePath(QStringLiteral("orvalis"));
    const tipo_resultado_sustitucion resultado = Sustituir_Programa(programa, _VERSION_2, _MOMENTO);
    ASSERT_TRUE(resultado.correcta) << resultado.error.toStdString();
    // An empty ruta_apartada means nothing was set aside, yet the result is still correct.
    EXPECT_TRUE(resultado.ruta_apartada.isEmpty());
    EXPECT_EQ(Leer(programa), _VERSION_2);
    EXPECT_TRUE(QFile::permissions(programa) & QFileDevice::ExeOwner);
}

// Un paso que falla deja el programa anterior en su sitio, intacto, y ningún temporal.
TEST(Sustitucion_Programa, Un_Paso_Fallido_Deja_El_Programa_Anterior_Intacto)
{
    QTemporaryDir carpeta;
    const QString programa = carpeta.filePath(QStringLiteral("orvalis"));
    Escribir(programa, _VERSION_1, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Otra sustitución en el mismo segundo: el nombre apartado ya está ocupado y no se pisa.
    const QString ocupado = Nombre_Programa_Apartado(programa, _MOMENTO);
    Escribir(ocupado, "versión 0", QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    const tipo_resultado_sustitucion resultado = Sustituir_Programa(programa, _VERSION_2, _MOMENTO);
    EXPECT_FALSE(resultado.correcta);
    EXPECT_TRUE(resultado.error.contains(QStringLiteral("apartar"))) << resultado.error.toStdString();
    EXPECT_EQ(Leer(programa), _VERSION_1);
    EXPECT_EQ(Leer(ocupado), QByteArray("versión 0"));
    // Only the two original files remain: no temporary left behind.
    EXPECT_EQ(Contenido(carpeta.path()),
              (QStringList{QStringLiteral("orvalis"), QStringLiteral("orvalis20240331153000")}));

    // Una carpeta que no existe: no se escribe nada.
    const tipo_resultado_sustitucion sin_carpeta =
        Sustituir_Programa(carpeta.filePath(QStringLiteral("no/existe/orvalis")), _VERSION_2, _MOMENTO);
    // The first step, creating the temporary in the target folder, already fails, and the error
    // says so.
    EXPECT_FALSE(sin_carpeta.correcta);
    EXPECT_TRUE(sin_carpeta.error.contains(QStringLiteral("temporal"))) << sin_carpeta.error.toStdString();
}

// El nombre del programa no deja de existir en ningún momento: la carpeta nunca ve que se
// mueva o se borre; el anterior recibe su nombre apartado como un segundo nombre.
TEST(Sustitucion_Programa, El_Programa_No_Falta_En_Ningun_Momento)
{
    QTemporaryDir carpeta;
    const QString programa = carpeta.filePath(QStringLiteral("orvalis"));
    Escribir(programa, _VERSION_1, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Non-blocking, so the read loop below ends once the queue is empty instead of waiting.
    const int vigia = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(vigia, 0);
    // The folder is watched for names leaving (moved out, deleted) and arriving (created, moved
    // in).
    ASSERT_GE(inotify_add_watch(vigia, QFile::encodeName(carpeta.path()).constData(),
                                IN_MOVED_FROM | IN_DELETE | IN_CREATE | IN_MOVED_TO),
              0);
    const tipo_resultado_sustitucion resultado = Sustituir_Programa(programa, _VERSION_2, _MOMENTO);
    ASSERT_TRUE(resultado.correcta) << resultado.error.toStdString();

    QStringList dejan_de_existir;
    // Aligned so the buffer can be read as inotify_event records.
    alignas(inotify_event) char eventos[8192];
    // Each read may return several variable-length events.
    for (ssize_t leidos; (leidos = read(vigia, eventos, sizeof eventos)) > 0;)
        for (char *p = eventos; p < eventos + leidos;) {
            const auto *evento = reinterpret_cast<const inotify_event *>(p);
            // Only named events where a name leaves the folder are collected.
            if (evento->len > 0 && (evento->mask & (IN_MOVED_FROM | IN_DELETE)))
                dejan_de_existir << QFile::decodeName(evento->name);
            // The next record starts after the header plus len bytes of name, which include
            // padding.
            p += sizeof(inotify_event) + evento->len;
        }
    close(vigia);
    // A rename of the temporary onto the program's name reports the temporary as moved out, so
    // only the program's own name must never leave.
    EXPECT_FALSE(dejan_de_existir.contains(QStringLiteral("orvalis")))
        << dejan_de_existir.join(' ').toStdString();
    EXPECT_EQ(Leer(programa), _VERSION_2);
    EXPECT_EQ(Leer(resultado.ruta_apartada), _VERSION_1);
}

// Los temporales que dejó una sustitución interrumpida se borran en la siguiente; los de otro
// programa no se tocan. Una versión que no es mayor no cambia nada.
TEST(Sustitucion_Programa, Borra_Los_Temporales_De_Antes_Y_Rechaza_Una_Version_Que_No_Es_Mayor)
{
    QTemporaryDir carpeta;
    const QString programa = carpeta.filePath(QStringLiteral("orvalis"));
    const QFileDevice::Permissions permisos = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    Escribir(programa, _VERSION_1, permisos | QFileDevice::ExeOwner);
    for (const char *resto : {".orvalis.nuevo.a1B2c3", ".orvalis.nuevo.zzzzzz", ".otro.nuevo.a1B2c3"})
        Escribir(carpeta.filePath(QString::fromLatin1(resto)), "a medias", permisos);

    const tipo_resultado_sustitucion vieja =
        Sustituir_Programa(programa, Programa_con_Version(2, 0, 0, 0, "vieja"), _MOMENTO);
    EXPECT_FALSE(vieja.correcta);
    // rechazada separates a refused version from a failed step; correcta is false in both cases.
    EXPECT_TRUE(vieja.rechazada);
    EXPECT_EQ(vieja.error, QStringLiteral("la versión 2.0.0.0 no es mayor que la instalada 3.0.0.0"));
    EXPECT_EQ(Leer(programa), _VERSION_1);
    // The old temporaries are cleared even though the replacement was refused.
    EXPECT_EQ(Contenido(carpeta.path()),
              (QStringList{QStringLiteral(".otro.nuevo.a1B2c3"), QStringLiteral("orvalis")}));

    const struct {
        const char *una, *otra;
        int signo;
    } versiones[] = {{"3.0.0.0", "3.0.0.0", 0},
                     {"3.0.0.1", "3.0.0.0", 1},
                     {"3.10.0.0", "3.9.0.0", 1},
                     {"2.99.0.0", "3.0.0.0", -1},
                     {"4", "3.65535.65535.65535", 1}};
    // Only the sign of Comparar_Versiones counts. Fields compare as numbers, so "3.10" beats
    // "3.9", and "4" beats "3.65535.65535.65535" on its first field.
    for (const auto &caso : versiones)
        EXPECT_EQ(
            std::clamp(Comparar_Versiones(QString::fromLatin1(caso.una), QString::fromLatin1(caso.otra)), -1,
                       1),
            caso.signo)
            << caso.una << " " << caso.otra;
}

// La versión nueva no arrancó: la anterior vuelve a su sitio de un solo renombrado, la nueva
// queda anotada como fallida y no se instala otra vez; una mayor que ella, sí.
TEST(Sustitucion_Programa, La_Anterior_Vuelve_Y_La_Version_Fallida_No_Se_Instala_Otra_Vez)
{
    QTemporaryDir carpeta;
    const QString programa = carpeta.filePath(QStringLiteral("orvalis"));
    Escribir(programa, _VERSION_1, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const tipo_resultado_sustitucion instalada = Sustituir_Programa(programa, _VERSION_2, _MOMENTO);
    ASSERT_TRUE(instalada.correcta) << instalada.error.toStdString();

    // The set-aside path returned by the install is what lets the old program be put back.
    const tipo_resultado_vuelta vuelta = Devolver_Programa_Anterior(programa, instalada.ruta_apartada);
    ASSERT_TRUE(vuelta.correcta) << vuelta.error.toStdString();
    EXPECT_TRUE(vuelta.error.isEmpty()) << vuelta.error.toStdString();
    // The failed version is read from the program that was installed, _VERSION_2.
    EXPECT_EQ(vuelta.version_fallida, QStringLiteral("3.1.0.0"));
    EXPECT_EQ(Leer(programa), _VERSION_1);
    EXPECT_TRUE(QFile::permissions(programa) & QFileDevice::ExeOwner);
    // The record sits beside the program as a hidden ".<name>.version-fallida" file.
    EXPECT_EQ(Ruta_Version_Fallida(programa), carpeta.filePath(QStringLiteral(".orvalis.version-fallida")));
    EXPECT_EQ(Version_Fallida(programa), QStringLiteral("3.1.0.0"));
    // The stamped name is gone and only the record was added, so the old program went back under
    // its own name.
    EXPECT_EQ(Contenido(carpeta.path()),
              (QStringList{QStringLiteral(".orvalis.version-fallida"), QStringLiteral("orvalis")}))
        << "el nombre apartado ya no existe";

    const tipo_resultado_sustitucion otra_vez =
        Sustituir_Programa(programa, _VERSION_2, _MOMENTO.addSecs(60));
    EXPECT_TRUE(otra_vez.rechazada);
    EXPECT_EQ(otra_vez.error,
              QStringLiteral("la versión 3.1.0.0 no es mayor que la 3.1.0.0, que no llegó a arrancar"));
    EXPECT_EQ(Leer(programa), _VERSION_1);

    const QByteArray mayor = Programa_con_Version(3, 1, 0, 1, "versión 2 corregida");
    const tipo_resultado_sustitucion corregida = Sustituir_Programa(programa, mayor, _MOMENTO.addSecs(120));
    ASSERT_TRUE(corregida.correcta) << corregida.error.toStdString();
    EXPECT_EQ(Leer(programa), mayor);

    // Sin programa apartado no hay a qué volver; la versión fallida queda anotada igual.
    const tipo_resultado_vuelta sin_anterior = Devolver_Programa_Anterior(programa, QString());
    EXPECT_FALSE(sin_anterior.correcta);
    EXPECT_TRUE(sin_anterior.error.contains(QStringLiteral("no hay programa apartado")))
        << sin_anterior.error.toStdString();
    EXPECT_EQ(Version_Fallida(programa), QStringLiteral("3.1.0.1"));
    EXPECT_EQ(Leer(programa), mayor);
}

} // namespace
