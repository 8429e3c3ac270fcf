// La pantalla de datos del cliente y ajustes sobre una instalación real: listas, contraseña,
// captura y prueba de la tecla, y lo que se guarda al salir.
#include "Pantallas_Prueba.h"

#include "Recoger_Datos_de_Cliente.h"

#include "Entradas_Configuracion.h"
#include "Gestion_de_Cifrado_Roreroro.h"
#include "Nombres_Teclas.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// These are the numbers the screen passes with a shortcut when intercepting and releasing it: one
// for the alert key, one for the key test.
constexpr int _TECLA_ALERTA = 77;
constexpr int _TECLA_PRUEBA = 27;

// Each test starts with a complete client and a saved POS printer written to the database, a
// restarted base that loads them, the fixture's received lists and a new window.
class Pantalla_Datos_Cliente : public tipo_prueba_pantalla {
public:
    void SetUp() override
    {
        tipo_prueba_pantalla::SetUp();
        // Un cliente con todos sus datos, guardado y cargado como al arrancar.
        const std::pair<const char *, QString> entradas[] = {
            {_CONCEPTO_CONFIGURACION__DOCUMENTO_IDENTIFICACION, QStringLiteral("B12345678")},
            {_CONCEPTO_CONFIGURACION__NOMBRE, QStringLiteral("Farmacia Núñez")},
            {_CONCEPTO_CONFIGURACION__DIRECCION, QStringLiteral("C/ Mayor 1")},
            {_CONCEPTO_CONFIGURACION__CIUDAD, QStringLiteral("Lugo")},
            {_CONCEPTO_CONFIGURACION__EMAIL, QStringLiteral("f@x.es")},
            {_CONCEPTO_CONFIGURACION__SECTOR, QStringLiteral("Farmacia")},
            {_CONCEPTO_CONFIGURACION__NOMBRE_IMPRESORA_POS, impresora_guardada},
        };
        // An ASSERT inside SetUp stops SetUp at the first failed write, and the test does not run.
        for (const auto &[concepto, valor] : entradas)
            ASSERT_TRUE(Escribir_Entrada(bd(), concepto, valor, true));
        QString error;
        ASSERT_TRUE(base.Arrancar(error)) << error.toStdString();
        // The lists are set again after Arrancar, so the screen sees exactly the fixture's
        // countries, cities and sectors.
        Fijar_Listas_Recibidas();
        Crear();
    }
    void TearDown() override { ventana.reset(); }

    // The window is built with stubs that record every intercept and release. Intercepting fails
    // while tecla_ocupada is set, and the printer source returns impresoras_cups each time it is
    // asked. Calling Crear again replaces and destroys the previous window.
    void Crear()
    {
        tipo_acceso_teclas_globales teclas;
        teclas.interceptar = [this](const QString &texto, int numero) {
            interceptadas.push_back({texto, numero});
            return !tecla_ocupada;
        };
        teclas.desinterceptar = [this](int numero) { desinterceptadas.push_back(numero); };
        teclas.sesion_wayland = [this] { return sesion_wayland; };
        ventana =
            std::make_unique<TF_Recoger_Datos_de_Cliente>(bd(), teclas, [this] { return impresoras_cups; });
        // Requested list codes are recorded. The sector list shows up as code 2 in these tests.
        ventana->Solicitud_Listado = [this](std::int16_t lista) { listas_pedidas.push_back(lista); };
        ventana->Lanzar_Actualizacion = [this] { ++actualizaciones; };
        ventana->Mostrar_Main = [this] { ++consolas; };
    }

    // A la vista con la lista de sectores ya recibida.
    void Mostrar_con_Sectores()
    {
        // One timer tick sends the sector request, and the completion is then reported as
        // successful with the fixture's lists.
        ventana->show();
        ventana->T_Consultar_ServidorTimer();
        ventana->Fin_Solicitud_Sectores(true);
    }

    template <typename T> T *C(const char *nombre) { return Control<T>(*ventana, nombre); }

    QString impresora_guardada = QStringLiteral("TICKETS");
    bool tecla_ocupada = false; // otro programa tiene la combinación
    bool sesion_wayland = false;
    // Lo que CUPS contesta cada vez que se le pregunta.
    QStringList impresoras_cups{QStringLiteral("TICKETS"), QStringLiteral("Oficina")};
    // The window is held by pointer so a test can rebuild it for each case through Crear.
    std::unique_ptr<TF_Recoger_Datos_de_Cliente> ventana;
    std::vector<std::pair<QString, int>> interceptadas;
    std::vector<int> desinterceptadas;
    std::vector<std::int16_t> listas_pedidas;
    int actualizaciones = 0;
    int consolas = 0;
};

// The entries are "NO tengo impresora POS" followed by the two CUPS queues. The saved "TICKETS" is
// therefore at index 1.
TEST_F(Pantalla_Datos_Cliente, La_Lista_De_Impresoras_Empieza_Por_Sin_Impresora_Y_Elige_La_Guardada)
{
    Mostrar_con_Sectores();
    auto *impresoras = C<QComboBox>("CB_Impresora");
    ASSERT_EQ(impresoras->count(), 3);
    EXPECT_EQ(impresoras->itemText(0), QStringLiteral("NO tengo impresora POS"));
    EXPECT_EQ(impresoras->itemText(1), QStringLiteral("TICKETS"));
    EXPECT_EQ(impresoras->currentIndex(), 1);
}

