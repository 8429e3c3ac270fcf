/*
 * Keeps one table, built on first use and sorted by code, that ties each virtual key code to its
 * name, its X11 keysyms and the Qt keys that produce it. Name lookup, reading shortcut text,
 * Qt-key translation and keysym lookup all walk that same table, so a code missing from it has no
 * name, cannot be read from text and yields no keysyms. Shortcut text is written as Shift+, Ctrl+,
 * Alt+ and the key name, and read back by stripping those prefixes in any order.
 */
#include "Nombres_Teclas.h"

#include <X11/keysym.h>

#include <algorithm>
#include <vector>

namespace {

// One row of the table; no two rows share a code, so the code serves both as sort key and lookup
// key.
struct tipo_tecla {
    std::uint16_t tecla;
    QString nombre;
    // Every keysym that counts as this key: Enter has both Return and KP_Enter, and keypad digits
    // have their digit keysym and their Num Lock off keysym.
    QList<std::uint32_t> simbolos_x;
    QList<int> teclas_qt; // la primera es la propia; las demás, los mismos códigos con Shift (teclado US)
    // Marks keypad rows, which Tecla_Virtual_de_Qt prefers when the Qt event carries the keypad
    // modifier.
    bool teclado_numerico = false;
};

std::vector<tipo_tecla> Crear_Tabla()
{
    std::vector<tipo_tecla> tabla = {
        {0x08, QStringLiteral("BkSp"), {XK_BackSpace}, {Qt::Key_Backspace}},
        {0x09, QStringLiteral("Tab"), {XK_Tab}, {Qt::Key_Tab, Qt::Key_Backtab}},
        {0x0D, QStringLiteral("Enter"), {XK_Return, XK_KP_Enter}, {Qt::Key_Return, Qt::Key_Enter}},
        {_VK_SHIFT, QStringLiteral("Shift"), {XK_Shift_L, XK_Shift_R}, {Qt::Key_Shift}},
        {_VK_CONTROL, QStringLiteral("Ctrl"), {XK_Control_L, XK_Control_R}, {Qt::Key_Control}},
        {_VK_MENU, QStringLiteral("Alt"), {XK_Alt_L, XK_Alt_R}, {Qt::Key_Alt, Qt::Key_AltGr}},
        {0x13, QStringLiteral("Pause"), {XK_Pause}, {Qt::Key_Pause}},
        {0x14, QStringLiteral("Caps Lock"), {XK_Caps_Lock}, {Qt::Key_CapsLock}},
        {0x1B, QStringLiteral("Esc"), {XK_Escape}, {Qt::Key_Escape}},
        {0x20, QStringLiteral("Space"), {XK_space}, {Qt::Key_Space}},
        {0x21, QStringLiteral("PgUp"), {XK_Prior}, {Qt::Key_PageUp}},
        {0x22, QStringLiteral("PgDn"), {XK_Next}, {Qt::Key_PageDown}},
        {0x23, QStringLiteral("End"), {XK_End}, {Qt::Key_End}},
        {0x24, QStringLiteral("Home"), {XK_Home}, {Qt::Key_Home}},
        {0x25, QStringLiteral("Left"), {XK_Left}, {Qt::Key_Left}},
        {0x26, QStringLiteral("Up"), {XK_Up}, {Qt::Key_Up}},
        {0x27, QStringLiteral("Right"), {XK_Right}, {Qt::Key_Right}},
        {0x28, QStringLiteral("Down"), {XK_Down}, {Qt::Key_Down}},
        {0x2C, QStringLiteral("Print Screen"), {XK_Print}, {Qt::Key_Print}},
        {0x2D, QStringLiteral("Ins"), {XK_Insert}, {Qt::Key_Insert}},
        {0x2E, QStringLiteral("Del"), {XK_Delete}, {Qt::Key_Delete}},
        {0x5B, QStringLiteral("Left Windows"), {XK_Super_L}, {Qt::Key_Super_L}},
        {0x5C, QStringLiteral("Right Windows"), {XK_Super_R}, {Qt::Key_Super_R}},
        {0x5D, QStringLiteral("Application"), {XK_Menu}, {Qt::Key_Menu}},
        {0x6A, QStringLiteral("Num *"), {XK_KP_Multiply}, {Qt::Key_Asterisk}, true},
        {0x6B, QStringLiteral("Num +"), {XK_KP_Add}, {Qt::Key_Plus}, true},
        {0x6D, QStringLiteral("Num -"), {XK_KP_Subtract}, {Qt::Key_Minus}, true},
        {0x6E,
         QStringLiteral("Num Del"),
         {XK_KP_Decimal, XK_KP_Delete},
         {Qt::Key_Period, Qt::Key_Comma},
         true},
        {0x6F, QStringLiteral("Num /"), {XK_KP_Divide}, {Qt::Key_Slash}, true},
        {0x90, QStringLiteral("Num Lock"), {XK_Num_Lock}, {Qt::Key_NumLock}},
        {0x91, QStringLiteral("Scroll Lock"), {XK_Scroll_Lock}, {Qt::Key_ScrollLock}},
        {0xBA, QStringLiteral(";"), {XK_semicolon}, {Qt::Key_Semicolon, Qt::Key_Colon}},
        {0xBB, QStringLiteral("="), {XK_equal}, {Qt::Key_Equal, Qt::Key_Plus}},
        {0xBC, QStringLiteral(","), {XK_comma}, {Qt::Key_Comma, Qt::Key_Less}},
        {0xBD, QStringLiteral("-"), {XK_minus}, {Qt::Key_Minus, Qt::Key_Underscore}},
        {0xBE, QStringLiteral("."), {XK_period}, {Qt::Key_Period, Qt::Key_Greater}},
        {0xBF, QStringLiteral("/"), {XK_slash}, {Qt::Key_Slash, Qt::Key_Question}},
        {0xC0, QStringLiteral("`"), {XK_grave}, {Qt::Key_QuoteLeft, Qt::Key_AsciiTilde}},
        {0xDB, QStringLiteral("["), {XK_bracketleft}, {Qt::Key_BracketLeft, Qt::Key_BraceLeft}},
        {0xDC, QStringLiteral("\\"), {XK_backslash}, {Qt::Key_Backslash, Qt::Key_Bar}},
        {0xDD, QStringLiteral("]"), {XK_bracketright}, {Qt::Key_BracketRight, Qt::Key_BraceRight}},
        {0xDE, QStringLiteral("'"), {XK_apostrophe}, {Qt::Key_Apostrophe, Qt::Key_QuoteDbl}},
    };
    // Las cifras de arriba con los signos que dan con Shift en un teclado US.
    const int con_shift[10] = {Qt::Key_ParenRight, Qt::Key_Exclam,   Qt::Key_At,          Qt::Key_NumberSign,
                               Qt::Key_Dollar,     Qt::Key_Percent,  Qt::Key_AsciiCircum, Qt::Key_Ampersand,
                               Qt::Key_Asterisk,   Qt::Key_ParenLeft};
    // The keysym each keypad digit produces with Num Lock off, indexed by digit: 0 gives KP_Insert
    // and 5 gives KP_Begin.
    const std::uint32_t numerico_sin_bloq_num[10] = {XK_KP_Insert, XK_KP_End,   XK_KP_Down,  XK_KP_Next,
                                                     XK_KP_Left,   XK_KP_Begin, XK_KP_Right, XK_KP_Home,
                                                     XK_KP_Up,     XK_KP_Prior};
    for (int i = 0; i < 10; ++i) {
        // Top-row digits: for i = 7 this gives code 0x37, name "7", keysym XK_7 and Qt keys Key_7
        // and Key_Ampersand.
        tabla.push_back({static_cast<std::uint16_t>(0x30 + i),
                         QString(QChar(u'0' + i)),
                         {static_cast<std::uint32_t>(XK_0 + i)},
                         {Qt::Key_0 + i, con_shift[i]}});
        // Keypad digits reuse the top-row names but take codes 0x60 + i and list only Key_0 + i,
        // so a Qt digit with the keypad modifier lands here.
        tabla.push_back({static_cast<std::uint16_t>(0x60 + i),
                         QString(QChar(u'0' + i)),
                         {static_cast<std::uint32_t>(XK_KP_0 + i), numerico_sin_bloq_num[i]},
                         {Qt::Key_0 + i},
                         true});
    }
    // Letters depend on consecutive codes in all three systems; the keysym is the lowercase one,
    // XK_a + i.
    for (int i = 0; i < 26; ++i)
        tabla.push_back({static_cast<std::uint16_t>(0x41 + i),
                         QString(QChar(u'A' + i)),
                         {static_cast<std::uint32_t>(XK_a + i)},
                         {Qt::Key_A + i}});
    // F1 to F24 take codes 0x70 to 0x87, again by adding i to the first code of each system.
    for (int i = 0; i < 24; ++i)
        tabla.push_back({static_cast<std::uint16_t>(0x70 + i),
                         QStringLiteral("F%1").arg(i + 1),
                         {static_cast<std::uint32_t>(XK_F1 + i)},
                         {Qt::Key_F1 + i}});
    // En orden de código: al leer un nombre repetido ("5" arriba y en el teclado numérico)
    // vale el código menor.
    std::sort(tabla.begin(), tabla.end(),
              [](const tipo_tecla &a, const tipo_tecla &b) { return a.tecla < b.tecla; });
    return tabla;
}

// Built once, on the first call, and never changed afterwards, so pointers into it stay valid for
// the life of the program.
const std::vector<tipo_tecla> &Tabla()
{
    static const std::vector<tipo_tecla> tabla = Crear_Tabla();
    return tabla;
}

// Linear search over the table; null for any code not in it, including 0.
const tipo_tecla *Buscar(std::uint16_t tecla)
{
    for (const tipo_tecla &entrada : Tabla()) {
        if (entrada.tecla == tecla)
            return &entrada;
    }
    return nullptr;
}

// Quita `prefijo` del principio de `texto` si está, sin distinguir mayúsculas.
bool Quitar_Prefijo(QString &texto, QLatin1String prefijo)
{
    // Returns whether the prefix was present, so the caller can loop until no modifier prefix
    // remains.
    if (!texto.startsWith(prefijo, Qt::CaseInsensitive))
        return false;
    texto.remove(0, prefijo.size());
    return true;
}

} // namespace

