// La tecla de alerta con la primera dirección del servicio estropeada de cada manera y la
// segunda sana: el programa instalado, la tecla pulsada con xdotool y el 2301 medido en el
// servidor sano. Cada dirección es un proceso orvalis-servidores con su escenario. Con el
// programa sin sanitizers (ORVALIS_PROGRAMA_PRUEBAS, scripts/probar.sh) el 2301 llega en 2 s como
// mucho; con los sanitizers, el programa es más lento y el límite más holgado.
// Direcciones 127.0.0.232 (la que falla) y .233 (la sana).
#include "Motor_en_Pruebas.h"
#include "Programa_en_Prueba.h"
#include "Qt_en_Pruebas.h"
#include "Servidores_en_Proceso.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <csignal>

namespace {

const QString _FALLA = QStringLiteral("127.0.0.232");
const QString _SANA = QStringLiteral("127.0.0.233");
const QString _TECLA = QStringLiteral("shift+ctrl+F12");

const QByteArray _ESCENARIO = R"({
  "cliente": {"numero_nacional": "700123456", "numero_completo": "+34700123456", "id_cliente": 42},
  "alertas": {"moviles": {"600111222": {"acepta": 1}}}
})";

// Tecla → 2301 en el servidor sano.
int Limite_Milisegundos()
{
    return qEnvironmentVariableIsEmpty("ORVALIS_PROGRAMA_PRUEBAS") ? 4000 : 2000;
}

QJsonObject Cliente()
{
    return QJsonDocument::fromJson(_ESCENARIO).object().value(QStringLiteral("cliente")).toObject();
}

// Las maneras de fallar de la primera dirección. Las de una petición se limitan a la alerta
// (2301): la comprobación del arranque la da entonces por buena, y la alerta va primero a ella.
const struct {
    const char *nombre;
    QJsonObject fallo;
} _FALLOS[] = {
    {"rechaza la conexión", {{QStringLiteral("fallo"), QStringLiteral("rechazo")}}},
    {"descarta cada paquete", {{QStringLiteral("fallo"), QStringLiteral("descarte")}}},
    {"acepta y no contesta",
     {{QStringLiteral("fallo"), QStringLiteral("sin_respuesta")}, {QStringLiteral("codigo"), 2301}}},
    {"contesta bytes que no son una trama",
     {{QStringLiteral("fallo"), QStringLiteral("bytes_aleatorios")}, {QStringLiteral("codigo"), 2301}}},
    {"contesta un byte por segundo",
     {{QStringLiteral("fallo"), QStringLiteral("un_byte_por_segundo")}, {QStringLiteral("codigo"), 2301}}},
    {"cierra a media trama",
     {{QStringLiteral("fallo"), QStringLiteral("corte_a_media_trama")}, {QStringLiteral("codigo"), 2301}}},
};

class Dos_Direcciones_Programa : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(prueba.Instalar());
        ASSERT_TRUE(prueba.Registrar_con_Movil());
        // La primera dirección, la que falla; la segunda, la sana.
        QFile ini(prueba.Instalacion() + QStringLiteral("/orvalis.ini"));
        ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
        QString texto = QString::fromUtf8(ini.readAll());
        ini.close();
        texto.replace(QRegularExpression(QStringLiteral("(?m)^direccion_1=.*$")),
                      QStringLiteral("direccion_1=") + _FALLA);
        texto.replace(QRegularExpression(QStringLiteral("(?m)^direccion_2=.*$")),
                      QStringLiteral("direccion_2=") + _SANA);
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(texto.toUtf8());
        ini.close();
        ASSERT_TRUE(texto.contains(QStringLiteral("direccion_1=") + _FALLA));
        ASSERT_TRUE(prueba.Arrancar_Servidores(_ESCENARIO));
    }

    // Estado de cada alerta de la base, con el programa parado.
    QList<int> Estados_Alertas()
    {
        QList<int> estados;
        prueba.Preparar_Base([&estados](TF_Consultas_BD &bd) {
            tipo_consulta_bd consulta(bd.Conexion());
            if (Ejecutar_Sentencia(consulta, QStringLiteral("SELECT estado_alerta FROM AL_Alertas"), {}))
                while (consulta.consulta.next())
                    estados.append(consulta.consulta.value(0).toInt());
            consulta.consulta.finish();
            return bd.Conexion().Commit();
        });
        return estados;
    }

    tipo_programa_prueba prueba{_SANA};
};

TEST_F(Dos_Direcciones_Programa, La_Alerta_Llega_Al_Servidor_Sano_En_Dos_Segundos)
{
    for (const auto &fallo : _FALLOS) {
        SCOPED_TRACE(fallo.nombre);
        QJsonObject escenario = Escenario_Proceso(Cliente(), fallo.fallo);
        tipo_servidores_en_proceso falla(_FALLA, escenario);
        ASSERT_TRUE(falla.escuchando);
        const qsizetype antes = prueba.Recibidos(2301).size();
        ASSERT_TRUE(prueba.Arrancar());
        ASSERT_TRUE(prueba.Esperar_Canal());
        QElapsedTimer reloj;
        reloj.start();
        ASSERT_TRUE(tipo_programa_prueba::Pulsar(_TECLA));
        ASSERT_TRUE(
            tipo_programa_prueba::Esperar([&] { return prueba.Recibidos(2301).size() > antes; }, 30000));
        const qint64 milisegundos = reloj.elapsed();
        std::printf("%s: tecla -> 2301 en el servidor sano en %lld ms\n", fallo.nombre,
                    static_cast<long long>(milisegundos));
        EXPECT_LE(milisegundos, Limite_Milisegundos());
        // El temporizador de fin del trabajo guarda la respuesta del servidor sano (cada segundo).
        QThread::msleep(2500);
        ::kill(pid_t(prueba.programa.processId()), SIGTERM);
        ASSERT_TRUE(prueba.programa.waitForFinished(30000));
        EXPECT_EQ(prueba.Recibidos(2301).size(), antes + 1);
        // Ninguna alerta perdida: todas guardadas como entregadas al servidor.
        EXPECT_EQ(Estados_Alertas(), QList<int>(antes + 1, 1));
    }
}

} // namespace
