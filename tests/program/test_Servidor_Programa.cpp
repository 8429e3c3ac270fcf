// El programa instalado con su base en un servidor Firebird 3 de verdad (privado, en
// 127.0.0.225:3055): el arranque espera a un servidor que aún arranca, avisa con el servidor
// parado, y la tecla de alerta envía la alerta en menos de 5 s con el servidor detenido
// (SIGSTOP) o caído; la alerta queda guardada cuando el servidor vuelve.
#include "Motor_en_Pruebas.h"
#include "Programa_en_Prueba.h"
#include "Qt_en_Pruebas.h"
#include "Servidor_Firebird_Prueba.h"

#include <gtest/gtest.h>

#include <csignal>

namespace {

const QString _DIRECCION = QStringLiteral("127.0.0.226");
const QString _TECLA = QStringLiteral("shift+ctrl+F12");
constexpr int _PLAZO_ALERTA_MS = 5000;

const QByteArray _ESCENARIO = R"({
  "cliente": {"numero_nacional": "700123456", "numero_completo": "+34700123456", "id_cliente": 42},
  "alertas": {"moviles": {"600111222": {"acepta": 1, "entregas": [{"estado": 2, "segundos": 0}]}}}
})";

class Servidor_Programa : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(servidor.Arrancar());
        ASSERT_TRUE(
            prueba.Instalar(servidor.Ubicacion(QStringLiteral("ORVALIS.FDB")), servidor.Contrasena()));
        ASSERT_TRUE(prueba.Registrar_con_Movil());
        ASSERT_TRUE(prueba.Arrancar_Servidores(_ESCENARIO));
    }

    void Arrancar_y_Esperar()
    {
        ASSERT_TRUE(prueba.Arrancar());
        ASSERT_TRUE(prueba.Esperar_Canal());
    }

    // Pulsa la tecla y espera el 2301 de la alerta real; ms que tardó, o -1.
    qint64 Alerta_Enviada_en() const
    {
        const qsizetype antes = prueba.Recibidos(2301).size();
        QElapsedTimer reloj;
        reloj.start();
        if (!tipo_programa_prueba::Pulsar(_TECLA))
            return -1;
        if (!tipo_programa_prueba::Esperar([&] { return prueba.Recibidos(2301).size() > antes; },
                                           _PLAZO_ALERTA_MS + 10000))
            return -1;
        return reloj.elapsed();
    }

    void Terminar()
    {
        ::kill(pid_t(prueba.programa.processId()), SIGTERM);
        ASSERT_TRUE(prueba.programa.waitForFinished(15000));
        EXPECT_EQ(prueba.programa.exitCode(), 0);
    }

    // Las alertas guardadas (id → estado), leídas por otra conexión al servidor.
    QMap<int, int> Alertas_Guardadas()
    {
        QMap<int, int> alertas;
        prueba.Preparar_Base([&alertas](TF_Consultas_BD &bd) {
            tipo_consulta_bd consulta(bd.Conexion());
            if (Ejecutar_Sentencia(consulta,
                                   QStringLiteral("SELECT id_alerta, estado_alerta FROM AL_Alertas")))
                while (consulta.consulta.next())
                    alertas.insert(consulta.consulta.value(0).toInt(), consulta.consulta.value(1).toInt());
            consulta.consulta.finish();
            return bd.Conexion().Commit();
        });
        return alertas;
    }

    tipo_servidor_firebird_prueba servidor{QStringLiteral("127.0.0.225"), 3055};
    tipo_programa_prueba prueba{_DIRECCION};
};

TEST_F(Servidor_Programa, ElArranqueEsperaAlServidorQueAunArranca)
{
    ASSERT_TRUE(servidor.Parar());
    ASSERT_TRUE(prueba.Arrancar());
    QThread::msleep(3000);
    EXPECT_EQ(prueba.programa.state(), QProcess::Running);
    ASSERT_TRUE(servidor.Arrancar());
    EXPECT_TRUE(prueba.Esperar_Canal(30000)) << "el programa no llegó a sus ventanas";
    ASSERT_NO_FATAL_FAILURE(Terminar());
}

