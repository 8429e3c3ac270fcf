// La vida del programa instalado en un servidor X virtual: cerrarlo y volver a arrancarlo en
// seguida, arrancarlo con los cerrojos que otra cuenta puede crear en sus manos, el fin de
// sesión mientras espera a la copia que se cierra, el cierre justo después de un lote de
// reenvío grande y el código con el que termina al cerrarlo el usuario. Dirección 127.0.0.166.
#include "Motor_en_Pruebas.h"
#include "Programa_en_Prueba.h"
#include "Qt_en_Pruebas.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QJsonArray>
#include <QSet>

#include <csignal>
#include <memory>
#include <unistd.h>

namespace {

const QString _DIRECCION = QStringLiteral("127.0.0.166");
// Plazo de un cierre por fin de sesión.
constexpr int _PLAZO_CIERRE = 5000;

QByteArray Leer(const QString &fichero)
{
    QFile entrada(fichero);
    return entrada.open(QIODevice::ReadOnly) ? entrada.readAll() : QByteArray();
}

class Ciclo_Vida : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(prueba.Instalar());
        ASSERT_TRUE(prueba.Registrar_con_Datos());
    }
    void TearDown() override
    {
        for (const std::unique_ptr<QProcess> &copia : copias)
            if (copia->state() != QProcess::NotRunning) {
                copia->kill();
                copia->waitForFinished(5000);
            }
    }

    // Otra copia del programa instalado, en marcha (sin esperar a que termine). Con `registro`,
    // sus salidas van a ese fichero.
    QProcess &Arrancar_Copia(QProcess::ProcessChannelMode canales = QProcess::ForwardedChannels,
                             const QString &registro = {})
    {
        auto copia = std::make_unique<QProcess>();
        copia->setProcessEnvironment(prueba.Entorno());
        copia->setProcessChannelMode(canales);
        if (!registro.isEmpty()) {
            copia->setStandardOutputFile(registro, QIODevice::Append);
            copia->setStandardErrorFile(registro, QIODevice::Append);
        }
        copia->start(prueba.Programa(), {});
        EXPECT_TRUE(copia->waitForStarted(5000));
        copias.push_back(std::move(copia));
        return *copias.back();
    }

    QString Canal() const
    {
        return prueba.carpeta.filePath(QStringLiteral("ejecucion/orvalis-ORVALIS_PC.ventana"));
    }

    static void Senal(QProcess &proceso, int senal) { ::kill(pid_t(proceso.processId()), senal); }

    tipo_programa_prueba prueba{_DIRECCION};
    std::vector<std::unique_ptr<QProcess>> copias;
};

// Cerrar la consola y arrancar el programa en seguida: la copia nueva no le pide a la que se
// cierra que vuelva (y termina), sino que espera a que suelte el cerrojo y se queda ella, con
// su canal. La que se cierra se detiene en cuanto oculta la consola, a mitad del cierre, para
// que la nueva llegue siempre mientras tanto.
TEST_F(Ciclo_Vida, CerrarYArrancarEnSeguidaDejaUnaCopiaConSuCanal)
{
    QProcess *anterior = &Arrancar_Copia();
    ASSERT_TRUE(prueba.Esperar_Canal());
    for (int vuelta = 0; vuelta < 3; ++vuelta) {
        SCOPED_TRACE(vuelta);
        ASSERT_TRUE(tipo_programa_prueba::Esperar(tipo_programa_prueba::Consola_Visible, 30000));
        Senal(*anterior, SIGTERM);
        tipo_programa_prueba::Esperar([] { return !tipo_programa_prueba::Consola_Visible(); }, 5000);
        Senal(*anterior, SIGSTOP);
        QProcess &nueva = Arrancar_Copia();
        QThread::msleep(1500);
        EXPECT_EQ(nueva.state(), QProcess::Running) << "la copia nueva terminó sin quedarse";
        Senal(*anterior, SIGCONT);
        ASSERT_TRUE(anterior->waitForFinished(20000));
        EXPECT_EQ(anterior->exitCode(), 0);
        ASSERT_TRUE(tipo_programa_prueba::Esperar(
            [&] { return QFileInfo::exists(Canal()) || nueva.state() == QProcess::NotRunning; }, 30000));
        ASSERT_EQ(nueva.state(), QProcess::Running)
            << "la copia nueva terminó con código " << nueva.exitCode();
        // Su canal atiende: una segunda copia le pide que vuelva y termina.
        const auto [codigo, errores] = prueba.Ejecutar_Otra();
        EXPECT_EQ(codigo, 0) << errores.toStdString();
        EXPECT_EQ(nueva.state(), QProcess::Running);
        anterior = &nueva;
    }
    Senal(*anterior, SIGTERM);
    EXPECT_TRUE(anterior->waitForFinished(_PLAZO_CIERRE));
}

