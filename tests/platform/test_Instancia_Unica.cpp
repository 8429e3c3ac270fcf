// Una sola copia por usuario y la petición de restaurar a la primera copia, con procesos reales.
#include "Gestion_de_Aplicacion.h"
#include "Mensajes_Aplicacion.h"
#include "Qt_en_Pruebas.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

constexpr unsigned _CM_RESTAURAR_APLICACION = 32869;
constexpr int _SALIDA_SEGUNDA_COPIA = 3;

// Un nombre de cerrojo y de ventana propio de cada prueba.
QString Nombre_Unico()
{
    static int contador = 0;
    return QStringLiteral("orvalis_prueba_%1_%2").arg(QCoreApplication::applicationPid()).arg(++contador);
}

class tipo_mensajes_recibidos : public QObject {
public:
    tipo_mensajes_recibidos() { QCoreApplication::instance()->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *evento) override
    {
        if (evento->type() == tipo_mensaje_aplicacion::Tipo())
            ids.push_back(static_cast<tipo_mensaje_aplicacion *>(evento)->id_mensaje);
        return false;
    }
    std::vector<unsigned> ids;
};

// Corre el bucle de eventos mientras el proceso no termine.
void Esperar_Proceso(QProcess &proceso)
{
    QElapsedTimer reloj;
    reloj.start();
    while (proceso.state() != QProcess::NotRunning && reloj.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

void Procesar_Eventos(int milisegundos)
{
    QElapsedTimer reloj;
    reloj.start();
    while (reloj.elapsed() < milisegundos)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

struct tipo_resultado_segunda {
    int salida;
    QByteArray texto;
};

// Lo que otro usuario necesita para ejecutar el ayudante, copiado a una carpeta que puede
// recorrer: el ayudante y los ficheros de supresiones de los sanitizers que nombra el entorno.
// Así la prueba no depende de los permisos de la carpeta donde esté la copia de trabajo.
struct tipo_copia_para_otro_usuario {
    QTemporaryDir carpeta;
    QString ayudante;
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();

    bool Preparar()
    {
        const QFileDevice::Permissions para_todos =
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
            QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
        if (!carpeta.isValid() || !QFile::setPermissions(carpeta.path(), para_todos))
            return false;
        ayudante = carpeta.filePath(QStringLiteral("ayudante_instancia"));
        if (!QFile::copy(QStringLiteral(AYUDANTE), ayudante) || !QFile::setPermissions(ayudante, para_todos))
            return false;
        entorno.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        for (const QString &variable : {QStringLiteral("ASAN_OPTIONS"), QStringLiteral("LSAN_OPTIONS"),
                                        QStringLiteral("UBSAN_OPTIONS")}) {
            QStringList opciones = entorno.value(variable).split(QLatin1Char(':'), Qt::SkipEmptyParts);
            for (QString &opcion : opciones) {
                if (!opcion.startsWith(QStringLiteral("suppressions=")))
                    continue;
                const QString copia = carpeta.filePath(variable + QStringLiteral(".supp"));
                if (!QFile::copy(opcion.mid(opcion.indexOf(QLatin1Char('=')) + 1), copia) ||
                    !QFile::setPermissions(copia, para_todos))
                    return false;
                opcion = QStringLiteral("suppressions=") + copia;
            }
            if (entorno.contains(variable))
                entorno.insert(variable, opciones.join(QLatin1Char(':')));
        }
        return true;
    }
};

tipo_resultado_segunda Arrancar_Segunda(const QString &nombre,
                                        const QStringList &usuario_distinto = QStringList())
{
    QProcess segunda;
    if (usuario_distinto.isEmpty()) {
        segunda.start(QStringLiteral(AYUDANTE), {QStringLiteral("segunda"), nombre});
    } else {
        tipo_copia_para_otro_usuario copia;
        if (!copia.Preparar()) {
            ADD_FAILURE() << "no se puede preparar la copia del ayudante para otro usuario";
            return {-1, {}};
        }
        segunda.setProcessEnvironment(copia.entorno);
        segunda.setWorkingDirectory(copia.carpeta.path());
        segunda.start(usuario_distinto.first(), usuario_distinto.mid(1)
                                                    << copia.ayudante << QStringLiteral("segunda") << nombre);
        Esperar_Proceso(segunda);
        return {segunda.exitCode(), segunda.readAllStandardOutput().trimmed()};
    }
    Esperar_Proceso(segunda);
    return {segunda.exitCode(), segunda.readAllStandardOutput().trimmed()};
}

class Instancia_Unica : public ::testing::Test {
protected:
    void TearDown() override
    {
        Cerrar_Mutex(cerrojo);
        const QString ejecucion = qEnvironmentVariable("XDG_RUNTIME_DIR");
        QFile::remove((ejecucion.isEmpty() ? QStringLiteral("/tmp/orvalis-%1").arg(geteuid()) : ejecucion) +
                      QStringLiteral("/orvalis-") + nombre + QStringLiteral(".cerrojo"));
    }
    QString nombre = Nombre_Unico();
    tipo_handle_mutex cerrojo = 0;
};

TEST_F(Instancia_Unica, LaSegundaCopiaTerminaYLaPrimeraRecibeLaPeticion)
{
    ASSERT_FALSE(Se_Esta_Ejecutando_el_Programa(nombre, true, cerrojo));
    EXPECT_GE(cerrojo, 3);
    ASSERT_TRUE(Publicar_Ventana(nombre));
    tipo_mensajes_recibidos recibidos;
    const tipo_resultado_segunda segunda = Arrancar_Segunda(nombre);
    EXPECT_EQ(segunda.salida, _SALIDA_SEGUNDA_COPIA);
    EXPECT_EQ(segunda.texto, QByteArray("enviado"));
    Procesar_Eventos(300);
    EXPECT_EQ(recibidos.ids, std::vector<unsigned>{_CM_RESTAURAR_APLICACION});
}

TEST_F(Instancia_Unica, PrimeraCopiaQueAunNoEscuchaNoSeEncuentra)
{
    ASSERT_FALSE(Se_Esta_Ejecutando_el_Programa(nombre, true, cerrojo));
    tipo_mensajes_recibidos recibidos;
    const tipo_resultado_segunda segunda = Arrancar_Segunda(nombre);
    EXPECT_EQ(segunda.salida, _SALIDA_SEGUNDA_COPIA);
    EXPECT_EQ(segunda.texto, QByteArray("sin ventana"));
    EXPECT_TRUE(Handle_de_Ventana(nombre).es_nula());
    EXPECT_FALSE(Enviar_Mensaje_a_Aplicacion(Handle_de_Ventana(nombre), _CM_RESTAURAR_APLICACION, 0, 0));
    Procesar_Eventos(100);
    EXPECT_TRUE(recibidos.ids.empty());
}

TEST_F(Instancia_Unica, ElCerrojoDeUnaCopiaMatadaNoImpideArrancar)
{
    QProcess primera;
    primera.start(QStringLiteral(AYUDANTE), {QStringLiteral("primera"), nombre});
    ASSERT_TRUE(primera.waitForReadyRead(20000));
    ASSERT_EQ(primera.readLine().trimmed(), QByteArray("lista"));
    EXPECT_TRUE(Se_Esta_Ejecutando_el_Programa(nombre, true, cerrojo));
    EXPECT_EQ(cerrojo, 0);
    EXPECT_FALSE(Handle_de_Ventana(nombre).es_nula());

    kill(static_cast<pid_t>(primera.processId()), SIGKILL);
    ASSERT_TRUE(primera.waitForFinished(20000));
    // Queda el canal de la muerta: no se encuentra, y la copia nueva lo reemplaza.
    EXPECT_TRUE(Handle_de_Ventana(nombre).es_nula());
    EXPECT_FALSE(Se_Esta_Ejecutando_el_Programa(nombre, true, cerrojo));
    EXPECT_GE(cerrojo, 3);
    EXPECT_TRUE(Publicar_Ventana(nombre));
    EXPECT_FALSE(Handle_de_Ventana(nombre).es_nula());
}

TEST_F(Instancia_Unica, CerrojoGuardadoSueltoYSinGuardar)
{
    // Sin guardarlo, el cerrojo se suelta en el acto.
    EXPECT_FALSE(Se_Esta_Ejecutando_el_Programa(nombre, false, cerrojo));
    EXPECT_EQ(cerrojo, 0);
    EXPECT_FALSE(Se_Esta_Ejecutando_el_Programa(nombre, true, cerrojo));
    // Guardado, también una segunda pregunta del mismo proceso ve otra copia.
    tipo_handle_mutex otro = 0;
    EXPECT_TRUE(Se_Esta_Ejecutando_el_Programa(nombre, true, otro));
    EXPECT_EQ(otro, 0);
    EXPECT_EQ(Arrancar_Segunda(nombre).salida, _SALIDA_SEGUNDA_COPIA);
    // Soltado antes de rearrancar, la copia nueva arranca.
    Cerrar_Mutex(cerrojo);
    EXPECT_EQ(cerrojo, 0);
    EXPECT_EQ(Arrancar_Segunda(nombre).salida, 0);
}

// Las copias de otros usuarios no cuentan: la suya arranca (su cerrojo es suyo) y no llega a
// la ventana de esta.
TEST_F(Instancia_Unica, OtroUsuarioArrancaLaSuyaYNoLlegaALaVentana)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "hace falta ser root para arrancar la copia como otro usuario";
    ASSERT_FALSE(Se_Esta_Ejecutando_el_Programa(nombre, true, cerrojo));
    ASSERT_TRUE(Publicar_Ventana(nombre));
    tipo_mensajes_recibidos recibidos;
    const tipo_resultado_segunda segunda =
        Arrancar_Segunda(nombre, {QStringLiteral("setpriv"), QStringLiteral("--reuid=65534"),
                                  QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups")});
    EXPECT_EQ(segunda.salida, 0) << segunda.texto.toStdString();
    EXPECT_EQ(segunda.texto, QByteArray("primera copia"));
    Procesar_Eventos(200);
    EXPECT_TRUE(recibidos.ids.empty());
}

TEST(Ventana_Aplicacion, MensajesSoloAVentanasQueExisten)
{
    EXPECT_FALSE(Enviar_Mensaje_a_Aplicacion({}, _CM_RESTAURAR_APLICACION, 0, 0));
    EXPECT_TRUE(Handle_de_Ventana(QStringLiteral("orvalis_sin_ventana")).es_nula());
    // Un nombre con barras no sale de la carpeta del usuario.
    EXPECT_TRUE(Handle_de_Ventana(QStringLiteral("../../etc/x")).es_nula());
    const QString nombre = Nombre_Unico();
    ASSERT_TRUE(Publicar_Ventana(nombre));
    tipo_mensajes_recibidos recibidos;
    const tipo_handle_ventana ventana = Handle_de_Ventana(nombre);
    ASSERT_FALSE(ventana.es_nula());
    EXPECT_TRUE(Enviar_Mensaje_a_Aplicacion(ventana, 0x8001, 7, -9));
    Procesar_Eventos(200);
    EXPECT_EQ(recibidos.ids, std::vector<unsigned>{0x8001});
    // Retirada, nadie la encuentra.
    Retirar_Ventana();
    EXPECT_TRUE(Handle_de_Ventana(nombre).es_nula());
    EXPECT_FALSE(Enviar_Mensaje_a_Aplicacion(ventana, 0x8001, 7, -9));
}

// Quien tiene el cerrojo es dueño del nombre: el canal de una copia que aún escucha mientras se
// cierra se reemplaza, y los mensajes llegan a la copia nueva.
TEST_F(Instancia_Unica, ElDuenoDelCerrojoReemplazaElCanalDeLaQueSeCierra)
{
    QProcess que_se_cierra;
    que_se_cierra.start(QStringLiteral(AYUDANTE), {QStringLiteral("primera"), nombre});
    ASSERT_TRUE(que_se_cierra.waitForReadyRead(20000));
    ASSERT_EQ(que_se_cierra.readLine().trimmed(), QByteArray("lista"));
    // Detenida: aún escucha, como una copia a mitad de su cierre.
    ::kill(static_cast<pid_t>(que_se_cierra.processId()), SIGSTOP);
    ASSERT_FALSE(Handle_de_Ventana(nombre).es_nula());
    ASSERT_TRUE(Publicar_Ventana(nombre));
    tipo_mensajes_recibidos recibidos;
    EXPECT_TRUE(Enviar_Mensaje_a_Aplicacion(Handle_de_Ventana(nombre), _CM_RESTAURAR_APLICACION, 0, 0));
    Procesar_Eventos(300);
    EXPECT_EQ(recibidos.ids, std::vector<unsigned>{_CM_RESTAURAR_APLICACION});
    ::kill(static_cast<pid_t>(que_se_cierra.processId()), SIGKILL);
    que_se_cierra.waitForFinished(5000);
    Retirar_Ventana();
}

// Otra cuenta que ocupa todo lo que puede crear con el nombre del cerrojo (los ficheros en
// /run/lock y en la carpeta temporal, tomados con flock, y la carpeta privada de este usuario en
// la carpeta temporal, con una FIFO dentro) no impide que la copia de este usuario arranque, y
// una segunda copia de este usuario la encuentra.
TEST_F(Instancia_Unica, OtraCuentaConTodoLoQuePuedeCrearNoImpideArrancar)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "hace falta ser root para ocupar los cerrojos como otro usuario";
    // Una carpeta temporal como /tmp (de todos, con bit pegajoso) y una carpeta personal propias.
    QTemporaryDir temporal;
    QTemporaryDir personal;
    ASSERT_TRUE(::chmod(QFile::encodeName(temporal.path()).constData(), 01777) == 0);
    const QString ocupados[] = {
        QStringLiteral("/run/lock/orvalis-%1.cerrojo").arg(nombre),
        QStringLiteral("%1/orvalis-%2.cerrojo").arg(temporal.path(), nombre),
    };
    // La carpeta privada de este usuario en la carpeta temporal, ocupada, con una FIFO en el
    // sitio del cerrojo: el programa usa entonces su carpeta en la personal.
    const QString carpeta_propia = QStringLiteral("%1/orvalis-%2").arg(temporal.path()).arg(geteuid());
    QProcess otra;
    otra.start(
        QStringLiteral("setpriv"),
        {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups"),
         QStringLiteral("sh"), QStringLiteral("-c"),
         QStringLiteral("mkdir -m 755 \"$3\" && mkfifo -m 666 \"$3/orvalis-$4.cerrojo\" && "
                        "exec flock --nonblock \"$1\" flock --nonblock \"$2\" sh -c 'echo listo; read fin'"),
         QStringLiteral("sh"), ocupados[0], ocupados[1], carpeta_propia, nombre});
    ASSERT_TRUE(otra.waitForReadyRead(10000)) << otra.readAllStandardError().toStdString();
    ASSERT_EQ(otra.readLine().trimmed(), QByteArray("listo"));
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    entorno.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    entorno.insert(QStringLiteral("TMPDIR"), temporal.path());
    entorno.insert(QStringLiteral("HOME"), personal.path());
    QProcess primera;
    primera.setProcessEnvironment(entorno);
    primera.start(QStringLiteral(AYUDANTE), {QStringLiteral("primera"), nombre});
    ASSERT_TRUE(primera.waitForReadyRead(10000)) << "la copia de este usuario no arrancó";
    EXPECT_EQ(primera.readLine().trimmed(), QByteArray("lista"));
    QProcess segunda;
    segunda.setProcessEnvironment(entorno);
    segunda.start(QStringLiteral(AYUDANTE), {QStringLiteral("segunda"), nombre});
    EXPECT_TRUE(segunda.waitForFinished(10000));
    EXPECT_EQ(segunda.readAllStandardOutput().trimmed(), QByteArray("enviado"));
    EXPECT_EQ(segunda.exitCode(), _SALIDA_SEGUNDA_COPIA);
    primera.kill();
    primera.waitForFinished(5000);
    otra.closeWriteChannel();
    EXPECT_TRUE(otra.waitForFinished(5000));
    QFile::remove(ocupados[0]);
}

// Quien pregunta por el canal recibe lo que contesta el filtro de la aplicación: un código y un
// texto de varias líneas. Si nadie contesta, se rinde al acabar su espera.
TEST(Ventana_Aplicacion, LaRespuestaVuelveAQuienPregunta)
{
    const QString nombre = Nombre_Unico();
    ASSERT_TRUE(Publicar_Ventana(nombre));
    struct tipo_contestar : QObject {
        bool contestar = true;
        bool eventFilter(QObject *, QEvent *evento) override
        {
            if (evento->type() == tipo_mensaje_aplicacion::Tipo() && contestar) {
                const auto *mensaje = static_cast<tipo_mensaje_aplicacion *>(evento);
                mensaje->Responder(int(mensaje->wParam + quint64(mensaje->lParam)) + 4,
                                   QStringLiteral("Alarma no armada\n- ñandú"));
            }
            return false;
        }
    } contestar;
    QCoreApplication::instance()->installEventFilter(&contestar);
    const auto preguntar = [&nombre](int espera) {
        QProcess pregunta;
        pregunta.start(QStringLiteral(AYUDANTE),
                       {QStringLiteral("pregunta"), nombre, QString::number(espera)});
        Esperar_Proceso(pregunta);
        return QString::fromUtf8(pregunta.readAllStandardOutput());
    };
    EXPECT_EQ(preguntar(10000), QStringLiteral("respuesta 7 Alarma no armada\n- ñandú\n"));
    contestar.contestar = false;
    QElapsedTimer reloj;
    reloj.start();
    EXPECT_EQ(preguntar(500), QStringLiteral("sin respuesta\n"));
    EXPECT_LT(reloj.elapsed(), 10000);
    QCoreApplication::instance()->removeEventFilter(&contestar);
}

} // namespace