TEST_F(Servidor_Programa, ConElServidorParadoAvisaQueNoSeEncuentraElServidor)
{
    ASSERT_TRUE(servidor.Parar());
    QElapsedTimer reloj;
    reloj.start();
    ASSERT_TRUE(prueba.Arrancar({}, QProcess::SeparateChannels));
    // El aviso sale al acabar la espera de 30 s (y no antes); el cuadro se cierra con Intro.
    QByteArray errores;
    ASSERT_TRUE(tipo_programa_prueba::Esperar(
        [&] {
            prueba.programa.waitForReadyRead(100);
            errores += prueba.programa.readAllStandardError();
            return errores.contains("no se encuentra S.B.D.");
        },
        40000))
        << "no llegó el aviso";
    EXPECT_GE(reloj.elapsed(), 29000);
    EXPECT_LT(reloj.elapsed(), 36000);
    bool cerrado = false;
    for (int intento = 0; intento < 15 && !cerrado; ++intento) {
        QProcess xdotool;
        xdotool.start(QStringLiteral("xdotool"),
                      {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                       QStringLiteral("^ORVALIS_PC$"), QStringLiteral("windowfocus"),
                       QStringLiteral("--sync"), QStringLiteral("key"), QStringLiteral("Return")});
        xdotool.waitForFinished(10000);
        cerrado = prueba.programa.waitForFinished(2000);
    }
    ASSERT_TRUE(cerrado);
    EXPECT_EQ(prueba.programa.exitCode(), 1);
}

// El servidor detenido no contesta: la tecla envía la alerta igual, en menos de 5 s, y el
// programa sigue atendiendo cuando el servidor vuelve.
TEST_F(Servidor_Programa, ConElServidorDetenidoLaAlertaSaleEnMenosDe5s)
{
    ASSERT_NO_FATAL_FAILURE(Arrancar_y_Esperar());
    QThread::msleep(1500); // la consola ya atiende la tecla
    ASSERT_TRUE(servidor.Detener());
    const qint64 tardo = Alerta_Enviada_en();
    EXPECT_GE(tardo, 0) << "la alerta no salió";
    EXPECT_LT(tardo, _PLAZO_ALERTA_MS);
    ASSERT_TRUE(servidor.Continuar());
    const auto [codigo, errores] = prueba.Ejecutar_Otra();
    EXPECT_EQ(codigo, 0) << errores.toStdString();
    ASSERT_NO_FATAL_FAILURE(Terminar());
}

// El servidor caído y vuelto a arrancar con el programa en marcha: la alerta sale, la conexión
// se recupera sola y la alerta queda guardada como entregada en el siguiente intento de la
// consola (con la pregunta por las entregas, un minuto después).
TEST_F(Servidor_Programa, ConElServidorCaidoLaAlertaSaleYSeGuardaAlVolver)
{
    ASSERT_NO_FATAL_FAILURE(Arrancar_y_Esperar());
    QThread::msleep(1500);
    ASSERT_TRUE(servidor.Parar());
    const qint64 tardo = Alerta_Enviada_en();
    EXPECT_GE(tardo, 0) << "la alerta no salió";
    EXPECT_LT(tardo, _PLAZO_ALERTA_MS);
    EXPECT_TRUE(Alertas_Guardadas().isEmpty());
    ASSERT_TRUE(servidor.Arrancar());
    EXPECT_TRUE(tipo_programa_prueba::Esperar(
        [this] {
            const QMap<int, int> alertas = Alertas_Guardadas();
            return alertas.size() == 1 && alertas.first() == 1;
        },
        90000))
        << "la alerta no quedó guardada como entregada al servidor";
    ASSERT_NO_FATAL_FAILURE(Terminar());
}

} // namespace
