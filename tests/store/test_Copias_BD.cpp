// Copias de seguridad de la base, hechas por el motor del propio proceso con la base abierta:
// comprobadas, solo para el usuario, las tres últimas; una base dañada se aparta y se restaura
// la copia más nueva; un fallo que pasa no se toma por un fichero dañado.
#include "Base_de_Pruebas.h"
#include "Copias_Automaticas.h"

#include "Qt_en_Pruebas.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTimeZone>

#include <sys/stat.h>

namespace {

using namespace std::chrono_literals;

QDateTime Momento(int dia, int hora = 12)
{
    return QDateTime(QDate(2026, 3, dia), QTime(hora, 0), QTimeZone::utc());
}

QByteArray Contenido(const QString &fichero)
{
    QFile f(fichero);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool Escribir(const QString &fichero, const QByteArray &bytes, qint64 posicion = 0)
{
    QFile f(fichero);
    return f.open(QIODevice::ReadWrite) && f.seek(posicion) && f.write(bytes) == bytes.size();
}

mode_t Modo(const QString &ruta)
{
    struct stat datos {};
    stat(QFile::encodeName(ruta).constData(), &datos);
    return datos.st_mode & 0777;
}

class Copias : public tipo_prueba_con_base {
protected:
    tipo_base_a_copiar Base() const
    {
        return {base.Fichero(), base.ajustes.usuario_base_datos, base.ajustes.contrasena_base_datos};
    }

    void Anadir_Movil(const QString &numero)
    {
        tipo_al_moviles_a_llamar movil;
        movil.id_movil_a_llamar = 0;
        movil.propietario = QStringLiteral("Dueño");
        movil.movil = numero;
        movil.activado = 1;
        ASSERT_TRUE(bd().Insertar_T_AL_Moviles_a_Llamar(movil, true));
    }

    // Los números de la base, leídos con un arranque nuevo del módulo sobre ella.
    QString Numeros()
    {
        QString error;
        EXPECT_TRUE(base.Arrancar(error)) << error.toStdString();
        QStringList numeros;
        for (const tipo_al_moviles_a_llamar &movil : bd().Destinatarios_Alerta())
            numeros << movil.movil;
        return numeros.join(QLatin1Char(' '));
    }
};

} // namespace

// Con la base abierta por el módulo, como en el programa: la copia se hace, se comprueba y se
// puede restaurar; quedan las tres últimas, solo para el usuario.
TEST_F(Copias, SeHacenConLaBaseAbiertaYQuedanLasTresUltimas)
{
    Anadir_Movil(QStringLiteral("600000001"));
    for (int dia = 1; dia <= 4; ++dia) {
        SCOPED_TRACE(dia);
        QString error;
        ASSERT_TRUE(Hacer_Copia_BD(Base(), Momento(dia), error)) << error.toStdString();
        if (dia == 1)
            Anadir_Movil(QStringLiteral("600000002"));
    }
    const std::vector<tipo_copia_bd> copias = Copias_BD(base.Fichero());
    ASSERT_EQ(copias.size(), 3u);
    EXPECT_EQ(copias[0].momento, Momento(4));
    EXPECT_EQ(copias[2].momento, Momento(2));
    EXPECT_EQ(QFileInfo(copias[0].fichero).absolutePath(), base.carpeta.filePath(QStringLiteral("copias")));
    EXPECT_EQ(Modo(Carpeta_Copias_BD(base.Fichero())), 0700u);
    EXPECT_EQ(QDir(Carpeta_Copias_BD(base.Fichero())).entryList(QDir::Files).size(), 3)
        << "sin restos de la comprobación";
    for (const tipo_copia_bd &copia : copias)
        EXPECT_EQ(Modo(copia.fichero), 0600u) << copia.fichero.toStdString();

    // A mano, como lo haría un técnico: la copia restaurada en lugar de la base.
    base.Parar();
    ASSERT_TRUE(QFile::remove(base.Fichero()));
    QString error;
    ASSERT_TRUE(Restaurar_Copia_BD(Base(), copias[2].fichero, error)) << error.toStdString();
    EXPECT_EQ(Numeros(), QStringLiteral("600000001 600000002"));
}

// Una copia que no se deja comprobar (el fichero de la restauración de prueba está ocupado) se
// borra y lo dice; una a medias no cuenta.
TEST_F(Copias, UnaCopiaQueNoPasaLaComprobacionSeBorra)
{
    const QString copia = Carpeta_Copias_BD(base.Fichero()) + QStringLiteral("/orvalis-20260301-120000.fbk");
    ASSERT_TRUE(QDir().mkpath(copia + QStringLiteral(".parcial.fdb")));
    QString error;
    EXPECT_FALSE(Hacer_Copia_BD(Base(), Momento(1), error));
    EXPECT_TRUE(error.contains(QStringLiteral("comprobación"))) << error.toStdString();
    EXPECT_FALSE(QFile::exists(copia));
    EXPECT_FALSE(QFile::exists(copia + QStringLiteral(".parcial")));
    EXPECT_TRUE(Copias_BD(base.Fichero()).empty());

    // Los restos de una copia a medias (el proceso terminó durante ella) no cuentan como copia
    // y la siguiente los quita.
    ASSERT_TRUE(QDir().rmdir(copia + QStringLiteral(".parcial.fdb")));
    const QString resto =
        Carpeta_Copias_BD(base.Fichero()) + QStringLiteral("/orvalis-20260228-120000.fbk.parcial");
    ASSERT_TRUE(Escribir(resto, QByteArray(4096, 'x')));
    EXPECT_TRUE(Copias_BD(base.Fichero()).empty());
    ASSERT_TRUE(Hacer_Copia_BD(Base(), Momento(1), error)) << error.toStdString();
    EXPECT_FALSE(QFile::exists(resto));
    EXPECT_EQ(Copias_BD(base.Fichero()).size(), 1u);
}

// Solo un fichero que el motor da por dañado es una base dañada; un fichero que falta o que otro
// proceso tiene abierto es un fallo que pasa.
TEST_F(Copias, SoloLosDanosDelFicheroSonUnaBaseDanada)
{
    base.Parar();
    const QByteArray sana = Contenido(base.Fichero());
    ASSERT_FALSE(sana.isEmpty());
    const QString otra = base.carpeta.filePath(QStringLiteral("OTRA.FDB"));
    QProcess isql;
    const struct {
        const char *nombre;
        std::function<void()> preparar;
        QString fichero;
        std::optional<bool> dañada; // sin valor: se abre
    } casos[] = {
        {"sana", [] {}, base.Fichero(), std::nullopt},
        {"primera página a cero",
         [&] {
             ASSERT_TRUE(Escribir(otra, sana));
             ASSERT_TRUE(Escribir(otra, QByteArray(8192, '\0')));
         },
         otra, true},
        {"no es una base", [&] { ASSERT_TRUE(Escribir(otra, QByteArray(64 * 1024, 'x'))); }, otra, true},
        {"no existe", [&] { QFile::remove(otra); }, otra, false},
        {"abierta por otro proceso",
         [&] {
             ASSERT_TRUE(Escribir(otra, sana));
             isql.start(QStandardPaths::findExecutable(QStringLiteral("isql-fb")),
                        {QStringLiteral("-q"), otra});
             ASSERT_TRUE(isql.waitForStarted());
             isql.write("SELECT 'abierta' FROM RDB$DATABASE;\n");
             while (!isql.readAllStandardOutput().contains("abierta") && isql.waitForReadyRead(10000)) {
             }
         },
         otra, false},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.nombre);
        caso.preparar();
        tipo_base_a_copiar probada = Base();
        probada.fichero = caso.fichero;
        const std::optional<tipo_fallo_apertura> fallo = Probar_Apertura_BD(probada);
        ASSERT_EQ(fallo.has_value(), caso.dañada.has_value());
        if (fallo) {
            EXPECT_EQ(fallo->dañada, *caso.dañada) << fallo->texto.toStdString();
            EXPECT_FALSE(fallo->texto.isEmpty());
        }
    }
    isql.closeWriteChannel();
    isql.waitForFinished(10000);
}