// Showing the screen releases the alert key exactly once and fills the fields from the saved
// client and the default shortcut.
TEST_F(Pantalla_Datos_Cliente, Al_Mostrarse_Suelta_La_Tecla_De_Alerta_Y_Carga_Los_Datos)
{
    Mostrar_con_Sectores();
    EXPECT_EQ(desinterceptadas, std::vector<int>{_TECLA_ALERTA});
    EXPECT_EQ(C<QLineEdit>("LE_Documento_Identificacion_Cliente")->text(), QStringLiteral("B12345678"));
    EXPECT_EQ(C<QLineEdit>("LE_Nombre_Cliente")->text(), QStringLiteral("Farmacia Núñez"));
    EXPECT_EQ(C<QLineEdit>("LE_Email_Cliente")->text(), QStringLiteral("f@x.es"));
    EXPECT_EQ(C<QComboBox>("CB_Sector_Cliente")->currentText(), QStringLiteral("Farmacia"));
    EXPECT_EQ(C<QLineEdit>("LE_Tecla_de_Activacion")->text(), QStringLiteral("Shift+Ctrl+F12"));
    EXPECT_TRUE(C<QWidget>("P_Guia")->isHidden());
    EXPECT_FALSE(C<QCheckBox>("CB_Aplicar_Una_Contraseña")->isChecked());
    EXPECT_FALSE(C<QLineEdit>("LE_Contraseña")->isEnabled());
    EXPECT_TRUE(C<QLabel>("L_Contraseñas_Distintas")->isHidden());
}

// The timer starts at 100 ms. Its first tick asks for list 2 and stops itself, while the waiting
// panel blocks the main exit. Failure shows the message and Reintentar. Reintentar hides the
// message and restarts the timer. A rejection shows the message again.
TEST_F(Pantalla_Datos_Cliente, La_Lista_De_Sectores_Espera_En_Su_Panel)
{
    ventana->show();
    EXPECT_TRUE(ventana->T_Consultar_Servidor->isActive());
    EXPECT_EQ(ventana->T_Consultar_Servidor->interval(), 100);
    ventana->T_Consultar_ServidorTimer();
    EXPECT_EQ(listas_pedidas, std::vector<std::int16_t>{2});
    EXPECT_FALSE(ventana->T_Consultar_Servidor->isActive());
    auto *panel = C<QWidget>("P_Cargando_Sectores");
    auto *mensaje = C<QLabel>("L_Sin_Conexion");
    EXPECT_TRUE(panel->isVisible());
    EXPECT_FALSE(C<QPushButton>("B_Salir")->isEnabled());

    ventana->Fin_Solicitud_Sectores(false);
    EXPECT_EQ(mensaje->text(),
              QStringLiteral("No se ha podido conectar con el servidor. Por favor, revise su "
                             "conexión con internet y pulse \"Reintentar\""));
    EXPECT_TRUE(C<QPushButton>("B_Reintentar_Consulta_Servidor")->isVisible());
    QTest::mouseClick(C<QPushButton>("B_Reintentar_Consulta_Servidor"), Qt::LeftButton);
    EXPECT_TRUE(mensaje->isHidden());
    EXPECT_TRUE(ventana->T_Consultar_Servidor->isActive());
    ventana->T_Consultar_ServidorTimer();
    ventana->Solicitud_Sectores_Rechazada();
    EXPECT_TRUE(mensaje->isVisible());

    // "Salir" del panel: la pantalla sigue, con el sector guardado.
    QTest::mouseClick(C<QPushButton>("B_Salir_Consulta_Servidor"), Qt::LeftButton);
    EXPECT_TRUE(panel->isHidden());
    EXPECT_TRUE(C<QPushButton>("B_Salir")->isEnabled());
    EXPECT_EQ(C<QComboBox>("CB_Sector_Cliente")->currentText(), QStringLiteral("Farmacia"));

    // A later successful list holds filler, Farmacia and Joyería. Element 0 is skipped, so the
    // combo has two items and the client's Farmacia is selected at index 0.
    ventana->T_Consultar_ServidorTimer();
    ventana->Fin_Solicitud_Sectores(true);
    auto *sectores = C<QComboBox>("CB_Sector_Cliente");
    ASSERT_EQ(sectores->count(), 2);
    EXPECT_EQ(sectores->itemText(1), QStringLiteral("Joyería"));
    EXPECT_EQ(sectores->currentIndex(), 0) << "el sector del cliente";
    EXPECT_TRUE(C<QPushButton>("B_Salir")->isEnabled());
}

// With the e-mail missing, the guide shows and the fields stay disabled. Ticks request nothing and
// the timer keeps running until B_Empezar_Configuracion is pressed. The next tick after that asks
// for list 2.
TEST_F(Pantalla_Datos_Cliente, Sin_Todos_Los_Datos_Empieza_Por_La_Guia)
{
    vg_datos_cliente.email.clear();
    ventana->show();
    EXPECT_TRUE(C<QWidget>("P_Guia")->isVisible());
    EXPECT_FALSE(C<QLineEdit>("LE_Nombre_Cliente")->isEnabled());
    // Mientras está la guía no se pide la lista.
    ventana->T_Consultar_ServidorTimer();
    EXPECT_TRUE(listas_pedidas.empty());
    EXPECT_TRUE(ventana->T_Consultar_Servidor->isActive());
    QTest::mouseClick(C<QPushButton>("B_Empezar_Configuracion"), Qt::LeftButton);
    EXPECT_TRUE(C<QWidget>("P_Guia")->isHidden());
    EXPECT_TRUE(C<QLineEdit>("LE_Nombre_Cliente")->isEnabled());
    ventana->T_Consultar_ServidorTimer();
    EXPECT_EQ(listas_pedidas, std::vector<std::int16_t>{2});
}

