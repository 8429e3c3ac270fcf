// Histórico de alertas sobre una base real: textos de estado, momentos con el formato de la
// configuración (el de la alerta en la hora local de una tienda en España, los del servidor en
// UTC), tiempo de entrega, "?" cuando no se puede calcular y el refresco.
#include "Logica_Historico_de_Alertas.h"

#include "Base_de_Pruebas.h"
#include "NXA_Alerta_PC_Servidor_Alerta.h"
#include "Qt_en_Pruebas.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// 16/12/2026 09:05:03 UTC
constexpr std::int64_t _MOMENTO = 1797411903;

// Fixture on a real database with a Spanish locale and the Madrid zone. The format "ddddd tt" is
// set before the logic is created. FormShow loads alertas, and avisos lists the deliveries of the
// selected alert.
class Historico : public tipo_prueba_con_base {
protected:
    void SetUp() override
    {
        tipo_prueba_con_base::SetUp();
        configuracion.formato_fecha_hora = QStringLiteral("ddddd tt");
        logica = std::make_unique<Logica_Historico_de_Alertas>(bd(), alertas, avisos, configuracion, _ESPAÑA,
                                                               _MADRID);
        logica->FormCreate();
    }

    // Inserts an alert and returns the key the insert writes back into alerta. The second moment
    // is cliente_UTC + 3600, yet the summer case expects a two-hour gap between the local and
    // server columns. The local column is therefore computed from the UTC moment and the Madrid
    // zone.
    std::int32_t Alerta(std::int16_t estado, std::int64_t cliente_UTC, std::int64_t servidor_UTC,
                        const QString &nombre = QStringLiteral("Farmacia Núñez"))
    {
        tipo_al_alertas alerta{
            0, nombre, QStringLiteral("C/ Mayor 1"), cliente_UTC, cliente_UTC + 3600, 0, servidor_UTC, estado,
            0, 0};
        EXPECT_TRUE(bd().Insertar_T_AL_Alertas(alerta, true));
        return alerta.id_alerta;
    }
    // Inserts one delivery for id_alerta with owner "Dueño " plus the number. An entrega_UTC of 0
    // means no delivery moment; the grid shows it as empty or as "?", depending on the state.
    std::int32_t Entrega(std::int32_t id_alerta, const QString &movil, std::int16_t estado,
                         std::int64_t entrega_UTC)
    {
        tipo_al_ldalertas ldalerta{0,      id_alerta, QStringLiteral("Dueño ") + movil, movil, entrega_UTC,
                                   estado, 0};
        EXPECT_TRUE(bd().Insertar_T_AL_LDAlertas(ldalerta, true));
        return ldalerta.id_ldalerta;
    }

    const QLocale _ESPAÑA{QLocale::Spanish, QLocale::Spain};
    const QTimeZone _MADRID{QByteArrayLiteral("Europe/Madrid")};
    tipo_configuracion_alarma_pc configuracion;
    // Five and six columns with two rows: a header row plus the one empty data row that an empty
    // history leaves.
    tipo_rejilla alertas{5, 2};
    tipo_rejilla avisos{6, 2};
    std::unique_ptr<Logica_Historico_de_Alertas> logica;
};

// "ddddd" gives d/M/yy and "tt" gives H:mm:ss, so _MOMENTO becomes "16/12/26 9:05:03". "t" drops
// the seconds, quoted text is copied as it is, and an empty format gives an empty string.
TEST(Texto_Fecha_Hora, Formatos_De_La_Configuracion_En_UTC)
{
    const QLocale españa(QLocale::Spanish, QLocale::Spain);
    const struct {
        QString formato;
        QString texto;
    } casos[] = {
        {"ddddd tt", "16/12/26 9:05:03"},
        {"ddddd t", "16/12/26 9:05"},
        {"'el' ddddd 'a las' tt", "el 16/12/26 a las 9:05:03"},
        {"\"d'hoy\" tt h", "d'hoy 9:05:03 h"}, // las letras sueltas y las comillas van tal cual
        {"tt", "9:05:03"},
        {"", ""},
    };
    for (const auto &caso : casos)
        EXPECT_EQ(Texto_Fecha_Hora(_MOMENTO, Patron_Fecha_Hora(caso.formato, españa), españa), caso.texto)
            << caso.formato.toStdString();
    // El momento no pasa a la hora local aunque la zona del sistema sea otra.
    EXPECT_EQ(Texto_Fecha_Hora(0, Patron_Fecha_Hora(QStringLiteral("ddddd tt"), españa), españa),
              QStringLiteral("1/1/70 0:00:00"));
}

