// La base de datos en un servidor Firebird 3 de verdad (privado, en 127.0.0.220:3052):
// orvalis-instalar --servidor-bd, el corte de las esperas con el servidor detenido, la
// reconexión tras un reinicio sin dar por guardado lo que no llegó, y dos instalaciones con
// su base en el mismo servidor.
#include "Arranque_BD.h"
#include "Consultas_BD.h"
#include "Formulario_Configuracion.h"
#include "Gestion_de_Bases_de_Datos.h"
#include "Instalacion_BBDD.h"
#include "Servidor_Firebird_Prueba.h"

#include "Qt_en_Pruebas.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

namespace {

tipo_servidor_firebird_prueba *vg_servidor = nullptr;

class Servidor_BD : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        vg_servidor = new tipo_servidor_firebird_prueba(QStringLiteral("127.0.0.220"), 3052);
        ASSERT_TRUE(vg_servidor->Arrancar());
    }
    static void TearDownTestSuite()
    {
        delete vg_servidor;
        vg_servidor = nullptr;
    }
    void SetUp() override
    {
        // Una prueba anterior puede haberlo dejado parado o detenido.
        vg_servidor->Continuar();
        ASSERT_TRUE(vg_servidor->Arrancar());
    }

    // Una instalación con su base `nombre` en el servidor, hecha como la hace orvalis-instalar.
    tipo_ajustes_instalacion Instalar(const QTemporaryDir &carpeta, const QString &nombre)
    {
        tipo_opciones_instalacion opciones;
        opciones.carpeta = carpeta.path();
        opciones.servidor_bd = vg_servidor->Ubicacion(nombre);
        opciones.usuario_bd = QStringLiteral("SYSDBA");
        opciones.contrasena_bd = vg_servidor->Contrasena();
        QStringList informe;
        QString error;
        EXPECT_TRUE(Instalar_Orvalis(opciones, informe, error)) << error.toStdString();
        return Leer_Ajustes_Instalacion(carpeta.path());
    }

    // El módulo de base de datos de un arranque del programa sobre esos ajustes.
    struct tipo_arranque {
        TF_Configuracion configuracion;
        std::unique_ptr<TF_Consultas_BD> bd;
    };
    static std::unique_ptr<tipo_arranque> Arrancar(const tipo_ajustes_instalacion &ajustes)
    {
        static int conexiones = 0;
        auto arranque = std::make_unique<tipo_arranque>();
        arranque->bd = std::make_unique<TF_Consultas_BD>(QStringLiteral("servidor-%1").arg(++conexiones));
        QString error;
        EXPECT_TRUE(Arrancar_Base_de_Datos(*arranque->bd, ajustes, arranque->configuracion, error))
            << error.toStdString();
        return arranque;
    }

    static bool Escribir(TF_Consultas_BD &bd, const QString &concepto, bool confirmar)
    {
        tipo_configuraciones fila;
        fila.id_configuracion = 0;
        fila.concepto = concepto;
        fila.valor = concepto.toLower();
        return bd.Insertar_T_Configuraciones(fila, confirmar);
    }

    // Escribe `concepto` en cuanto la conexión vuelve (un intento cada 200 ms, hasta 10 s).
    static bool Escribir_Cuando_Vuelva(TF_Consultas_BD &bd, const QString &concepto)
    {
        QElapsedTimer reloj;
        reloj.start();
        while (!Escribir(bd, concepto, true)) {
            if (reloj.elapsed() >= 10000)
                return false;
            QThread::msleep(200);
        }
        return true;
    }

    // Lo que ve una conexión nueva: si la entrada `concepto` está guardada.
    static bool Guardada(const tipo_ajustes_instalacion &ajustes, const QString &concepto)
    {
        auto otro = Arrancar(ajustes);
        return otro->bd->Consulta_T_Configuraciones(concepto).id_configuracion > 0;
    }
};