// The checkbox enables both fields. Leaving the first field empties the confirmation. A mismatched
// confirmation shows the warning, and a matching one hides it. Unchecking disables and empties
// both.
TEST_F(Pantalla_Datos_Cliente, Las_Entradas_De_Contraseña_Siguen_A_La_Casilla)
{
    Mostrar_con_Sectores();
    auto *casilla = C<QCheckBox>("CB_Aplicar_Una_Contraseña");
    auto *clave = C<QLineEdit>("LE_Contraseña");
    auto *confirmar = C<QLineEdit>("LE_Confirmar_Contraseña");
    auto *distintas = C<QLabel>("L_Contraseñas_Distintas");
    casilla->click();
    EXPECT_TRUE(clave->isEnabled());
    EXPECT_TRUE(confirmar->isEnabled());
    EXPECT_EQ(clave->echoMode(), QLineEdit::Password);

    clave->setText(QStringLiteral("secreta"));
    confirmar->setText(QStringLiteral("vieja"));
    ventana->LE_ContraseñaExit();
    EXPECT_TRUE(confirmar->text().isEmpty());
    confirmar->setText(QStringLiteral("secreto"));
    ventana->LE_Confirmar_ContraseñaExit();
    EXPECT_TRUE(distintas->isVisible());
    confirmar->setText(QStringLiteral("secreta"));
    ventana->LE_Confirmar_ContraseñaExit();
    EXPECT_TRUE(distintas->isHidden());

    casilla->click();
    EXPECT_FALSE(clave->isEnabled());
    EXPECT_TRUE(clave->text().isEmpty());
    EXPECT_TRUE(confirmar->text().isEmpty());
}

// On leaving each field, the ends are trimmed and each run of spaces becomes one space. The tab is
// kept: "  Calle  \t Mayor   10  " becomes "Calle \t Mayor 10".
TEST_F(Pantalla_Datos_Cliente, Los_Datos_Se_Limpian_Al_Salir_De_Su_Entrada)
{
    Mostrar_con_Sectores();
    for (const char *nombre : {"LE_Documento_Identificacion_Cliente", "LE_Nombre_Cliente",
                               "LE_Direccion_Cliente", "LE_Ciudad_Cliente", "LE_Email_Cliente"}) {
        auto *campo = C<QLineEdit>(nombre);
        campo->setText(QStringLiteral("  Calle  \t Mayor   10  "));
        ventana->LE_Dato_ClienteExit(campo);
        EXPECT_EQ(campo->text(), QStringLiteral("Calle \t Mayor 10")) << nombre;
    }
}

// La tecla se captura en su panel: indicadores de los modificadores, nombre de la tecla y el
// texto que luego lee Interceptar_Tecla.
TEST_F(Pantalla_Datos_Cliente, La_Tecla_Capturada_Se_Escribe_Como_Atajo)
{
    // These are the two colours of the Shift, Alt and Ctrl indicators: green when the modifier was
    // pressed and grey otherwise.
    const QColor verde(0, 128, 0), gris(224, 224, 224);
    const struct {
        const char *nombre;
        std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> pulsaciones;
        bool shift, alt, ctrl;
        QString nombre_tecla;
        QString texto;
    } casos[] = {
        {"Shift+Ctrl+F12",
         {{Qt::Key_F12, Qt::ShiftModifier | Qt::ControlModifier}},
         true,
         false,
         true,
         QStringLiteral("F12"),
         QStringLiteral("Shift+Ctrl+F12")},
        {"Shift+F12",
         {{Qt::Key_F12, Qt::ShiftModifier}},
         true,
         false,
         false,
         QStringLiteral("F12"),
         QStringLiteral("Shift+F12")},
        {"Alt sola",
         {{Qt::Key_Alt, Qt::NoModifier}},
         false,
         true,
         false,
         QStringLiteral("Alt"),
         QStringLiteral("Alt+Alt")},
        {"vale la última",
         {{Qt::Key_A, Qt::AltModifier}, {Qt::Key_F9, Qt::ControlModifier}},
         false,
         false,
         true,
         QStringLiteral("F9"),
         QStringLiteral("Ctrl+F9")},
        {"ninguna tecla: se queda la anterior",
         {},
         false,
         false,
         false,
         QString(),
         QStringLiteral("Ctrl+F9")},
    };
    Mostrar_con_Sectores();
    auto *panel = C<QWidget>("P_Tecla_de_Activacion");
    auto *salir = C<QPushButton>("B_Salir_Tecla_de_Activacion");
    const auto color = [&](const char *indicador) {
        return C<QLabel>(indicador)->palette().color(QPalette::Window);
    };
    // The cases run in order, and the last one depends on that order. With no key pressed, the
    // text keeps "Ctrl+F9" from the case before it. A lone Alt gives "Alt+Alt", and only the last
    // key of a case counts.
    for (const auto &caso : casos) {
        ventana->LE_Tecla_de_ActivacionEnter();
        ASSERT_TRUE(panel->isVisible()) << caso.nombre;
        EXPECT_FALSE(C<QPushButton>("B_Salir")->isEnabled());
        EXPECT_TRUE(C<QLabel>("L_Tecla")->text().isEmpty());
        for (const char *indicador : {"L_Shift", "L_Alt", "L_Ctrl"})
            EXPECT_EQ(color(indicador), gris) << caso.nombre;
        // The presses go to the panel's exit button, which has the focus while capturing.
        for (const auto &[tecla, modificadores] : caso.pulsaciones)
            QTest::keyClick(salir, tecla, modificadores);
        EXPECT_EQ(color("L_Shift"), caso.shift ? verde : gris) << caso.nombre;
        EXPECT_EQ(color("L_Alt"), caso.alt ? verde : gris) << caso.nombre;
        EXPECT_EQ(color("L_Ctrl"), caso.ctrl ? verde : gris) << caso.nombre;
        EXPECT_EQ(C<QLabel>("L_Tecla")->text(), caso.nombre_tecla) << caso.nombre;
        EXPECT_TRUE(panel->isVisible()) << "una tecla no cierra el panel";
        QTest::keyClick(salir, Qt::Key_Return); // Intro pulsa "Salir" y no cuenta como tecla
        EXPECT_TRUE(panel->isHidden()) << caso.nombre;
        EXPECT_TRUE(C<QPushButton>("B_Salir")->isEnabled());
        EXPECT_EQ(C<QLineEdit>("LE_Tecla_de_Activacion")->text(), caso.texto) << caso.nombre;
    }
    // El texto escrito es el que lee la tecla global.
    EXPECT_EQ(Atajo_a_Texto(Texto_a_Atajo(QStringLiteral("Shift+Ctrl+F12"))),
              QStringLiteral("Shift+Ctrl+F12"));
}

