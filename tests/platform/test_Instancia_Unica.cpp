// Una sola copia por máquina y la petición de restaurar a la primera copia, con procesos reales.
#include "Gestion_de_Aplicacion.h"
#include "Mensajes_Aplicacion.h"
#include "Qt_en_Pruebas.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <signal.h>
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

tipo_resultado_segunda Arrancar_Segunda(const QString &nombre,
                                        const QStringList &usuario_distinto = QStringList())
{
    QProcess segunda;
    QStringList argumentos = usuario_distinto;
    argumentos << QStringLiteral(AYUDANTE) << QStringLiteral("segunda") << nombre;
    if (usuario_distinto.isEmpty()) {
        segunda.start(QStringLiteral(AYUDANTE), argumentos.mid(1));
    } else {
        QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
        entorno.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        segunda.setProcessEnvironment(entorno);
        segunda.start(argumentos.first(), argumentos.mid(1));
    }
    Esperar_Proceso(segunda);
    return {segunda.exitCode(), segunda.readAllStandardOutput().trimmed()};
}

class Instancia_Unica : public ::testing::Test {
protected:
    void TearDown() override
    {
        Cerrar_Mutex(cerrojo);
        for (const QString &fichero :
             {QStringLiteral("/run/lock/orvalis-") + nombre + QStringLiteral(".cerrojo"),
              QStringLiteral("/tmp/orvalis-") + nombre + QStringLiteral(".cerrojo")})
            QFile::remove(fichero);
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

TEST_F(Instancia_Unica, OtroUsuarioNoArrancaYNoLlegaALaVentana)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "hace falta ser root para arrancar la copia como otro usuario";
    ASSERT_FALSE(Se_Esta_Ejecutando_el_Programa(nombre, true, cerrojo));
    ASSERT_TRUE(Publicar_Ventana(nombre));
    tipo_mensajes_recibidos recibidos;
    const tipo_resultado_segunda segunda =
        Arrancar_Segunda(nombre, {QStringLiteral("setpriv"), QStringLiteral("--reuid=65534"),
                                  QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups")});
    EXPECT_EQ(segunda.salida, _SALIDA_SEGUNDA_COPIA) << segunda.texto.toStdString();
    EXPECT_EQ(segunda.texto, QByteArray("sin ventana"));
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
    // Quien publica el mismo nombre después no le quita el canal al que ya escucha.
    EXPECT_FALSE(Publicar_Ventana(nombre));
    tipo_mensajes_recibidos recibidos;
    const tipo_handle_ventana ventana = Handle_de_Ventana(nombre);
    ASSERT_FALSE(ventana.es_nula());
    EXPECT_TRUE(Enviar_Mensaje_a_Aplicacion(ventana, 0x8001, 7, -9));
    Procesar_Eventos(200);
    EXPECT_EQ(recibidos.ids, std::vector<unsigned>{0x8001});
}

} // namespace