TEST_F(Servidor_BD, OrvalisInstalarCreaLaBaseEnElServidorYLaContrasenaSoloVaAlIni)
{
    QTemporaryDir carpeta;
    QProcess instalar;
    instalar.setProcessChannelMode(QProcess::MergedChannels);
    instalar.start(
        QStringLiteral(ORVALIS_BINARIOS "/tools/orvalis-instalar"),
        {carpeta.path(), QStringLiteral("--servidor-bd"), vg_servidor->Ubicacion(QStringLiteral("A.FDB"))});
    instalar.write(vg_servidor->Contrasena().toUtf8() + '\n');
    instalar.closeWriteChannel();
    ASSERT_TRUE(instalar.waitForFinished(60000));
    const QString salida = QString::fromLocal8Bit(instalar.readAll());
    EXPECT_EQ(instalar.exitCode(), 0) << salida.toStdString();
    EXPECT_FALSE(salida.contains(vg_servidor->Contrasena())) << "la contraseña salió por la salida";
    EXPECT_TRUE(salida.contains(QStringLiteral("Base de datos nueva"))) << salida.toStdString();

    EXPECT_EQ(QFile::permissions(carpeta.filePath(QStringLiteral("orvalis.ini"))),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                  QFileDevice::WriteUser);
    const tipo_ajustes_instalacion ajustes = Leer_Ajustes_Instalacion(carpeta.path());
    EXPECT_EQ(ajustes.base_datos, vg_servidor->Ubicacion(QStringLiteral("A.FDB")));
    EXPECT_EQ(ajustes.usuario_base_datos, QStringLiteral("SYSDBA"));
    EXPECT_EQ(ajustes.contrasena_base_datos, vg_servidor->Contrasena());
    // El programa arranca sobre ella: esquema, filas iniciales y configuración.
    auto arranque = Arrancar(ajustes);
    EXPECT_EQ(
        arranque->bd->Consulta_T_Configuraciones(QString::fromLatin1(_CONCEPTO_CONFIGURACION__TECLA_ALERTA))
            .valor,
        QStringLiteral("Shift+Ctrl+F12"));

    // Ubicaciones que no nombran una base en un servidor, y una contraseña que falta.
    for (const char *ubicacion : {"/tmp/local.fdb", "127.0.0.220/puerto:/tmp/x.fdb", "127.0.0.220:"}) {
        QTemporaryDir otra;
        QProcess mala;
        mala.setProcessChannelMode(QProcess::MergedChannels);
        mala.start(QStringLiteral(ORVALIS_BINARIOS "/tools/orvalis-instalar"),
                   {otra.path(), QStringLiteral("--servidor-bd"), QString::fromLatin1(ubicacion)});
        mala.write("clave\n");
        mala.closeWriteChannel();
        ASSERT_TRUE(mala.waitForFinished(60000));
        EXPECT_NE(mala.exitCode(), 0) << ubicacion;
    }
    QTemporaryDir sin_clave;
    QProcess vacia;
    vacia.start(
        QStringLiteral(ORVALIS_BINARIOS "/tools/orvalis-instalar"),
        {sin_clave.path(), QStringLiteral("--servidor-bd"), vg_servidor->Ubicacion(QStringLiteral("B.FDB"))});
    vacia.closeWriteChannel();
    ASSERT_TRUE(vacia.waitForFinished(60000));
    EXPECT_EQ(vacia.exitCode(), 2);
}

// Reinicio del servidor con una transacción a medias: su confirmación falla (no se da por
// guardada) y la conexión vuelve sola en cuanto el servidor contesta.
TEST_F(Servidor_BD, TrasUnReinicioReconectaYNoDaPorGuardadoLoQueNoLlego)
{
    QTemporaryDir carpeta;
    const tipo_ajustes_instalacion ajustes = Instalar(carpeta, QStringLiteral("REINICIO.FDB"));
    auto arranque = Arrancar(ajustes);
    TF_Consultas_BD &bd = *arranque->bd;
    ASSERT_TRUE(Escribir(bd, QStringLiteral("ANTES"), true));
    ASSERT_TRUE(Escribir(bd, QStringLiteral("A_MEDIAS"), false));

    ASSERT_TRUE(vg_servidor->Parar());
    ASSERT_TRUE(vg_servidor->Arrancar());
    EXPECT_FALSE(bd.Conexion().Commit());
    // Mientras no vuelve a abrirse (la pausa entre intentos), las escrituras fallan.
    EXPECT_FALSE(Escribir(bd, QStringLiteral("SIN_CONEXION"), true));
    QElapsedTimer reloj;
    reloj.start();
    EXPECT_TRUE(Escribir_Cuando_Vuelva(bd, QStringLiteral("DESPUES"))) << "la conexión no volvió";
    EXPECT_GE(reloj.elapsed(), _PAUSA_RECONEXION_BD_MS - 1000);

    EXPECT_TRUE(Guardada(ajustes, QStringLiteral("ANTES")));
    EXPECT_FALSE(Guardada(ajustes, QStringLiteral("A_MEDIAS")));
    EXPECT_FALSE(Guardada(ajustes, QStringLiteral("SIN_CONEXION")));
    EXPECT_TRUE(Guardada(ajustes, QStringLiteral("DESPUES")));
    // Las lecturas de la conexión recuperada también funcionan.
    EXPECT_EQ(bd.Consulta_T_Configuraciones(QStringLiteral("ANTES")).valor, QStringLiteral("antes"));
}

