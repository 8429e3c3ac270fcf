// La alerta de punta a punta con el programa instalado: la tecla pulsada con xdotool, el 2301
// en el servidor de prueba, la orden del cajón en la impresora de juguete a través de CUPS y la
// fila de la alerta en estado 1; `orvalis --alerta` con su bloqueo de 60 segundos, también
// mientras el programa aún arranca; y ninguna alerta perdida aunque el programa muera (SIGKILL)
// justo después de la tecla.
#include "Motor_en_Pruebas.h"
#include "Programa_en_Prueba.h"
#include "Qt_en_Pruebas.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QRandomGenerator>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

const QString _DIRECCION = QStringLiteral("127.0.0.161");
const QString _DIRECCION_IMPRESORA = QStringLiteral("127.0.0.162");
const QString _TECLA = QStringLiteral("shift+ctrl+F12");
constexpr int _ESPERA = 30000;

const QByteArray _ESCENARIO = R"({
  "cliente": {"numero_nacional": "700123456", "numero_completo": "+34700123456", "id_cliente": 42},
  "alertas": {
    "moviles": {
      "600111222": {"acepta": 1, "entregas": [{"estado": 2, "segundos": 0}, {"estado": 99, "segundos": 1}]},
      "600333444": {"acepta": 1, "entregas": [{"estado": 2, "segundos": 0}, {"estado": 99, "segundos": 1}]},
      "600555666": {"acepta": 1, "entregas": [{"estado": 2, "segundos": 0}, {"estado": 99, "segundos": 1}]}
    }
  }
})";

const QStringList _NUMEROS = {QStringLiteral("600111222"), QStringLiteral("600333444"),
                              QStringLiteral("600555666")};

class Alerta_Programa : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(prueba.Instalar());
        ASSERT_TRUE(prueba.Registrar_con_Datos());
        ASSERT_TRUE(prueba.Preparar_Base([this](TF_Consultas_BD &bd) {
            for (qsizetype i = 0; i < _NUMEROS.size(); ++i) {
                tipo_al_moviles_a_llamar movil;
                movil.id_movil_a_llamar = 0;
                movil.propietario = QStringLiteral("Persona %1").arg(i + 1);
                movil.movil = _NUMEROS[i];
                movil.acepta_alertas = 1;
                movil.activado = 1;
                if (!bd.Insertar_T_AL_Moviles_a_Llamar(movil, true))
                    return false;
            }
            return !impresora.Disponible() ||
                   tipo_programa_prueba::Escribir_Configuracion(
                       bd, QString::fromLatin1(_CONCEPTO_CONFIGURACION__NOMBRE_IMPRESORA_POS),
                       impresora.cola);
        }));
        ASSERT_TRUE(prueba.Arrancar_Servidores(_ESCENARIO));
    }

    void Arrancar_y_Esperar()
    {
        ASSERT_TRUE(prueba.Arrancar());
        ASSERT_TRUE(prueba.Esperar_Canal());
    }

    // El fin de sesión; `espera` ms como mucho (el plazo de 5 s se prueba en prueba_programa).
    void Terminar(int espera = 5000)
    {
        ::kill(pid_t(prueba.programa.processId()), SIGTERM);
        ASSERT_TRUE(prueba.programa.waitForFinished(espera));
        ASSERT_EQ(prueba.programa.exitCode(), 0);
    }

    // Los id_alerta de las alertas reales recibidas como nuevas (2301) y en lotes (2303).
    QList<int> Alertas_Nuevas() const
    {
        QList<int> ids;
        for (const QJsonObject &mensaje : prueba.Recibidos(2301))
            if (mensaje.value(QStringLiteral("tipo_alerta")).toInt() != 61)
                ids.append(mensaje.value(QStringLiteral("id_alerta_en_PC")).toInt());
        return ids;
    }
    QSet<int> Alertas_en_Lotes() const
    {
        QSet<int> ids;
        for (const QJsonObject &mensaje : prueba.Recibidos(2303))
            for (const QJsonValue alerta : mensaje.value(QStringLiteral("alertas")).toArray())
                ids.insert(alerta.toObject().value(QStringLiteral("id_alerta")).toInt());
        return ids;
    }

    // Estado de cada alerta de la base (id → estado), con el programa parado.
    QMap<int, int> Alertas_Guardadas()
    {
        QMap<int, int> alertas;
        prueba.Preparar_Base([&alertas](TF_Consultas_BD &bd) {
            tipo_consulta_bd consulta(bd.Conexion());
            if (Ejecutar_Sentencia(consulta,
                                   QStringLiteral("SELECT id_alerta, estado_alerta FROM AL_Alertas"), {}))
                while (consulta.consulta.next())
                    alertas.insert(consulta.consulta.value(0).toInt(), consulta.consulta.value(1).toInt());
            consulta.consulta.finish();
            return bd.Conexion().Commit();
        });
        return alertas;
    }

    tipo_impresora_prueba impresora{_DIRECCION_IMPRESORA};
    tipo_programa_prueba prueba{_DIRECCION};
};

