// La actualización entera con el programa de verdad bajo un servidor X virtual: los servidores
// de prueba ofrecen una copia del programa con una versión mayor, firmada por el editor; el
// programa en marcha la instala y sigue. Cuando el usuario lo cierra, o por sí mismo en cuanto
// la consola no está en la pantalla, arranca la versión nueva y termina solo cuando esta
// contesta; la nueva toma el servicio de systemd (MAINPID=, READY=1) y borra el fichero
// apartado. Una versión nueva que no arranca (sale en el acto con 127 porque le falta una
// biblioteca, o se cuelga antes de su ventana) se deshace: vuelve la anterior, armada, y la
// fallida no se instala otra vez. Una copia alterada, de la misma versión o de otro editor se
// rechaza y el programa sigue como estaba.
// Dirección 127.0.0.152.
#include "Avisos_Servicio.h"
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
#include <cstdio>
#include <cstring>
#include <optional>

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

// El mismo programa con una biblioteca que no existe: el cargador no lo arranca y sale con 127.
QByteArray Sin_Biblioteca(QByteArray programa)
{
    const QByteArray nombre("\0libsodium.so.", 14);
    const qsizetype posicion = programa.indexOf(nombre);
    if (posicion < 0)
        return {};
    const qsizetype numero = posicion + nombre.size();
    const qsizetype fin = programa.indexOf('\0', numero);
    programa.replace(numero, fin - numero, QByteArray(fin - numero, '9'));
    return programa;
}

