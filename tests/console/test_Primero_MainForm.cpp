// El arranque sin ventanas de verdad: tamaño de pantalla, regla de la primera ventana, qué
// hace el filtro con cada mensaje y que Alt+F4 no cierra nada.
#include "Logica_Primero_MainForm.h"
#include "Mensajes_Aplicacion.h"
#include "NXA_Alerta_PC.h"
#include "Primero_MainForm.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSet>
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

// Lo que queda a la vista al arrancar un PC registrado: con un arranque oculto (tras una
// actualización) la consola espera en la bandeja, también con contraseña, y nunca se muestra
// sin pasar por ella.
TEST(Arranque, VentanaALaVistaYBandejaTrasUnArranqueOculto)
{
    const struct {
        bool contrasena;
        bool oculto;
        bool todos_los_datos;
        tipo_primera_ventana mostrada; // la que se muestra si no va a la bandeja
        bool en_bandeja;
    } casos[] = {
        {false, false, true, tipo_primera_ventana::Main, false},
        {false, false, false, tipo_primera_ventana::Recoger_Datos_de_Cliente, false},
        {false, true, true, tipo_primera_ventana::Main, true},
        {false, true, false, tipo_primera_ventana::Recoger_Datos_de_Cliente, false},
        {true, false, true, tipo_primera_ventana::Entrada, false},
        {true, false, false, tipo_primera_ventana::Entrada, false},
        {true, true, true, tipo_primera_ventana::Main, true},
        {true, true, false, tipo_primera_ventana::Main, true},
    };
    for (const auto &caso : casos) {
        Datos_Arranque datos;
        datos.enviar.hay_contraseña_alerta = caso.contrasena;
        const tipo_arranque_visible arranque = Arranque_Visible(
            Primera_Ventana(datos.cliente, datos.movil, datos.enviar, caso.todos_los_datos), caso.oculto);
        SCOPED_TRACE(::testing::Message() << "contraseña " << caso.contrasena << ", oculto " << caso.oculto
                                          << ", datos completos " << caso.todos_los_datos);
        EXPECT_EQ(arranque.en_bandeja, caso.en_bandeja);
        if (!caso.en_bandeja) {
            EXPECT_EQ(arranque.ventana, caso.mostrada);
        }
    }
    // Sin registro, la pantalla de registro se muestra también en un arranque oculto.
    Datos_Arranque sin_registro;
    sin_registro.cliente.pais.clear();
    const tipo_arranque_visible registro = Arranque_Visible(
        Primera_Ventana(sin_registro.cliente, sin_registro.movil, sin_registro.enviar, true), true);
    EXPECT_FALSE(registro.en_bandeja);
    EXPECT_EQ(registro.ventana, tipo_primera_ventana::Registro);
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

// Lo que pasa con una petición de alerta (tecla 77 u `orvalis --alerta`) según dónde esté el
// programa.
TEST(Arranque, ResultadoDeUnaPeticionDeAlerta)
{
    using R = tipo_resultado_alerta;
    const struct {
        const char *caso;
        tipo_situacion_alerta situacion; // pantalla de datos, prueba de la tecla, alerta permitida
        R esperado;
    } casos[] = {
        {"la consola, sin alerta reciente", {false, false, true}, R::Lanzada},
        {"la consola, con una alerta hace menos de un minuto", {false, false, false}, R::Bloqueada},
        {"la pantalla de datos a la vista", {true, false, true}, R::Pantalla_de_Datos_Abierta},
        {"la pantalla de datos, con el bloqueo en marcha",
         {true, false, false},
         R::Pantalla_de_Datos_Abierta},
        {"la prueba de la tecla", {true, true, true}, R::Prueba_de_Tecla},
        {"la prueba de la tecla, con el bloqueo en marcha", {true, true, false}, R::Prueba_de_Tecla},
    };
    for (const auto &caso : casos)
        EXPECT_EQ(Resultado_Peticion_Alerta(caso.situacion), caso.esperado) << caso.caso;
}

class Filtro : public ::testing::Test {
protected:
    Filtro()
    {
        primero.Tecla_Alerta = [this](QObject *sender) {
            alertas.push_back(sender);
            return resultado_alerta;
        };
        primero.Tecla_Prueba = [this](QObject *) { ++pruebas; };
        primero.Restaurar = [this] {
            ++restauraciones;
            return true;
        };
        primero.Consultar_Estado = [this] { return estado; };
    }

    void Publicar(unsigned id, quint64 wParam, tipo_responder_mensaje responder = {})
    {
        Publicar_Mensaje_Aplicacion(id, wParam, 0, std::move(responder));
        QCoreApplication::processEvents();
    }

    TF_Primero_MainForm primero;
    tipo_resultado_alerta resultado_alerta = tipo_resultado_alerta::Lanzada;
    tipo_estado_alarma estado;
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

// Lo que pasó vuelve a quien envió el mensaje por el canal: la alerta con su código y su
// línea, el estado con 0 (armada) o 1 (no armada) y sus motivos. Los demás no contestan.
TEST_F(Filtro, LasPeticionesDeOtraCopiaRecibenSuRespuesta)
{
    QList<std::pair<int, QString>> respuestas;
    const tipo_responder_mensaje responder = [&respuestas](int codigo, const QString &texto) {
        respuestas.append({codigo, texto});
    };
    const std::pair<tipo_resultado_alerta, int> resultados[] = {
        {tipo_resultado_alerta::Lanzada, 0},
        {tipo_resultado_alerta::Bloqueada, 4},
        {tipo_resultado_alerta::Pantalla_de_Datos_Abierta, 5},
        {tipo_resultado_alerta::Prueba_de_Tecla, 6},
        {tipo_resultado_alerta::Anotada_sin_Enviar, 7},
        {tipo_resultado_alerta::Sin_Registrar, 8},
    };
    QSet<QString> textos;
    for (const auto &[resultado, codigo] : resultados) {
        respuestas.clear();
        resultado_alerta = resultado;
        Publicar(_CM_LANZAR_ALERTA, 0, responder);
        ASSERT_EQ(respuestas.size(), 1);
        EXPECT_EQ(respuestas[0].first, codigo);
        EXPECT_EQ(respuestas[0].second, QString::fromUtf8(Texto_Resultado_Alerta(resultado)));
        textos.insert(respuestas[0].second);
    }
    EXPECT_EQ(textos.size(), std::size(resultados)) << "cada caso con su propia línea";

    respuestas.clear();
    estado = {false, {{QStringLiteral("ningún móvil recibirá la alerta"), QStringLiteral("Añada uno.")}}};
    Publicar(_CM_CONSULTAR_ESTADO, 0, responder);
    estado = {true, {}};
    Publicar(_CM_CONSULTAR_ESTADO, 0, responder);
    // Con la última alerta real, su línea al final.
    primero.Consultar_Ultima_Alerta = [] {
        return QStringLiteral("Última alerta: 14/03/2026 10:41, recibida por 1 de 2 móviles");
    };
    Publicar(_CM_CONSULTAR_ESTADO, 0, responder);
    Publicar(_CM_RESTAURAR_APLICACION, 0, responder);
    // `orvalis --salir`: contesta y cierra como "Salir".
    int salidas = 0;
    primero.Salir = [&salidas] { ++salidas; };
    Publicar(_CM_SALIR, 0, responder);
    EXPECT_EQ(salidas, 1);
    ASSERT_EQ(respuestas.size(), 4);
    EXPECT_EQ(respuestas[3], std::make_pair(0, QStringLiteral("Orvalis PC se cierra")));
    EXPECT_EQ(respuestas[0].first, 1);
    EXPECT_EQ(respuestas[0].second, QStringLiteral("Alarma no armada\n- ningún móvil recibirá la alerta"));
    EXPECT_EQ(respuestas[1].first, 0);
    EXPECT_EQ(respuestas[1].second, QStringLiteral("Alarma armada"));
    EXPECT_EQ(respuestas[2].first, 0);
    EXPECT_EQ(respuestas[2].second,
              QStringLiteral("Alarma armada\nÚltima alerta: 14/03/2026 10:41, recibida por 1 de 2 móviles"));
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

// Sin la consola fuera (en la bandeja o minimizada), la petición de volver trae la ventana del
// programa que está a la vista, también minimizada: la entrada con contraseña sin bandeja.
TEST_F(Filtro, VolverTraeLaVentanaActualAunqueEsteMinimizada)
{
    QWidget entrada;
    QWidget oculta;
    entrada.show();
    entrada.showMinimized();
    ASSERT_TRUE(entrada.isMinimized());
    primero.Restaurar = [this] {
        ++restauraciones;
        return false;
    };
    Publicar(_CM_RESTAURAR_APLICACION, 0);
    EXPECT_EQ(restauraciones, 1);
    EXPECT_FALSE(entrada.isMinimized());
    EXPECT_TRUE(entrada.isVisible());
    EXPECT_TRUE(oculta.isHidden());

    // La consola que vuelve de fuera se trae ella sola.
    entrada.showMinimized();
    primero.Restaurar = [this] {
        ++restauraciones;
        return true;
    };
    Publicar(_CM_RESTAURAR_APLICACION, 0);
    EXPECT_EQ(restauraciones, 2);
    EXPECT_TRUE(entrada.isMinimized());
}

// Con la pantalla de datos a la vista ni la tecla 77 ni `orvalis --alerta` lanzan la alerta; en
// la prueba de la tecla, las dos cuentan como la tecla probada.
TEST_F(Filtro, ConLaPantallaDeDatosNoSaleNingunaAlerta)
{
    tipo_situacion_alerta situacion;
    primero.Situacion_Alerta = [&situacion] { return situacion; };
    const struct {
        const char *caso;
        bool pantalla;
        bool prueba;
        std::size_t alertas;
        int pruebas;
    } casos[] = {
        {"la consola", false, false, 2, 0},
        {"la pantalla de datos", true, false, 0, 0},
        {"la prueba de la tecla", true, true, 0, 2},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.caso);
        situacion.pantalla_de_datos_activa = caso.pantalla;
        situacion.prueba_de_tecla_en_marcha = caso.prueba;
        alertas.clear();
        pruebas = 0;
        Publicar(_WM_HOTKEY, _CODIGO_TECLA_ALERTA);
        Publicar(_CM_LANZAR_ALERTA, 0);
        EXPECT_EQ(alertas.size(), caso.alertas);
        EXPECT_EQ(pruebas, caso.pruebas);
    }
    EXPECT_EQ(primero.Atender_Peticion_Alerta(), tipo_resultado_alerta::Prueba_de_Tecla);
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
