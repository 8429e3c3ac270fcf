/*
 * Turns key combinations into system-wide hotkeys on X11 by grabbing their keycodes on every root
 * window. A native event filter turns matching presses into _WM_HOTKEY application messages. A
 * single tipo_teclas_globales is created by the first Interceptar_Tecla that finds an X connection
 * and is destroyed with the application; it maps each caller number to a combination and its
 * grabs. Each grab is repeated for the four Num Lock and Caps Lock states, because X matches
 * modifier state exactly. Modifier masks are reread on every registration and shared with the
 * filter.
 */
#include "Gestion_de_Teclado.h"
#include "Mensajes_Aplicacion.h"
#include "Registro_Diagnostico.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>

#include <X11/keysym.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace {

// One grab: the root window, the keycode, and the required modifiers. operator== lets a new
// registration compare its grabs with the ones already held.
struct tipo_captura {
    xcb_window_t raiz;
    xcb_keycode_t codigo;
    std::uint16_t modificadores; // sin Bloq Num ni Bloq Mayús
    bool operator==(const tipo_captura &) const = default;
};

struct tipo_registro {
    tipo_atajo atajo;
    std::vector<tipo_captura> capturas;
};

// Máscaras de modificador del servidor X para los que se registran y para los bloqueos.
struct tipo_mascaras {
    // Defaults used when the server's modifier map cannot be read: Mod1 for Alt and Mod2 for Num
    // Lock.
    std::uint16_t alt = XCB_MOD_MASK_1;
    std::uint16_t bloq_num = XCB_MOD_MASK_2;
};

class tipo_teclas_globales : public QAbstractNativeEventFilter {
public:
    // Installs itself on the application, so every native event passes through nativeEventFilter
    // from construction on.
    explicit tipo_teclas_globales(xcb_connection_t *conexion) : conexion(conexion)
    {
        qGuiApp->installNativeEventFilter(this);
    }
    ~tipo_teclas_globales() override
    {
        // The application may already be gone when the holder is reset, and then there is no
        // filter list to leave.
        if (qGuiApp)
            qGuiApp->removeNativeEventFilter(this);
    }

    bool Registrar(const tipo_atajo &atajo, int numero);
    void Quitar(int numero);
    bool Registrada(int numero) const { return registros.contains(numero); }
    bool nativeEventFilter(const QByteArray &tipo, void *mensaje, qintptr *resultado) override;

private:
    std::vector<tipo_captura> Capturas(const tipo_atajo &atajo);
    tipo_mascaras Leer_Mascaras(xcb_key_symbols_t *simbolos) const;
    std::vector<std::uint16_t> Variantes_con_Bloqueos() const;
    void Soltar(const std::vector<tipo_captura> &capturas) const;

    xcb_connection_t *conexion;
    tipo_mascaras mascaras;
    std::map<int, tipo_registro> registros;
};

// La conexión X de la aplicación; nula sin X11.
xcb_connection_t *Conexion_X()
{
    auto *aplicacion = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!aplicacion) {
        qCWarning(log_plataforma, "teclas globales: el programa no tiene interfaz gráfica");
        return nullptr;
    }
    // The X11 native interface exists only on the xcb platform; under Wayland or another backend
    // it is null, and global keys stay off.
    auto *x11 = aplicacion->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection()) {
        qCWarning(log_plataforma,
                  "teclas globales: la sesión no es X11 (plataforma %s); la tecla de alerta no funcionará",
                  qPrintable(QGuiApplication::platformName()));
        return nullptr;
    }
    return x11->connection();
}

std::unique_ptr<tipo_teclas_globales> &Teclas_Globales()
{
    static std::unique_ptr<tipo_teclas_globales> teclas;
    return teclas;
}

// Creates the singleton on demand. Without an X connection it stays null, and the next call tries
// again.
tipo_teclas_globales *Teclas_Globales_Creadas()
{
    std::unique_ptr<tipo_teclas_globales> &teclas = Teclas_Globales();
    if (!teclas) {
        if (xcb_connection_t *conexion = Conexion_X()) {
            teclas = std::make_unique<tipo_teclas_globales>(conexion);
            // El filtro se va con la aplicación, antes de que se cierre su conexión X.
            QObject::connect(qGuiApp, &QObject::destroyed, [] { Teclas_Globales().reset(); });
        }
    }
    return teclas.get();
}