const QByteArray _ESCENARIO_CLIENTE = R"(
  "cliente": {"numero_nacional": "700123456", "numero_completo": "+34700123456", "id_cliente": 42},
  "alertas": {"moviles": {"600111222": {"acepta": 1, "entregas": [{"estado": 2, "segundos": 0}]}}})";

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
        // Un móvil que acepta las alertas: la alarma puede quedar armada.
        ASSERT_TRUE(programa.Preparar_Base([](TF_Consultas_BD &bd) {
            return tipo_programa_prueba::Insertar_Movil(bd, QStringLiteral("600111222"), 1);
        }));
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

    // Los servidores ofrecen `firmado` una vez o, sin `una_vez`, en cada conversación.
    bool Ofrecer(const QByteArray &firmado, bool una_vez = true)
    {
        QFile fichero(programa.carpeta.filePath(QStringLiteral("orvalis.firmado")));
        if (!fichero.open(QIODevice::WriteOnly) || fichero.write(firmado) != firmado.size())
            return false;
        fichero.close();
        return programa.Arrancar_Servidores(
            R"({"actualizaciones": {"programas": [{"numero": 2, "fichero": "orvalis.firmado", "una_vez": )" +
            QByteArray(una_vez ? "true" : "false") + "}]}," + _ESCENARIO_CLIENTE + "}");
    }
    QString Salida() { return salida += QString::fromUtf8(programa.programa.readAll()); }
    // Como systemd, la prueba lee los avisos mientras espera: si la cola se llena, el programa se
    // queda parado al mandar el siguiente.
    void Leer_Avisos()
    {
        if (avisos != nullptr)
            avisos->Recoger();
    }

    // Arranca el programa como lo arranca el servicio cuando `servicio` existe: con su socket de
    // avisos y WATCHDOG_PID con su número (sh lo pone y se reemplaza por el programa).
    void Arrancar(tipo_avisos_servicio *servicio, const QStringList &extra = {})
    {
        QProcessEnvironment entorno = programa.Entorno();
        for (const QString &variable : extra)
            entorno.insert(variable.section(QLatin1Char('='), 0, 0), variable.section(QLatin1Char('='), 1));
        // Una señal de vida cada 3 s: la cola del socket (10 avisos) no se llena entre dos lecturas.
        if (servicio != nullptr) {
            entorno.insert(QStringLiteral("NOTIFY_SOCKET"), servicio->Ruta());
            entorno.insert(QStringLiteral("WATCHDOG_USEC"), QStringLiteral("6000000"));
        }
        avisos = servicio;
        programa.programa.setProcessEnvironment(entorno);
        programa.programa.setProcessChannelMode(QProcess::MergedChannels);
        programa.programa.start(QStringLiteral("sh"),
                                {QStringLiteral("-c"), QStringLiteral("export WATCHDOG_PID=$$; exec \"$0\""),
                                 programa.Programa()});
        ASSERT_TRUE(programa.programa.waitForStarted(5000));
    }

    // Espera a que termine el programa arrancado, leyendo sus avisos; si ha terminado.
    bool Esperar_Fin(int espera)
    {
        return tipo_programa_prueba::Esperar(
            [&] {
                Leer_Avisos();
                return programa.programa.waitForFinished(50);
            },
            espera);
    }

    // El "Salir" del usuario (`orvalis --salir`), que contesta en seguida. Lo da el programa
    // apartado: el instalado puede ser una versión que no arranca.
    void Salir() const
    {
        const QStringList apartados = Apartados(programa.Instalacion());
        ASSERT_EQ(apartados.size(), 1);
        QProcess salir;
        salir.setProcessEnvironment(programa.Entorno());
        salir.setProcessChannelMode(QProcess::MergedChannels);
        salir.start(programa.Instalacion() + QLatin1Char('/') + apartados.first(),
                    {QStringLiteral("--salir")});
        ASSERT_TRUE(salir.waitForFinished(30000));
        ASSERT_EQ(salir.exitCode(), 0) << salir.readAll().toStdString();
    }

    // Espera a que el programa arrancado escriba `linea`, o a que termine; si la ha escrito.
    bool Esperar_Linea(const QString &linea)
    {
        tipo_programa_prueba::Esperar(
            [&] {
                programa.programa.waitForReadyRead(5);
                Leer_Avisos();
                return Salida().contains(linea) || programa.programa.state() == QProcess::NotRunning;
            },
            120000);
        return Salida().contains(linea);
    }

    // Espera a que el programa en marcha haya instalado la versión ofrecida y lo sepa su
    // programador (la confirmación 2111 puede no llegar a un servidor de prueba que ya no la
    // espera), sin terminar.
    void Esperar_Instalada()
    {
        const bool instalada = Esperar_Linea(QStringLiteral("Versión nueva instalada"));
        ASSERT_EQ(programa.programa.state(), QProcess::Running) << "instalar no para el programa\n"
                                                                << Salida().toStdString();
        ASSERT_TRUE(instalada) << Salida().toStdString();
        ASSERT_EQ(Apartados(programa.Instalacion()).size(), 1);
    }

    // Con la consola fuera de la pantalla, espera a que el programa en marcha instale la versión
    // ofrecida y se cierre por sí mismo para darle paso, sin que nadie lo cierre.
    void Esperar_Paso_Solo()
    {
        ASSERT_TRUE(Esperar_Linea(QStringLiteral("para dar paso a la versión nueva")))
            << Salida().toStdString();
    }

    // La versión que se ofrece: la instalada con la revisión 77.
    QString Version_Ofrecida() const
    {
        const QString instalada = Version_Programa(programa.Programa(), true, true, true);
        return instalada.section(QLatin1Char('.'), 0, 1) + QStringLiteral(".77.") +
               instalada.section(QLatin1Char('.'), 3, 3);
    }

    // La primera copia del programa que no es `anterior`, en cuanto aparece; 0 si no aparece.
    qint64 Otra_Copia(qint64 anterior, int espera = 60000)
    {
        QElapsedTimer reloj;
        reloj.start();
        while (reloj.elapsed() < espera) {
            Leer_Avisos();
            for (const qint64 pid : Procesos_de(programa.Programa()))
                if (pid != anterior)
                    return pid;
            QThread::msleep(1);
        }
        return 0;
    }

    // Espera a que `orvalis --estado` diga que la alarma está armada (0, también con avisos).
    bool Esperar_Armada(int espera)
    {
        return tipo_programa_prueba::Esperar(
            [&] {
                Leer_Avisos();
                return programa.Ejecutar_Otra({QStringLiteral("--estado")}).first == 0;
            },
            espera);
    }

    tipo_programa_prueba programa{_DIRECCION};
    tipo_par_claves_firma editor;
    QByteArray instalado;
    QByteArray nuevo;
    QString salida;
    tipo_avisos_servicio *avisos = nullptr;
};

