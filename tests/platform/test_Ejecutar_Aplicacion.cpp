// Arranque desligado de otro programa: argumentos, primera ventana oculta, descriptores.
#include "Gestion_de_Aplicacion.h"
#include "Qt_en_Pruebas.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// Espera a que el programa arrancado escriba su informe completo.
QStringList Informe(const QString &fichero)
{
    // Polls for up to 20 seconds, rereading every 50 ms, because the launched program runs
    // detached and writes its report on its own schedule.
    QElapsedTimer reloj;
    reloj.start();
    while (reloj.elapsed() < 20000) {
        QFile informe(fichero);
        if (informe.open(QIODevice::ReadOnly)) {
            const QString texto = QString::fromUtf8(informe.readAll());
            // The report counts as complete only once it has a descriptor 0 line and ends in a
            // newline; returning earlier could hand back a half-written file.
            if (texto.contains(QLatin1String("fd 0 ")) && texto.endsWith(u'\n'))
                return texto.split(u'\n', Qt::SkipEmptyParts);
        }
        QThread::msleep(50);
    }
    // An empty list means timeout, which the caller turns into a failed assertion.
    return {};
}

// One launch: whether the first window should start hidden, raw text appended to the command line,
// and lines the report must contain.
struct caso_arranque {
    bool oculto;
    const char *argumentos_extra; // tras "arrancado FICHERO"
    QStringList esperados;
};

TEST(Ejecutar_Aplicacion, ArrancaDesligadoSinDescriptoresHeredados)
{
    QTemporaryDir carpeta;
    // Un descriptor sin cierre al ejecutar, como los que pueda tener abiertos el programa.
    const QByteArray marcador = QFile::encodeName(carpeta.filePath(QStringLiteral("marcador")));
    // Opened without O_CLOEXEC, so it would survive exec unless the launcher closes it; the loop
    // below looks for its path among the child's descriptors.
    const int abierto = open(marcador.constData(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(abierto, 0);
    const QFileInfo ayudante(QStringLiteral(AYUDANTE));
    // The third case passes quotes, a semicolon, $HOME and backticks, each of which must arrive as
    // one literal argument, so the command line is split on quotes with no shell expansion.
    const caso_arranque casos[] = {
        {true, "", {QStringLiteral("oculta 1")}},
        {false, "", {QStringLiteral("oculta 0")}},
        {false,
         " \"dos palabras\" \"y; rm -rf x\" $HOME `id`",
         {QStringLiteral("argumento dos palabras"), QStringLiteral("argumento y; rm -rf x"),
          QStringLiteral("argumento $HOME"), QStringLiteral("argumento `id`")}},
    };
    int n = 0;
    for (const caso_arranque &caso : casos) {
        const QString informe = carpeta.filePath(QStringLiteral("informe%1").arg(++n));
        // The report path is quoted so a folder with spaces stays one argument.
        ASSERT_TRUE(Ejecutar_Aplicacion(ayudante.path() + u'/', ayudante.fileName(),
                                        QStringLiteral("arrancado \"%1\"").arg(informe) +
                                            QString::fromUtf8(caso.argumentos_extra),
                                        caso.oculto));
        const QStringList lineas = Informe(informe);
        ASSERT_FALSE(lineas.isEmpty()) << informe.toStdString();
        for (const QString &esperada : caso.esperados)
            EXPECT_TRUE(lineas.contains(esperada)) << esperada.toStdString();
        // Primera_Ventana_Oculta gives the hidden flag only on its first call; a second call in
        // the child always reports 0.
        EXPECT_TRUE(lineas.contains(QStringLiteral("oculta_otra_vez 0")));
        // Otra sesión: no se lleva la terminal ni las señales del grupo de este proceso.
        EXPECT_FALSE(lineas.contains(QStringLiteral("sesion %1").arg(getsid(0))));
        EXPECT_FALSE(lineas.filter(QStringLiteral("sesion ")).isEmpty());
        // The child's standard input must point at /dev/null rather than at this test's input.
        EXPECT_TRUE(lineas.contains(QStringLiteral("fd 0 /dev/null")));
        for (const QString &linea : lineas)
            EXPECT_FALSE(linea.contains(QLatin1String("marcador"))) << linea.toStdString();
    }
    close(abierto);
}

TEST(Ejecutar_Aplicacion, ProgramaQueNoSePuedeArrancar)
{
    QTemporaryDir carpeta;
    QFile no_ejecutable(carpeta.filePath(QStringLiteral("texto")));
    ASSERT_TRUE(no_ejecutable.open(QIODevice::WriteOnly));
    no_ejecutable.close();
    // A missing program, a file without execute permission and empty paths must all make
    // Ejecutar_Aplicacion return false.
    EXPECT_FALSE(Ejecutar_Aplicacion(carpeta.path() + u'/', QStringLiteral("no_existe"), QString(), false));
    EXPECT_FALSE(Ejecutar_Aplicacion(carpeta.path() + u'/', QStringLiteral("texto"), QString(), true));
    EXPECT_FALSE(Ejecutar_Aplicacion(QString(), QString(), QString(), false));
}

} // namespace
