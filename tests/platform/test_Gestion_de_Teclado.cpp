// Teclas globales en un servidor X virtual, pulsadas con xdotool (XTEST).
#include "Gestion_de_Teclado.h"
#include "Mensajes_Aplicacion.h"
#include "Qt_en_Pruebas.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <X11/keysym.h>
#include <gtest/gtest.h>

namespace {

// These numbers are only labels passed to Interceptar_Tecla and read back from wParam. They must
// differ so the received list shows which combination fired.
constexpr int _TECLA_ALERTA = 77;
constexpr int _TECLA_PRUEBA = 27;

// Anota el número de cada tecla global que llega al filtro de la aplicación.
class tipo_filtro_mensajes : public QObject {
public:
    // The filter sits on the application object, so it sees every posted event. It must exist
    // before keys are pressed, or early messages are lost.
    tipo_filtro_mensajes() { QCoreApplication::instance()->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *evento) override
    {
        // Only _WM_HOTKEY messages are recorded, with their wParam as the number. Returning false
        // lets every event go on to its normal receiver.
        if (evento->type() == tipo_mensaje_aplicacion::Tipo()) {
            const auto *mensaje = static_cast<tipo_mensaje_aplicacion *>(evento);
            if (mensaje->id_mensaje == _WM_HOTKEY)
                recibidas.push_back(static_cast<int>(mensaje->wParam));
        }
        return false;
    }
    std::vector<int> recibidas;
};

void Xdotool(const QStringList &argumentos)
{
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), argumentos);
    // Runs xdotool to completion, waiting up to 10 s. An ASSERT here only returns from this
    // helper, so the calling test continues after recording the failure.
    ASSERT_TRUE(xdotool.waitForFinished(10000));
    ASSERT_EQ(xdotool.exitCode(), 0) << xdotool.readAllStandardError().toStdString();
}

// Pulsa las combinaciones dadas y devuelve los números que llegan.
std::vector<int> Pulsar(const QStringList &combinaciones)
{
    // The filter is made before the presses. After xdotool returns, events are pumped for 400 ms
    // in 50 ms slices so the grabbed keys arrive. The list keeps the order of arrival, so two
    // presses give two entries.
    tipo_filtro_mensajes filtro;
    for (const QString &combinacion : combinaciones)
        Xdotool({QStringLiteral("key"), combinacion});
    QElapsedTimer reloj;
    reloj.start();
    while (reloj.elapsed() < 400)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return filtro.recibidas;
}