// The key test runs twice, once with the key received and once timing out.
TEST_F(Pantalla_Datos_Cliente, La_Prueba_De_La_Tecla_La_Recibe_O_Se_Acaba_El_Tiempo)
{
    Mostrar_con_Sectores();
    // This baseline includes the release done when the screen was shown, so later counts measure
    // only what the test adds.
    const std::size_t sueltas_al_mostrar = desinterceptadas.size();
    for (const bool recibida : {true, false}) {
        C<QCheckBox>("CB_Modo_de_Prueba")->click();
        auto *panel = C<QWidget>("P_Modo_de_Prueba");
        ASSERT_TRUE(panel->isVisible());
        for (const char *resultado : {"L_Prueba_Bien", "L_Prueba_Mal1", "L_Prueba_Mal2"})
            EXPECT_TRUE(C<QLabel>(resultado)->isHidden());
        EXPECT_FALSE(C<QPushButton>("B_Salir")->isEnabled());

        interceptadas.clear();
        // B_Probar starts a 15000 ms timer, intercepts the current shortcut with the test number
        // and hides the window while it stays active.
        QTest::mouseClick(C<QPushButton>("B_Probar"), Qt::LeftButton);
        EXPECT_TRUE(ventana->T_Probar->isActive());
        EXPECT_EQ(ventana->T_Probar->interval(), 15000);
        ASSERT_EQ(interceptadas.size(), 1U);
        EXPECT_EQ(interceptadas[0], std::make_pair(QStringLiteral("Shift+Ctrl+F12"), _TECLA_PRUEBA));
        EXPECT_FALSE(ventana->isVisible());
        // Oculta para la prueba, sigue activa: es lo que la consola mira para no volver a tomar
        // la tecla de alerta mientras tanto, ni dar la alarma por no armada con la tecla ajena.
        EXPECT_TRUE(ventana->Pantalla_Activa());

        // La tecla que llega por el filtro de la aplicación, o el tic de los 15 segundos.
        ventana->T_ProbarTimer(recibida);
        EXPECT_TRUE(ventana->isVisible());
        EXPECT_FALSE(ventana->T_Probar->isActive());
        EXPECT_EQ(desinterceptadas.back(), _TECLA_PRUEBA);
        EXPECT_EQ(C<QLabel>("L_Prueba_Bien")->isVisible(), recibida);
        EXPECT_EQ(C<QLabel>("L_Prueba_Mal1")->isVisible(), !recibida);
        EXPECT_EQ(C<QLabel>("L_Prueba_Mal2")->isVisible(), !recibida);
        EXPECT_TRUE(panel->isVisible()) << "vuelve con el panel de prueba";
        EXPECT_EQ(desinterceptadas.size(), sueltas_al_mostrar + 1)
            << "volver de la prueba no suelta la tecla 77";

        // Una tecla de prueba que llega sin prueba en marcha no hace nada.
        ventana->T_ProbarTimer(true);
        EXPECT_EQ(desinterceptadas.size(), sueltas_al_mostrar + 1);

        QTest::mouseClick(C<QPushButton>("B_Salir_Probar"), Qt::LeftButton);
        EXPECT_FALSE(C<QCheckBox>("CB_Modo_de_Prueba")->isChecked());
        EXPECT_TRUE(panel->isHidden());
        EXPECT_TRUE(C<QPushButton>("B_Salir")->isEnabled());
        // The release list is cut back so the next pass counts from the same baseline.
        desinterceptadas.resize(sueltas_al_mostrar);
    }
}