// El "Salir" del usuario (`orvalis --salir`, el mismo cierre que "Salir" del registro): el
// programa termina con 0, que el servicio de usuario (Restart=on-failure) no vuelve a arrancar,
// y sin pasar por el fin de sesión.
TEST_F(Ciclo_Vida, SalirTerminaConCeroYElServicioNoLoVuelveAArrancar)
{
    const QString registro = prueba.carpeta.filePath(QStringLiteral("programa.log"));
    QProcess &copia = Arrancar_Copia(QProcess::SeparateChannels, registro);
    ASSERT_TRUE(prueba.Esperar_Canal());
    const auto [codigo, salida] = prueba.Ejecutar_Otra({QStringLiteral("--salir")});
    EXPECT_EQ(codigo, 0) << salida.toStdString();
    EXPECT_EQ(salida.trimmed(), QStringLiteral("Orvalis PC se cierra"));
    ASSERT_TRUE(copia.waitForFinished(30000));
    EXPECT_EQ(copia.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(copia.exitCode(), 0);
    EXPECT_FALSE(Leer(registro).contains("señales: recibida")) << "terminó por una señal, no por Salir";
    EXPECT_FALSE(QFileInfo::exists(Canal()));
    // Sin copia en marcha no hay nada que cerrar.
    EXPECT_EQ(prueba.Ejecutar_Otra({QStringLiteral("--salir")}).first, 2);
}

// Una copia que espera a que la anterior suelte el cerrojo termina en seguida con el fin de
// sesión.
TEST_F(Ciclo_Vida, ElFinDeSesionTerminaLaEsperaALaCopiaQueSeCierra)
{
    QProcess &anterior = Arrancar_Copia();
    ASSERT_TRUE(prueba.Esperar_Canal());
    ASSERT_TRUE(tipo_programa_prueba::Esperar(tipo_programa_prueba::Consola_Visible, 30000));
    Senal(anterior, SIGTERM);
    tipo_programa_prueba::Esperar([] { return !tipo_programa_prueba::Consola_Visible(); }, 5000);
    Senal(anterior, SIGSTOP);
    QProcess &nueva = Arrancar_Copia();
    QThread::msleep(1500);
    ASSERT_EQ(nueva.state(), QProcess::Running);
    Senal(nueva, SIGTERM);
    QElapsedTimer reloj;
    reloj.start();
    EXPECT_TRUE(nueva.waitForFinished(_PLAZO_CIERRE)) << "siguió esperando";
    EXPECT_LT(reloj.elapsed(), _PLAZO_CIERRE);
    EXPECT_EQ(nueva.exitCode(), 0);
    Senal(anterior, SIGCONT);
    EXPECT_TRUE(anterior.waitForFinished(20000));
}

// Una cuenta más del ordenador, creada para la prueba y borrada al terminar.
class tipo_otra_cuenta {
public:
    tipo_otra_cuenta() : nombre(QStringLiteral("orvalis-ajena-%1").arg(QCoreApplication::applicationPid()))
    {
        creada = Orden({QStringLiteral("useradd"), QStringLiteral("-M"), QStringLiteral("-s"),
                        QStringLiteral("/bin/sh"), nombre});
    }
    ~tipo_otra_cuenta()
    {
        if (creada)
            Orden({QStringLiteral("userdel"), nombre});
    }
    static bool Orden(const QStringList &orden)
    {
        QProcess proceso;
        proceso.start(orden.first(), orden.mid(1));
        return proceso.waitForFinished(20000) && proceso.exitStatus() == QProcess::NormalExit &&
               proceso.exitCode() == 0;
    }
    const QString nombre;
    bool creada = false;
};

// Otra cuenta del ordenador tiene tomado con flock todo cerrojo que puede crear con el nombre
// del programa (en /run/lock y en /tmp) y la copia de este usuario arranca igual: las copias de
// otros usuarios no son razón para no arrancar.
TEST_F(Ciclo_Vida, LosCerrojosDeOtraCuentaNoImpidenArrancar)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "hace falta ser root para crear otra cuenta";
    tipo_otra_cuenta cuenta;
    ASSERT_TRUE(cuenta.creada);
    const QString ocupados[] = {QStringLiteral("/run/lock/orvalis-ORVALIS_PC.cerrojo"),
                                QStringLiteral("/tmp/orvalis-ORVALIS_PC.cerrojo")};
    QProcess otra;
    otra.start(
        QStringLiteral("runuser"),
        {QStringLiteral("-u"), cuenta.nombre, QStringLiteral("--"), QStringLiteral("sh"),
         QStringLiteral("-c"),
         QStringLiteral("for f in \"$1\" \"$2\"; do [ -e \"$f\" ] || : > \"$f\"; done; "
                        "exec flock --nonblock \"$1\" flock --nonblock \"$2\" sh -c 'echo listo; read fin'"),
         QStringLiteral("sh"), ocupados[0], ocupados[1]});
    ASSERT_TRUE(otra.waitForReadyRead(10000)) << otra.readAllStandardError().toStdString();
    ASSERT_EQ(otra.readLine().trimmed(), QByteArray("listo"));
    QProcess &copia = Arrancar_Copia();
    EXPECT_TRUE(prueba.Esperar_Canal()) << "la copia de este usuario no arrancó: código " << copia.exitCode();
    EXPECT_EQ(copia.state(), QProcess::Running);
    Senal(copia, SIGTERM);
    EXPECT_TRUE(copia.waitForFinished(_PLAZO_CIERRE));
    EXPECT_EQ(copia.exitCode(), 0);
    otra.closeWriteChannel();
    EXPECT_TRUE(otra.waitForFinished(5000));
    for (const QString &fichero : ocupados)
        if (QFileInfo(fichero).owner() == cuenta.nombre)
            QFile::remove(fichero);
}