// Un servidor detenido (SIGSTOP) acepta la conexión TCP pero no contesta: ninguna llamada lo
// espera más del límite, y lo que no se guardó no se da por guardado.
TEST_F(Servidor_BD, UnServidorDetenidoNoRetieneNingunaLlamadaMasDelLimite)
{
    QTemporaryDir carpeta;
    const tipo_ajustes_instalacion ajustes = Instalar(carpeta, QStringLiteral("DETENIDO.FDB"));
    auto arranque = Arrancar(ajustes);
    TF_Consultas_BD &bd = *arranque->bd;
    ASSERT_TRUE(Escribir(bd, QStringLiteral("ANTES"), true));

    ASSERT_TRUE(vg_servidor->Detener());
    QElapsedTimer reloj;
    reloj.start();
    EXPECT_FALSE(Escribir(bd, QStringLiteral("DETENIDO"), true));
    const qint64 primera = reloj.elapsed();
    EXPECT_GE(primera, _LIMITE_ESPERA_SERVIDOR_BD_MS - 100);
    EXPECT_LT(primera, _LIMITE_ESPERA_SERVIDOR_BD_MS + 1500);
    // Con la conexión ya perdida, las siguientes no esperan.
    reloj.restart();
    EXPECT_EQ(bd.Consulta_T_Configuraciones(QStringLiteral("ANTES")).id_configuracion, -1);
    EXPECT_FALSE(Escribir(bd, QStringLiteral("DETENIDO_2"), true));
    EXPECT_LT(reloj.elapsed(), 500);
    // Tras la pausa, un intento de reconexión con el servidor aún detenido también está acotado.
    QThread::msleep(_PAUSA_RECONEXION_BD_MS);
    reloj.restart();
    EXPECT_FALSE(Escribir(bd, QStringLiteral("DETENIDO_3"), true));
    EXPECT_LT(reloj.elapsed(), 2500);

    ASSERT_TRUE(vg_servidor->Continuar());
    EXPECT_TRUE(Escribir_Cuando_Vuelva(bd, QStringLiteral("DESPUES"))) << "la conexión no volvió";
    for (const char *concepto : {"DETENIDO", "DETENIDO_2", "DETENIDO_3"})
        EXPECT_FALSE(Guardada(ajustes, QString::fromLatin1(concepto))) << concepto;
    EXPECT_TRUE(Guardada(ajustes, QStringLiteral("DESPUES")));
}

// Dos instalaciones con su base en el mismo servidor, abiertas a la vez (cada programa tiene
// la suya; aquí, dos conexiones de un proceso con SQL directo).
TEST_F(Servidor_BD, DosInstalacionesConSuBaseEnElMismoServidorNoSeMezclan)
{
    QTemporaryDir carpeta_a, carpeta_b;
    const tipo_ajustes_instalacion ajustes[] = {Instalar(carpeta_a, QStringLiteral("TIENDA_A.FDB")),
                                                Instalar(carpeta_b, QStringLiteral("TIENDA_B.FDB"))};
    tipo_conexion_bd a(QStringLiteral("tienda-a")), b(QStringLiteral("tienda-b"));
    QString error;
    ASSERT_TRUE(a.Abrir(ajustes[0].ubicacion_base_datos(), ajustes[0].usuario_base_datos,
                        ajustes[0].contrasena_base_datos, error))
        << error.toStdString();
    ASSERT_TRUE(b.Abrir(ajustes[1].ubicacion_base_datos(), ajustes[1].usuario_base_datos,
                        ajustes[1].contrasena_base_datos, error))
        << error.toStdString();
    tipo_consulta_bd en_a(a), en_b(b);
    const auto escribir = [](tipo_consulta_bd &consulta, const char *concepto) {
        return Ejecutar_Sentencia(
            consulta,
            QStringLiteral("INSERT INTO Configuraciones (id_configuracion,denominacion,valor,"
                           "crc) VALUES (GEN_ID(GEN_ID_CONFIGURACION,1),?,'',0)"),
            {QString::fromLatin1(concepto)});
    };
    const auto contar = [](tipo_consulta_bd &consulta, const char *concepto) {
        int n = -1;
        if (Ejecutar_Sentencia(consulta,
                               QStringLiteral("SELECT COUNT(*) FROM Configuraciones WHERE denominacion=?"),
                               {QString::fromLatin1(concepto)}) &&
            consulta.consulta.next())
            n = consulta.consulta.value(0).toInt();
        consulta.consulta.finish();
        consulta.conexion.Commit();
        return n;
    };
    ASSERT_TRUE(escribir(en_a, "SOLO_A") && a.Commit());
    ASSERT_TRUE(escribir(en_b, "SOLO_B") && b.Commit());
    // Una transacción abierta en una no retiene a la otra.
    ASSERT_TRUE(escribir(en_a, "A_ABIERTA"));
    EXPECT_TRUE(escribir(en_b, "B_MIENTRAS") && b.Commit());
    EXPECT_TRUE(a.Commit());

    EXPECT_EQ(contar(en_a, "SOLO_A"), 1);
    EXPECT_EQ(contar(en_a, "SOLO_B"), 0);
    EXPECT_EQ(contar(en_a, "A_ABIERTA"), 1);
    EXPECT_EQ(contar(en_b, "SOLO_B"), 1);
    EXPECT_EQ(contar(en_b, "B_MIENTRAS"), 1);
    EXPECT_EQ(contar(en_b, "SOLO_A"), 0);
    EXPECT_EQ(contar(en_b, "A_ABIERTA"), 0);
}

} // namespace