TEST_F(Alerta_Programa, LaTeclaLanzaLaAlertaCompleta)
{
    ASSERT_NO_FATAL_FAILURE(Arrancar_y_Esperar());
    ASSERT_TRUE(tipo_programa_prueba::Pulsar(_TECLA));
    ASSERT_TRUE(tipo_programa_prueba::Esperar([this] { return !Alertas_Nuevas().isEmpty(); }, _ESPERA));
    const QList<QJsonObject> alertas = prueba.Recibidos(2301);
    ASSERT_EQ(alertas.size(), 1);
    QStringList numeros;
    for (const QJsonValue numero : alertas[0].value(QStringLiteral("numeros")).toArray())
        numeros << numero.toString();
    EXPECT_EQ(numeros, _NUMEROS);
    EXPECT_EQ(alertas[0].value(QStringLiteral("nombre")).toString(), QStringLiteral("Farmacia Central"));
    if (impresora.Disponible()) {
        ASSERT_TRUE(
            tipo_programa_prueba::Esperar([this] { return !impresora.Trabajos().isEmpty(); }, _ESPERA));
        EXPECT_EQ(impresora.Trabajos(), QStringList{QStringLiteral("1b 70 00 19 ff")});
    } else {
        ADD_FAILURE() << "cupsd no está en marcha: no se ha comprobado el cajón";
    }
    // El temporizador de fin del trabajo guarda la respuesta del servidor (cada segundo).
    QThread::msleep(2500);
    ASSERT_NO_FATAL_FAILURE(Terminar());
    const QMap<int, int> guardadas = Alertas_Guardadas();
    ASSERT_EQ(guardadas.size(), 1);
    EXPECT_EQ(guardadas.first(), 1);
}

TEST_F(Alerta_Programa, LaOrdenAlertaLanzaUnaSolaAlertaCadaMinuto)
{
    ASSERT_NO_FATAL_FAILURE(Arrancar_y_Esperar());
    const auto [codigo, errores] = prueba.Ejecutar_Otra({QStringLiteral("--alerta")});
    ASSERT_EQ(codigo, 0) << errores.toStdString();
    ASSERT_TRUE(tipo_programa_prueba::Esperar([this] { return Alertas_Nuevas().size() == 1; }, _ESPERA));
    // La segunda, dentro del minuto, no sale: la orden lo dice con su código.
    const auto [codigo2, errores2] = prueba.Ejecutar_Otra({QStringLiteral("--alerta")});
    ASSERT_EQ(codigo2, 4) << errores2.toStdString();
    ASSERT_TRUE(tipo_programa_prueba::Pulsar(_TECLA));
    QThread::msleep(3000);
    EXPECT_EQ(Alertas_Nuevas().size(), 1);
    ASSERT_NO_FATAL_FAILURE(Terminar());
    EXPECT_EQ(Alertas_Guardadas().size(), 1);
}

// Si el cerrojo de la copia de este usuario está tomado (la copia arranca).
bool Cerrojo_Tomado(const QString &ejecucion)
{
    const int fd =
        ::open(QFile::encodeName(ejecucion + QStringLiteral("/orvalis-ORVALIS_PC.cerrojo")).constData(),
               O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool tomado = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return tomado;
}

// `orvalis --alerta` mientras la copia arranca (tiene el cerrojo y espera unos 3 s a la base,
// que otro proceso tiene abierta): espera a que la copia atienda y la alerta sale entonces.
TEST_F(Alerta_Programa, LaOrdenAlertaMientrasArrancaEsperaALaCopia)
{
    // Los procesos arrancados con la base abierta aquí no se quedan con sus ficheros (y con su
    // bloqueo) al ejecutar el programa.
    const auto sin_heredar = [] { ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC); };
    prueba.programa.setChildProcessModifier(sin_heredar);
    QProcess orden;
    orden.setChildProcessModifier(sin_heredar);
    const bool base_tomada = prueba.Preparar_Base([&](TF_Consultas_BD &) {
        QElapsedTimer reloj;
        reloj.start();
        if (!prueba.Arrancar() ||
            !tipo_programa_prueba::Esperar(
                [&] { return Cerrojo_Tomado(prueba.carpeta.filePath(QStringLiteral("ejecucion"))); },
                _ESPERA))
            return false;
        orden.setProcessEnvironment(prueba.Entorno());
        orden.setProcessChannelMode(QProcess::MergedChannels);
        orden.start(prueba.Programa(), {QStringLiteral("--alerta")});
        if (!orden.waitForStarted(5000))
            return false;
        QThread::msleep(static_cast<unsigned long>(std::max<qint64>(0, 3000 - reloj.elapsed())));
        // La orden sigue esperando mientras la copia no atiende.
        return orden.state() == QProcess::Running;
    });
    ASSERT_TRUE(base_tomada) << "la orden terminó mientras la copia arrancaba: "
                             << orden.readAll().toStdString();
    ASSERT_TRUE(orden.waitForFinished(40000));
    EXPECT_EQ(orden.exitCode(), 0) << orden.readAll().toStdString();
    ASSERT_TRUE(tipo_programa_prueba::Esperar([this] { return Alertas_Nuevas().size() == 1; }, _ESPERA));
    ASSERT_NO_FATAL_FAILURE(Terminar());
}

