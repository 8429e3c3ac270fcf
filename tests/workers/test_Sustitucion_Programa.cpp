// Sustitución del fichero del programa: la nueva versión entra entera o no entra.
#include "Qt_en_Pruebas.h"
#include "Sustitucion_Programa.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QDateTime _MOMENTO(QDate(2024, 3, 31), QTime(15, 30, 0));

QByteArray Leer(const QString &ruta)
{
    QFile fichero(ruta);
    return fichero.open(QIODevice::ReadOnly) ? fichero.readAll() : QByteArray("(no existe)");
}

void Escribir(const QString &ruta, const QByteArray &datos, QFileDevice::Permissions permisos)
{
    QFile fichero(ruta);
    ASSERT_TRUE(fichero.open(QIODevice::WriteOnly));
    fichero.write(datos);
    fichero.close();
    fichero.setPermissions(permisos);
}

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
    for (const auto &caso : casos)
        EXPECT_EQ(Nombre_Programa_Apartado(QString::fromLatin1(caso.ruta), _MOMENTO),
                  QString::fromLatin1(caso.apartado));
}

TEST(Sustitucion_Programa, La_Version_Nueva_Ocupa_El_Sitio_Y_La_Anterior_Queda_Apartada)
{
    QTemporaryDir carpeta;
    const QString programa = carpeta.filePath(QStringLiteral("orvalis"));
    Escribir(programa, "versión 1",
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                 QFileDevice::ReadGroup | QFileDevice::ExeGroup);
    const tipo_resultado_sustitucion resultado = Sustituir_Programa(programa, "versión 2", _MOMENTO);
    ASSERT_TRUE(resultado.correcta) << resultado.error.toStdString();
    EXPECT_EQ(resultado.ruta_apartada, carpeta.filePath(QStringLiteral("orvalis20240331153000")));
    EXPECT_EQ(Leer(programa), QByteArray("versión 2"));
    EXPECT_EQ(Leer(resultado.ruta_apartada), QByteArray("versión 1"));
    const QFileDevice::Permissions permisos = QFile::permissions(programa);
    EXPECT_TRUE(permisos & QFileDevice::ExeOwner);
    EXPECT_TRUE(permisos & QFileDevice::ExeOther) << "la versión nueva es ejecutable";
    EXPECT_TRUE(permisos & QFileDevice::ReadGroup) << "conserva los permisos de la anterior";
    EXPECT_EQ(Contenido(carpeta.path()),
              (QStringList{QStringLiteral("orvalis"), QStringLiteral("orvalis20240331153000")}))
        << "no queda ningún temporal";
}

TEST(Sustitucion_Programa, Sin_Programa_Anterior_La_Version_Nueva_Se_Pone_Igual)
{
    QTemporaryDir carpeta;
    const QString programa = carpeta.filePath(QStringLiteral("orvalis"));
    const tipo_resultado_sustitucion resultado = Sustituir_Programa(programa, "versión 2", _MOMENTO);
    ASSERT_TRUE(resultado.correcta) << resultado.error.toStdString();
    EXPECT_TRUE(resultado.ruta_apartada.isEmpty());
    EXPECT_EQ(Leer(programa), QByteArray("versión 2"));
    EXPECT_TRUE(QFile::permissions(programa) & QFileDevice::ExeOwner);
}

// Un paso que falla deja el programa anterior en su sitio, intacto, y ningún temporal.
TEST(Sustitucion_Programa, Un_Paso_Fallido_Deja_El_Programa_Anterior_Intacto)
{
    QTemporaryDir carpeta;
    const QString programa = carpeta.filePath(QStringLiteral("orvalis"));
    Escribir(programa, "versión 1", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Otra sustitución en el mismo segundo: el nombre apartado ya está ocupado y no se pisa.
    const QString ocupado = Nombre_Programa_Apartado(programa, _MOMENTO);
    Escribir(ocupado, "versión 0", QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    const tipo_resultado_sustitucion resultado = Sustituir_Programa(programa, "versión 2", _MOMENTO);
    EXPECT_FALSE(resultado.correcta);
    EXPECT_TRUE(resultado.error.contains(QStringLiteral("apartar"))) << resultado.error.toStdString();
    EXPECT_EQ(Leer(programa), QByteArray("versión 1"));
    EXPECT_EQ(Leer(ocupado), QByteArray("versión 0"));
    EXPECT_EQ(Contenido(carpeta.path()),
              (QStringList{QStringLiteral("orvalis"), QStringLiteral("orvalis20240331153000")}));

    // Una carpeta que no existe: no se escribe nada.
    const tipo_resultado_sustitucion sin_carpeta =
        Sustituir_Programa(carpeta.filePath(QStringLiteral("no/existe/orvalis")), "versión 2", _MOMENTO);
    EXPECT_FALSE(sin_carpeta.correcta);
    EXPECT_TRUE(sin_carpeta.error.contains(QStringLiteral("temporal"))) << sin_carpeta.error.toStdString();
}

} // namespace