// Una base con la primera página a cero se aparta tal cual, con la fecha en el nombre, y en su
// lugar queda la copia más nueva que se deja restaurar; sin ninguna, la base queda apartada.
TEST_F(Copias, UnaBaseDanadaSeApartaYSeRestauraLaCopiaMasNueva)
{
    Anadir_Movil(QStringLiteral("600000001"));
    QString error;
    ASSERT_TRUE(Hacer_Copia_BD(Base(), Momento(1), error)) << error.toStdString();
    Anadir_Movil(QStringLiteral("600000002"));
    ASSERT_TRUE(Hacer_Copia_BD(Base(), Momento(2), error)) << error.toStdString();
    // La más nueva, dañada: se usa la anterior.
    ASSERT_TRUE(Hacer_Copia_BD(Base(), Momento(3), error)) << error.toStdString();
    ASSERT_TRUE(Escribir(Copias_BD(base.Fichero()).front().fichero, QByteArray(4096, 'x')));
    base.Parar();
    ASSERT_TRUE(Escribir(base.Fichero(), QByteArray(8192, '\0')));
    const QByteArray dañada = Contenido(base.Fichero());
    ASSERT_TRUE(Probar_Apertura_BD(Base()).value_or(tipo_fallo_apertura{}).dañada);

    const tipo_base_restaurada restaurada = Restaurar_Base_Danada(Base(), Momento(5, 9));
    EXPECT_TRUE(restaurada.restaurada);
    EXPECT_EQ(restaurada.momento, Momento(2));
    EXPECT_EQ(restaurada.apartada,
              base.carpeta.filePath(QStringLiteral("ORVALIS.danada-20260305-090000.FDB")));
    EXPECT_EQ(Contenido(restaurada.apartada), dañada);
    EXPECT_FALSE(Probar_Apertura_BD(Base()).has_value());
    EXPECT_EQ(Numeros(), QStringLiteral("600000001 600000002"));

    // Sin copias que sirvan.
    base.Parar();
    for (const tipo_copia_bd &copia : Copias_BD(base.Fichero()))
        ASSERT_TRUE(QFile::remove(copia.fichero));
    ASSERT_TRUE(Escribir(base.Fichero(), QByteArray(8192, '\0')));
    const tipo_base_restaurada sin_copia = Restaurar_Base_Danada(Base(), Momento(6, 9));
    EXPECT_FALSE(sin_copia.restaurada);
    EXPECT_TRUE(QFile::exists(sin_copia.apartada));
    EXPECT_FALSE(QFile::exists(base.Fichero()));
}