// Alertas que nunca llegaron al servidor, como las deja un corte largo de la red.
bool Alertas_sin_Enviar(TF_Consultas_BD &bd, int cuantas)
{
    const qint64 primera = QDateTime(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC).toSecsSinceEpoch();
    for (int i = 0; i < cuantas; ++i) {
        tipo_al_alertas alerta;
        alerta.id_alerta = 0;
        alerta.nombre = QStringLiteral("Farmacia Central");
        alerta.direccion = QStringLiteral("Rúa do Progreso 3");
        alerta.fecha_hora_cliente_UTC_alerta = primera + 60 * i;
        alerta.fecha_hora_cliente_LOCAL_alerta = alerta.fecha_hora_cliente_UTC_alerta + 3600;
        alerta.fecha_hora_servidor_UTC_alerta = alerta.fecha_hora_cliente_UTC_alerta;
        alerta.estado_alerta = -1;
        std::vector<tipo_al_ldalertas> filas(1);
        filas[0].id_ldalerta = 0;
        filas[0].propietario = QStringLiteral("Persona 1");
        filas[0].movil = QStringLiteral("600111222");
        filas[0].estado_ldalerta = -1;
        if (!bd.Insertar_T_AL_Alertas_con_LDAlertas(alerta, filas))
            return false;
    }
    return true;
}

