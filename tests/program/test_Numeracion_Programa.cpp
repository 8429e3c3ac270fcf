// La numeración de las alertas con el programa instalado: veinte alertas, cada una en un arranque
// (el bloqueo de un minuto empieza de nuevo en cada uno), a través de alertas que no se pueden
// guardar, de una que no llega al servidor y de un re-registro que pasa la numeración a la del
// servidor. El servidor ve claves que siempre crecen y ninguna llega dos veces como nueva.
#include "Motor_en_Pruebas.h"
#include "Programa_en_Prueba.h"
#include "Qt_en_Pruebas.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QSet>

#include <csignal>

namespace {

const QString _DIRECCION = QStringLiteral("127.0.0.172");
const QString _TECLA = QStringLiteral("shift+ctrl+F12");
constexpr int _ESPERA = 30000;

// Sin números en "cliente": los servidores aceptan la identidad que llegue, también la del PC
// re-registrado. El registro dice cuál es la mayor alerta que el servidor tiene de este cliente.
QByteArray Escenario(int id_alerta_maximo_enviado)
{
    return QStringLiteral(R"({
  "cliente": {"id_cliente": 42},
  "alertas": {
    "moviles": {
      "600111222": {"acepta": 1, "entregas": [{"estado": 2, "segundos": 0}]},
      "600333444": {"acepta": 1, "entregas": [{"estado": 2, "segundos": 0}]}
    }
  },
  "registro": {
    "tipo_de_registro": 10,
    "id_alerta_maximo_enviado": %1,
    "datos_cliente": {
      "documento_identificacion": "12345678Z", "nombre": "Farmacia Central", "direccion": "Rúa do Progreso 3",
      "ciudad": "Lugo", "departamento": "Lugo", "pais": "España", "email": "central@example.com",
      "sector": "Farmacia"
    }
  },
  "actualizaciones": {
    "paises": [
      {"nombre": "España", "codigo_internacional": 34, "cifras_de_moviles": 9, "inicio1_moviles": 6, "inicio2_moviles": 7}
    ],
    "ciudades": [
      {"pais": "España", "id_movil": 1, "nombre": "Lugo", "texto": "Policía Local de Lugo", "numero": "982297000"}
    ]
  }
})")
        .arg(id_alerta_maximo_enviado)
        .toUtf8();
}

// Una clave de alerta como la ve el servidor: en un 2301 (nueva) o en un lote 2303.
struct tipo_clave_recibida {
    int id_alerta;
    bool nueva;
};