// Con la pantalla de datos del cliente a la vista (falta el correo), `orvalis --alerta` no lanza
// ninguna alerta: ni llega al servidor ni se guarda.
TEST_F(Alerta_Programa, ConLaPantallaDeDatosLaOrdenAlertaNoLanzaNada)
{
    ASSERT_TRUE(prueba.Preparar_Base([](TF_Consultas_BD &bd) {
        return tipo_programa_prueba::Escribir_Configuracion(
            bd, QString::fromLatin1(_CONCEPTO_CONFIGURACION__EMAIL), QString());
    }));
    ASSERT_NO_FATAL_FAILURE(Arrancar_y_Esperar());
    prueba.Ejecutar_Otra({QStringLiteral("--alerta")});
    // El fin del trabajo se mira cada segundo; una alerta habría llegado ya al servidor.
    QThread::msleep(3000);
    EXPECT_TRUE(Alertas_Nuevas().isEmpty());
    ASSERT_NO_FATAL_FAILURE(Terminar());
    EXPECT_TRUE(Alertas_Guardadas().isEmpty());
}

TEST_F(Alerta_Programa, NingunaAlertaSePierdeSiElProgramaMuereTrasLaTecla)
{
    const quint32 semilla = QRandomGenerator::global()->generate();
    SCOPED_TRACE(::testing::Message() << "semilla " << semilla);
    QRandomGenerator azar(semilla);
    for (int vuelta = 0; vuelta < 50; ++vuelta) {
        ASSERT_NO_FATAL_FAILURE(Arrancar_y_Esperar());
        ASSERT_TRUE(tipo_programa_prueba::Pulsar(_TECLA));
        QThread::msleep(azar.bounded(301));
        prueba.programa.kill();
        ASSERT_TRUE(prueba.programa.waitForFinished(5000));
    }
    // Un arranque más, sin prisas: las alertas que no llegaron viajan en el lote de reenvío.
    const QMap<int, int> antes = Alertas_Guardadas();
    ASSERT_FALSE(antes.isEmpty());
    // Las que no tienen la respuesta guardada viajan en el lote de reenvío de este arranque,
    // también las que el servidor ya había recibido justo antes de morir el programa.
    const bool sin_confirmar =
        std::any_of(antes.begin(), antes.end(), [](int estado) { return estado != 1; });
    const qsizetype lotes_antes = prueba.Recibidos(2303).size();
    ASSERT_NO_FATAL_FAILURE(Arrancar_y_Esperar());
    const auto todas_llegadas = [&] {
        QSet<int> llegadas = Alertas_en_Lotes();
        for (int id : Alertas_Nuevas())
            llegadas.insert(id);
        for (auto i = antes.begin(); i != antes.end(); ++i)
            if (!llegadas.contains(i.key()))
                return false;
        return true;
    };
    const auto lote_de_este_arranque = [&] {
        return !sin_confirmar || prueba.Recibidos(2303).size() > lotes_antes;
    };
    EXPECT_TRUE(
        tipo_programa_prueba::Esperar([&] { return todas_llegadas() && lote_de_este_arranque(); }, 60000));
    // El temporizador de fin del trabajador guarda la respuesta del lote (cada segundo).
    QThread::msleep(3000);
    ASSERT_NO_FATAL_FAILURE(Terminar(30000));

    const QList<int> nuevas = Alertas_Nuevas();
    EXPECT_EQ(QSet<int>(nuevas.begin(), nuevas.end()).size(), nuevas.size())
        << "una alerta se mandó dos veces como nueva";
    for (auto i = antes.begin(); i != antes.end(); ++i)
        EXPECT_TRUE(nuevas.contains(i.key()) || Alertas_en_Lotes().contains(i.key())) << "alerta " << i.key();
    for (auto [id, estado] : Alertas_Guardadas().asKeyValueRange())
        EXPECT_EQ(estado, 1) << "alerta " << id;
}

} // namespace
