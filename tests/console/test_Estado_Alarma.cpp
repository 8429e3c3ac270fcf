// El estado de la alarma a partir de sus entradas: cada motivo de "no armada" por separado,
// el caso de la tecla con la pantalla de datos abierta, Wayland, la red desconocida, varios
// motivos a la vez y qué motivos merecen una notificación.
#include "Estado_Alarma.h"
#include "Qt_en_Pruebas.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Todo en orden: armada.
tipo_entradas_estado_alarma Armada()
{
    // Baseline inputs under which the alarm is armed with no reasons at all: complete data,
    // captured key, one receiving mobile, no damaged ones, a writable database, a connected
    // network, a ready printer and both server addresses answering. Every case starts from a fresh
    // copy and changes only what it tests.
    tipo_entradas_estado_alarma e;
    e.datos_completos = true;
    e.pantalla_de_datos_visible = false;
    e.tecla = tipo_tecla_estado::Capturada;
    e.moviles_que_reciben = 1;
    e.moviles_danados = 0;
    e.base_datos_escribe = true;
    e.red = tipo_red_estado::Conectada;
    e.hay_impresora = true;
    e.impresora_lista = true;
    e.servidores.nombres = {QStringLiteral("servidor1.orvalis.es"), QStringLiteral("servidor2.orvalis.es")};
    e.servidores.direcciones = {tipo_direccion_estado::Responde, tipo_direccion_estado::Responde};
    e.moviles_pendientes_de_aceptar = 0;
    return e;
}

// One case: the name shown by SCOPED_TRACE, the change applied to the baseline inputs, and the
// exact reason texts expected, in the order the evaluation must produce them.
struct tipo_caso {
    const char *nombre;
    std::function<void(tipo_entradas_estado_alarma &)> cambio;
    // QStringList equality is order-sensitive, so each list also fixes the order of the reasons.
    QStringList motivos; // vacía: armada; "aviso: " delante, un aviso que la deja armada
};

// Flattens the evaluated reasons into the same form as the expected lists, adding "aviso: " before
// each warning; it also fails the test, naming the reason, when any reason has an empty remedy.
QStringList Textos(const tipo_estado_alarma &estado)
{
    QStringList textos;
    for (const tipo_motivo_estado &motivo : estado.motivos) {
        EXPECT_FALSE(motivo.remedio.isEmpty()) << motivo.texto.toStdString();
        textos << (motivo.aviso ? QStringLiteral("aviso: ") : QString()) + motivo.texto;
    }
    return textos;
}

// Gives the expected `armada` value: true when every expected reason is a warning, and also for an
// empty list. For example {"aviso: la impresora del cajón no está disponible"} gives true, {"el
// servidor de alertas no responde"} gives false.
bool Solo_Avisos(const QStringList &motivos)
{
    for (const QString &motivo : motivos)
        if (!motivo.startsWith(QStringLiteral("aviso: ")))
            return false;
    return true;
}