struct tipo_liberar_simbolos {
    void operator()(xcb_key_symbols_t *simbolos) const { xcb_key_symbols_free(simbolos); }
};

tipo_mascaras tipo_teclas_globales::Leer_Mascaras(xcb_key_symbols_t *simbolos) const
{
    tipo_mascaras leidas;
    std::unique_ptr<xcb_get_modifier_mapping_reply_t, decltype(&free)> mapa(
        xcb_get_modifier_mapping_reply(conexion, xcb_get_modifier_mapping(conexion), nullptr), &free);
    if (!mapa)
        return leidas;
    const xcb_keycode_t *codigos = xcb_get_modifier_mapping_keycodes(mapa.get());
    const int por_modificador = mapa->keycodes_per_modifier;
    bool alt_visto = false, num_visto = false;
    // The map has eight rows (Shift, Lock, Control, Mod1 to Mod5), each with keycodes_per_modifier
    // keycodes; 0 marks an unused slot. The row number is the bit of the mask: Alt_L in row 3
    // gives 1 << 3, which is Mod1. Only the unshifted symbol (column 0) is looked at, and the
    // first Alt or Num Lock key found wins.
    for (int modificador = 0; modificador < 8; ++modificador) {
        for (int i = 0; i < por_modificador; ++i) {
            const xcb_keycode_t codigo = codigos[modificador * por_modificador + i];
            if (codigo == 0)
                continue;
            const xcb_keysym_t simbolo = xcb_key_symbols_get_keysym(simbolos, codigo, 0);
            const auto mascara = static_cast<std::uint16_t>(1u << modificador);
            if (!alt_visto && (simbolo == XK_Alt_L || simbolo == XK_Alt_R)) {
                leidas.alt = mascara;
                alt_visto = true;
            }
            if (!num_visto && simbolo == XK_Num_Lock) {
                leidas.bloq_num = mascara;
                num_visto = true;
            }
        }
    }
    return leidas;
}

// La combinación debe llegar también con Bloq Num o Bloq Mayús activos.
std::vector<std::uint16_t> tipo_teclas_globales::Variantes_con_Bloqueos() const
{
    const std::uint16_t num = mascaras.bloq_num, mayus = XCB_MOD_MASK_LOCK;
    // With Num Lock on Mod2 (0x10) and Caps Lock (0x02), the variants are 0, 0x10, 0x02 and 0x12.
    return {0, num, mayus, static_cast<std::uint16_t>(num | mayus)};
}

void tipo_teclas_globales::Soltar(const std::vector<tipo_captura> &capturas) const
{
    for (const tipo_captura &captura : capturas) {
        for (const std::uint16_t bloqueos : Variantes_con_Bloqueos())
            xcb_ungrab_key(conexion, captura.codigo, captura.raiz, captura.modificadores | bloqueos);
    }
    // xcb only buffers the ungrab requests, and nothing here waits for a reply, so the flush is
    // what actually sends them.
    xcb_flush(conexion);
}

