// Espera al servicio de la base de datos: motor embebido, servidor Firebird de verdad en
// 127.0.0.46:3053, y servidores que solo aceptan la conexión TCP sin contestar (detenidos).
#include "Ajustes_Instalacion.h"
#include "Gestion_de_Servicios.h"
#include "Qt_en_Pruebas.h"
#include "Servidor_Firebird.h"
#include "Servidor_Firebird_Prueba.h"

#include <QElapsedTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

namespace {

const QString _SERVICIO = QString::fromLatin1(_SERVICIO_BASE_DATOS);

// Un servidor que solo acepta conexiones (el núcleo las acepta en la cola de escucha) y no
// contesta nunca, como uno detenido.
class tipo_escucha {
public:
    tipo_escucha(const char *direccion, quint16 puerto, int retraso_ms)
    {
        hilo = std::thread([=, this] {
            std::this_thread::sleep_for(std::chrono::milliseconds(retraso_ms));
            fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            const int si = 1;
            setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &si, sizeof(si));
            sockaddr_in dir = {};
            dir.sin_family = AF_INET;
            dir.sin_port = htons(puerto);
            inet_pton(AF_INET, direccion, &dir.sin_addr);
            escuchando = bind(fd, reinterpret_cast<sockaddr *>(&dir), sizeof(dir)) == 0 && listen(fd, 8) == 0;
        });
        if (retraso_ms == 0)
            hilo.join();
    }
    ~tipo_escucha()
    {
        if (hilo.joinable())
            hilo.join();
        if (fd >= 0)
            close(fd);
    }
    bool escuchando = false;

private:
    int fd = -1;
    std::thread hilo;
};

class Servicios : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        servidor = new tipo_servidor_firebird_prueba(QStringLiteral("127.0.0.46"), 3053);
        // Crea su configuración y su base de seguridad; cada prueba lo arranca cuando quiere.
        ASSERT_TRUE(servidor->Arrancar());
        ASSERT_TRUE(servidor->Parar());
    }
    static void TearDownTestSuite()
    {
        delete servidor;
        servidor = nullptr;
    }
    void TearDown() override
    {
        servidor->Parar();
        vg_ajustes_instalacion = tipo_ajustes_instalacion();
    }
    static void Base_Datos(const QString &valor, const QString &contrasena = servidor->Contrasena())
    {
        vg_ajustes_instalacion.base_datos = valor;
        vg_ajustes_instalacion.contrasena_base_datos = contrasena;
    }
    static QString Base_en_Servidor() { return servidor->Ubicacion(QStringLiteral("ORVALIS.FDB")); }

    static inline tipo_servidor_firebird_prueba *servidor = nullptr;
};

TEST_F(Servicios, ServidorFirebirdEnMarchaCuandoContesta)
{
    ASSERT_TRUE(servidor->Arrancar());
    tipo_escucha detenido("127.0.0.43", 3050, 0);
    ASSERT_TRUE(detenido.escuchando);
    const struct {
        QString base_datos, contrasena;
        bool en_marcha;
    } casos[] = {
        // La base no existe todavía: el servidor contesta igual, y el error se ve al abrirla.
        {Base_en_Servidor(), servidor->Contrasena(), true},
        // Credenciales que el servidor rechaza: también es una respuesta.
        {Base_en_Servidor(), QStringLiteral("otra"), true},
        {QStringLiteral("127.0.0.43:/datos/ORVALIS.FDB"), {}, false},
        {QStringLiteral("127.0.0.44:/datos/ORVALIS.FDB"), {}, false},
        {QStringLiteral("127.0.0.46/3054:/datos/ORVALIS.FDB"), {}, false},
    };
    for (const auto &caso : casos) {
        Base_Datos(caso.base_datos, caso.contrasena);
        QElapsedTimer reloj;
        reloj.start();
        EXPECT_EQ(Servicio_Cargado(_SERVICIO), caso.en_marcha) << caso.base_datos.toStdString();
        EXPECT_LT(reloj.elapsed(), 2500) << caso.base_datos.toStdString();
    }
    // El servidor de verdad, detenido con SIGSTOP, tampoco contesta.
    ASSERT_TRUE(servidor->Detener());
    Base_Datos(Base_en_Servidor());
    EXPECT_FALSE(Servicio_Cargado(_SERVICIO));
    ASSERT_TRUE(servidor->Continuar());
    EXPECT_TRUE(Servicio_Cargado(_SERVICIO));
    // Otros servicios no existen aquí.
    Base_Datos(QStringLiteral("ORVALIS.FDB"));
    EXPECT_FALSE(Servicio_Cargado(QStringLiteral("cups")));
    EXPECT_FALSE(Servicio_Cargado(QString()));
}

// Cada espera: ubicación de la base de datos, servidor de verdad que arranca tras un retraso (o
// ninguno, -1), límite, resultado y duración admitida.
TEST_F(Servicios, EsperaMirandoCada200msHastaElLimite)
{
    const struct {
        QString base_datos;
        int arranque_servidor;
        std::uint32_t limite;
        bool en_marcha;
        qint64 minimo, maximo;
    } casos[] = {
        {QStringLiteral("ORVALIS.FDB"), -1, 30000, true, 0, 100}, // motor embebido: nada que esperar
        {QStringLiteral("127.0.0.44/3050:/datos/ORVALIS.FDB"), -1, 1000, false, 1001,
         1000 + 2 * _PAUSA_ESPERA_SERVICIO + 500},
        {QStringLiteral("127.0.0.44/3050:/datos/ORVALIS.FDB"), -1, 0, false, _PAUSA_ESPERA_SERVICIO, 700},
        // Un servidor que no contesta: cada mirada espera como mucho su límite de conexión.
        {QStringLiteral("127.0.0.45:/datos/ORVALIS.FDB"), -1, 1000, false, 1001,
         1000 + _ESPERA_CONEXION_SERVIDOR_BD_S * 1000 + _PAUSA_ESPERA_SERVICIO + 700},
        {Base_en_Servidor(), 700, 30000, true, 600, 700 + _PAUSA_ESPERA_SERVICIO + 4000},
    };
    tipo_escucha detenido("127.0.0.45", 3050, 0);
    ASSERT_TRUE(detenido.escuchando);
    for (const auto &caso : casos) {
        Base_Datos(caso.base_datos);
        std::thread arranque;
        if (caso.arranque_servidor >= 0)
            arranque = std::thread([retraso = caso.arranque_servidor] {
                std::this_thread::sleep_for(std::chrono::milliseconds(retraso));
                servidor->Arrancar();
            });
        QElapsedTimer reloj;
        reloj.start();
        EXPECT_EQ(Esperar_Carga_Servicio(_SERVICIO, caso.limite), caso.en_marcha)
            << caso.base_datos.toStdString();
        EXPECT_GE(reloj.elapsed(), caso.minimo) << caso.base_datos.toStdString() << " " << caso.limite;
        EXPECT_LT(reloj.elapsed(), caso.maximo) << caso.base_datos.toStdString() << " " << caso.limite;
        if (arranque.joinable())
            arranque.join();
    }
}

} // namespace
