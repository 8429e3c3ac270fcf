// La actualización entera con el programa de verdad bajo un servidor X virtual: los servidores
// de prueba ofrecen una copia del programa con una versión mayor, firmada por el editor; el
// programa en marcha la instala y sigue, y al cerrarse arranca la versión nueva, que borra el
// fichero apartado. Una copia alterada, de la misma versión o de otro editor se rechaza y el
// programa sigue como estaba.
// Dirección 127.0.0.152.
#include "Firma_Programa.h"
#include "Motor_en_Pruebas.h"
#include "Programa_en_Prueba.h"
#include "Qt_en_Pruebas.h"
#include "Version_Incrustada.h"
#include "Version_Programa.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSettings>
#include <gtest/gtest.h>

#include <csignal>
#include <cstddef>
#include <cstring>

namespace {

const QString _DIRECCION = QStringLiteral("127.0.0.152");

// El mismo programa con otra versión en su nota: los bytes de la nota cambian y nada más.
QByteArray Con_Version(QByteArray programa, std::uint16_t revision)
{
    tipo_nota_version nota{
        sizeof(_NOTA_VERSION_NOMBRE), 2 * sizeof(std::uint32_t), _NOTA_VERSION_TIPO, {}, 0, 0};
    std::memcpy(nota.nombre, _NOTA_VERSION_NOMBRE, sizeof(_NOTA_VERSION_NOMBRE));
    const QByteArray cabecera(reinterpret_cast<const char *>(&nota),
                              offsetof(tipo_nota_version, version_alta));
    const qsizetype posicion = programa.indexOf(cabecera);
    if (posicion < 0)
        return {};
    std::uint32_t baja = 0;
    const qsizetype inicio_baja =
        posicion + static_cast<qsizetype>(offsetof(tipo_nota_version, version_baja));
    std::memcpy(&baja, programa.constData() + inicio_baja, sizeof(baja));
    baja = static_cast<std::uint32_t>(revision) << 16 | (baja & 0xFFFF);
    std::memcpy(programa.data() + inicio_baja, &baja, sizeof(baja));
    return programa;
}

QByteArray Leer(const QString &ruta)
{
    QFile fichero(ruta);
    return fichero.open(QIODevice::ReadOnly) ? fichero.readAll() : QByteArray();
}

// Procesos cuyo programa es `ruta` (el que arranca el programa al cerrarse no es hijo nuestro).
QList<qint64> Procesos_de(const QString &ruta)
{
    QList<qint64> procesos;
    const QString destino = QFileInfo(ruta).canonicalFilePath();
    for (const QString &entrada : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool numero = false;
        const qint64 pid = entrada.toLongLong(&numero);
        if (numero && QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).canonicalFilePath() == destino)
            procesos.append(pid);
    }
    return procesos;
}

QStringList Apartados(const QString &carpeta)
{
    return QDir(carpeta).entryList({QStringLiteral("orvalis20*")}, QDir::Files);
}

class Actualizacion_Programa : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(programa.Instalar());
        ASSERT_TRUE(programa.Registrar_con_Datos());
        editor = Crear_Par_Claves_Firma();
        QSettings ini(programa.Instalacion() + QStringLiteral("/orvalis.ini"), QSettings::IniFormat);
        ini.setValue(QStringLiteral("actualizaciones/clave_publica"),
                     QString::fromLatin1(editor.publica.toHex()));
        ini.sync();
        ASSERT_EQ(ini.status(), QSettings::NoError);
        instalado = Leer(programa.Programa());
        ASSERT_FALSE(instalado.isEmpty());
        nuevo = Con_Version(instalado, 77);
        ASSERT_FALSE(nuevo.isEmpty()) << "el programa no lleva nota de versión";
    }
    void TearDown() override
    {
        // La copia que arrancó el programa al cerrarse no es hija de la prueba: se para por su número.
        for (const qint64 pid : Procesos_de(programa.Programa()))
            if (pid != programa.programa.processId())
                ::kill(static_cast<pid_t>(pid), SIGKILL);
    }

    bool Ofrecer(const QByteArray &firmado)
    {
        QFile fichero(programa.carpeta.filePath(QStringLiteral("orvalis.firmado")));
        if (!fichero.open(QIODevice::WriteOnly) || fichero.write(firmado) != firmado.size())
            return false;
        fichero.close();
        return programa.Arrancar_Servidores(
            R"({"actualizaciones": {"programas": [{"numero": 2, "fichero": "orvalis.firmado", "una_vez": true}]}})");
    }
    QString Salida() { return salida += QString::fromUtf8(programa.programa.readAll()); }

    tipo_programa_prueba programa{_DIRECCION};
    tipo_par_claves_firma editor;
    QByteArray instalado;
    QByteArray nuevo;
    QString salida;
};