TEST_F(Actualizacion_Programa, Una_Version_Mayor_Se_Instala_Y_Toma_El_Relevo_Al_Cerrar)
{
    const QString version_nueva = Version_Ofrecida();
    ASSERT_TRUE(Ofrecer(Firmar_Programa(nuevo, editor.secreta)));
    tipo_avisos_servicio servicio;
    ASSERT_TRUE(servicio.listo);
    Arrancar(&servicio);
    Esperar_Instalada();
    EXPECT_EQ(Leer(programa.Programa()), nuevo);
    EXPECT_EQ(Version_Programa(programa.Programa(), true, true, true), version_nueva);

    // Al cerrarla el usuario arranca la versión nueva, que pasa la comprobación de una sola copia
    // y borra el programa apartado. La copia anterior ya soltó la base cuando la arranca. La nueva
    // se detiene en cuanto aparece, antes de que llegue a la base; otra conexión la toma, y la
    // nueva sigue y la encuentra ocupada un segundo: espera a que quede libre.
    const qint64 anterior = programa.programa.processId();
    Salir();
    const qint64 nueva = Otra_Copia(anterior);
    ASSERT_NE(nueva, 0) << "no arrancó la versión nueva\n" << Salida().toStdString();
    ::kill(static_cast<pid_t>(nueva), SIGSTOP);
    const bool base_tomada = programa.Preparar_Base([nueva](TF_Consultas_BD &) {
        ::kill(static_cast<pid_t>(nueva), SIGCONT);
        QThread::msleep(1000);
        return true;
    });
    ::kill(static_cast<pid_t>(nueva), SIGCONT);
    EXPECT_TRUE(base_tomada) << "la versión nueva abrió la base antes de detenerse";
    ASSERT_TRUE(Esperar_Fin(60000)) << Salida().toStdString();
    EXPECT_EQ(programa.programa.exitCode(), 0) << Salida().toStdString();
    // La nueva tomó el servicio antes de que terminara la anterior: sus avisos ya estaban.
    servicio.Recoger();
    EXPECT_TRUE(servicio.Llegado("MAINPID=" + QByteArray::number(nueva), nueva)) << Salida().toStdString();
    EXPECT_TRUE(servicio.Llegado("READY=1", nueva));
    EXPECT_TRUE(Procesos_de(programa.Programa()).contains(nueva)) << "la anterior no la ha matado";
    // Y da las señales de vida que pide el servicio, aunque WATCHDOG_PID nombraba a la anterior.
    servicio.Recibir(7000, [nueva](const tipo_avisos_servicio::tipo_aviso &aviso) {
        return aviso.texto == "WATCHDOG=1" && aviso.proceso == nueva;
    });
    EXPECT_TRUE(servicio.Llegado("WATCHDOG=1", nueva));

    EXPECT_TRUE(
        tipo_programa_prueba::Esperar([&] { return Apartados(programa.Instalacion()).isEmpty(); }, 60000));
    EXPECT_TRUE(programa.Esperar_Canal(60000)) << "la versión nueva atiende como copia única";
    EXPECT_EQ(programa.Ejecutar_Otra().first, 0) << "una segunda copia le pide que se muestre y termina";
    const auto [alerta, errores] = programa.Ejecutar_Otra({QStringLiteral("--alerta")});
    EXPECT_EQ(alerta, 0) << errores.toStdString();
    EXPECT_EQ(Procesos_de(programa.Programa()), QList<qint64>{nueva});
}

