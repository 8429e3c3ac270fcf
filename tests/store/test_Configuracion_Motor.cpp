// La configuración del motor embebido que deja la instalación: el programa hace que el motor la
// lea antes de abrir ninguna base. Prueba en un proceso propio: el motor lee su configuración
// la primera vez que se usa, y ninguna prueba de aquí lo usa antes que la última.
#include "Base_de_Pruebas.h"
#include "Carpeta_Privada.h"
#include "Servidor_Firebird.h"

#include <QFile>

#include <optional>
#include <tuple>
#include <vector>

#include <unistd.h>

extern const char *const _CONFIGURACION_MOTOR; // firebird.conf de la instalación

namespace {

// Las variables de entorno que cambia una prueba, como estaban, al terminarla.
class tipo_entorno_guardado {
public:
    explicit tipo_entorno_guardado(std::initializer_list<const char *> nombres)
    {
        for (const char *nombre : nombres)
            guardadas.push_back({nombre, qEnvironmentVariableIsSet(nombre), qgetenv(nombre)});
    }
    ~tipo_entorno_guardado()
    {
        for (const auto &[nombre, puesta, valor] : guardadas)
            if (puesta)
                qputenv(nombre, valor);
            else
                qunsetenv(nombre);
    }

private:
    std::vector<std::tuple<const char *, bool, QByteArray>> guardadas;
};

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

// Los ficheros de bloqueo del motor van a una carpeta privada del usuario: la de ejecución si
// es privada y, si no lo es o no la hay, la propia de la carpeta temporal; nunca a una común.
TEST(Configuracion_Motor, Los_Bloqueos_Van_A_Una_Carpeta_Privada)
{
    QTemporaryDir privada, comun, temporal, casa;
    const tipo_entorno_guardado entorno({"TMPDIR", "HOME", "XDG_RUNTIME_DIR", "FIREBIRD_LOCK"});
    qputenv("HOME", QFile::encodeName(casa.path()));
    ASSERT_TRUE(
        QFile::setPermissions(privada.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    ASSERT_TRUE(QFile::setPermissions(comun.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                        QFile::ReadOther | QFile::WriteOther |
                                                        QFile::ExeOther));
    qputenv("TMPDIR", QFile::encodeName(temporal.path()));
    const QString propia = temporal.path() + QStringLiteral("/orvalis-") + QString::number(geteuid());
    const struct {
        const char *nombre;
        std::optional<QString> ejecucion;
        QString esperada;
    } casos[] = {
        {"carpeta de ejecución privada", privada.path(), privada.path() + QStringLiteral("/firebird")},
        {"carpeta de ejecución común", comun.path(), propia + QStringLiteral("/firebird")},
        {"sin carpeta de ejecución", std::nullopt, propia + QStringLiteral("/firebird")},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.nombre);
        qunsetenv("FIREBIRD_LOCK");
        if (caso.ejecucion)
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(*caso.ejecucion));
        else
            qunsetenv("XDG_RUNTIME_DIR");
        EXPECT_TRUE(Preparar_Bloqueos_Firebird());
        EXPECT_EQ(qEnvironmentVariable("FIREBIRD_LOCK"), caso.esperada);
        EXPECT_TRUE(Carpeta_Privada(caso.esperada));
    }
    // Otro usuario (aquí, una carpeta que no es privada) ocupó el nombre en la temporal: la de
    // la carpeta personal.
    const QString personal = QDir::homePath() + QStringLiteral("/.orvalis-") + QString::number(geteuid());
    ASSERT_TRUE(QFile::setPermissions(propia, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                  QFile::ReadOther | QFile::ExeOther));
    qunsetenv("FIREBIRD_LOCK");
    EXPECT_TRUE(Preparar_Bloqueos_Firebird());
    EXPECT_EQ(qEnvironmentVariable("FIREBIRD_LOCK"), personal + QStringLiteral("/firebird"));
    qputenv("FIREBIRD_LOCK", "/otra/carpeta");
    EXPECT_TRUE(Preparar_Bloqueos_Firebird());
    EXPECT_EQ(qgetenv("FIREBIRD_LOCK"), QByteArray("/otra/carpeta")) << "la que da el administrador manda";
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
