/*
 * These tests check how shortcut text and key codes are converted. Texto_a_Atajo reads text such
 * as "Alt+Ctrl+P" into a virtual key code plus a shift/alt/ctrl state. Atajo_a_Texto writes that
 * back in the fixed order Shift, Ctrl, Alt. Every named code from 1 to 0xFF must read back from
 * its own name and have X symbols. Qt key codes map to virtual codes differently depending on
 * whether they come from the numeric keypad.
 */
#include "Nombres_Teclas.h"
#include "Qt_en_Pruebas.h"

#include <gtest/gtest.h>

namespace {

// One row of the table: the input text, the key and modifiers expected after parsing, and the text
// written back from that parsed result.
struct caso_atajo {
    const char *texto;
    std::uint16_t tecla;
    tipo_estado_del_shift estado; // shift, alt, ctrl
    const char *texto_canonico;   // como lo escribe Atajo_a_Texto
};

TEST(Nombres_Teclas, TextoDeAtajoATeclaYModificadores)
{
    // Input is case-insensitive and modifiers may come in any order. A modifier can also be the
    // key itself ("Alt+Alt" gives 0x12 with alt set). Any text that names no key, has stray spaces
    // or has a trailing or leading '+' gives key 0 with no modifiers.
    const caso_atajo casos[] = {
        {"Shift+Ctrl+F12", 0x7B, {true, false, true}, "Shift+Ctrl+F12"},
        {"Ctrl+Alt+P", 0x50, {false, true, true}, "Ctrl+Alt+P"},
        {"Alt+Ctrl+P", 0x50, {false, true, true}, "Ctrl+Alt+P"},
        {"Shift+Alt+Ctrl+F5", 0x74, {true, true, true}, "Shift+Ctrl+Alt+F5"},
        {"Alt+Alt", 0x12, {false, true, false}, "Alt+Alt"},
        {"Shift+Shift", 0x10, {true, false, false}, "Shift+Shift"},
        {"F24", 0x87, {}, "F24"},
        {"shift+ctrl+f12", 0x7B, {true, false, true}, "Shift+Ctrl+F12"},
        {"Ctrl+5",
         0x35,
         {false, false, true},
         "Ctrl+5"}, // la cifra de arriba antes que la del teclado numérico
        {"Ctrl+Num +", 0x6B, {false, false, true}, "Ctrl+Num +"},
        {"Ctrl+PgUp", 0x21, {false, false, true}, "Ctrl+PgUp"},
        {"Alt+Space", 0x20, {false, true, false}, "Alt+Space"},
        {"Ctrl+;", 0xBA, {false, false, true}, "Ctrl+;"},
        {"Ctrl+Enter", 0x0D, {false, false, true}, "Ctrl+Enter"},
        // Textos que no nombran ninguna tecla: atajo 0, sin modificadores.
        {"", 0, {}, ""},
        {"Ctrl+", 0, {}, ""},
        {"Shift+Ctrl+", 0, {}, ""},
        {"Ctrl+Alt+Supr", 0, {}, ""},
        {"F25", 0, {}, ""},
        {"Ctrl +F12", 0, {}, ""},
        {" F12", 0, {}, ""},
        {"Ctrl+F12+", 0, {}, ""},
        {"+F12", 0, {}, ""},
        {"\xC3\xB1", 0, {}, ""},
    };
    for (const caso_atajo &caso : casos) {
        const tipo_atajo atajo = Texto_a_Atajo(QString::fromUtf8(caso.texto));
        EXPECT_EQ(atajo.tecla, caso.tecla) << caso.texto;
        EXPECT_TRUE(atajo.estado == caso.estado) << caso.texto;
        // The text is written from the parsed shortcut, not from the input, so rejected inputs
        // also check that a zero shortcut writes as empty text.
        EXPECT_EQ(Atajo_a_Texto(atajo), QString::fromUtf8(caso.texto_canonico)) << caso.texto;
    }
}

TEST(Nombres_Teclas, CadaTeclaConNombreVuelveDeSuNombre)
{
    // Codes without a name are skipped. Keypad digits 0x60–0x69 share names with the top-row
    // digits, so for example 0x65 reads back as 0x35.
    for (int tecla = 1; tecla <= 0xFF; ++tecla) {
        const QString nombre = Nombre_Tecla(static_cast<std::uint16_t>(tecla));
        if (nombre.isEmpty())
            continue;
        const std::uint16_t leida = Texto_a_Atajo(nombre).tecla;
        // Las cifras del teclado numérico se llaman como las de arriba.
        const std::uint16_t esperada = (tecla >= 0x60 && tecla <= 0x69) ? tecla - 0x30 : tecla;
        EXPECT_EQ(leida, esperada) << nombre.toStdString();
        // Every named key must also have a non-empty list of X symbols.
        EXPECT_FALSE(Simbolos_X_de_Tecla(static_cast<std::uint16_t>(tecla)).isEmpty())
            << nombre.toStdString();
    }
    EXPECT_TRUE(Nombre_Tecla(0).isEmpty());
    EXPECT_TRUE(Nombre_Tecla(0xFF).isEmpty());
}

struct caso_tecla_qt {
    int tecla_qt;
    bool teclado_numerico;
    std::uint16_t esperada;
};

TEST(Nombres_Teclas, TeclaDeQtATeclaVirtual)
{
    // The keypad flag separates keys that share a Qt code: Key_5 gives 0x35, or 0x65 from the
    // keypad; Key_Plus gives 0xBB, or 0x6B from the keypad. Key_Exclam maps to 0x31, the key it is
    // typed on. Unknown, Meta and media keys give 0.
    const caso_tecla_qt casos[] = {
        {Qt::Key_F12, false, 0x7B},     {Qt::Key_A, false, 0x41},       {Qt::Key_Alt, false, 0x12},
        {Qt::Key_Control, false, 0x11}, {Qt::Key_Shift, false, 0x10},   {Qt::Key_5, false, 0x35},
        {Qt::Key_5, true, 0x65},        {Qt::Key_Plus, true, 0x6B},     {Qt::Key_Plus, false, 0xBB},
        {Qt::Key_Minus, false, 0xBD},   {Qt::Key_Minus, true, 0x6D},    {Qt::Key_Enter, true, 0x0D},
        {Qt::Key_Exclam, false, 0x31},  {Qt::Key_Asterisk, true, 0x6A}, {Qt::Key_Asterisk, false, 0x38},
        {Qt::Key_Backtab, false, 0x09}, {Qt::Key_Period, true, 0x6E},   {Qt::Key_unknown, false, 0},
        {Qt::Key_Meta, false, 0},       {Qt::Key_VolumeUp, false, 0},
    };
    for (const caso_tecla_qt &caso : casos)
        EXPECT_EQ(Tecla_Virtual_de_Qt(caso.tecla_qt, caso.teclado_numerico), caso.esperada)
            << std::hex << caso.tecla_qt << " numérico " << caso.teclado_numerico;
}

} // namespace