TEST(Estado_Alarma, CadaMotivoPorSeparado)
{
    // Where several reasons appear, the list fixes their order: damaged mobiles before no
    // receiving mobile, the server before the network, and blocking reasons before warnings.
    const tipo_caso casos[] = {
        {"todo en orden", [](auto &) {}, {}},
        {"datos incompletos",
         [](auto &e) { e.datos_completos = false; },
         {QStringLiteral("faltan datos del registro o del cliente")}},
        {"pantalla de datos abierta",
         [](auto &e) { e.pantalla_de_datos_visible = true; },
         {QStringLiteral("la pantalla de configuración está abierta")}},
        {"tecla de otro programa",
         [](auto &e) { e.tecla = tipo_tecla_estado::No_Capturada; },
         {QStringLiteral("otro programa tiene la tecla de alerta")}},
        // La pantalla de datos suelta la tecla a propósito: ese motivo basta.
        {"tecla suelta con la pantalla abierta",
         [](auto &e) {
             // Both the open screen and the uncaptured key are set, yet only the screen reason is
             // expected: the key reason is suppressed while the screen is open.
             e.pantalla_de_datos_visible = true;
             e.tecla = tipo_tecla_estado::No_Capturada;
         },
         {QStringLiteral("la pantalla de configuración está abierta")}},
        {"Wayland con atajo de GNOME: armada", [](auto &e) { e.tecla = tipo_tecla_estado::Wayland; }, {}},
        {"Wayland en GNOME sin atajo",
         [](auto &e) { e.tecla = tipo_tecla_estado::Wayland_Sin_Atajo; },
         {QStringLiteral("ningún atajo del escritorio lanza la alerta")}},
        {"Wayland sin atajo con la pantalla abierta",
         [](auto &e) {
             // As with the captured key, the missing desktop shortcut is not reported while the
             // configuration screen is open.
             e.tecla = tipo_tecla_estado::Wayland_Sin_Atajo;
             e.pantalla_de_datos_visible = true;
         },
         {QStringLiteral("la pantalla de configuración está abierta")}},
        // En otro escritorio los atajos no se pueden leer: la alerta puede llegar.
        {"Wayland en otro escritorio",
         [](auto &e) { e.tecla = tipo_tecla_estado::Wayland_Sin_Comprobar; },
         {QStringLiteral("aviso: el atajo de la tecla de alerta no se puede comprobar en este escritorio")}},
        {"ningún móvil",
         [](auto &e) { e.moviles_que_reciben = 0; },
         {QStringLiteral("ningún móvil recibirá la alerta")}},
        {"un móvil dañado junto a uno bueno",
         [](auto &e) { e.moviles_danados = 1; },
         {QStringLiteral("hay móviles dañados en la lista")}},
        {"todos los móviles dañados",
         [](auto &e) {
             // With no receiving mobile and two damaged ones, both blocking reasons are expected,
             // the damaged one first.
             e.moviles_que_reciben = 0;
             e.moviles_danados = 2;
         },
         {QStringLiteral("hay móviles dañados en la lista"),
          QStringLiteral("ningún móvil recibirá la alerta")}},
        {"base de datos",
         [](auto &e) { e.base_datos_escribe = false; },
         {QStringLiteral("la base de datos no guarda")}},
        {"las dos direcciones del servidor fallan",
         [](auto &e) {
             // When both addresses fail, a single blocking server reason is expected and no
             // warning names either address.
             e.servidores.direcciones = {tipo_direccion_estado::No_Responde,
                                         tipo_direccion_estado::No_Responde};
         },
         {QStringLiteral("el servidor de alertas no responde")}},
        {"sin red",
         [](auto &e) {
             // Network down and both addresses failing: the server reason comes first and the
             // network reason second, both blocking.
             e.red = tipo_red_estado::Desconectada;
             e.servidores.direcciones = {tipo_direccion_estado::No_Responde,
                                         tipo_direccion_estado::No_Responde};
         },
         {QStringLiteral("el servidor de alertas no responde"), QStringLiteral("el equipo no tiene red")}},
        {"red desconocida: armada", [](auto &e) { e.red = tipo_red_estado::Desconocida; }, {}},
        // El cajón no abre, pero la alerta llega: armada con un aviso.
        {"impresora no lista",
         [](auto &e) { e.impresora_lista = false; },
         {QStringLiteral("aviso: la impresora del cajón no está disponible")}},
        // Los datos de antes de la copia están: la alerta llega a la lista restaurada.
        {"base de datos restaurada de una copia",
         [](auto &e) { e.copia_restaurada = QStringLiteral("05/03/2026 09:00"); },
         {QStringLiteral("aviso: base de datos restaurada de la copia del 05/03/2026 09:00")}},
        {"sin impresora configurada: armada",
         [](auto &e) {
             // With no printer configured, a printer that is not ready produces neither a reason
             // nor a warning.
             e.hay_impresora = false;
             e.impresora_lista = false;
         },
         {}},
        // Ningún móvil recibió la última alerta: llegaría igual a los que la acepten.
        {"última alerta sin avisar",
         [](auto &e) { e.ultima_alerta_sin_avisar = true; },
         {QStringLiteral("aviso: ningún móvil recibió la última alerta")}},
        {"varios a la vez",
         [](auto &e) {
             // Two blocking reasons and one warning together: the alarm is not armed, and the
             // warning still appears after the blocking ones.
             e.servidores.direcciones = {tipo_direccion_estado::No_Responde,
                                         tipo_direccion_estado::No_Responde};
             e.red = tipo_red_estado::Desconectada;
             e.impresora_lista = false;
         },
         {QStringLiteral("el servidor de alertas no responde"), QStringLiteral("el equipo no tiene red"),
          QStringLiteral("aviso: la impresora del cajón no está disponible")}},
        // El servidor cuenta como alcanzado solo con una respuesta válida y aceptada.
        {"al arrancar, el servidor aún sin comprobar: aviso",
         [](auto &e) { e.servidores.direcciones = {}; },
         {QStringLiteral("aviso: aún no se ha comprobado el servidor de alertas")}},
        {"la primera dirección falla y la segunda responde: aviso con su nombre",
         [](auto &e) { e.servidores.direcciones[0] = tipo_direccion_estado::No_Responde; },
         {QStringLiteral("aviso: el servidor de alertas servidor1.orvalis.es no responde")}},
        {"la segunda dirección falla y la primera responde: aviso con su nombre",
         [](auto &e) { e.servidores.direcciones[1] = tipo_direccion_estado::No_Responde; },
         {QStringLiteral("aviso: el servidor de alertas servidor2.orvalis.es no responde")}},
        {"una falla y la otra aún sin comprobar: armada",
         [](auto &e) {
             // One failing address with the other still unchecked gives no reason and no warning:
             // the alarm stays plainly armed.
             e.servidores.direcciones = {tipo_direccion_estado::No_Responde,
                                         tipo_direccion_estado::Sin_Comprobar};
         },
         {}},
        {"alerta rechazada por su fecha (3205): no alcanzado, poner el reloj en hora",
         [](auto &e) { e.servidores.fecha_rechazada = true; },
         {QStringLiteral("el servidor de alertas rechaza la fecha y hora de este equipo")}},
        // Una red de tienda sin salida por defecto que sí llega al servicio.
        {"el sistema dice sin red pero el servicio responde: armada",
         [](auto &e) { e.red = tipo_red_estado::Desconectada; },
         {}},
        {"el sistema dice sin red y el servicio aún sin comprobar",
         [](auto &e) {
             // Unlike the case just above, where an answering server drops the network reason, a
             // server not yet checked keeps the network reason blocking and adds the pending-check
             // warning.
             e.red = tipo_red_estado::Desconectada;
             e.servidores.direcciones = {};
         },
         {QStringLiteral("el equipo no tiene red"),
          QStringLiteral("aviso: aún no se ha comprobado el servidor de alertas")}},
        {"móviles que aún no han aceptado: aviso",
         [](auto &e) { e.moviles_pendientes_de_aceptar = 2; },
         {QStringLiteral("aviso: hay móviles que aún no han aceptado las alertas de este equipo")}},
        {"solo móviles que aún no han aceptado: ninguno recibe",
         [](auto &e) {
             // Pending acceptances do not count as receivers: zero receivers still blocks, and the
             // pending warning is added after it.
             e.moviles_que_reciben = 0;
             e.moviles_pendientes_de_aceptar = 1;
         },
         {QStringLiteral("ningún móvil recibirá la alerta"),
          QStringLiteral("aviso: hay móviles que aún no han aceptado las alertas de este equipo")}},
    };
    for (const tipo_caso &caso : casos) {
        SCOPED_TRACE(caso.nombre);
        tipo_entradas_estado_alarma entradas = Armada();
        caso.cambio(entradas);
        const tipo_estado_alarma estado = Evaluar_Estado_Alarma(entradas);
        // The alarm must be armed exactly when every expected reason is a warning.
        EXPECT_EQ(estado.armada, Solo_Avisos(caso.motivos));
        // Con_Avisos must be true only for an armed alarm that still has at least one (warning)
        // reason.
        EXPECT_EQ(estado.Con_Avisos(), estado.armada && !caso.motivos.isEmpty());
        EXPECT_EQ(Textos(estado), caso.motivos);
        // The name must be one of three: "varios a la vez", for instance, is not armed and gives
        // "Alarma no armada"; the printer case alone gives "Alarma armada con avisos".
        QString esperado = QStringLiteral("Alarma ") + Nombre_Estado_Alarma(estado);
        EXPECT_EQ(esperado, !estado.armada        ? QStringLiteral("Alarma no armada")
                            : estado.Con_Avisos() ? QStringLiteral("Alarma armada con avisos")
                                                  : QStringLiteral("Alarma armada"));
        // The full text is the name followed by each reason on its own "\n- " line, warnings with
        // their prefix, e.g. "Alarma armada con avisos\n- aviso: la impresora del cajón no está
        // disponible".
        for (const QString &motivo : caso.motivos)
            esperado += QStringLiteral("\n- ") + motivo;
        EXPECT_EQ(Texto_Estado_Alarma(estado), esperado);
    }
}

