// El programa instalado arranca sobre una base con la primera página a cero (un corte de luz
// durante una copia, un disco que falla): la aparta tal cual, restaura su copia de seguridad
// más nueva, queda armada con los móviles de la copia y lo dice (mensaje, línea crítica del
// registro y un aviso en el estado de la alarma). Sin copia, el mensaje de siempre con la ruta
// de la base apartada.
#include "Copias_BD.h"
#include "Programa_en_Prueba.h"
#include "Qt_en_Pruebas.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTimeZone>

namespace {

const QString _DIRECCION = QStringLiteral("127.0.0.250");
constexpr int _ESPERA = 60000;

const QByteArray _ESCENARIO = R"({
  "cliente": {"numero_nacional": "700123456", "numero_completo": "+34700123456", "id_cliente": 42},
  "alertas": {"moviles": {"600111222": {"acepta": 1, "entregas": [{"estado": 2, "segundos": 0}]}}}
})";

class Base_Danada : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(prueba.Instalar());
        ASSERT_TRUE(prueba.Registrar_con_Movil());
    }

    QString Fichero() const { return prueba.Instalacion() + QStringLiteral("/ORVALIS.FDB"); }

    // Pone a cero la primera página de la base y devuelve cómo queda el fichero.
    QByteArray Danar()
    {
        QFile base(Fichero());
        if (!base.open(QIODevice::ReadWrite) || base.write(QByteArray(8192, '\0')) != 8192)
            return {};
        base.close();
        base.open(QIODevice::ReadOnly);
        return base.readAll();
    }

    QStringList Apartadas() const
    {
        return QDir(prueba.Instalacion()).entryList({QStringLiteral("ORVALIS.danada-*.FDB")}, QDir::Files);
    }

    // Cierra con Intro el cuadro de mensaje del programa a la vista (una ventana con el nombre de
    // la aplicación que no es la consola); false si no hay ninguno.
    static bool Cerrar_Mensaje()
    {
        QProcess buscar;
        buscar.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                 QStringLiteral("--name"), QStringLiteral("^ORVALIS_PC$")});
        buscar.waitForFinished(10000);
        for (const QByteArray &ventana : buscar.readAllStandardOutput().split('\n')) {
            if (ventana.trimmed().isEmpty())
                continue;
            QProcess medida;
            medida.start(QStringLiteral("xdotool"),
                         {QStringLiteral("getwindowgeometry"), QString::fromLatin1(ventana.trimmed())});
            medida.waitForFinished(10000);
            if (medida.readAllStandardOutput().contains("900x714"))
                continue;
            QProcess tecla;
            tecla.start(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"),
                                                    QString::fromLatin1(ventana.trimmed()),
                                                    QStringLiteral("key"), QStringLiteral("Return")});
            tecla.waitForFinished(10000);
            return true;
        }
        return false;
    }

    tipo_programa_prueba prueba{_DIRECCION};
};

} // namespace

TEST_F(Base_Danada, SeRestauraLaCopiaYLaAlarmaQuedaArmadaConUnAviso)
{
    QString error;
    ASSERT_TRUE(Hacer_Copia_BD({Fichero(), QStringLiteral("SYSDBA"), QString()},
                               QDateTime(QDate(2026, 3, 5), QTime(9, 0), QTimeZone::utc()), error))
        << error.toStdString();
    // Un móvil añadido después de la copia se pierde con la base dañada.
    ASSERT_TRUE(prueba.Preparar_Base([](TF_Consultas_BD &bd) {
        return tipo_programa_prueba::Insertar_Movil(bd, QStringLiteral("600333444"), 1);
    }));
    const QByteArray dañada = Danar();
    ASSERT_FALSE(dañada.isEmpty());
    ASSERT_TRUE(prueba.Arrancar_Servidores(_ESCENARIO));
    ASSERT_TRUE(prueba.Arrancar({}, QProcess::MergedChannels));
    ASSERT_TRUE(prueba.Esperar_Canal(_ESPERA));

    const QString fecha = QDateTime(QDate(2026, 3, 5), QTime(9, 0), QTimeZone::utc())
                              .toLocalTime()
                              .toString(QStringLiteral("dd/MM/yyyy HH:mm"));
    const auto [codigo, estado] = prueba.Ejecutar_Otra({QStringLiteral("--estado")});
    EXPECT_EQ(codigo, 0) << estado.toStdString();
    EXPECT_TRUE(estado.contains(QStringLiteral("Alarma armada con avisos"))) << estado.toStdString();
    EXPECT_TRUE(estado.contains(QStringLiteral("aviso: base de datos restaurada de la copia del ") + fecha))
        << estado.toStdString();

    // La dañada, apartada byte a byte.
    const QStringList apartadas = Apartadas();
    ASSERT_EQ(apartadas.size(), 1);
    QFile apartada(prueba.Instalacion() + QLatin1Char('/') + apartadas.first());
    ASSERT_TRUE(apartada.open(QIODevice::ReadOnly));
    EXPECT_EQ(apartada.readAll(), dañada);

    // El mensaje, a la vista: al cerrarlo, el aviso se va.
    ASSERT_TRUE(tipo_programa_prueba::Esperar([] { return Cerrar_Mensaje(); }, _ESPERA));
    ASSERT_TRUE(tipo_programa_prueba::Esperar(
        [this] {
            const auto [codigo_ahora, estado_ahora] = prueba.Ejecutar_Otra({QStringLiteral("--estado")});
            return codigo_ahora == 0 && !estado_ahora.contains(QStringLiteral("restaurada"));
        },
        _ESPERA));

    prueba.programa.terminate();
    ASSERT_TRUE(prueba.programa.waitForFinished(_ESPERA));
    const QString salida = QString::fromUtf8(prueba.programa.readAll());
    EXPECT_TRUE(
        salida.contains(QStringLiteral("Base de datos restaurada de la copia de seguridad del ") + fecha))
        << salida.toStdString();

    // Con los móviles de la copia.
    ASSERT_TRUE(prueba.Preparar_Base([](TF_Consultas_BD &bd) {
        QStringList numeros;
        for (const tipo_al_moviles_a_llamar &movil : bd.Destinatarios_Alerta())
            numeros << movil.movil;
        return numeros == QStringList{QStringLiteral("600111222")};
    }));
}

TEST_F(Base_Danada, SinCopiaElMensajeDiceDondeQuedaLaBaseApartada)
{
    ASSERT_FALSE(Danar().isEmpty());
    ASSERT_TRUE(prueba.Arrancar({}, QProcess::MergedChannels));
    ASSERT_TRUE(tipo_programa_prueba::Contestar_Cuadro(prueba.programa));
    // Una base que no se puede abrir no se arregla volviendo a arrancar: el servicio no reinicia.
    EXPECT_EQ(prueba.programa.exitCode(), 11);
    const QStringList apartadas = Apartadas();
    ASSERT_EQ(apartadas.size(), 1);
    const QString salida = QString::fromUtf8(prueba.programa.readAll());
    EXPECT_TRUE(salida.contains(QStringLiteral("is not a valid database"))) << salida.toStdString();
    EXPECT_TRUE(salida.contains(QStringLiteral("se ha apartado en ") + prueba.Instalacion() +
                                QLatin1Char('/') + apartadas.first()))
        << salida.toStdString();
}
