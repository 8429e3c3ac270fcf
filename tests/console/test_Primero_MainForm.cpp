// El arranque sin ventanas de verdad: tamaño de pantalla, regla de la primera ventana, qué
// hace el filtro con cada mensaje y que Alt+F4 no cierra nada.
#include "Logica_Primero_MainForm.h"
#include "Mensajes_Aplicacion.h"
#include "NXA_Alerta_PC.h"
#include "Primero_MainForm.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

TEST(Arranque, PantallaMinima)
{
    const struct {
        QSize pantalla;
        bool suficiente;
    } casos[] = {{{1024, 720}, true},
                 {{1023, 768}, false},
                 {{1280, 719}, false},
                 {{1920, 1080}, true},
                 {{0, 0}, false}};
    for (const auto &caso : casos)
        EXPECT_EQ(Pantalla_Suficiente(caso.pantalla), caso.suficiente)
            << caso.pantalla.width() << "x" << caso.pantalla.height();
}

struct Datos_Arranque {
    tipo_vg_datos_cliente cliente;
    tipo_vg_datos_movil movil;
    tipo_vg_datos_enviar_alertas enviar;
    Datos_Arranque()
    {
        cliente.pais = QStringLiteral("España");
        cliente.ciudad_con_servicio_profesional = QStringLiteral("Madrid");
        movil.numero_de_movil.numero_nacional = QStringLiteral("324354");
        movil.numero_de_movil.numero_completo = QStringLiteral("001021324354");
    }
};

TEST(Arranque, PrimeraVentana)
{
    const struct {
        const char *caso;
        std::function<void(Datos_Arranque &)> cambio;
        bool todos_los_datos;
        tipo_primera_ventana esperada;
    } casos[] = {
        {"registrado, sin contraseña, datos completos", [](Datos_Arranque &) {}, true,
         tipo_primera_ventana::Main},
        {"registrado, sin contraseña, faltan datos", [](Datos_Arranque &) {}, false,
         tipo_primera_ventana::Recoger_Datos_de_Cliente},
        {"con contraseña", [](Datos_Arranque &d) { d.enviar.hay_contraseña_alerta = true; }, true,
         tipo_primera_ventana::Entrada},
        {"sin país", [](Datos_Arranque &d) { d.cliente.pais.clear(); }, true, tipo_primera_ventana::Registro},
        {"sin ciudad con servicio, aun con todos los datos y contraseña",
         [](Datos_Arranque &d) {
             d.cliente.ciudad_con_servicio_profesional.clear();
             d.enviar.hay_contraseña_alerta = true;
         },
         true, tipo_primera_ventana::Registro},
        {"sin número nacional", [](Datos_Arranque &d) { d.movil.numero_de_movil.numero_nacional.clear(); },
         true, tipo_primera_ventana::Registro},
        {"sin número completo", [](Datos_Arranque &d) { d.movil.numero_de_movil.numero_completo.clear(); },
         true, tipo_primera_ventana::Registro},
    };
    for (const auto &caso : casos) {
        Datos_Arranque datos;
        caso.cambio(datos);
        EXPECT_EQ(Primera_Ventana(datos.cliente, datos.movil, datos.enviar, caso.todos_los_datos),
                  caso.esperada)
            << caso.caso;
    }
}

TEST(Arranque, ProgramasApartadosSoloLosDeUnaActualizacion)
{
    QTemporaryDir carpeta;
    const QStringList ficheros = {"orvalis",
                                  "orvalis.ini",
                                  "ORVALIS.FDB",
                                  "orvalis20240331153000",
                                  "orvalis2024-notas.txt",
                                  "orvalis202403311530001",
                                  "orvalis20991231235959"};
    for (const QString &nombre : ficheros) {
        QFile fichero(carpeta.filePath(nombre));
        ASSERT_TRUE(fichero.open(QIODevice::WriteOnly));
    }
    const QStringList apartados =
        QDir(carpeta.path())
            .entryList({Patron_Programas_Apartados(QStringLiteral("orvalis"))}, QDir::Files, QDir::Name);
    EXPECT_EQ(apartados, (QStringList{"orvalis20240331153000", "orvalis20991231235959"}));
}

class Filtro : public ::testing::Test {
protected:
    Filtro()
    {
        primero.Tecla_Alerta = [this](QObject *sender) { alertas.push_back(sender); };
        primero.Tecla_Prueba = [this](QObject *) { ++pruebas; };
        primero.Restaurar = [this] { ++restauraciones; };
    }

    void Publicar(unsigned id, quint64 wParam)
    {
        Publicar_Mensaje_Aplicacion(id, wParam, 0);
        QCoreApplication::processEvents();
    }

    TF_Primero_MainForm primero;
    std::vector<QObject *> alertas;
    int pruebas = 0;
    int restauraciones = 0;
};

TEST_F(Filtro, CadaMensajeLlegaASuGancho)
{
    Publicar(_WM_HOTKEY, _CODIGO_TECLA_ALERTA);
    Publicar(_CM_LANZAR_ALERTA, 0);
    Publicar(_WM_HOTKEY, _CODIGO_TECLA_ALERTA_PRUEBA_TECLADO);
    Publicar(_WM_HOTKEY, 5); // un número que el programa no registra
    Publicar(_CM_RESTAURAR_APLICACION, 0);
    Publicar(_WM_APP + 7, 0);
    ASSERT_EQ(alertas.size(), 2u);
    EXPECT_EQ(alertas[0], &primero); // quien llama es la primera ventana
    EXPECT_EQ(pruebas, 1);
    EXPECT_EQ(restauraciones, 1);
}

TEST_F(Filtro, SinGanchosNoPasaNada)
{
    TF_Primero_MainForm otra;
    primero.Quitar_Filtro();
    Publicar(_WM_HOTKEY, _CODIGO_TECLA_ALERTA);
    Publicar(_CM_RESTAURAR_APLICACION, 0);
    EXPECT_TRUE(alertas.empty());
    EXPECT_EQ(restauraciones, 0);
}

TEST_F(Filtro, QuitadoElFiltroNoSeAtiendeNada)
{
    primero.Quitar_Filtro();
    Publicar(_WM_HOTKEY, _CODIGO_TECLA_ALERTA);
    Publicar(_CM_RESTAURAR_APLICACION, 0);
    EXPECT_TRUE(alertas.empty());
    EXPECT_EQ(restauraciones, 0);
}

TEST_F(Filtro, AltF4NoCierraNada)
{
    QWidget ventana;
    ventana.show();
    QTest::keyClick(&ventana, Qt::Key_F4, Qt::AltModifier);
    EXPECT_TRUE(ventana.isVisible());

    // El programa sí cierra sus ventanas.
    EXPECT_TRUE(ventana.close());
    EXPECT_FALSE(ventana.isVisible());
}

} // namespace