class Numeracion_Programa : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(prueba.Instalar());
        ASSERT_TRUE(prueba.Registrar_con_Datos());
        ASSERT_TRUE(prueba.Preparar_Base([](TF_Consultas_BD &bd) {
            for (const QString &numero : {QStringLiteral("600111222"), QStringLiteral("600333444")}) {
                tipo_al_moviles_a_llamar movil;
                movil.id_movil_a_llamar = 0;
                movil.propietario = QStringLiteral("Persona ") + numero;
                movil.movil = numero;
                movil.acepta_alertas = 1;
                movil.activado = 1;
                if (!bd.Insertar_T_AL_Moviles_a_Llamar(movil, true))
                    return false;
            }
            return true;
        }));
        ASSERT_TRUE(prueba.Arrancar_Servidores(Escenario(0)));
    }

    // Las claves de alerta que ha recibido el servidor, en el orden en que llegaron.
    QList<tipo_clave_recibida> Claves_Recibidas() const
    {
        QList<tipo_clave_recibida> claves;
        QFile fichero(prueba.carpeta.filePath(QStringLiteral("servidores.jsonl")));
        if (!fichero.open(QIODevice::ReadOnly))
            return claves;
        for (const QByteArray &linea : fichero.readAll().split('\n')) {
            const QJsonObject mensaje = QJsonDocument::fromJson(linea).object();
            if (mensaje.value(QStringLiteral("sentido")).toString() != QLatin1String("recibido"))
                continue;
            const int codigo = mensaje.value(QStringLiteral("codigo")).toInt();
            if (codigo == 2301)
                claves.append({mensaje.value(QStringLiteral("id_alerta_en_PC")).toInt(), true});
            else if (codigo == 2303)
                for (const QJsonValue alerta : mensaje.value(QStringLiteral("alertas")).toArray())
                    claves.append({alerta.toObject().value(QStringLiteral("id_alerta")).toInt(), false});
        }
        return claves;
    }
    qsizetype Enviados(int codigo) const
    {
        qsizetype enviados = 0;
        QFile fichero(prueba.carpeta.filePath(QStringLiteral("servidores.jsonl")));
        if (!fichero.open(QIODevice::ReadOnly))
            return 0;
        for (const QByteArray &linea : fichero.readAll().split('\n')) {
            const QJsonObject mensaje = QJsonDocument::fromJson(linea).object();
            enviados += mensaje.value(QStringLiteral("codigo")).toInt() == codigo &&
                        mensaje.value(QStringLiteral("sentido")).toString() == QLatin1String("enviado");
        }
        return enviados;
    }
    static bool Esperar(const std::function<bool()> &condicion)
    {
        return tipo_programa_prueba::Esperar(condicion, _ESPERA);
    }

    void Arrancar()
    {
        ASSERT_TRUE(prueba.Arrancar());
        ASSERT_TRUE(prueba.Esperar_Canal());
    }
    void Terminar()
    {
        ::kill(pid_t(prueba.programa.processId()), SIGTERM);
        ASSERT_TRUE(prueba.programa.waitForFinished(15000));
        ASSERT_EQ(prueba.programa.exitCode(), 0);
    }

    // Un arranque con una alerta, que llega al servidor como nueva.
    void Arranque_con_Alerta()
    {
        ASSERT_NO_FATAL_FAILURE(Arrancar());
        const qsizetype antes = prueba.Recibidos(2301).size();
        ASSERT_TRUE(tipo_programa_prueba::Pulsar(_TECLA));
        ASSERT_TRUE(Esperar([&] { return prueba.Recibidos(2301).size() > antes; }));
        // El servidor ya ha contestado, pero la respuesta puede no haber llegado aún al programa.
        // Un cierre antes de que llegue deja la alerta como no entregada, y se vuelve a enviar
        // como antigua tras el re-registro, con otra clave.
        QThread::msleep(500);
        ASSERT_NO_FATAL_FAILURE(Terminar());
    }

    static bool Xdotool(const QStringList &argumentos)
    {
        QProcess xdotool;
        xdotool.start(QStringLiteral("xdotool"), argumentos);
        return xdotool.waitForFinished(20000) && xdotool.exitCode() == 0;
    }

    tipo_programa_prueba prueba{_DIRECCION};
};