// En un PC registrado nadie cierra el programa: la consola está fuera de la pantalla (aquí,
// sin bandeja, minimizada en la barra de tareas) y nadie pide --salir. Tras instalar la
// versión nueva se cierra solo y le da paso; la nueva queda armada. Se mide el hueco sin
// tecla: desde que la anterior dice que se cierra hasta que `orvalis --estado` contesta
// armada desde la nueva.
TEST_F(Actualizacion_Programa, Con_La_Consola_Oculta_La_Version_Nueva_Toma_El_Relevo_Sola)
{
    const QString version_nueva = Version_Ofrecida();
    ASSERT_TRUE(Ofrecer(Firmar_Programa(nuevo, editor.secreta)));
    Arrancar(nullptr, {QStringLiteral("ORVALIS_PRIMERA_VENTANA_OCULTA=1")});
    const qint64 anterior = programa.programa.processId();
    Esperar_Paso_Solo();
    QElapsedTimer hueco;
    hueco.start();
    const qint64 nueva = Otra_Copia(anterior);
    ASSERT_NE(nueva, 0) << "no arrancó la versión nueva\n" << Salida().toStdString();
    ASSERT_TRUE(Esperar_Armada(60000)) << Salida().toStdString();
    const qint64 sin_tecla = hueco.elapsed();
    std::printf("Hueco sin tecla en el relevo: %lld ms\n", static_cast<long long>(sin_tecla));
    RecordProperty("hueco_relevo_ms", static_cast<int>(sin_tecla));
    ASSERT_TRUE(Esperar_Fin(60000)) << Salida().toStdString();
    EXPECT_EQ(programa.programa.exitCode(), 0) << Salida().toStdString();
    EXPECT_EQ(Procesos_de(programa.Programa()), QList<qint64>{nueva});
    EXPECT_EQ(Version_Programa(QStringLiteral("/proc/%1/exe").arg(nueva), true, true, true), version_nueva);
    EXPECT_EQ(programa.Ejecutar_Otra({QStringLiteral("--estado")}).first, 0) << "armada desde la nueva";
    EXPECT_TRUE(
        tipo_programa_prueba::Esperar([&] { return Apartados(programa.Instalacion()).isEmpty(); }, 60000));
}

// Mientras la sesión termina no arranca nada: la versión nueva, ya en su sitio, arranca en el
// próximo inicio.
TEST_F(Actualizacion_Programa, Con_El_Fin_De_Sesion_La_Version_Nueva_Arranca_En_El_Proximo_Inicio)
{
    ASSERT_TRUE(Ofrecer(Firmar_Programa(nuevo, editor.secreta)));
    Arrancar(nullptr);
    Esperar_Instalada();
    const qint64 anterior = programa.programa.processId();
    programa.programa.terminate();
    ASSERT_TRUE(programa.programa.waitForFinished(5000)) << Salida().toStdString();
    EXPECT_EQ(programa.programa.exitCode(), 0);
    EXPECT_EQ(Otra_Copia(anterior, 3000), 0) << "arrancó la versión nueva durante el fin de sesión";
    EXPECT_EQ(Leer(programa.Programa()), nuevo);

    Arrancar(nullptr);
    EXPECT_TRUE(programa.Esperar_Canal(60000)) << Salida().toStdString();
    EXPECT_TRUE(
        tipo_programa_prueba::Esperar([&] { return Apartados(programa.Instalacion()).isEmpty(); }, 60000));
    programa.programa.terminate();
    EXPECT_TRUE(programa.programa.waitForFinished(5000));
}

// Una versión nueva firmada que no arranca: sale en el acto con 127 (le falta una biblioteca),
// como servicio; o se cuelga antes de su ventana (aquí se detiene en cuanto aparece), sin
// servicio; o sale con 127 cuando el programa, con la consola fuera de la pantalla, le ha dado
// paso solo, sin que nadie lo cierre. En menos de 60 s vuelve la versión anterior y queda
// armada; la fallida queda anotada y no se instala otra vez aunque el servidor la siga
// ofreciendo.
enum class tipo_fallo_nueva { Sale_127_Como_Servicio, Colgada_Sin_Servicio, Sale_127_Tras_Darle_Paso_Solo };

class Version_Nueva_Fallida : public Actualizacion_Programa,
                              public ::testing::WithParamInterface<tipo_fallo_nueva> {};