// La última columna visible llena el área de celdas a cualquier escala de la letra, sin pasarse:
// su ancho se guarda con la letra de diseño y se lee en píxeles.
TEST(Ultima_Columna, Llena_El_Ancho_A_Cualquier_Escala)
{
    // Scale 13/9 is not a whole number, so pixel widths round. The columns together must fit
    // inside the client width and fall short of it by at most ceil(scale) pixels: 2 at scale 1.5.
    for (const double escala : {1.0, 13.0 / 9.0, 1.5, 2.0}) {
        tipo_rejilla rejilla(4, 3);
        rejilla.ScrollBars = ssVertical;
        rejilla.Set_Escala(escala);
        // Width -1 hides the first column, so only columns 1 and 2 and the adjusted last one take
        // space.
        rejilla.Set_ColWidths(0, -1);
        rejilla.Set_ColWidths(1, 120);
        rejilla.Set_ColWidths(2, 75);
        for (const int ancho : {601, 757, 900}) {
            rejilla.Set_Width(ancho);
            Logica_Historico_de_Alertas::Ajustar_Ultima_Columna(rejilla);
            int ocupado = 0;
            for (int c = 0; c < rejilla.ColCount(); ++c)
                ocupado += rejilla.Extension_Columna(c);
            EXPECT_LE(ocupado, rejilla.Ancho_Cliente()) << escala << " " << ancho;
            EXPECT_GE(ocupado, rejilla.Ancho_Cliente() - int(std::ceil(escala))) << escala << " " << ancho;
        }
    }
}

// With no rows both grids keep one empty data row under their headers, and the fonts and bold
// header differ between them.
TEST_F(Historico, Sin_Alertas_Las_Dos_Rejillas_Tienen_Una_Fila_Vacia)
{
    logica->FormShow();
    EXPECT_EQ(alertas.RowCount(), 2);
    EXPECT_EQ(alertas.Fila(1), QStringList(5, QString()));
    EXPECT_EQ(avisos.RowCount(), 2);
    EXPECT_EQ(avisos.Fila(1), QStringList(6, QString()));
    EXPECT_EQ(alertas.Fila(0),
              (QStringList{"Id_historico", "Momento de la alerta(local)", "Momento de la alerta(servidor)",
                           "Estado", "Nombre y dirección enviados"}));
    EXPECT_EQ(avisos.Fila(0), (QStringList{"Id_ldalerta", "Nombre", "Número", "Estado", "Entregada el",
                                           "Tiempo en entregar"}));
    // Column 0 is the alert key and column 2 the server moment; both are hidden with width -1.
    for (int oculta : {0, 2})
        EXPECT_EQ(alertas.ColWidths(oculta), -1) << oculta;
    EXPECT_EQ(avisos.ColWidths(0), -1);
    EXPECT_EQ(alertas.Font.tamaño, 12);
    EXPECT_EQ(avisos.Font.tamaño, 10);
    EXPECT_TRUE(avisos.FixedFontTitulo().negrita);
    EXPECT_FALSE(alertas.FixedFontTitulo().negrita);
}