TEST_F(Numeracion_Programa, LasClavesCrecenAtravesDeFallosArranquesYUnReRegistro)
{
    // 1. Cinco alertas normales.
    for (int i = 0; i < 5; ++i)
        ASSERT_NO_FATAL_FAILURE(Arranque_con_Alerta());

    // 2. Cinco que la base no deja guardar: salen igual, cada una en su arranque.
    ASSERT_TRUE(prueba.Preparar_Base([](TF_Consultas_BD &bd) {
        tipo_consulta_bd consulta(bd.Conexion());
        return Ejecutar_Sentencia(consulta,
                                  QStringLiteral("CREATE EXCEPTION E_PRUEBA_SIN_ALERTAS 'sin alertas'")) &&
               bd.Conexion().Commit() &&
               Ejecutar_Sentencia(consulta,
                                  QStringLiteral("CREATE TRIGGER T_PRUEBA_SIN_ALERTAS FOR AL_Alertas "
                                                 "BEFORE INSERT AS BEGIN EXCEPTION "
                                                 "E_PRUEBA_SIN_ALERTAS; END")) &&
               bd.Conexion().Commit();
    }));
    for (int i = 0; i < 5; ++i)
        ASSERT_NO_FATAL_FAILURE(Arranque_con_Alerta());
    ASSERT_TRUE(prueba.Preparar_Base([](TF_Consultas_BD &bd) {
        tipo_consulta_bd consulta(bd.Conexion());
        return Ejecutar_Sentencia(consulta, QStringLiteral("DROP TRIGGER T_PRUEBA_SIN_ALERTAS")) &&
               bd.Conexion().Commit();
    }));

    // 3. Tres más, ya guardadas.
    for (int i = 0; i < 3; ++i)
        ASSERT_NO_FATAL_FAILURE(Arranque_con_Alerta());

    // 4. Una con el servidor caído: queda en la base sin entregar.
    prueba.servidores.kill();
    prueba.servidores.waitForFinished(5000);
    ASSERT_NO_FATAL_FAILURE(Arrancar());
    ASSERT_TRUE(tipo_programa_prueba::Pulsar(_TECLA));
    QThread::msleep(1500);
    ASSERT_NO_FATAL_FAILURE(Terminar());

    // 5. Re-registro: el servidor dice cuál es la mayor clave que tiene. Sin el número del PC,
    // el programa arranca en la pantalla de registro; se elige país y ciudad con el teclado.
    int mayor = 0;
    for (const tipo_clave_recibida &clave : Claves_Recibidas())
        mayor = std::max(mayor, clave.id_alerta);
    ASSERT_TRUE(prueba.Preparar_Base([](TF_Consultas_BD &bd) {
        return tipo_programa_prueba::Escribir_Configuracion(
            bd, QString::fromLatin1(_CONCEPTO_CONFIGURACION__NUMERO_DE_MOVIL_NACIONAL), QString());
    }));
    ASSERT_TRUE(prueba.Arrancar_Servidores(Escenario(mayor)));
    const qsizetype listas = Enviados(1216);
    const qsizetype lotes = Enviados(3203);
    ASSERT_NO_FATAL_FAILURE(Arrancar());
    ASSERT_TRUE(Esperar([&] { return Enviados(1216) > listas; })) << "la lista de países no ha salido";
    // El programador de actualizaciones la entrega a la pantalla en el tic de su temporizador de fin.
    QThread::msleep(2500);
    ASSERT_TRUE(Xdotool({QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                         QStringLiteral("--name"), QStringLiteral("^ORVALIS_PC$"),
                         QStringLiteral("windowfocus"), QStringLiteral("--sync")}));
    for (const QString &tecla : {QStringLiteral("Down"), QStringLiteral("Tab")})
        ASSERT_TRUE(tipo_programa_prueba::Pulsar(tecla));
    ASSERT_TRUE(Xdotool({QStringLiteral("type"), QStringLiteral("L")}));
    ASSERT_TRUE(tipo_programa_prueba::Pulsar(QStringLiteral("Return")));
    ASSERT_TRUE(Esperar([&] { return !prueba.Recibidos(4399).isEmpty(); })) << "no se ha registrado";
    // La alerta que no llegó sale en un lote con su clave nueva, por encima de la mayor del servidor.
    ASSERT_TRUE(Esperar([&] {
        const QList<tipo_clave_recibida> claves = Claves_Recibidas();
        return std::any_of(claves.begin(), claves.end(),
                           [mayor](const tipo_clave_recibida &c) { return !c.nueva && c.id_alerta > mayor; });
    })) << "la alerta no entregada no se ha vuelto a enviar";
    ASSERT_TRUE(Esperar([&] { return Enviados(3203) > lotes; }));
    QThread::msleep(500);
    ASSERT_NO_FATAL_FAILURE(Terminar());

    // 6. Seis más con la numeración nueva.
    for (int i = 0; i < 6; ++i)
        ASSERT_NO_FATAL_FAILURE(Arranque_con_Alerta());

    // Las veinte han llegado; las claves nuevas para el servidor siempre crecen y ninguna llega
    // dos veces como nueva.
    const QList<tipo_clave_recibida> claves = Claves_Recibidas();
    QSet<int> vistas;
    int ultima = 0;
    int nuevas = 0;
    for (const tipo_clave_recibida &clave : claves) {
        if (clave.nueva) {
            ++nuevas;
            EXPECT_FALSE(vistas.contains(clave.id_alerta))
                << "la alerta " << clave.id_alerta << " llega otra vez como nueva";
        }
        if (vistas.contains(clave.id_alerta))
            continue;
        EXPECT_GT(clave.id_alerta, ultima)
            << "la clave " << clave.id_alerta << " llega después de la " << ultima;
        ultima = std::max(ultima, clave.id_alerta);
        vistas.insert(clave.id_alerta);
    }
    EXPECT_EQ(nuevas, 19);
    EXPECT_EQ(vistas.size(), 20);
}

} // namespace