// Las claves de las alertas de la base que no constan como recibidas por el servidor.
QSet<int> Alertas_no_Entregadas(tipo_programa_prueba &prueba)
{
    QSet<int> claves;
    prueba.Preparar_Base([&claves](TF_Consultas_BD &bd) {
        tipo_consulta_bd consulta(bd.Conexion());
        if (Ejecutar_Sentencia(
                consulta, QStringLiteral("SELECT id_alerta FROM AL_Alertas WHERE estado_alerta = -1"), {}))
            while (consulta.consulta.next())
                claves.insert(consulta.consulta.value(0).toInt());
        consulta.consulta.finish();
        return bd.Conexion().Commit();
    });
    return claves;
}

// Las claves de las alertas del último lote de reenvío (2303) recibido.
QSet<int> Ultimo_Lote(const tipo_programa_prueba &prueba)
{
    QSet<int> claves;
    const QList<QJsonObject> lotes = prueba.Recibidos(2303);
    if (!lotes.isEmpty())
        for (const QJsonValue alerta : lotes.last().value(QStringLiteral("alertas")).toArray())
            claves.insert(alerta.toObject().value(QStringLiteral("id_alerta")).toInt());
    return claves;
}

// El cierre justo cuando se guardan las respuestas de un lote de reenvío grande acaba a tiempo;
// lo que no llegó a guardarse sale en el lote del arranque siguiente.
TEST_F(Ciclo_Vida, CerrarMientrasSeGuardaUnLoteGrandeAcabaATiempo)
{
    constexpr int _ALERTAS = 1500;
    ASSERT_TRUE(prueba.Preparar_Base([](TF_Consultas_BD &bd) { return Alertas_sin_Enviar(bd, _ALERTAS); }));
    ASSERT_TRUE(prueba.Arrancar_Servidores(
        R"({"cliente": {"numero_nacional": "700123456", "numero_completo": "+34700123456", "id_cliente": 42}})"));
    const QString registro = prueba.carpeta.filePath(QStringLiteral("programa.log"));
    QProcess &copia = Arrancar_Copia(QProcess::SeparateChannels, registro);
    ASSERT_TRUE(tipo_programa_prueba::Esperar([&] { return Ultimo_Lote(prueba).size() == _ALERTAS; }, 60000))
        << Leer(registro).right(3000).toStdString();
    // El fin del trabajador se mira cada segundo: después, ya se están guardando las respuestas.
    QThread::msleep(1500);
    Senal(copia, SIGTERM);
    QElapsedTimer reloj;
    reloj.start();
    ASSERT_TRUE(copia.waitForFinished(30000));
    EXPECT_LT(reloj.elapsed(), _PLAZO_CIERRE);
    EXPECT_EQ(copia.exitCode(), 0);
    // Un cierre de verdad, no el final forzado del plazo del fin de sesión.
    EXPECT_FALSE(Leer(registro).contains("no ha terminado a tiempo"));

    const QSet<int> sin_guardar = Alertas_no_Entregadas(prueba);
    if (sin_guardar.isEmpty())
        return;
    const qsizetype lotes = prueba.Recibidos(2303).size();
    QProcess &siguiente = Arrancar_Copia();
    ASSERT_TRUE(tipo_programa_prueba::Esperar([&] { return prueba.Recibidos(2303).size() > lotes; }, 60000));
    EXPECT_EQ(Ultimo_Lote(prueba), sin_guardar);
    Senal(siguiente, SIGTERM);
    EXPECT_TRUE(siguiente.waitForFinished(_PLAZO_CIERRE));
}

} // namespace
