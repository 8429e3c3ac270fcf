// La configuración del motor embebido que deja la instalación: el programa hace que el motor la
// lea antes de abrir ninguna base. Prueba en un proceso propio: el motor lee su configuración
// la primera vez que se usa, y ninguna prueba de aquí lo usa antes que la última.
#include "Base_de_Pruebas.h"

#include <QFile>

extern const char *const _CONFIGURACION_MOTOR; // firebird.conf de la instalación

namespace {

bool Escribir_Configuracion(const QString &carpeta, const QByteArray &texto)
{
    QFile fichero(QDir(carpeta).filePath(QString::fromLatin1(_FICHERO_CONFIGURACION_MOTOR)));
    return fichero.open(QIODevice::WriteOnly) && fichero.write(texto) == texto.size();
}

} // namespace

TEST(Configuracion_Motor, Solo_Con_El_Fichero_Y_Sin_Otra_Carpeta_Dada)
{
    QTemporaryDir sin_fichero, con_fichero;
    ASSERT_TRUE(Escribir_Configuracion(con_fichero.path(), _CONFIGURACION_MOTOR));
    qunsetenv("FIREBIRD");
    Usar_Configuracion_Motor(sin_fichero.path());
    EXPECT_FALSE(qEnvironmentVariableIsSet("FIREBIRD"));
    qputenv("FIREBIRD", "/opt/firebird");
    Usar_Configuracion_Motor(con_fichero.path());
    EXPECT_EQ(qgetenv("FIREBIRD"), QByteArray("/opt/firebird")) << "la que da el administrador manda";
    qunsetenv("FIREBIRD");
}

TEST(Configuracion_Motor, El_Motor_Toma_La_Cache_De_La_Instalacion)
{
    tipo_base_prueba base;
    ASSERT_TRUE(base.carpeta.isValid());
    ASSERT_TRUE(Escribir_Configuracion(base.carpeta.path(), _CONFIGURACION_MOTOR));
    Usar_Configuracion_Motor(base.carpeta.path());
    EXPECT_EQ(qgetenv("FIREBIRD"), QFile::encodeName(base.carpeta.path()));
    QString error;
    ASSERT_TRUE(base.Instalar(error)) << error.toStdString();
    ASSERT_TRUE(base.Arrancar(error)) << error.toStdString();
    EXPECT_EQ(base.Valor(QStringLiteral("SELECT MON$PAGE_BUFFERS FROM MON$DATABASE")).toInt(), 256);
}
