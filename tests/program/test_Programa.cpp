// El programa instalado, como proceso, en un servidor X virtual: fin de sesión, una sola
// copia, `orvalis --alerta` y las comprobaciones de arranque.
#include "Programa_en_Prueba.h"
#include "Qt_en_Pruebas.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <csignal>

namespace {

const QString _DIRECCION = QStringLiteral("127.0.0.160");

class Programa : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(prueba.Instalar()); }

    // Espera el fin del programa; el tiempo que tardó, o -1 si no terminó en `espera` ms.
    qint64 Esperar_Fin(int espera)
    {
        QElapsedTimer reloj;
        reloj.start();
        if (!prueba.programa.waitForFinished(espera))
            return -1;
        return reloj.elapsed();
    }

    tipo_programa_prueba prueba{_DIRECCION};
};

TEST_F(Programa, LasSenalesDeFinDeSesionCierranElPrograma)
{
    for (const int senal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(senal));
        ASSERT_TRUE(prueba.Arrancar());
        ASSERT_TRUE(prueba.Esperar_Canal());
        ::kill(pid_t(prueba.programa.processId()), senal);
        const qint64 tardo = Esperar_Fin(5000);
        EXPECT_GE(tardo, 0) << "el programa siguió en marcha";
        EXPECT_EQ(prueba.programa.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(prueba.programa.exitCode(), 0);
        if (tardo < 0) {
            prueba.programa.kill();
            prueba.programa.waitForFinished();
        }
    }
}

TEST_F(Programa, UnaSegundaCopiaPideVolverYTermina)
{
    ASSERT_TRUE(prueba.Arrancar());
    ASSERT_TRUE(prueba.Esperar_Canal());
    const auto [codigo, errores] = prueba.Ejecutar_Otra();
    EXPECT_EQ(codigo, 0) << errores.toStdString();
    EXPECT_EQ(prueba.programa.state(), QProcess::Running);
}

TEST_F(Programa, AlertaSinCopiaEnMarchaFallaConUnMensaje)
{
    const auto [codigo, errores] = prueba.Ejecutar_Otra({QStringLiteral("--alerta")});
    EXPECT_EQ(codigo, 2);
    EXPECT_TRUE(errores.contains(QStringLiteral("no está en marcha"))) << errores.toStdString();
}

} // namespace