TEST_F(Actualizacion_Programa, Una_Version_Mayor_Se_Instala_Y_Arranca_Al_Cerrar)
{
    const QString version_anterior = Version_Programa(programa.Programa(), true, true, true);
    ASSERT_TRUE(Ofrecer(Firmar_Programa(nuevo, editor.secreta)));
    ASSERT_TRUE(programa.Arrancar({}, QProcess::MergedChannels));
    ASSERT_TRUE(tipo_programa_prueba::Esperar(
        [&] {
            programa.programa.waitForReadyRead(50);
            return !programa.Recibidos(2111).isEmpty() || programa.programa.state() == QProcess::NotRunning;
        },
        120000))
        << Salida().toStdString();
    ASSERT_EQ(programa.programa.state(), QProcess::Running) << "instalar no para el programa\n"
                                                            << Salida().toStdString();
    EXPECT_EQ(Leer(programa.Programa()), nuevo);
    EXPECT_EQ(Version_Programa(programa.Programa(), true, true, true),
              version_anterior.section(QLatin1Char('.'), 0, 1) + QStringLiteral(".77.") +
                  version_anterior.section(QLatin1Char('.'), 3, 3));
    ASSERT_EQ(Apartados(programa.Instalacion()).size(), 1);

    // Al cerrarse arranca la versión nueva, que pasa la comprobación de una sola copia y borra
    // el programa apartado. La copia anterior ya soltó la base cuando la arranca. La nueva se
    // detiene en cuanto aparece, antes de que llegue a la base; otra conexión la toma, y la
    // nueva sigue y la encuentra ocupada un segundo: espera a que quede libre.
    const qint64 anterior = programa.programa.processId();
    programa.programa.terminate();
    qint64 nueva = 0;
    QElapsedTimer reloj;
    reloj.start();
    while (nueva == 0 && reloj.elapsed() < 60000) {
        for (const qint64 pid : Procesos_de(programa.Programa()))
            if (pid != anterior)
                nueva = pid;
        QThread::msleep(1);
    }
    ASSERT_NE(nueva, 0) << "no arrancó la versión nueva\n" << Salida().toStdString();
    ::kill(static_cast<pid_t>(nueva), SIGSTOP);
    const bool base_tomada = programa.Preparar_Base([nueva](TF_Consultas_BD &) {
        ::kill(static_cast<pid_t>(nueva), SIGCONT);
        QThread::msleep(1000);
        return true;
    });
    ::kill(static_cast<pid_t>(nueva), SIGCONT);
    EXPECT_TRUE(base_tomada) << "la versión nueva abrió la base antes de detenerse";
    ASSERT_TRUE(programa.programa.waitForFinished(60000)) << Salida().toStdString();
    EXPECT_TRUE(tipo_programa_prueba::Esperar(
        [&] {
            return Apartados(programa.Instalacion()).isEmpty() && !Procesos_de(programa.Programa()).isEmpty();
        },
        60000))
        << Salida().toStdString();
    EXPECT_TRUE(programa.Esperar_Canal(60000)) << "la versión nueva atiende como copia única";
    EXPECT_EQ(programa.Ejecutar_Otra().first, 0) << "una segunda copia le pide que se muestre y termina";
    const auto [alerta, errores] = programa.Ejecutar_Otra({QStringLiteral("--alerta")});
    EXPECT_EQ(alerta, 0) << errores.toStdString();
    EXPECT_EQ(Procesos_de(programa.Programa()).size(), 1);
}

// Lo que no se instala: una copia alterada, la misma versión o la firma de otro editor.
enum class tipo_rechazo { Alterada, Misma_Version, Otro_Editor };

class Actualizacion_Rechazada : public Actualizacion_Programa,
                                public ::testing::WithParamInterface<tipo_rechazo> {};

TEST_P(Actualizacion_Rechazada, No_Se_Instala_Y_El_Programa_Sigue)
{
    QByteArray ofrecido;
    switch (GetParam()) {
    case tipo_rechazo::Alterada:
        ofrecido = Firmar_Programa(nuevo, editor.secreta);
        ofrecido[ofrecido.size() / 2] = static_cast<char>(ofrecido[ofrecido.size() / 2] ^ 0x20);
        break;
    case tipo_rechazo::Misma_Version:
        ofrecido = Firmar_Programa(instalado, editor.secreta);
        break;
    case tipo_rechazo::Otro_Editor:
        ofrecido = Firmar_Programa(nuevo, Crear_Par_Claves_Firma().secreta);
        break;
    }
    ASSERT_TRUE(Ofrecer(ofrecido));
    ASSERT_TRUE(programa.Arrancar({}, QProcess::MergedChannels));
    ASSERT_TRUE(tipo_programa_prueba::Esperar(
        [&] {
            programa.programa.waitForReadyRead(50);
            return Salida().contains(QStringLiteral("se rechaza")) ||
                   programa.programa.state() == QProcess::NotRunning;
        },
        120000))
        << Salida().toStdString();
    ASSERT_EQ(programa.programa.state(), QProcess::Running) << Salida().toStdString();
    EXPECT_EQ(Leer(programa.Programa()), instalado);
    EXPECT_TRUE(Apartados(programa.Instalacion()).isEmpty());
    EXPECT_TRUE(programa.Recibidos(2111).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Casos, Actualizacion_Rechazada,
                         ::testing::Values(tipo_rechazo::Alterada, tipo_rechazo::Misma_Version,
                                           tipo_rechazo::Otro_Editor));

} // namespace