TEST(Copias_Automaticas, CuandoTocaLaProximaCopia)
{
    const QDateTime ahora = Momento(10);
    const struct {
        const char *nombre;
        std::optional<QDateTime> ultima;
        QDateTime proxima;
    } casos[] = {
        {"ninguna: tras la espera del arranque", std::nullopt, ahora.addSecs(600)},
        {"de hace una hora: un día después de ella", ahora.addSecs(-3600), ahora.addSecs(23 * 3600)},
        {"de hace dos días: tras la espera del arranque", Momento(8), ahora.addSecs(600)},
        {"casi un día: no antes de la espera del arranque", ahora.addSecs(-24 * 3600 + 60),
         ahora.addSecs(600)},
        {"del futuro: no más de un día", Momento(20), ahora.addSecs(24 * 3600)},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.nombre);
        EXPECT_EQ(Proxima_Copia_BD(caso.ultima, ahora), caso.proxima);
    }
}

// La copia diaria va en otro hilo y deja el temporizador para dentro de un día; al salir, solo si
// la última tiene más de un día y cabe en el plazo; con la base en un servidor, ninguna.
TEST_F(Copias, LaCopiaDiariaYLaDeSalir)
{
    QDateTime ahora = Momento(10);
    tipo_copias_automaticas copias(base.ajustes.ubicacion_base_datos(), base.ajustes.usuario_base_datos,
                                   base.ajustes.contrasena_base_datos, [&ahora] { return ahora; });
    copias.Arrancar();
    EXPECT_TRUE(copias.Temporizador().isActive());
    EXPECT_EQ(copias.Temporizador().intervalAsDuration(), 10min);
    std::optional<bool> terminada;
    copias.Copia_Terminada = [&terminada](bool correcta) { terminada = correcta; };
    copias.T_CopiaTimer();
    EXPECT_TRUE(copias.En_Marcha());
    // Mientras, la base sigue a mano del hilo principal.
    Anadir_Movil(QStringLiteral("600000001"));
    QElapsedTimer reloj;
    reloj.start();
    while (!terminada && reloj.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    ASSERT_EQ(terminada, std::optional(true));
    EXPECT_FALSE(copias.En_Marcha());
    EXPECT_EQ(copias.Temporizador().intervalAsDuration(), 24h);
    ASSERT_EQ(Copias_BD(base.Fichero()).size(), 1u);
    EXPECT_EQ(Copias_BD(base.Fichero()).front().momento, ahora);

    ahora = ahora.addSecs(23 * 3600);
    EXPECT_FALSE(copias.Copia_al_Salir(4000ms)) << "la última tiene menos de un día";
    ahora = ahora.addSecs(2 * 3600);
    EXPECT_FALSE(copias.Copia_al_Salir(0ms)) << "no cabe en el plazo";
    EXPECT_TRUE(copias.Copia_al_Salir(4000ms));
    EXPECT_EQ(Copias_BD(base.Fichero()).front().momento, ahora);

    tipo_ubicacion_base_datos servidor;
    servidor.servidor = QStringLiteral("127.0.0.250");
    servidor.fichero = QStringLiteral("/datos/ORVALIS.FDB");
    tipo_copias_automaticas en_servidor(servidor, QStringLiteral("SYSDBA"), QStringLiteral("x"));
    en_servidor.Arrancar();
    EXPECT_FALSE(en_servidor.Temporizador().isActive());
    EXPECT_FALSE(en_servidor.Copia_al_Salir(4000ms));
}