// Lo que se guarda al salir y adónde se va.
TEST_F(Pantalla_Datos_Cliente, Al_Salir_Se_Guarda_Lo_Que_Cambia)
{
    // In each case the previous hash is restored in the database and the globals, a fresh window
    // is built and edited, and the main exit is clicked. Then the saved password, the update and
    // console calls, the shortcut, the acknowledgement setting and the highlighting are checked.
    const QString hash_anterior = Texto_Hash_Contraseña(QStringLiteral("anterior"));
    const struct {
        const char *nombre;
        std::function<void(Pantalla_Datos_Cliente &)> editar;
        QString contraseña; // hash guardado al acabar
        bool hay_contraseña;
        bool actualizacion;
        bool consola;
        // A case that does not give this field keeps the acknowledgement on, and "S" is expected
        // in the database.
        bool acuse = true; // «Mostrar discretamente cuando un móvil recibe la alerta»
    } casos[] = {
        {"sin casilla: contraseña vacía",
         [](Pantalla_Datos_Cliente &p) { p.C<QCheckBox>("CB_Aplicar_Una_Contraseña")->setChecked(false); },
         Texto_Hash_Contraseña(QString()), false, false, true},
        {"contraseñas distintas: se queda la anterior",
         [](Pantalla_Datos_Cliente &p) {
             p.C<QLineEdit>("LE_Contraseña")->setText(QStringLiteral("una"));
             p.C<QLineEdit>("LE_Confirmar_Contraseña")->setText(QStringLiteral("otra"));
         },
         hash_anterior, true, false, true},
        {"contraseña nueva",
         [](Pantalla_Datos_Cliente &p) {
             p.C<QLineEdit>("LE_Contraseña")->setText(QStringLiteral("nueva"));
             p.C<QLineEdit>("LE_Confirmar_Contraseña")->setText(QStringLiteral("nueva"));
         },
         Texto_Hash_Contraseña(QStringLiteral("nueva")), true, false, true},
        {"solo la tecla",
         [](Pantalla_Datos_Cliente &p) {
             p.C<QLineEdit>("LE_Tecla_de_Activacion")->setText(QStringLiteral("Ctrl+F9"));
         },
         hash_anterior, true, false, true},
        {"nombre cambiado",
         [](Pantalla_Datos_Cliente &p) {
             p.C<QLineEdit>("LE_Nombre_Cliente")->setText(QStringLiteral("Joyería Sol"));
         },
         hash_anterior, true, true, true},
        {"impresora escrita que no está en la lista",
         [](Pantalla_Datos_Cliente &p) {
             p.C<QComboBox>("CB_Impresora")->setEditText(QStringLiteral("Inventada"));
         },
         hash_anterior, true, true, true},
        // Un ajuste, no un dato del cliente: se guarda y no pide actualización.
        {"sin el acuse discreto",
         [](Pantalla_Datos_Cliente &p) { p.C<QCheckBox>("CB_Mostrar_Acuse")->setChecked(false); },
         hash_anterior, true, false, true, false},
        {"sin sector: se queda en la pantalla",
         [](Pantalla_Datos_Cliente &p) {
             // A sector typed that is not in the received list counts as no sector, so the screen
             // stays open and the sector is marked yellow.
             p.C<QComboBox>("CB_Sector_Cliente")->setEditText(QStringLiteral("Fontanería"));
         },
         hash_anterior, true, false, false},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // This is reset for every case, because earlier cases overwrite the stored password.
        ASSERT_TRUE(Escribir_Entrada(bd(), _CONCEPTO_CONFIGURACION__CONTRASEÑA, hash_anterior, true));
        vg_datos_enviar_alertas.contraseña_alerta = hash_anterior;
        vg_datos_enviar_alertas.hay_contraseña_alerta = true;
        Crear();
        actualizaciones = consolas = 0;
        Mostrar_con_Sectores();
        caso.editar(*this);
        // Only intercepts caused by the exit click are counted, and there must be exactly one when
        // the screen really leaves.
        interceptadas.clear();
        QTest::mouseClick(C<QPushButton>("B_Salir"), Qt::LeftButton);

        EXPECT_EQ(Entrada(_CONCEPTO_CONFIGURACION__CONTRASEÑA), caso.contraseña);
        EXPECT_EQ(vg_datos_enviar_alertas.contraseña_alerta, caso.contraseña);
        EXPECT_EQ(vg_datos_enviar_alertas.hay_contraseña_alerta, caso.hay_contraseña);
        EXPECT_EQ(actualizaciones, caso.actualizacion ? 1 : 0);
        EXPECT_EQ(consolas, caso.consola ? 1 : 0);
        EXPECT_EQ(ventana->isVisible(), !caso.consola);
        const QString tecla = C<QLineEdit>("LE_Tecla_de_Activacion")->text();
        EXPECT_EQ(Entrada(_CONCEPTO_CONFIGURACION__TECLA_ALERTA), tecla);
        EXPECT_EQ(vg_configuracion_alerta_pc.tecla_alerta, tecla);
        EXPECT_EQ(Entrada(_CONCEPTO_CONFIGURACION__MOSTRAR_ACUSE_ALERTA),
                  caso.acuse ? QStringLiteral("S") : QStringLiteral("N"));
        EXPECT_EQ(vg_configuracion_alerta_pc.mostrar_acuse_alerta, caso.acuse);
        // La tecla de alerta vuelve solo cuando la pantalla se va.
        ASSERT_EQ(interceptadas.size(), caso.consola ? 1U : 0U);
        if (caso.consola) {
            EXPECT_EQ(interceptadas[0], std::make_pair(tecla, _TECLA_ALERTA));
        }
        // The department entry is written even though it stays empty.
        EXPECT_TRUE(Hay_Entrada(_CONCEPTO_CONFIGURACION__DEPARTAMENTO));
        EXPECT_EQ(Entrada(_CONCEPTO_CONFIGURACION__DEPARTAMENTO), QString());
        EXPECT_EQ(Campo_Amarillo(C<QComboBox>("CB_Sector_Cliente")), !caso.consola);
        EXPECT_FALSE(Campo_Amarillo(C<QLineEdit>("LE_Nombre_Cliente")));
        // Se restablece lo que el caso cambió.
        for (const auto &[concepto, valor] :
             {std::pair{_CONCEPTO_CONFIGURACION__NOMBRE, QStringLiteral("Farmacia Núñez")},
              std::pair{_CONCEPTO_CONFIGURACION__SECTOR, QStringLiteral("Farmacia")},
              std::pair{_CONCEPTO_CONFIGURACION__NOMBRE_IMPRESORA_POS, impresora_guardada},
              std::pair{_CONCEPTO_CONFIGURACION__TECLA_ALERTA, QStringLiteral("Shift+Ctrl+F12")}})
            ASSERT_TRUE(Escribir_Entrada(bd(), concepto, valor, true));
        // The globals are restored as well as the database, since the next case's window reads the
        // client and settings from them.
        vg_datos_cliente.nombre = QStringLiteral("Farmacia Núñez");
        vg_datos_cliente.sector = QStringLiteral("Farmacia");
        vg_configuracion_alerta_pc.nombre_impresora_POS = impresora_guardada;
        vg_configuracion_alerta_pc.tecla_alerta = QStringLiteral("Shift+Ctrl+F12");
        vg_configuracion_alerta_pc.mostrar_acuse_alerta = true;
    }
    // Lo guardado sin casilla deja arrancar sin contraseña; el acuse apagado sigue apagado.
    ASSERT_TRUE(
        Escribir_Entrada(bd(), _CONCEPTO_CONFIGURACION__CONTRASEÑA, Texto_Hash_Contraseña(QString()), true));
    ASSERT_TRUE(
        Escribir_Entrada(bd(), _CONCEPTO_CONFIGURACION__MOSTRAR_ACUSE_ALERTA, QStringLiteral("N"), true));
    // With the window gone, a restart reloads from the database. The hash of an empty password
    // loads as no password, and "N" loads as acknowledgement off.
    ventana.reset();
    QString error;
    ASSERT_TRUE(base.Arrancar(error)) << error.toStdString();
    EXPECT_FALSE(vg_datos_enviar_alertas.hay_contraseña_alerta);
    EXPECT_FALSE(vg_configuracion_alerta_pc.mostrar_acuse_alerta);
}