TEST_F(Historico, Las_Alertas_Salen_La_Mas_Reciente_Arriba_Con_Su_Estado)
{
    // Client moments at 0, 60, 120 and 180 s after _MOMENTO, with the newest first. The alert
    // renamed by SQL after insertion is left out, so four rows means the header plus three alerts.
    const std::int32_t no_enviada = Alerta(-1, _MOMENTO, _MOMENTO);
    const std::int32_t enviada = Alerta(1, _MOMENTO + 60, _MOMENTO + 62);
    const std::int32_t rara = Alerta(3, _MOMENTO + 120, _MOMENTO + 121);
    const std::int32_t alterada = Alerta(1, _MOMENTO + 180, _MOMENTO + 181);
    ASSERT_TRUE(
        base.SQL(QStringLiteral("UPDATE AL_Alertas SET nombre='Otro' WHERE id_alerta=?"), {alterada}));
    logica->FormShow();
    ASSERT_EQ(alertas.RowCount(), 4);
    // State 3 is unknown, so both the server moment and the state read "Desconocido". State -1
    // leaves the server moment empty and reads "NO enviada".
    EXPECT_EQ(alertas.Fila(1), (QStringList{QString::number(rara), "16/12/26 10:07:03", "Desconocido",
                                            "Desconocido", "Farmacia Núñez - C/ Mayor 1"}));
    EXPECT_EQ(alertas.Fila(2),
              (QStringList{QString::number(enviada), "16/12/26 10:06:03", "16/12/26 9:06:05 UTC", "Enviada",
                           "Farmacia Núñez - C/ Mayor 1"}));
    EXPECT_EQ(alertas.Fila(3), (QStringList{QString::number(no_enviada), "16/12/26 10:05:03", "",
                                            "NO enviada", "Farmacia Núñez - C/ Mayor 1"}));
    EXPECT_EQ(alertas.Row(), 1);
}

// El momento de la alerta es la hora del reloj de la tienda, con el horario de verano y el cambio
// de día; el del servidor sigue en UTC y lo dice.
TEST_F(Historico, El_Momento_De_La_Alerta_Va_En_Hora_Local_Y_El_Del_Servidor_En_UTC)
{
    // Madrid is UTC+1 in winter and UTC+2 in summer. 23:30 UTC on 31/12 is already 0:30 on 1/1
    // locally, and at 1:00 UTC on 29/3 the local clock jumps from 1:59:59 to 3:00:00.
    const struct {
        const char *nombre;
        std::int64_t momento;
        QString local;
        QString servidor;
    } casos[] = {
        {"invierno", _MOMENTO, "16/12/26 10:05:03", "16/12/26 9:05:03 UTC"},
        {"verano", 1782907200, "1/7/26 14:00:00", "1/7/26 12:00:00 UTC"},
        {"otro día en la tienda", 1798759800, "1/1/27 0:30:00", "31/12/26 23:30:00 UTC"},
        {"justo antes del cambio de hora", 1774745999, "29/3/26 1:59:59", "29/3/26 0:59:59 UTC"},
        {"justo después del cambio de hora", 1774746000, "29/3/26 3:00:00", "29/3/26 1:00:00 UTC"},
    };
    for (const auto &caso : casos) {
        // Alerts are deleted each time, so row 1 holds only this case's alert.
        ASSERT_TRUE(bd().Eliminar_T_AL_Alertas(true));
        Alerta(1, caso.momento, caso.momento);
        logica->FormShow();
        EXPECT_EQ(alertas.Cells(_COL_HISTORICO__MOMENTO, 1), caso.local) << caso.nombre;
        EXPECT_EQ(alertas.Cells(_COL_HISTORICO__MOMENTO_SERVIDOR, 1), caso.servidor) << caso.nombre;
    }
}

TEST_F(Historico, Una_Entrega_A_Los_40_Segundos_Muestra_Su_Momento_Y_El_Tiempo)
{
    // The server moment is _MOMENTO, so a delivery at _MOMENTO + 40 gives "40 segundos". The
    // client moment, 5 s earlier, plays no part in the time.
    const std::int32_t id = Alerta(1, _MOMENTO - 5, _MOMENTO);
    Entrega(id, QStringLiteral("600111222"), 99, _MOMENTO + 40);
    Entrega(id, QStringLiteral("600333444"), 2, 0);
    Entrega(id, QStringLiteral("600555666"), -1, 0);
    logica->FormShow();
    ASSERT_EQ(avisos.RowCount(), 4);
    // mid(1) drops the hidden key column. Only the delivered row shows a moment and a time; states
    // 2 and -1 leave both empty.
    EXPECT_EQ(avisos.Fila(1).mid(1), (QStringList{"Dueño 600111222", "600111222", "Avisado",
                                                  "16/12/26 9:05:43 UTC", "40 segundos"}));
    EXPECT_EQ(avisos.Fila(2).mid(1),
              (QStringList{"Dueño 600333444", "600333444", "Intentando avisar", "", ""}));
    EXPECT_EQ(avisos.Fila(3).mid(1),
              (QStringList{"Dueño 600555666", "600555666", "Pendiente de aviso", "", ""}));
}