class Teclado_Global : public ::testing::Test {
protected:
    // Global keys are tested through X grabs, so any platform other than xcb fails at setup.
    void SetUp() override { ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")); }
    void TearDown() override
    {
        // Both numbers are released after every test so a grab cannot leak into the next one. This
        // relies on releasing an unregistered number doing no harm.
        Desinterceptar_Tecla(_TECLA_ALERTA);
        Desinterceptar_Tecla(_TECLA_PRUEBA);
    }
};

TEST_F(Teclado_Global, UnaPulsacionUnMensajeTambienConBloqNumYBloqMayus)
{
    ASSERT_TRUE(Interceptar_Tecla(QStringLiteral("Shift+Ctrl+F12"), _TECLA_ALERTA));
    EXPECT_EQ(Pulsar({QStringLiteral("shift+ctrl+F12")}), std::vector<int>{_TECLA_ALERTA});
    // Con Bloq Num o Bloq Mayús activos la combinación sigue llegando.
    for (const char *bloqueo : {"Num_Lock", "Caps_Lock"}) {
        // The first press turns the lock on and the second turns it off again. Two presses under a
        // lock must give exactly two entries.
        Xdotool({QStringLiteral("key"), QString::fromLatin1(bloqueo)});
        EXPECT_EQ(Pulsar({QStringLiteral("shift+ctrl+F12"), QStringLiteral("shift+ctrl+F12")}),
                  (std::vector<int>{_TECLA_ALERTA, _TECLA_ALERTA}))
            << bloqueo;
        Xdotool({QStringLiteral("key"), QString::fromLatin1(bloqueo)});
    }
    // Otros modificadores u otra tecla no son la combinación.
    EXPECT_TRUE(Pulsar({QStringLiteral("ctrl+F12"), QStringLiteral("shift+F12"), QStringLiteral("F12"),
                        QStringLiteral("shift+ctrl+alt+F12"), QStringLiteral("shift+ctrl+F11")})
                    .empty());
    Desinterceptar_Tecla(_TECLA_ALERTA);
    EXPECT_TRUE(Pulsar({QStringLiteral("shift+ctrl+F12")}).empty());
}

TEST_F(Teclado_Global, CadaNumeroLlegaConSuCombinacion)
{
    ASSERT_TRUE(Interceptar_Tecla(QStringLiteral("Shift+Ctrl+F12"), _TECLA_ALERTA));
    ASSERT_TRUE(Interceptar_Tecla(QStringLiteral("Ctrl+Alt+P"), _TECLA_PRUEBA));
    // Entries come out in the order the combinations were pressed, each with its own number.
    EXPECT_EQ(Pulsar({QStringLiteral("ctrl+alt+p"), QStringLiteral("shift+ctrl+F12")}),
              (std::vector<int>{_TECLA_PRUEBA, _TECLA_ALERTA}));
    // La misma combinación no puede tener dos números.
    EXPECT_FALSE(Interceptar_Tecla(QStringLiteral("Ctrl+Alt+P"), _TECLA_ALERTA));
    // The refused registration leaves the earlier number on its combination untouched.
    EXPECT_EQ(Pulsar({QStringLiteral("shift+ctrl+F12")}), std::vector<int>{_TECLA_ALERTA});
    // Quitar uno deja el otro.
    Desinterceptar_Tecla(_TECLA_PRUEBA);
    EXPECT_EQ(Pulsar({QStringLiteral("ctrl+alt+p"), QStringLiteral("shift+ctrl+F12")}),
              std::vector<int>{_TECLA_ALERTA});
}

TEST_F(Teclado_Global, RegistrarDeNuevoUnNumeroCambiaSuCombinacion)
{
    ASSERT_TRUE(Interceptar_Tecla(QStringLiteral("Shift+Ctrl+F12"), _TECLA_ALERTA));
    // Registering a number again moves it: the old Shift+Ctrl+F12 then gives nothing, and Ctrl+F11
    // gives one entry.
    ASSERT_TRUE(Interceptar_Tecla(QStringLiteral("Ctrl+F11"), _TECLA_ALERTA));
    EXPECT_EQ(Pulsar({QStringLiteral("shift+ctrl+F12"), QStringLiteral("ctrl+F11")}),
              std::vector<int>{_TECLA_ALERTA});
    // La misma combinación otra vez no la suelta.
    ASSERT_TRUE(Interceptar_Tecla(QStringLiteral("Ctrl+F11"), _TECLA_ALERTA));
    EXPECT_EQ(Pulsar({QStringLiteral("ctrl+F11")}), std::vector<int>{_TECLA_ALERTA});
}

TEST_F(Teclado_Global, TeclaModificadoraSolaComoAltAlt)
{
    // "Alt+Alt" stands for Alt on its own, and pressing left Alt must deliver the message.
    ASSERT_TRUE(Interceptar_Tecla(QStringLiteral("Alt+Alt"), _TECLA_PRUEBA));
    EXPECT_EQ(Pulsar({QStringLiteral("Alt_L")}), std::vector<int>{_TECLA_PRUEBA});
}

TEST_F(Teclado_Global, TextosSinTeclaNoRegistranNada)
{
    // Text that does not parse as a modifier set plus a known key is refused. F25 is refused as a
    // key name too.
    for (const char *texto : {"", "Ctrl+", "Ctrl+Alt+Supr", "tonterías", "Shift+Ctrl+F25"})
        EXPECT_FALSE(Interceptar_Tecla(QString::fromUtf8(texto), _TECLA_ALERTA)) << texto;
    EXPECT_FALSE(Interceptar_Tecla(0, {}, _TECLA_ALERTA));
    // Failed registrations must leave no grab behind, so these presses produce nothing.
    EXPECT_TRUE(Pulsar({QStringLiteral("F12"), QStringLiteral("ctrl+alt+Delete")}).empty());
}

TEST_F(Teclado_Global, TeclaQueElTecladoNoTiene)
{
    // F24 tiene nombre pero el mapa de teclado del servidor virtual no la trae.
    xcb_connection_t *conexion = xcb_connect(nullptr, nullptr);
    // xcb_key_symbols_get_keycode returns a malloc'd list ended by XCB_NO_SYMBOL, so the first
    // entry shows whether any key carries F24.
    xcb_key_symbols_t *simbolos = xcb_key_symbols_alloc(conexion);
    xcb_keycode_t *codigos = xcb_key_symbols_get_keycode(simbolos, XK_F24);
    const bool tiene_f24 = codigos && *codigos != XCB_NO_SYMBOL;
    free(codigos);
    xcb_key_symbols_free(simbolos);
    xcb_disconnect(conexion);
    if (tiene_f24)
        GTEST_SKIP() << "el teclado del servidor X tiene F24";
    // A key the keymap lacks has no keycode to grab, so registering it must fail.
    EXPECT_FALSE(Interceptar_Tecla(QStringLiteral("Ctrl+F24"), _TECLA_ALERTA));
}

TEST_F(Teclado_Global, CombinacionQueYaTieneOtroPrograma)
{
    // Otro cliente X captura Ctrl+Alt+P en la raíz.
    xcb_connection_t *otro = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(otro));
    xcb_key_symbols_t *simbolos = xcb_key_symbols_alloc(otro);
    xcb_keycode_t *codigos = xcb_key_symbols_get_keycode(simbolos, XK_p);
    ASSERT_NE(codigos, nullptr);
    // The grab is on the root window with Control plus Mod1. xcb_request_check waits for the
    // server's answer, so the grab is in place before the registration below.
    const xcb_window_t raiz = xcb_setup_roots_iterator(xcb_get_setup(otro)).data->root;
    xcb_generic_error_t *error =
        xcb_request_check(otro, xcb_grab_key_checked(otro, 1, raiz, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1,
                                                     codigos[0], XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    ASSERT_EQ(error, nullptr);

    // The held grab makes registration fail, and the presses go to the other client, not here.
    EXPECT_FALSE(Interceptar_Tecla(QStringLiteral("Ctrl+Alt+P"), _TECLA_PRUEBA));
    EXPECT_TRUE(Pulsar({QStringLiteral("ctrl+alt+p")}).empty());
    // Un número que ya tenía combinación la conserva si la nueva está ocupada.
    ASSERT_TRUE(Interceptar_Tecla(QStringLiteral("Shift+Ctrl+F12"), _TECLA_ALERTA));
    EXPECT_FALSE(Interceptar_Tecla(QStringLiteral("Ctrl+Alt+P"), _TECLA_ALERTA));
    EXPECT_EQ(Pulsar({QStringLiteral("shift+ctrl+F12")}), std::vector<int>{_TECLA_ALERTA});

    // Disconnecting the other client makes the X server drop its grab, which frees Ctrl+Alt+P.
    free(codigos);
    xcb_key_symbols_free(simbolos);
    xcb_disconnect(otro);
    // Libre ya la combinación, se puede registrar.
    EXPECT_TRUE(Interceptar_Tecla(QStringLiteral("Ctrl+Alt+P"), _TECLA_PRUEBA));
    EXPECT_EQ(Pulsar({QStringLiteral("ctrl+alt+p")}), std::vector<int>{_TECLA_PRUEBA});
}

TEST_F(Teclado_Global, MantenerPulsadaRepiteElMensaje)
{
    ASSERT_TRUE(Interceptar_Tecla(QStringLiteral("Ctrl+F9"), _TECLA_ALERTA));
    tipo_filtro_mensajes filtro;
    // The key stays down for 1.5 s, so the server's autorepeat must produce more than one message.
    // F9 is released before Ctrl, and events are then drained until 1.9 s.
    Xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl+F9")});
    QElapsedTimer reloj;
    reloj.start();
    while (reloj.elapsed() < 1500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    Xdotool({QStringLiteral("keyup"), QStringLiteral("F9")});
    Xdotool({QStringLiteral("keyup"), QStringLiteral("ctrl")});
    while (reloj.elapsed() < 1900)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_GT(filtro.recibidas.size(), 1u);
    // Every repeat carries the same number.
    for (const int numero : filtro.recibidas)
        EXPECT_EQ(numero, _TECLA_ALERTA);
}

} // namespace