// A missing address keeps the screen open, marks only that field yellow and asks for no update.
// The other changes are still saved: index 2 is "Oficina", and the address is saved as empty.
TEST_F(Pantalla_Datos_Cliente, Salir_Con_Un_Dato_Vacio_Lo_Pone_En_Amarillo_Y_Guarda_Los_Cambios)
{
    Mostrar_con_Sectores();
    C<QLineEdit>("LE_Direccion_Cliente")->clear();
    C<QComboBox>("CB_Impresora")->setCurrentIndex(2);
    QTest::mouseClick(C<QPushButton>("B_Salir"), Qt::LeftButton);
    EXPECT_TRUE(Campo_Amarillo(C<QLineEdit>("LE_Direccion_Cliente")));
    EXPECT_FALSE(Campo_Amarillo(C<QLineEdit>("LE_Ciudad_Cliente")));
    EXPECT_TRUE(ventana->isVisible());
    EXPECT_EQ(consolas, 0);
    EXPECT_EQ(actualizaciones, 0) << "sin todos los datos no se pide actualización";
    EXPECT_EQ(Entrada(_CONCEPTO_CONFIGURACION__DIRECCION), QString());
    EXPECT_EQ(Entrada(_CONCEPTO_CONFIGURACION__NOMBRE_IMPRESORA_POS), QStringLiteral("Oficina"));
    EXPECT_EQ(vg_configuracion_alerta_pc.nombre_impresora_POS, QStringLiteral("Oficina"));
    EXPECT_TRUE(vg_datos_cliente.direccion.isEmpty());
}

} // namespace

namespace {

// Con el teclado solo: Intro pasa de campo en campo y, sobre "Guardar y salir", sale.
TEST_F(Pantalla_Datos_Cliente, Intro_Pasa_De_Campo_Y_En_El_Boton_Sale)
{
    // Enter in a field moves the focus to the next control. In the editable sector and printer
    // combos it leaves the combo. Only on B_Salir does it exit, calling the console once.
    Mostrar_con_Sectores();
    auto *documento = C<QLineEdit>("LE_Documento_Identificacion_Cliente");
    documento->setFocus();
    QTest::keyClick(documento, Qt::Key_Return);
    EXPECT_EQ(ventana->focusWidget(), C<QLineEdit>("LE_Nombre_Cliente"));
    // También desde las listas que se escriben (sector e impresora).
    for (const char *nombre : {"CB_Sector_Cliente", "CB_Impresora"}) {
        auto *lista = C<QComboBox>(nombre);
        ASSERT_NE(lista->lineEdit(), nullptr) << nombre;
        lista->setFocus();
        QTest::keyClick(lista->lineEdit(), Qt::Key_Return);
        EXPECT_NE(ventana->focusWidget(), lista->lineEdit()) << nombre;
        EXPECT_NE(ventana->focusWidget(), lista) << nombre;
    }
    EXPECT_EQ(consolas, 0);
    auto *salir = C<QPushButton>("B_Salir");
    salir->setFocus();
    QTest::keyClick(salir, Qt::Key_Return);
    EXPECT_EQ(consolas, 1);
}

} // namespace