std::vector<tipo_captura> tipo_teclas_globales::Capturas(const tipo_atajo &atajo)
{
    std::unique_ptr<xcb_key_symbols_t, tipo_liberar_simbolos> simbolos(xcb_key_symbols_alloc(conexion));
    if (!simbolos)
        return {};
    // Refreshing the masks here also changes what the filter and Variantes_con_Bloqueos use for
    // combinations registered earlier.
    mascaras = Leer_Mascaras(simbolos.get());

    // Una tecla modificadora como tecla ("Alt+Alt"): se pulsa sola, sin su propio modificador,
    // porque el estado de una pulsación es el de antes de ella.
    std::uint16_t modificadores = 0;
    if (atajo.estado.shift && atajo.tecla != _VK_SHIFT)
        modificadores |= XCB_MOD_MASK_SHIFT;
    if (atajo.estado.ctrl && atajo.tecla != _VK_CONTROL)
        modificadores |= XCB_MOD_MASK_CONTROL;
    if (atajo.estado.alt && atajo.tecla != _VK_MENU)
        modificadores |= mascaras.alt;

    std::vector<xcb_keycode_t> codigos;
    // A key may map to several keysyms, and each keysym to several keycodes. The keycode list ends
    // at XCB_NO_SYMBOL, and duplicates are dropped so each keycode is grabbed only once.
    for (const std::uint32_t simbolo : Simbolos_X_de_Tecla(atajo.tecla)) {
        xcb_keycode_t *encontrados = xcb_key_symbols_get_keycode(simbolos.get(), simbolo);
        for (xcb_keycode_t *codigo = encontrados; codigo && *codigo != XCB_NO_SYMBOL; ++codigo) {
            if (std::find(codigos.begin(), codigos.end(), *codigo) == codigos.end())
                codigos.push_back(*codigo);
        }
        free(encontrados);
    }
    std::vector<tipo_captura> capturas;
    // There is one capture per screen root and keycode. With no keycode found, the result is empty
    // and Registrar reports the key as missing.
    for (xcb_screen_iterator_t pantalla = xcb_setup_roots_iterator(xcb_get_setup(conexion)); pantalla.rem;
         xcb_screen_next(&pantalla)) {
        for (const xcb_keycode_t codigo : codigos)
            capturas.push_back({pantalla.data->root, codigo, modificadores});
    }
    return capturas;
}