// Motivos_Nuevos compares a previous state with the current one; the states are built by toggling
// the screen and the printer in sequence so that each step changes one input.
TEST(Estado_Alarma, SoloLosMotivosNuevosSeNotifican)
{
    tipo_entradas_estado_alarma entradas = Armada();
    const tipo_estado_alarma armada = Evaluar_Estado_Alarma(entradas);
    entradas.pantalla_de_datos_visible = true;
    const tipo_estado_alarma pantalla = Evaluar_Estado_Alarma(entradas);
    entradas.impresora_lista = false;
    const tipo_estado_alarma pantalla_e_impresora = Evaluar_Estado_Alarma(entradas);
    entradas.pantalla_de_datos_visible = false;
    const tipo_estado_alarma impresora = Evaluar_Estado_Alarma(entradas);

    // Quien abre la pantalla de datos la tiene delante: no hay notificación.
    EXPECT_TRUE(Motivos_Nuevos(&armada, pantalla).isEmpty());
    // A null previous state stands for the first evaluation after start; the open screen alone is
    // not notified even then.
    EXPECT_TRUE(Motivos_Nuevos(nullptr, pantalla).isEmpty());
    // La impresora que falla mientras la pantalla está abierta sí se notifica, una vez.
    ASSERT_EQ(Motivos_Nuevos(&pantalla, pantalla_e_impresora).size(), 1);
    // The returned reason carries the bare text, without the "aviso: " prefix that Textos adds.
    EXPECT_EQ(Motivos_Nuevos(&pantalla, pantalla_e_impresora).first().texto,
              QStringLiteral("la impresora del cajón no está disponible"));
    // The printer reason was already present, and the screen closing removes a reason rather than
    // adding one, so nothing is new.
    EXPECT_TRUE(Motivos_Nuevos(&pantalla_e_impresora, impresora).isEmpty());
    // El primer estado del arranque, sin armar, se notifica entero.
    EXPECT_EQ(Motivos_Nuevos(nullptr, impresora).size(), 1);
    // Going back to armed only removes reasons, so nothing is notified.
    EXPECT_TRUE(Motivos_Nuevos(&impresora, armada).isEmpty());
    // Ningún globo dice en el mostrador que la alerta no llegó a nadie.
    entradas = Armada();
    entradas.ultima_alerta_sin_avisar = true;
    EXPECT_TRUE(Motivos_Nuevos(&armada, Evaluar_Estado_Alarma(entradas)).isEmpty());
}

} // namespace