TEST_F(Historico, Cada_Estado_De_Entrega_Con_Su_Texto)
{
    const struct {
        std::int16_t estado;
        QString texto;
        QString tiempo;
    } casos[] = {
        {-1, "Pendiente de aviso", ""},
        {1, "Avisando", ""},
        {2, "Intentando avisar", ""},
        {50, "App NO instalada", ""},
        {51, "Sin permiso de entrega", ""},
        {52, "Rechazada", ""},
        {53, "Dejó de ayudar", ""},
        {54, "Rechazada timeout", ""},
        {55, "Finalizada en origen", ""},
        {90, "Timeout servidor", ""},
        {99, "Avisado", "1 minuto 15 segundos"},
        {199, "Avisado", "1 hora 1 minuto 1 segundo"},
        {-100, "Desconocido", ""},
        {77, "Desconocido", ""},
    };
    // Every delivery gets a moment: 75 s after the server moment for state 99 and 3661 s for the
    // others. Only "Avisado" rows show it: 75 s reads "1 minuto 15 segundos" and 3661 s "1 hora 1
    // minuto 1 segundo", singular for one. Numbers are 600000000 plus the state, so -100 gives
    // 599999900.
    const std::int32_t id = Alerta(1, _MOMENTO, _MOMENTO);
    for (const auto &caso : casos)
        Entrega(id, QString::number(600000000 + caso.estado), caso.estado,
                _MOMENTO + (caso.estado == 99 ? 75 : 3661));
    logica->FormShow();
    // One row per case after the header, expected in the order the deliveries were inserted.
    ASSERT_EQ(avisos.RowCount(), int(std::size(casos)) + 1);
    for (size_t i = 0; i < std::size(casos); ++i) {
        EXPECT_EQ(avisos.Cells(3, int(i) + 1), casos[i].texto) << casos[i].estado;
        EXPECT_EQ(avisos.Cells(5, int(i) + 1), casos[i].tiempo) << casos[i].estado;
        EXPECT_EQ(avisos.Cells(4, int(i) + 1).isEmpty(), casos[i].tiempo.isEmpty()) << casos[i].estado;
    }
}

// The time needs a sent alert's server moment and a delivery moment. When either is missing, the
// moment and time read "?" and "? Segundos". A delivery 30 s before reception shows its own moment
// but a time of "0 segundos".
TEST_F(Historico, Sin_Momento_Del_Servidor_O_De_La_Entrega_Se_Ven_Interrogaciones)
{
    const struct {
        const char *nombre;
        std::int16_t estado_alerta;
        std::int64_t servidor;
        std::int64_t entrega;
        QString momento;
        QString tiempo;
    } casos[] = {
        {"alerta no enviada", -1, _MOMENTO, _MOMENTO + 10, "?", "? Segundos"},
        {"estado de alerta desconocido", 4, _MOMENTO, _MOMENTO + 10, "?", "? Segundos"},
        {"sin momento de entrega", 1, _MOMENTO, 0, "?", "? Segundos"},
        {"entrega antes de la recepción", 1, _MOMENTO, _MOMENTO - 30, "16/12/26 9:04:33 UTC", "0 segundos"},
    };
    for (const auto &caso : casos) {
        // Deliveries are deleted before alerts, since each delivery refers to its alert by
        // id_alerta.
        ASSERT_TRUE(bd().Eliminar_T_AL_LDAlertas(true));
        ASSERT_TRUE(bd().Eliminar_T_AL_Alertas(true));
        Entrega(Alerta(caso.estado_alerta, _MOMENTO, caso.servidor), QStringLiteral("600111222"), 199,
                caso.entrega);
        logica->FormShow();
        EXPECT_EQ(avisos.Cells(3, 1), QStringLiteral("Avisado")) << caso.nombre;
        EXPECT_EQ(avisos.Cells(4, 1), caso.momento) << caso.nombre;
        EXPECT_EQ(avisos.Cells(5, 1), caso.tiempo) << caso.nombre;
    }
}