bool tipo_teclas_globales::Registrar(const tipo_atajo &atajo, int numero)
{
    const auto anterior = registros.find(numero);
    // Registering the same combination again under the same number succeeds without touching the
    // server.
    if (anterior != registros.end() && anterior->second.atajo == atajo)
        return true;
    const std::vector<tipo_captura> capturas = Capturas(atajo);
    if (capturas.empty()) {
        qCWarning(log_plataforma, "teclas globales: el teclado no tiene la tecla %s",
                  qPrintable(Atajo_a_Texto(atajo)));
        return false;
    }
    // A combination already held under another number is refused, comparing grab by grab. The same
    // number may be given a new combination.
    for (const auto &[otro_numero, registro] : registros) {
        for (const tipo_captura &captura : registro.capturas) {
            if (otro_numero != numero &&
                std::find(capturas.begin(), capturas.end(), captura) != capturas.end()) {
                qCWarning(log_plataforma, "teclas globales: %s ya está registrada con el número %d",
                          qPrintable(Atajo_a_Texto(atajo)), otro_numero);
                return false;
            }
        }
    }
    // El número cambia de combinación: la anterior se suelta antes y vuelve si la nueva falla.
    std::optional<tipo_atajo> atajo_anterior;
    if (anterior != registros.end()) {
        atajo_anterior = anterior->second.atajo;
        Quitar(numero);
    }
    std::vector<xcb_void_cookie_t> peticiones;
    for (const tipo_captura &captura : capturas) {
        for (const std::uint16_t bloqueos : Variantes_con_Bloqueos())
            peticiones.push_back(xcb_grab_key_checked(conexion, 0, captura.raiz,
                                                      captura.modificadores | bloqueos, captura.codigo,
                                                      XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    }
    bool ocupada = false;
    for (const xcb_void_cookie_t peticion : peticiones) {
        if (xcb_generic_error_t *error = xcb_request_check(conexion, peticion)) {
            ocupada = true;
            free(error);
        }
    }
    if (ocupada) {
        // Every variant is released, including those that succeeded, so no partial grab is left
        // behind. The old combination can then be registered again because Quitar has already
        // removed its entry.
        Soltar(capturas);
        qCWarning(log_plataforma, "teclas globales: otro programa ya tiene capturada %s",
                  qPrintable(Atajo_a_Texto(atajo)));
        if (atajo_anterior)
            Registrar(*atajo_anterior, numero);
        return false;
    }
    registros[numero] = {atajo, capturas};
    qCInfo(log_plataforma, "teclas globales: %s registrada con el número %d",
           qPrintable(Atajo_a_Texto(atajo)), numero);
    return true;
}

void tipo_teclas_globales::Quitar(int numero)
{
    const auto registro = registros.find(numero);
    if (registro == registros.end())
        return;
    Soltar(registro->second.capturas);
    registros.erase(registro);
}

bool tipo_teclas_globales::nativeEventFilter(const QByteArray &tipo, void *mensaje, qintptr *)
{
    if (tipo != "xcb_generic_event_t")
        return false;
    const auto *evento = static_cast<const xcb_generic_event_t *>(mensaje);
    // The high bit marks events sent by another client; masking it off lets those key events match
    // as well.
    const std::uint8_t clase = evento->response_type & 0x7F;
    if (clase != XCB_KEY_PRESS && clase != XCB_KEY_RELEASE)
        return false;
    const auto *tecla = static_cast<const xcb_key_press_event_t *>(mensaje);
    // Press and release events share a layout. The state field carries pointer-button bits above
    // 0xFF, so only the modifier bits are kept, with the locks removed, before comparing with the
    // registered mask.
    const auto sin_bloqueos =
        static_cast<std::uint16_t>(tecla->state & 0xFF & ~(mascaras.bloq_num | XCB_MOD_MASK_LOCK));
    for (const auto &[numero, registro] : registros) {
        for (const tipo_captura &captura : registro.capturas) {
            if (captura.raiz != tecla->event || captura.codigo != tecla->detail ||
                captura.modificadores != sin_bloqueos)
                continue;
            if (clase == XCB_KEY_PRESS) {
                const tipo_estado_del_shift &estado = registro.atajo.estado;
                const qint64 modificadores =
                    (estado.alt ? 1 : 0) | (estado.ctrl ? 2 : 0) | (estado.shift ? 4 : 0);
                // wParam is the caller's number. lParam holds the key shifted left by 16, ORed
                // with alt 1, ctrl 2 and shift 4; for example, Ctrl+Shift on key 0x70 gives
                // 0x700006.
                Publicar_Mensaje_Aplicacion(_WM_HOTKEY, static_cast<quint64>(numero),
                                            (qint64(registro.atajo.tecla) << 16) | modificadores);
            }
            // Both the press and the release of a grabbed combination are consumed, so Qt does not
            // process them further; only the press posts a message.
            return true;
        }
    }
    return false;
}

} // namespace

bool Interceptar_Tecla(std::uint16_t tecla, tipo_estado_del_shift estado_del_shift, int numero)
{
    // A combination without a key is refused before the singleton is created.
    if (tecla == 0) {
        qCInfo(log_plataforma, "teclas globales: el número %d no tiene tecla y no se registra", numero);
        return false;
    }
    tipo_teclas_globales *teclas = Teclas_Globales_Creadas();
    return teclas && teclas->Registrar({tecla, estado_del_shift}, numero);
}

bool Interceptar_Tecla(const QString &texto_shortcut, int numero)
{
    // The text form is parsed by Texto_a_Atajo and then goes through the same checks as a key
    // code.
    const tipo_atajo atajo = Texto_a_Atajo(texto_shortcut);
    return Interceptar_Tecla(atajo.tecla, atajo.estado, numero);
}

void Desinterceptar_Tecla(int numero)
{
    // Does not create the singleton: when nothing is registered, there is nothing to release.
    if (tipo_teclas_globales *teclas = Teclas_Globales().get())
        teclas->Quitar(numero);
}

bool Tecla_Interceptada(int numero)
{
    const tipo_teclas_globales *teclas = Teclas_Globales().get();
    return teclas && teclas->Registrada(numero);
}

bool Sesion_Wayland()
{
    // Looks only at the session environment, not at the Qt platform in use, so a program running
    // through XWayland inside a Wayland session also gets true.
    return qEnvironmentVariable("XDG_SESSION_TYPE").compare(QLatin1String("wayland"), Qt::CaseInsensitive) ==
               0 ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}