QString Nombre_Tecla(std::uint16_t tecla)
{
    const tipo_tecla *entrada = Buscar(tecla);
    return entrada ? entrada->nombre : QString();
}

// A code with no name yields empty text even when modifiers are set, so tecla 0 and unknown codes
// never produce a bare "Shift+".
QString Atajo_a_Texto(const tipo_atajo &atajo)
{
    const QString nombre = Nombre_Tecla(atajo.tecla);
    if (nombre.isEmpty())
        return {};
    QString texto;
    if (atajo.estado.shift)
        texto += QLatin1String("Shift+");
    if (atajo.estado.ctrl)
        texto += QLatin1String("Ctrl+");
    if (atajo.estado.alt)
        texto += QLatin1String("Alt+");
    return texto + nombre;
}

tipo_atajo Texto_a_Atajo(const QString &texto)
{
    QString resto = texto;
    tipo_atajo atajo;
    // Strips modifier prefixes one at a time in any order; a repeated prefix sets the same flag
    // again, and "Alt+Alt" stops with "Alt" left as the key name.
    for (;;) {
        if (Quitar_Prefijo(resto, QLatin1String("Shift+")))
            atajo.estado.shift = true;
        else if (Quitar_Prefijo(resto, QLatin1String("Ctrl+")))
            atajo.estado.ctrl = true;
        else if (Quitar_Prefijo(resto, QLatin1String("Alt+")))
            atajo.estado.alt = true;
        else
            break;
    }
    // The table is sorted by code, so a name that two rows share resolves to the lower code: "5"
    // gives 0x35, not the keypad 0x65.
    for (const tipo_tecla &entrada : Tabla()) {
        if (resto.compare(entrada.nombre, Qt::CaseInsensitive) == 0) {
            atajo.tecla = entrada.tecla;
            return atajo;
        }
    }
    // An unknown name also discards the modifiers already read, so "Ctrl+Foo" gives the empty
    // shortcut.
    return {};
}

std::uint16_t Tecla_Virtual_de_Qt(int tecla_qt, bool teclado_numerico)
{
    // Primero las teclas de su mismo teclado (numérico o principal), después cualquiera.
    for (const bool exigir_teclado : {true, false}) {
        // Within a pass the lower code wins; Key_Asterisk without the keypad modifier gives 0x38
        // (Shift+8 on a US board), and with it gives 0x6A.
        for (const tipo_tecla &entrada : Tabla()) {
            if (exigir_teclado && entrada.teclado_numerico != teclado_numerico)
                continue;
            // The second pass covers keys that only one keyboard lists: Key_Enter with the keypad
            // modifier still reaches 0x0D, whose row is not marked keypad.
            if (entrada.teclas_qt.contains(tecla_qt))
                return entrada.tecla;
        }
    }
    return 0;
}

QList<std::uint32_t> Simbolos_X_de_Tecla(std::uint16_t tecla)
{
    const tipo_tecla *entrada = Buscar(tecla);
    // Returns the row's list by value; the list is empty for codes not in the table.
    return entrada ? entrada->simbolos_x : QList<std::uint32_t>();
}