TEST_P(Version_Nueva_Fallida, Vuelve_La_Anterior_Armada_Y_La_Fallida_No_Se_Instala_Otra_Vez)
{
    const bool como_servicio = GetParam() == tipo_fallo_nueva::Sale_127_Como_Servicio;
    const bool colgada = GetParam() == tipo_fallo_nueva::Colgada_Sin_Servicio;
    const bool sola = GetParam() == tipo_fallo_nueva::Sale_127_Tras_Darle_Paso_Solo;
    const QByteArray ofrecido = colgada ? nuevo : Sin_Biblioteca(nuevo);
    ASSERT_FALSE(ofrecido.isEmpty()) << "el programa no enlaza libsodium";
    ASSERT_TRUE(Ofrecer(Firmar_Programa(ofrecido, editor.secreta), false));
    std::optional<tipo_avisos_servicio> servicio;
    if (como_servicio) {
        ASSERT_TRUE(servicio.emplace().listo);
    }
    const QString version_fallida = Version_Ofrecida();
    // Sin esperar 30 s a la colgada.
    QStringList extra{QStringLiteral("ORVALIS_PLAZO_VERSION_NUEVA_MS=5000")};
    if (sola)
        extra << QStringLiteral("ORVALIS_PRIMERA_VENTANA_OCULTA=1");
    Arrancar(servicio ? &*servicio : nullptr, extra);
    const qint64 anterior = programa.programa.processId();
    QElapsedTimer reloj;
    if (sola) {
        Esperar_Paso_Solo();
        reloj.start();
    } else {
        Esperar_Instalada();
        EXPECT_EQ(Version_Programa(programa.Programa(), true, true, true), version_fallida);
    }
    const qsizetype confirmadas = programa.Recibidos(2111).size();

    if (!sola) {
        reloj.start();
        Salir();
    }
    if (colgada) {
        const qint64 nueva = Otra_Copia(anterior);
        ASSERT_NE(nueva, 0) << Salida().toStdString();
        ::kill(static_cast<pid_t>(nueva), SIGSTOP);
    }
    ASSERT_TRUE(Esperar_Fin(60000)) << Salida().toStdString();
    const QString registro = Salida();
    EXPECT_TRUE(registro.contains(
        QStringLiteral("La versión nueva %1 del programa no ha arrancado").arg(version_fallida)))
        << registro.toStdString();
    EXPECT_EQ(Leer(programa.Programa()), instalado) << "el programa anterior vuelve a su sitio";
    EXPECT_TRUE(Apartados(programa.Instalacion()).isEmpty());
    EXPECT_EQ(Leer(programa.Instalacion() + QStringLiteral("/.orvalis.version-fallida")).trimmed(),
              version_fallida.toLatin1());
    if (como_servicio) {
        // Termina con un código que el servicio vuelve a arrancar; la nueva no tomó el servicio.
        EXPECT_EQ(programa.programa.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(programa.programa.exitCode(), 12);
        servicio->Recoger();
        for (const tipo_avisos_servicio::tipo_aviso &aviso : servicio->avisos)
            EXPECT_EQ(aviso.proceso, anterior) << aviso.texto.toStdString();
        EXPECT_TRUE(Procesos_de(programa.Programa()).isEmpty());
        // El reinicio del servicio (RestartSec=2) ejecuta el programa que está en su sitio.
        QThread::msleep(2000);
        Arrancar(&*servicio);
    } else {
        EXPECT_EQ(programa.programa.exitCode(), 0);
    }
    EXPECT_TRUE(Esperar_Armada(60000 - int(reloj.elapsed()))) << "la versión anterior no vuelve armada";
    const QList<qint64> procesos = Procesos_de(programa.Programa());
    ASSERT_EQ(procesos.size(), 1);
    EXPECT_EQ(Version_Programa(QStringLiteral("/proc/%1/exe").arg(procesos.first()), true, true, true),
              Version_Programa(programa.Programa(), true, true, true));
    // Su primera conversación con el servidor vuelve a recibir la versión fallida y la rechaza.
    EXPECT_TRUE(tipo_programa_prueba::Esperar([&] { return programa.Recibidos(2101).size() >= 2; }, 30000));
    QThread::msleep(2000);
    EXPECT_EQ(programa.Recibidos(2111).size(), confirmadas);
    EXPECT_EQ(Leer(programa.Programa()), instalado);
}

INSTANTIATE_TEST_SUITE_P(Casos, Version_Nueva_Fallida,
                         ::testing::Values(tipo_fallo_nueva::Sale_127_Como_Servicio,
                                           tipo_fallo_nueva::Colgada_Sin_Servicio,
                                           tipo_fallo_nueva::Sale_127_Tras_Darle_Paso_Solo));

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
    Arrancar(nullptr);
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