namespace {

// "Guardar y salir" con un dato que falta: la pantalla sigue y la tecla de alerta sigue suelta;
// solo vuelve cuando la pantalla se va de verdad.
TEST_F(Pantalla_Datos_Cliente, La_Tecla_De_Alerta_Solo_Vuelve_Al_Salir_De_Verdad)
{
    // With the e-mail missing, the exit click intercepts nothing and the screen stays active. Once
    // the e-mail is filled, a single intercept of the saved shortcut with the alert number
    // follows, and the screen is no longer active.
    Mostrar_con_Sectores();
    auto *email = C<QLineEdit>("LE_Email_Cliente");
    email->clear();
    interceptadas.clear();
    QTest::mouseClick(C<QPushButton>("B_Salir"), Qt::LeftButton);
    EXPECT_EQ(consolas, 0);
    EXPECT_TRUE(ventana->isVisible());
    EXPECT_TRUE(interceptadas.empty()) << "la tecla de alerta se registra con la pantalla a la vista";
    EXPECT_TRUE(ventana->Pantalla_Activa());

    email->setText(QStringLiteral("f@x.es"));
    QTest::mouseClick(C<QPushButton>("B_Salir"), Qt::LeftButton);
    EXPECT_EQ(consolas, 1);
    EXPECT_EQ(interceptadas,
              (std::vector<std::pair<QString, int>>{{QStringLiteral("Shift+Ctrl+F12"), _TECLA_ALERTA}}));
    EXPECT_FALSE(ventana->Pantalla_Activa());
}

// Una lista de sectores que no llega, o que no trae el sector guardado, no lo borra: sigue a la
// vista, se puede elegir y se sale con él.
TEST_F(Pantalla_Datos_Cliente, El_Sector_Guardado_No_Se_Pierde_Sin_Lista_O_Con_Una_Lista_Que_No_Lo_Trae)
{
    // This list holds the filler element and only Joyería, so the saved Farmacia is not among the
    // received sectors.
    const QList<tipo_sectores_recibidos> sin_farmacia{{}, {2, QStringLiteral("Joyería")}};
    const struct {
        const char *caso;
        QList<tipo_sectores_recibidos> recibidos; // lo que trae la petición que acaba bien
        std::function<void(Pantalla_Datos_Cliente &)> consulta;
    } casos[] = {
        {"sin conexión y \"Salir\" del panel",
         {},
         [](Pantalla_Datos_Cliente &p) {
             p.ventana->Fin_Solicitud_Sectores(false);
             QTest::mouseClick(p.C<QPushButton>("B_Salir_Consulta_Servidor"), Qt::LeftButton);
         }},
        {"rechazo y \"Salir\" del panel",
         {},
         [](Pantalla_Datos_Cliente &p) {
             p.ventana->Solicitud_Sectores_Rechazada();
             QTest::mouseClick(p.C<QPushButton>("B_Salir_Consulta_Servidor"), Qt::LeftButton);
         }},
        {"una lista sin el sector guardado", sin_farmacia,
         [](Pantalla_Datos_Cliente &p) { p.ventana->Fin_Solicitud_Sectores(true); }},
        {"una lista vacía", {{}}, [](Pantalla_Datos_Cliente &p) { p.ventana->Fin_Solicitud_Sectores(true); }},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.caso);
        // Un arranque sin red: todavía no ha llegado ninguna lista.
        vg_configuracion_alerta_pc.vector_sectores_recibidos.clear();
        Crear();
        consolas = 0;
        ventana->show();
        ventana->T_Consultar_ServidorTimer();
        // This is what the finished request would have stored, set before the completion or
        // rejection is reported.
        vg_configuracion_alerta_pc.vector_sectores_recibidos = caso.recibidos;
        caso.consulta(*this);
        auto *sectores = C<QComboBox>("CB_Sector_Cliente");
        EXPECT_TRUE(C<QWidget>("P_Cargando_Sectores")->isHidden());
        EXPECT_EQ(sectores->currentText(), QStringLiteral("Farmacia"));
        EXPECT_GE(sectores->findText(QStringLiteral("Farmacia")), 0) << "se puede volver a elegir";
        QTest::mouseClick(C<QPushButton>("B_Salir"), Qt::LeftButton);
        EXPECT_FALSE(Campo_Amarillo(sectores));
        EXPECT_EQ(Entrada(_CONCEPTO_CONFIGURACION__SECTOR), QStringLiteral("Farmacia"));
        EXPECT_EQ(vg_datos_cliente.sector, QStringLiteral("Farmacia"));
        EXPECT_EQ(consolas, 1) << "se sale con el sector guardado";
    }
}