TEST_F(Historico, El_Refresco_Muestra_El_Estado_Nuevo_Y_Una_Alerta_Nueva_Solo_Al_Volver_A_Abrir)
{
    // Two alerts 600 s apart. The second is newer, so it is selected on show and its delivery is
    // the one listed.
    const std::int32_t primera = Alerta(1, _MOMENTO, _MOMENTO);
    const std::int32_t segunda = Alerta(1, _MOMENTO + 600, _MOMENTO + 600);
    Entrega(primera, QStringLiteral("600111222"), 1, 0);
    const std::int32_t entrega = Entrega(segunda, QStringLiteral("600333444"), 1, 0);
    logica->FormShow();
    EXPECT_EQ(avisos.Cells(2, 1), QStringLiteral("600333444")) << "la primera fila es la alerta más reciente";

    // La otra alerta, pulsando en su fila.
    alertas.FocusCell(1, 2);
    // Focusing row 2 selects the older alert and lists its delivery; focusing row 1 afterwards
    // brings back the newer one.
    EXPECT_EQ(avisos.Cells(2, 1), QStringLiteral("600111222"));
    alertas.FocusCell(1, 1);

    // El seguimiento cambia el estado: el temporizador lo muestra sin hacer nada más.
    tipo_al_ldalertas avisado{
        entrega, segunda, QStringLiteral("Dueño 600333444"), QStringLiteral("600333444"), _MOMENTO + 640,
        99,      0};
    // Inserting with an existing key rewrites that delivery with state 99 and a moment of _MOMENTO
    // + 640. That is 40 s after the second alert's server moment of _MOMENTO + 600.
    ASSERT_TRUE(bd().Insertar_T_AL_LDAlertas(avisado, true));
    const std::int32_t nueva = Alerta(-1, _MOMENTO + 900, _MOMENTO + 900);
    // The timer rereads the deliveries of the selected alert but not the alert list, so the alert
    // inserted just before stays hidden until FormShow.
    logica->T_Actualiza_DatosTimer();
    EXPECT_EQ(avisos.Cells(3, 1), QStringLiteral("Avisado"));
    EXPECT_EQ(avisos.Cells(5, 1), QStringLiteral("40 segundos"));
    EXPECT_EQ(alertas.RowCount(), 3) << "la alerta nueva aún no se ve";
    // FormShow reloads, puts the new alert on top and selects it. Having no deliveries, it leaves
    // avisos with one empty row.
    logica->FormShow();
    EXPECT_EQ(alertas.RowCount(), 4);
    EXPECT_EQ(alertas.Cells(0, 1), QString::number(nueva));
    EXPECT_EQ(avisos.RowCount(), 2);
    EXPECT_EQ(avisos.Fila(1), QStringList(6, QString())) << "la alerta nueva no tiene entregas";
}

TEST_F(Historico, Alineaciones_De_Las_Dos_Rejillas)
{
    // Calls the grid's own alignment handler starting from left and middle, and returns the
    // horizontal alignment the handler sets.
    auto alineacion = [](tipo_rejilla &rejilla, int fila, int columna) {
        tipo_alineacion_horizontal a = taLeftJustify;
        TAlineacion_Vertical v = avMiddle;
        bool partir = false;
        rejilla.OnGetAlineacionCelda(nullptr, fila, columna, {}, a, v, partir);
        return a;
    };
    const struct {
        tipo_rejilla *rejilla;
        std::vector<tipo_alineacion_horizontal> datos; // columnas 1 en adelante
    } casos[] = {
        {&alertas, {taLeftJustify, taLeftJustify, taCenter, taLeftJustify}},
        {&avisos, {taLeftJustify, taRightJustify, taCenter, taRightJustify, taRightJustify}},
    };
    // In alertas only the state column is centred. In avisos the number, moment and time are
    // right-aligned and the state centred.
    for (const auto &caso : casos)
        for (size_t i = 0; i < caso.datos.size(); ++i) {
            // Header cells are centred in every column. Data columns start at 1 because column 0
            // is hidden in both grids.
            EXPECT_EQ(alineacion(*caso.rejilla, 0, int(i) + 1), taCenter) << i;
            EXPECT_EQ(alineacion(*caso.rejilla, 1, int(i) + 1), caso.datos[i]) << i;
        }
}

} // namespace
