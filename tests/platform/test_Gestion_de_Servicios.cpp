// Espera al servicio de la base de datos: motor embebido o servidor Firebird en loopback.
#include "Ajustes_Instalacion.h"
#include "Gestion_de_Servicios.h"
#include "Qt_en_Pruebas.h"

#include <QElapsedTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

namespace {

const QString _SERVICIO = QString::fromLatin1(_SERVICIO_BASE_DATOS);

// Un servidor que solo acepta conexiones (el núcleo las acepta en la cola de escucha).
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
    void TearDown() override { vg_ajustes_instalacion = tipo_ajustes_instalacion(); }
    void Base_Datos(const char *valor) { vg_ajustes_instalacion.base_datos = QString::fromLatin1(valor); }
};

TEST_F(Servicios, ServidorFirebirdEnMarchaCuandoAceptaConexiones)
{
    tipo_escucha servidor("127.0.0.43", 3050, 0);
    ASSERT_TRUE(servidor.escuchando);
    tipo_escucha otro_puerto("127.0.0.43", 3051, 0);
    ASSERT_TRUE(otro_puerto.escuchando);
    const struct {
        const char *base_datos;
        bool en_marcha;
    } casos[] = {
        {"127.0.0.43:/datos/ORVALIS.FDB", true},
        {"127.0.0.43/3051:/datos/ORVALIS.FDB", true},
        {"127.0.0.44:/datos/ORVALIS.FDB", false},
        {"127.0.0.43/3052:/datos/ORVALIS.FDB", false},
    };
    for (const auto &caso : casos) {
        Base_Datos(caso.base_datos);
        EXPECT_EQ(Servicio_Cargado(_SERVICIO), caso.en_marcha) << caso.base_datos;
    }
    // Otros servicios no existen aquí.
    Base_Datos("ORVALIS.FDB");
    EXPECT_FALSE(Servicio_Cargado(QStringLiteral("cups")));
    EXPECT_FALSE(Servicio_Cargado(QString()));
}

// Cada espera: ubicación de la base de datos, servidor que arranca tras un retraso (o
// ninguno, -1), límite, resultado y duración admitida.
TEST_F(Servicios, EsperaMirandoCada200msHastaElLimite)
{
    const struct {
        const char *base_datos;
        int arranque_servidor;
        std::uint32_t limite;
        bool en_marcha;
        qint64 minimo, maximo;
    } casos[] = {
        {"ORVALIS.FDB", -1, 30000, true, 0, 100}, // motor embebido: nada que esperar
        {"127.0.0.44/3050:/datos/ORVALIS.FDB", -1, 1000, false, 1001,
         1000 + 2 * _PAUSA_ESPERA_SERVICIO + 500},
        {"127.0.0.44/3050:/datos/ORVALIS.FDB", -1, 0, false, _PAUSA_ESPERA_SERVICIO, 700},
        {"127.0.0.45:/datos/ORVALIS.FDB", 700, 30000, true, 600, 700 + _PAUSA_ESPERA_SERVICIO + 1000},
    };
    for (const auto &caso : casos) {
        Base_Datos(caso.base_datos);
        std::optional<tipo_escucha> servidor;
        if (caso.arranque_servidor >= 0)
            servidor.emplace("127.0.0.45", 3050, caso.arranque_servidor);
        QElapsedTimer reloj;
        reloj.start();
        EXPECT_EQ(Esperar_Carga_Servicio(_SERVICIO, caso.limite), caso.en_marcha) << caso.base_datos;
        EXPECT_GE(reloj.elapsed(), caso.minimo) << caso.base_datos << " " << caso.limite;
        EXPECT_LT(reloj.elapsed(), caso.maximo) << caso.base_datos << " " << caso.limite;
    }
}

} // namespace