// La lista de impresoras se lee cada vez que se muestra la pantalla. La guardada que CUPS no
// lista (no contesta, o ya no tiene la cola) sigue elegida, marcada como no disponible, y solo
// cambia si el usuario elige otra.
TEST_F(Pantalla_Datos_Cliente, La_Impresora_Guardada_Sigue_Aunque_CUPS_No_La_Liste)
{
    // The combo is taken from the SetUp window. Mostrar_con_Sectores does not rebuild it, so the
    // pointer stays valid for every case.
    auto *impresoras = C<QComboBox>("CB_Impresora");
    const QString no_disponible = QStringLiteral("TICKETS (no disponible)");
    const struct {
        const char *caso;
        QStringList cups;
        QStringList lista;
        QString elegida;
    } casos[] = {
        {"CUPS no contesta", {}, {QStringLiteral("NO tengo impresora POS"), no_disponible}, no_disponible},
        {"CUPS vuelve",
         {QStringLiteral("TICKETS"), QStringLiteral("Oficina")},
         {QStringLiteral("NO tengo impresora POS"), QStringLiteral("TICKETS"), QStringLiteral("Oficina")},
         QStringLiteral("TICKETS")},
        {"la cola ya no está",
         {QStringLiteral("Oficina")},
         {QStringLiteral("NO tengo impresora POS"), QStringLiteral("Oficina"), no_disponible},
         no_disponible},
    };
    // Each show reads CUPS again. A saved queue that CUPS does not list is added after the CUPS
    // entries with " (no disponible)" and stays selected. Leaving still saves the plain name
    // "TICKETS".
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.caso);
        impresoras_cups = caso.cups;
        consolas = 0;
        Mostrar_con_Sectores();
        QStringList lista;
        for (int i = 0; i < impresoras->count(); ++i)
            lista << impresoras->itemText(i);
        EXPECT_EQ(lista, caso.lista);
        EXPECT_EQ(impresoras->currentText(), caso.elegida);
        QTest::mouseClick(C<QPushButton>("B_Salir"), Qt::LeftButton);
        EXPECT_EQ(consolas, 1);
        EXPECT_EQ(Entrada(_CONCEPTO_CONFIGURACION__NOMBRE_IMPRESORA_POS), QStringLiteral("TICKETS"));
        EXPECT_EQ(vg_configuracion_alerta_pc.nombre_impresora_POS, QStringLiteral("TICKETS"));
    }
    // Solo el usuario la cambia.
    Mostrar_con_Sectores();
    // Only an explicit choice by the user replaces the saved printer.
    impresoras->setCurrentIndex(impresoras->findText(QStringLiteral("Oficina")));
    QTest::mouseClick(C<QPushButton>("B_Salir"), Qt::LeftButton);
    EXPECT_EQ(Entrada(_CONCEPTO_CONFIGURACION__NOMBRE_IMPRESORA_POS), QStringLiteral("Oficina"));
}

// Mientras el panel de espera espera, el foco está en el panel, y sus botones ocultos no hacen
// nada aunque les llegue una tecla.
TEST_F(Pantalla_Datos_Cliente, Los_Botones_Ocultos_Del_Panel_De_Espera_No_Hacen_Nada)
{
    // While waiting, the focus is on the panel. After a failure it moves to Reintentar. Space on
    // Reintentar hides the exit button and returns the focus to the panel. A key or click on the
    // hidden exit must leave the panel open and the main exit disabled.
    ventana->show();
    ventana->T_Consultar_ServidorTimer();
    auto *panel = C<QWidget>("P_Cargando_Sectores");
    auto *reintentar = C<QPushButton>("B_Reintentar_Consulta_Servidor");
    auto *salir = C<QPushButton>("B_Salir_Consulta_Servidor");
    EXPECT_EQ(ventana->focusWidget(), panel);
    ventana->Fin_Solicitud_Sectores(false);
    EXPECT_EQ(ventana->focusWidget(), reintentar);
    QTest::keyClick(reintentar, Qt::Key_Space);
    EXPECT_TRUE(salir->isHidden());
    EXPECT_EQ(ventana->focusWidget(), panel);
    QTest::keyClick(salir, Qt::Key_Space);
    salir->click();
    EXPECT_TRUE(panel->isVisible()) << "un botón oculto ha cerrado el panel";
    EXPECT_FALSE(C<QPushButton>("B_Salir")->isEnabled());
}

} // namespace

namespace {

// Una tecla que no se puede registrar (otro programa la tiene) se dice en cuanto se pulsa
// "Probar" y la pantalla no se va; en Wayland la prueba empieza igual y espera la tecla por
// `orvalis --alerta`.
TEST_F(Pantalla_Datos_Cliente, Una_Tecla_Ocupada_Se_Dice_Al_Pulsar_Probar)
{
    // Intercepting now fails. On X11 the test does not start, the window stays visible and the
    // busy label shows. On Wayland the test starts anyway with the window hidden, and a key
    // reported as received shows success.
    tecla_ocupada = true;
    for (const bool wayland : {false, true}) {
        SCOPED_TRACE(wayland ? "Wayland" : "X11");
        sesion_wayland = wayland;
        Crear();
        Mostrar_con_Sectores();
        C<QCheckBox>("CB_Modo_de_Prueba")->click();
        QTest::mouseClick(C<QPushButton>("B_Probar"), Qt::LeftButton);
        EXPECT_EQ(ventana->Prueba_en_Marcha(), wayland);
        EXPECT_TRUE(ventana->Pantalla_Activa());
        EXPECT_EQ(ventana->isVisible(), !wayland);
        EXPECT_EQ(C<QLabel>("L_Prueba_Ocupada")->isHidden(), wayland);
        if (wayland) {
            ventana->T_ProbarTimer(true);
            EXPECT_TRUE(C<QLabel>("L_Prueba_Bien")->isVisible());
        }
        EXPECT_TRUE(C<QWidget>("P_Modo_de_Prueba")->isVisible());
    }
}

} // namespace
