// El programa instalado, como proceso, en un servidor X virtual: fin de sesión, una sola
// copia, `orvalis --alerta` y las comprobaciones de arranque.
#include "Avisos_Servicio.h"
#include "Jpeg_Prueba.h"
#include "Motor_en_Pruebas.h"
#include "Programa_en_Prueba.h"
#include "Qt_en_Pruebas.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <vector>

#include <unistd.h>

namespace {

const QString _DIRECCION = QStringLiteral("127.0.0.160");
// Los fallos del arranque que volver a arrancar no arregla (RestartPreventExitStatus=).
constexpr int _SALIDA_SIN_PANTALLA = 10;
constexpr int _SALIDA_INSTALACION_INUTILIZABLE = 11;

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

// Las órdenes que no abren ventanas funcionan sin pantalla (por SSH): ni DISPLAY ni
// WAYLAND_DISPLAY ni plataforma de Qt.
TEST_F(Programa, LasOrdenesSinVentanasFuncionanSinPantalla)
{
    QProcessEnvironment entorno = prueba.Entorno();
    for (const char *variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XAUTHORITY"})
        entorno.remove(QString::fromLatin1(variable));
    const struct {
        QString programa;
        QStringList argumentos;
        int codigo;
        QByteArray salida, errores;
    } casos[] = {
        {prueba.Programa(), {QStringLiteral("--version")}, 0, "orvalis " ORVALIS_VERSION "\n", ""},
        {prueba.Programa(),
         {QStringLiteral("--help")},
         0,
         "Uso: orvalis [--sesion | --alerta | --estado | --salir | --version | --help]",
         ""},
        {prueba.Programa(), {QStringLiteral("--alerta")}, 2, "", "no está en marcha"},
        {prueba.Programa(), {QStringLiteral("--salir")}, 2, "", "no hay nada que cerrar"},
        {prueba.Programa(), {QStringLiteral("--no-existe")}, 1, "", "opciones no reconocidas"},
        {prueba.Programa(), {QStringLiteral("--version"), QStringLiteral("--alerta")}, 1, "", "Uso: orvalis"},
        {QStringLiteral(ORVALIS_INSTALAR),
         {QStringLiteral("--version")},
         0,
         "orvalis-instalar " ORVALIS_VERSION,
         ""},
        {QStringLiteral(ORVALIS_INSTALAR), {QStringLiteral("--help")}, 0, "--servidor-bd", ""},
    };
    for (const auto &caso : casos) {
        const std::string nombre =
            (caso.programa + QLatin1Char(' ') + caso.argumentos.join(QLatin1Char(' '))).toStdString();
        QProcess proceso;
        proceso.setProcessEnvironment(entorno);
        proceso.start(caso.programa, caso.argumentos);
        ASSERT_TRUE(proceso.waitForFinished(30000)) << nombre;
        EXPECT_EQ(proceso.exitStatus(), QProcess::NormalExit) << nombre;
        EXPECT_EQ(proceso.exitCode(), caso.codigo) << nombre;
        const QByteArray salida = proceso.readAllStandardOutput();
        const QByteArray errores = proceso.readAllStandardError();
        EXPECT_TRUE(salida.contains(caso.salida)) << nombre << ": " << salida.toStdString();
        EXPECT_TRUE(errores.contains(caso.errores)) << nombre << ": " << errores.toStdString();
        EXPECT_FALSE(errores.contains("platform plugin")) << nombre;
    }
}

TEST_F(Programa, AlertaSinCopiaEnMarchaFallaConUnMensaje)
{
    const auto [codigo, errores] = prueba.Ejecutar_Otra({QStringLiteral("--alerta")});
    EXPECT_EQ(codigo, 2);
    EXPECT_TRUE(errores.contains(QStringLiteral("no está en marcha"))) << errores.toStdString();
}

// Una comprobación de arranque fallida se dice en un cuadro; al cerrarlo, el programa termina
// con el código que el servicio de usuario no vuelve a arrancar.
TEST_F(Programa, UnOrvalisIniDanadoDetieneElArranqueConUnMensaje)
{
    const QByteArray contenidos[] = {QByteArray(4096, '\0'), QByteArray("\x8f\x01\xfe\x7f\x00\xaa garbage")};
    for (const QByteArray &contenido : contenidos) {
        QFile ini(prueba.Instalacion() + QStringLiteral("/orvalis.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(contenido);
        ini.close();
        ASSERT_TRUE(prueba.Arrancar());
        ASSERT_TRUE(tipo_programa_prueba::Contestar_Cuadro(prueba.programa));
        EXPECT_EQ(prueba.programa.exitCode(), _SALIDA_INSTALACION_INUTILIZABLE);
        EXPECT_FALSE(
            QFile::exists(prueba.carpeta.filePath(QStringLiteral("ejecucion/orvalis-ORVALIS_PC.ventana"))));
    }
}

// El fin de sesión con el cuadro de una comprobación fallida a la vista: el cuadro se cierra y
// el programa termina a tiempo.
TEST_F(Programa, UnaSenalCierraElCuadroDeUnArranqueFallido)
{
    QFile ini(prueba.Instalacion() + QStringLiteral("/orvalis.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write(QByteArray(4096, '\0'));
    ini.close();
    ASSERT_TRUE(prueba.Arrancar({}, QProcess::MergedChannels));
    // El error va al registro justo antes del cuadro; un segundo después el cuadro está a la vista.
    QByteArray salida;
    ASSERT_TRUE(tipo_programa_prueba::Esperar(
        [&] {
            prueba.programa.waitForReadyRead(50);
            salida += prueba.programa.readAll();
            return salida.contains("vuelva a crear") || prueba.programa.state() == QProcess::NotRunning;
        },
        30000))
        << salida.toStdString();
    QThread::msleep(1000);
    ASSERT_EQ(prueba.programa.state(), QProcess::Running) << "terminó sin esperar al cuadro";
    ::kill(pid_t(prueba.programa.processId()), SIGTERM);
    EXPECT_GE(Esperar_Fin(5000), 0) << "el cuadro siguió a la vista";
    EXPECT_EQ(prueba.programa.exitCode(), _SALIDA_INSTALACION_INUTILIZABLE);
}

// Tras una actualización el programa arranca sin mostrarse, con la consola en la bandeja (con
// una bandeja de verdad, trayer) o minimizada (sin bandeja); una segunda copia la hace volver.
TEST_F(Programa, LaConsolaVuelveDeLaBandejaConUnaSegundaCopia)
{
    ASSERT_TRUE(prueba.Registrar_con_Datos());
    for (const bool con_bandeja : {true, false}) {
        SCOPED_TRACE(con_bandeja ? "con bandeja" : "sin bandeja");
        QProcess bandeja;
        if (con_bandeja) {
            bandeja.start(QStringLiteral("trayer"), {QStringLiteral("--edge"), QStringLiteral("top")});
            ASSERT_TRUE(bandeja.waitForStarted(5000));
            QThread::msleep(1000);
        }
        QProcessEnvironment entorno = prueba.Entorno();
        entorno.insert(QStringLiteral("ORVALIS_PRIMERA_VENTANA_OCULTA"), QStringLiteral("1"));
        prueba.programa.setProcessEnvironment(entorno);
        prueba.programa.setProcessChannelMode(QProcess::ForwardedChannels);
        prueba.programa.start(prueba.Programa(), {});
        ASSERT_TRUE(prueba.programa.waitForStarted(5000));
        ASSERT_TRUE(prueba.Esperar_Canal());
        QThread::msleep(1000);
        if (con_bandeja) {
            EXPECT_FALSE(tipo_programa_prueba::Consola_Visible());
        }
        const auto [codigo, errores] = prueba.Ejecutar_Otra();
        EXPECT_EQ(codigo, 0) << errores.toStdString();
        EXPECT_TRUE(tipo_programa_prueba::Esperar(tipo_programa_prueba::Consola_Visible, 10000));
        ::kill(pid_t(prueba.programa.processId()), SIGTERM);
        EXPECT_GE(Esperar_Fin(5000), 0);
        if (con_bandeja) {
            bandeja.kill();
            bandeja.waitForFinished(5000);
        }
    }
}

// Si una ventana del programa de `tamano` está a la vista (también fuera de la pantalla).
bool Ventana_del_Programa_Visible(QSize tamano)
{
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                              QStringLiteral("--name"), QStringLiteral("^ORVALIS_PC$"),
                                              QStringLiteral("getwindowgeometry"), QStringLiteral("%@")});
    const QByteArray medida = QByteArray::number(tamano.width()) + 'x' + QByteArray::number(tamano.height());
    return xdotool.waitForFinished(10000) && xdotool.readAllStandardOutput().contains(medida);
}

// La ventana de anuncios se crea cuando la primera ventana ya está a la vista: el anuncio
// vigente que guarda la base sale igual, con su título, poco después de arrancar.
TEST_F(Programa, ElAnuncioGuardadoSaleTrasArrancar)
{
    ASSERT_TRUE(prueba.Registrar_con_Datos());
    ASSERT_TRUE(prueba.Preparar_Base([](TF_Consultas_BD &bd) {
        const qint64 ahora = QDateTime::currentSecsSinceEpoch();
        tipo_al_anuncios anuncio;
        anuncio.id_anuncio = 1;
        anuncio.tipo = 0;
        anuncio.fecha_inicio_UTC = ahora - 3600;
        anuncio.fecha_fin_UTC = ahora + 86400;
        anuncio.imagen = Jpeg_Prueba({400, 300});
        return bd.Insertar_T_AL_Anuncios(anuncio, true);
    }));
    ASSERT_TRUE(prueba.Arrancar());
    EXPECT_TRUE(tipo_programa_prueba::Esperar(tipo_programa_prueba::Consola_Visible, 15000));
    EXPECT_TRUE(tipo_programa_prueba::Esperar(
        [] {
            return Ventana_del_Programa_Visible({455, 385});
        },
        15000))
        << "el anuncio no ha salido";
    ::kill(pid_t(prueba.programa.processId()), SIGTERM);
    EXPECT_GE(Esperar_Fin(5000), 0);
}

// El lado del programa del servicio de usuario: READY=1 con la consola a la vista; WATCHDOG=1
// desde el bucle del hilo principal, a la mitad de WATCHDOG_USEC, y ninguno mientras el hilo
// principal está parado; SIGTERM termina con 0 y un fallo, no.
TEST_F(Programa, ElServicioSabeQueEstaListoYQueElBucleVive)
{
    ASSERT_TRUE(prueba.Registrar_con_Datos());
    tipo_avisos_servicio servicio;
    ASSERT_TRUE(servicio.listo);
    constexpr int _PARADA = 4000;
    QProcessEnvironment entorno = prueba.Entorno();
    entorno.insert(QStringLiteral("NOTIFY_SOCKET"), servicio.Ruta());
    entorno.insert(QStringLiteral("WATCHDOG_USEC"), QStringLiteral("2000000"));
    entorno.insert(QStringLiteral("ORVALIS_PARAR_HILO_PRINCIPAL_MS"), QString::number(_PARADA));
    prueba.programa.setProcessEnvironment(entorno);
    prueba.programa.setProcessChannelMode(QProcess::ForwardedChannels);
    prueba.programa.start(prueba.Programa(), {});
    ASSERT_TRUE(prueba.programa.waitForStarted(5000));
    servicio.Recibir(60000,
                     [](const tipo_avisos_servicio::tipo_aviso &aviso) { return aviso.texto == "READY=1"; });
    ASSERT_FALSE(servicio.avisos.empty());
    ASSERT_EQ(servicio.avisos.back().texto, QByteArray("READY=1"));
    const qint64 pid = prueba.programa.processId();
    EXPECT_EQ(servicio.avisos.back().proceso, pid);
    EXPECT_TRUE(servicio.Llegado("MAINPID=" + QByteArray::number(pid), pid)) << "con READY=1 va MAINPID=";
    const qint64 listo = servicio.avisos.back().momento;
    // La parada empieza un segundo después de la primera ventana y dura 4 s. Los avisos se leen
    // sin pausa mientras tanto: el momento de cada uno es el de su lectura.
    servicio.Recibir(int(listo + 9000 - servicio.reloj.elapsed()));
    EXPECT_TRUE(tipo_programa_prueba::Esperar(tipo_programa_prueba::Consola_Visible, 5000));
    // READY=1 cuenta como la primera señal de vida: el primer latido y el principio de la parada
    // vencen en el mismo milisegundo, y la parada puede ir antes.
    std::vector<qint64> latidos{listo};
    for (const auto &aviso : servicio.avisos)
        if (aviso.texto == "WATCHDOG=1")
            latidos.push_back(aviso.momento);
    ASSERT_GE(latidos.size(), 5u);
    qint64 hueco_mayor = 0;
    int huecos_largos = 0;
    for (size_t i = 1; i < latidos.size(); ++i) {
        const qint64 hueco = latidos[i] - latidos[i - 1];
        hueco_mayor = std::max(hueco_mayor, hueco);
        huecos_largos += hueco > 1600 ? 1 : 0;
    }
    EXPECT_GE(hueco_mayor, _PARADA - 500) << "hubo latidos con el hilo principal parado";
    EXPECT_EQ(huecos_largos, 1) << "los latidos no llegan cada segundo";
    EXPECT_GE(latidos.back(), listo + _PARADA + 2000) << "los latidos no volvieron tras la parada";

    ::kill(pid_t(prueba.programa.processId()), SIGTERM);
    ASSERT_GE(Esperar_Fin(5000), 0);
    EXPECT_EQ(prueba.programa.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(prueba.programa.exitCode(), 0);

    // Un fallo (aquí SIGSEGV) no termina con 0: el servicio vuelve a arrancarlo.
    entorno.remove(QStringLiteral("ORVALIS_PARAR_HILO_PRINCIPAL_MS"));
    prueba.programa.setProcessEnvironment(entorno);
    prueba.programa.start(prueba.Programa(), {});
    ASSERT_TRUE(prueba.Esperar_Canal());
    ::kill(pid_t(prueba.programa.processId()), SIGSEGV);
    ASSERT_GE(Esperar_Fin(30000), 0);
    EXPECT_TRUE(prueba.programa.exitStatus() == QProcess::CrashExit || prueba.programa.exitCode() != 0);
}

// `orvalis --sesion` (la entrada de inicio): cuando systemctl --user atiende, le pasa la pantalla
// y arranca el servicio, y termina; cuando no, arranca el programa. Un systemctl de prueba, primero
// en PATH, anota lo que se le pide y contesta con el código que se le dé.
TEST_F(Programa, ElArranqueConLaSesionPasaPorElServicioSiLoHay)
{
    const QString carpeta = prueba.carpeta.filePath(QStringLiteral("systemctl"));
    ASSERT_TRUE(QDir().mkpath(carpeta));
    const QString anotadas = carpeta + QStringLiteral("/ordenes");
    QFile systemctl(carpeta + QStringLiteral("/systemctl"));
    ASSERT_TRUE(systemctl.open(QIODevice::WriteOnly));
    systemctl.write("#!/bin/sh\necho \"$*\" >> \"" + QFile::encodeName(anotadas) +
                    "\"\nexit \"$CODIGO_SYSTEMCTL\"\n");
    systemctl.close();
    systemctl.setPermissions(systemctl.permissions() | QFileDevice::ExeOwner);
    QProcessEnvironment entorno = prueba.Entorno();
    entorno.insert(QStringLiteral("PATH"),
                   carpeta + QLatin1Char(':') + entorno.value(QStringLiteral("PATH")));
    entorno.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // Las variables de la pantalla que hay (xvfb-run pone también XAUTHORITY).
    QByteArray pantalla = "DISPLAY";
    if (entorno.contains(QStringLiteral("XAUTHORITY")))
        pantalla += " XAUTHORITY";

    entorno.insert(QStringLiteral("CODIGO_SYSTEMCTL"), QStringLiteral("0"));
    prueba.programa.setProcessEnvironment(entorno);
    prueba.programa.start(prueba.Programa(), {QStringLiteral("--sesion")});
    ASSERT_GE(Esperar_Fin(30000), 0);
    EXPECT_EQ(prueba.programa.exitCode(), 0);
    QFile ordenes(anotadas);
    ASSERT_TRUE(ordenes.open(QIODevice::ReadOnly));
    EXPECT_EQ(ordenes.readAll(),
              "--user import-environment " + pantalla + "\n--user --no-block start orvalis.service\n");
    EXPECT_FALSE(prueba.Esperar_Canal(1000)) << "el programa arrancó además del servicio";

    // Sin gestor de servicios que atienda, el programa arranca como siempre.
    entorno.insert(QStringLiteral("CODIGO_SYSTEMCTL"), QStringLiteral("1"));
    prueba.programa.setProcessEnvironment(entorno);
    prueba.programa.start(prueba.Programa(), {QStringLiteral("--sesion")});
    ASSERT_TRUE(prueba.Esperar_Canal());
    ::kill(pid_t(prueba.programa.processId()), SIGTERM);
    EXPECT_GE(Esperar_Fin(5000), 0);
}

// Sin ninguna pantalla el programa termina en el acto con el código que el servicio no vuelve a
// arrancar, sin que Qt lo aborte.
TEST_F(Programa, SinPantallaTerminaConSuCodigo)
{
    QProcessEnvironment entorno = prueba.Entorno();
    for (const char *variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        entorno.remove(QString::fromLatin1(variable));
    prueba.programa.setProcessEnvironment(entorno);
    prueba.programa.start(prueba.Programa(), {});
    ASSERT_GE(Esperar_Fin(30000), 0);
    EXPECT_EQ(prueba.programa.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(prueba.programa.exitCode(), _SALIDA_SIN_PANTALLA);
}

} // namespace
