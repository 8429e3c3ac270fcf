// Lista de móviles a llamar sobre una base real: limpieza del número, alta, cambio y baja,
// el modo de edición, el límite de diez móviles, colores y alineaciones de la rejilla.
#include "Logica_Moviles_a_Llamar.h"

#include "Base_de_Pruebas.h"
#include "NXA_Alerta_PC_Servidor_Alerta.h"
#include "Qt_en_Pruebas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

namespace {

// Tests the mobile-list logic against a real database, driving it the way the form would: SetUp
// builds the logic over the shared grid SG and client data, hooks its four UI callbacks to
// counters, and loads the list once. Each test then calls the click and field-exit handlers in
// user order, and checks three places. These are the database rows, the grid cells and the button
// flags kept in logica->botones, and the mobile list copied into cliente. The two grid events are
// also called directly to check text colours, contrast and alignment.
class Moviles_a_Llamar : public tipo_prueba_con_base {
protected:
    void SetUp() override
    {
        tipo_prueba_con_base::SetUp();
        // The logic keeps bd(), SG and cliente for the rest of the test, so all later checks read
        // the same grid and client data the logic writes to.
        logica = std::make_unique<Logica_Moviles_a_Llamar>(bd(), SG, cliente);
        // Each callback only counts or records, so tests can check how often the logic asks the
        // form to disable or restore its controls. Solicitar_Confirmaciones also keeps each delay
        // in milliseconds it is given.
        logica->Desactivar_Controles = [this] { ++desactivados; };
        logica->Restaurar_Controles = [this] { ++restaurados; };
        logica->Solicitar_Confirmaciones = [this](int ms) { solicitudes.push_back(ms); };
        logica->Lista_Rellenada = [this] { ++rellenos; };
        // FormCreate runs before the first fill, as the form would, and sets up the titles, widths
        // and colours that the first test checks.
        logica->FormCreate();
        logica->Rellenar_SG_Moviles_a_Llamar(1);
    }

    // Un móvil guardado directamente en la base.
    std::int32_t Guardar(const QString &propietario, const QString &movil, std::int16_t acepta = 1,
                         std::int32_t activado = 1)
    {
        // The id starts at 0, and the returned id is whatever the insert leaves in
        // fila.id_movil_a_llamar. Later tests use it to read the same row back.
        tipo_al_moviles_a_llamar fila{0, propietario, movil, acepta, activado, 0};
        EXPECT_TRUE(bd().Insertar_T_AL_Moviles_a_Llamar(fila, true));
        return fila.id_movil_a_llamar;
    }

    // Lo que haría el usuario: pulsar el botón, escribir en los campos, salir de ellos e insertar.
    void Escribir(const QString &propietario, const QString &celular, int activado = _RG_ACTIVADO__SI)
    {
        logica->detalle.propietario = propietario;
        // Each field exit runs straight after its field is written, as a user would trigger it.
        // The number must go through LE_CelularChange and then LE_CelularExit, because only the
        // exit step strips non-digits and decides validity.
        logica->LE_PropietarioExit();
        logica->detalle.celular = celular;
        logica->LE_CelularChange();
        logica->LE_CelularExit();
        // activado is set with no event because the radio group has no handler here. Modificar
        // passes the current value so the row's state is kept.
        logica->detalle.activado = activado;
    }
    void Nuevo(const QString &propietario, const QString &celular, int activado = _RG_ACTIVADO__SI)
    {
        logica->B_Nuevo_MovilClick();
        Escribir(propietario, celular, activado);
        logica->B_Insertar_MovilClick();
    }
    void Modificar(int fila, const QString &propietario, const QString &celular)
    {
        // Column 1, row fila: focusing the row first makes B_Modificar_MovilClick load that row
        // into detalle.
        SG.FocusCell(1, fila);
        logica->B_Modificar_MovilClick();
        Escribir(propietario, celular, logica->detalle.activado);
        logica->B_Insertar_MovilClick();
    }
    int Filas_en_Base()
    {
        // Counts rows with plain SQL, so the check does not depend on the logic's own queries or
        // filtering.
        return base.Valor(QStringLiteral("SELECT COUNT(*) FROM AL_Moviles_a_Llamar")).toInt();
    }

    // Seven columns and two rows, matching the title row plus one empty data row that the first
    // test expects.
    tipo_rejilla SG{7, 2};
    tipo_vg_datos_cliente cliente;
    std::unique_ptr<Logica_Moviles_a_Llamar> logica;
    int desactivados = 0;
    int restaurados = 0;
    int rellenos = 0;
    std::vector<int> solicitudes;
};

TEST_F(Moviles_a_Llamar, La_Rejilla_Vacia_Tiene_Sus_Titulos_Y_Una_Fila_Vacia)
{
    EXPECT_EQ(SG.ColCount(), 7);
    EXPECT_EQ(SG.RowCount(), 2);
    EXPECT_EQ(SG.Fila(0), (QStringList{"Id_movil_a_llamar", "Propietario", "Celular", "¿Acepta alertas?",
                                       "Enviamos alerta", "Acepta_alertas", ""}));
    EXPECT_EQ(SG.Fila(1), QStringList(7, QString()));
    // Width -1 marks the hidden columns: the id, the raw acceptance value and the activado flag.
    for (int oculta : {0, 5, 6})
        EXPECT_EQ(SG.ColWidths(oculta), -1) << oculta;
    for (int visible : {1, 2, 3, 4})
        EXPECT_GT(SG.ColWidths(visible), 0) << visible;
    EXPECT_EQ(SG.DefaultRowHeight(), 20);
    EXPECT_EQ(SG.FixedColorTitulo(), Color_RGB(0, 52, 101));
    EXPECT_EQ(SG.FixedFontTitulo().color, _COLOR_BLANCO);
    EXPECT_EQ(SG.SelectedColor(), Color_RGB(217, 255, 255));
    EXPECT_FALSE(SG.Botones_Barra.Alguno());
    EXPECT_TRUE(SG.opciones.seleccion_fila);
    EXPECT_TRUE(logica->botones.B_Nuevo_Movil);
    EXPECT_FALSE(logica->botones.B_Modificar_Movil) << "la fila vacía no se puede modificar";
    // -1 means no mobile is eligible for the test alert; an empty list gives this result.
    EXPECT_EQ(logica->Calcular_Numero_Para_Prueba(), -1);
    EXPECT_EQ(cliente.numero_de_moviles, 0);
}

TEST_F(Moviles_a_Llamar, El_Numero_Se_Queda_Con_Sus_Cifras_Al_Salir_Del_Campo)
{
    const struct {
        QString escrito;
        QString limpio;
        bool valido;
    } casos[] = {
        {"+34 600-111-222", "34600111222", true},
        {" 600 11 22 33 ", "600112233", true},        // 9 cifras
        {"6001-1223", "60011223", false},             // 8 cifras
        {"tel. 600111222 (casa)", "600111222", true}, // letras y signos fuera
        {"12345678901234567890", "12345678901234567890", true},
        {"123456789012345678901", "123456789012345678901", false},
        {"+-- ", "", false},
    };
    logica->B_Nuevo_MovilClick();
    for (const auto &caso : casos) {
        logica->detalle.celular = caso.escrito;
        logica->LE_CelularChange();
        // While typing, Insert stays enabled whatever was written. Validity is only decided on
        // exit.
        EXPECT_TRUE(logica->botones.B_Insertar_Movil) << caso.escrito.toStdString();
        logica->LE_CelularExit();
        EXPECT_EQ(logica->detalle.celular, caso.limpio) << caso.escrito.toStdString();
        // The cases fix the valid range at 9 to 20 digits after cleaning. For example, "6001-1223"
        // leaves 8 digits and turns the field yellow, and a 21-digit string fails too.
        EXPECT_EQ(logica->celular_amarillo, !caso.valido) << caso.escrito.toStdString();
        EXPECT_EQ(logica->botones.B_Insertar_Movil, caso.valido) << caso.escrito.toStdString();
    }
    // Un número no válido no se guarda aunque se pulse "Insertar".
    Escribir(QStringLiteral("Ana"), QStringLiteral("600-11"));
    // With an invalid number the insert is refused, and the form stays in edit mode with nothing
    // written.
    logica->B_Insertar_MovilClick();
    EXPECT_TRUE(logica->Editando());
    EXPECT_EQ(Filas_en_Base(), 0);
    logica->B_No_Insertar_MovilClick();
    EXPECT_FALSE(logica->celular_amarillo) << "descartar devuelve el campo a blanco";
}

TEST_F(Moviles_a_Llamar, Un_Movil_Nuevo_Se_Guarda_Pendiente_Y_Pide_Confirmacion_A_Los_100_ms)
{
    Nuevo(QStringLiteral("  Ana   López "), QStringLiteral("+34 600-111-222"));
    const tipo_al_moviles_a_llamar guardado =
        bd().Consulta_T_AL_Moviles_a_Llamar(QStringLiteral("34600111222"));
    ASSERT_NE(guardado.id_movil_a_llamar, -1);
    // The two inner spaces and the outer spaces are reduced, so "  Ana   López " is stored as "Ana
    // López".
    EXPECT_EQ(guardado.propietario, QStringLiteral("Ana López"));
    EXPECT_EQ(guardado.acepta_alertas, _CLIENTE_MOVIL__PENDIENTE_DE_CONFIRMAR_SI_ACEPTA_ALERTAS);
    EXPECT_EQ(guardado.activado, 1);
    // A single new mobile produces exactly one confirmation request, with a 100 ms delay.
    EXPECT_EQ(solicitudes, std::vector<int>{100});
    EXPECT_FALSE(logica->Editando());
    EXPECT_EQ(restaurados, 1);
    EXPECT_EQ(SG.RowCount(), 2);
    EXPECT_EQ(SG.Fila(1), (QStringList{QString::number(guardado.id_movil_a_llamar), "Ana López",
                                       "34600111222", "Pendiente", "SI", "0", "1"}));
    // After saving, the new row is selected and its values are loaded back into detalle.
    EXPECT_EQ(SG.Row(), 1);
    EXPECT_EQ(logica->detalle.propietario, QStringLiteral("Ana López"));
    EXPECT_TRUE(logica->botones.B_Modificar_Movil);
    EXPECT_EQ(cliente.numero_de_moviles, 1);
    EXPECT_EQ(cliente.moviles_a_llamar[0].movil, QStringLiteral("34600111222"));

    // El segundo aparece debajo y queda seleccionado.
    Nuevo(QStringLiteral("Luis"), QStringLiteral("600222333"), _RG_ACTIVADO__NO);
    EXPECT_EQ(SG.RowCount(), 3);
    EXPECT_EQ(SG.Row(), 2);
    EXPECT_EQ(SG.Cells(4, 2), QStringLiteral("NO"));
    EXPECT_EQ(SG.Cells(6, 2), QStringLiteral("0"));
    EXPECT_EQ(logica->detalle.activado, _RG_ACTIVADO__NO);
    EXPECT_EQ(solicitudes, (std::vector<int>{100, 100}));
}

TEST_F(Moviles_a_Llamar, Sin_Propietario_O_Sin_Numero_Insertar_No_Hace_Nada)
{
    const struct {
        QString propietario;
        QString celular;
    } casos[] = {{"", "600111222"}, {"   ", "600111222"}, {"Ana", ""}};
    for (const auto &caso : casos) {
        logica->B_Nuevo_MovilClick();
        Escribir(caso.propietario, caso.celular);
        logica->B_Insertar_MovilClick();
        EXPECT_TRUE(logica->Editando()) << caso.propietario.toStdString();
        logica->B_No_Insertar_MovilClick();
    }
    EXPECT_EQ(Filas_en_Base(), 0);
    EXPECT_TRUE(solicitudes.empty());
}

TEST_F(Moviles_a_Llamar, El_Modo_De_Edicion_Habilita_Lo_Suyo_Y_Lo_Devuelve_Al_Salir)
{
    Guardar(QStringLiteral("Ana"), QStringLiteral("600111222"));
    logica->Rellenar_SG_Moviles_a_Llamar(1);
    const tipo_botones_moviles navegando = logica->botones;
    // In browse mode only the first two flags are on. Editing flips all five, and cancelling
    // restores exactly the saved browse set.
    EXPECT_EQ(navegando, (tipo_botones_moviles{true, true, false, false, false}));
    EXPECT_FALSE(logica->P_Detalle_Moviles);

    logica->B_Modificar_MovilClick();
    EXPECT_EQ(desactivados, 1);
    EXPECT_TRUE(logica->Editando());
    EXPECT_TRUE(logica->P_Detalle_Moviles);
    EXPECT_EQ(logica->botones, (tipo_botones_moviles{false, false, true, true, true}));
    logica->detalle.propietario = QStringLiteral("Otro");
    logica->B_No_Insertar_MovilClick();
    EXPECT_EQ(restaurados, 1);
    EXPECT_EQ(logica->botones, navegando);
    EXPECT_FALSE(logica->P_Detalle_Moviles);
    // Cancelling reloads detalle from the selected row, dropping the unsaved "Otro".
    EXPECT_EQ(logica->detalle.propietario, QStringLiteral("Ana"))
        << "se vuelven a poner los valores de la fila";

    logica->B_Nuevo_MovilClick();
    EXPECT_EQ(logica->detalle.propietario, QString());
    EXPECT_EQ(logica->detalle.activado, _RG_ACTIVADO__SI);
    EXPECT_EQ(logica->botones, (tipo_botones_moviles{false, false, true, true, false}))
        << "un móvil nuevo no se puede eliminar";
    logica->B_Eliminar_MovilClick();
    EXPECT_EQ(Filas_en_Base(), 1);
}

TEST_F(Moviles_a_Llamar, Con_Diez_Moviles_Nuevo_Queda_Desactivado)
{
    // Nine stored rows plus the one added through Nuevo reach the limit of ten. The numbers run
    // 600000000 to 600000008, all with 9 digits.
    for (int i = 0; i < 9; ++i)
        Guardar(QStringLiteral("Móvil %1").arg(i), QStringLiteral("60000000%1").arg(i));
    logica->Rellenar_SG_Moviles_a_Llamar(1);
    EXPECT_TRUE(logica->botones.B_Nuevo_Movil);
    Nuevo(QStringLiteral("Décimo"), QStringLiteral("600000099"));
    EXPECT_EQ(SG.RowCount(), 11);
    EXPECT_FALSE(logica->botones.B_Nuevo_Movil);
    EXPECT_EQ(cliente.numero_de_moviles, 10);

    // Eliminar el seleccionado vuelve a permitir uno nuevo.
    SG.FocusCell(1, 4);
    const QString eliminado = SG.Cells(2, 4);
    logica->B_Modificar_MovilClick();
    logica->B_Eliminar_MovilClick();
    EXPECT_EQ(Filas_en_Base(), 9);
    EXPECT_EQ(bd().Consulta_T_AL_Moviles_a_Llamar(eliminado).id_movil_a_llamar, -1);
    // Ten rows are the title plus nine mobiles, and the selection returns to the first data row.
    EXPECT_EQ(SG.RowCount(), 10);
    EXPECT_EQ(SG.Row(), 1);
    EXPECT_TRUE(logica->botones.B_Nuevo_Movil);
    EXPECT_FALSE(logica->Editando());
}

// Cada edición de la lista deja al día los destinatarios que la alerta toma de memoria.
TEST_F(Moviles_a_Llamar, Los_Destinatarios_De_La_Alerta_Siguen_Cada_Edicion)
{
    // Joins the numbers the alert would use from memory, in their order, so each step can be
    // compared as one string.
    const auto destinatarios = [this] {
        QStringList numeros;
        for (const tipo_al_moviles_a_llamar &movil : bd().Destinatarios_Alerta())
            numeros << movil.movil;
        return numeros.join(QLatin1Char(' '));
    };
    EXPECT_EQ(destinatarios(), QString());
    Nuevo(QStringLiteral("Ana"), QStringLiteral("600111222"));
    EXPECT_EQ(destinatarios(), QStringLiteral("600111222"));
    Nuevo(QStringLiteral("Luis"), QStringLiteral("600222333"), _RG_ACTIVADO__NO);
    // Luis was saved with NO, so he is stored but is not a recipient.
    EXPECT_EQ(destinatarios(), QStringLiteral("600111222"));
    SG.FocusCell(1, 2);
    // Modificar would keep activado as NO, so this step is written out by hand to switch Luis to
    // SI.
    logica->B_Modificar_MovilClick();
    Escribir(QStringLiteral("Luis"), QStringLiteral("600222333"), _RG_ACTIVADO__SI);
    logica->B_Insertar_MovilClick();
    EXPECT_EQ(destinatarios(), QStringLiteral("600111222 600222333"));
    // A changed number replaces the old one in the same position; it is not appended.
    Modificar(1, QStringLiteral("Ana"), QStringLiteral("600999888"));
    EXPECT_EQ(destinatarios(), QStringLiteral("600999888 600222333"));
    SG.FocusCell(1, 1);
    logica->B_Modificar_MovilClick();
    logica->B_Eliminar_MovilClick();
    EXPECT_EQ(destinatarios(), QStringLiteral("600222333"));
}

TEST_F(Moviles_a_Llamar, Anadir_Un_Numero_Que_Ya_Esta_Cambia_Ese_Movil)
{
    const std::int32_t id =
        Guardar(QStringLiteral("Ana"), QStringLiteral("600111222"), _CLIENTE_MOVIL__ACEPTA_ALERTAS);
    logica->Rellenar_SG_Moviles_a_Llamar(1);
    // "600 111 222" cleans to the stored number, so the existing row is updated instead of a
    // second one being added. That row keeps its acceptance value, and a confirmation is still
    // requested.
    Nuevo(QStringLiteral("Ana (tienda)"), QStringLiteral("600 111 222"), _RG_ACTIVADO__NO);
    EXPECT_EQ(Filas_en_Base(), 1);
    const tipo_al_moviles_a_llamar movil = bd().Consulta_T_AL_Moviles_a_Llamar(id);
    EXPECT_EQ(movil.propietario, QStringLiteral("Ana (tienda)"));
    EXPECT_EQ(movil.activado, 0);
    EXPECT_EQ(movil.acepta_alertas, _CLIENTE_MOVIL__ACEPTA_ALERTAS);
    EXPECT_EQ(SG.RowCount(), 2);
    EXPECT_EQ(solicitudes, std::vector<int>{100});
}

TEST_F(Moviles_a_Llamar, Cambiar_El_Numero_Pide_De_Nuevo_La_Aceptacion_Y_Cambiar_El_Propietario_No)
{
    const struct {
        const char *nombre;
        QString propietario;
        QString celular;
        std::int16_t acepta;
    } casos[] = {
        {"solo el propietario", "Ana María", "600111222", _CLIENTE_MOVIL__ACEPTA_ALERTAS},
        {"otro número", "Ana", "600999888", _CLIENTE_MOVIL__PENDIENTE_DE_CONFIRMAR_SI_ACEPTA_ALERTAS},
    };
    for (const auto &caso : casos) {
        // The table is emptied each round so both cases start from the same two rows. "Ana" is
        // always at grid row 2.
        ASSERT_TRUE(bd().Eliminar_T_AL_Moviles_a_Llamar(true));
        Guardar(QStringLiteral("Primero"), QStringLiteral("600000001"), _CLIENTE_MOVIL__NO_ACEPTA_ALERTAS);
        const std::int32_t id =
            Guardar(QStringLiteral("Ana"), QStringLiteral("600111222"), _CLIENTE_MOVIL__ACEPTA_ALERTAS);
        logica->Rellenar_SG_Moviles_a_Llamar(1);
        Modificar(2, caso.propietario, caso.celular);
        const tipo_al_moviles_a_llamar movil = bd().Consulta_T_AL_Moviles_a_Llamar(id);
        EXPECT_EQ(movil.propietario, caso.propietario) << caso.nombre;
        EXPECT_EQ(movil.movil, caso.celular) << caso.nombre;
        // Only a changed number resets acceptance to pending; changing just the owner keeps
        // ACEPTA.
        EXPECT_EQ(movil.acepta_alertas, caso.acepta) << caso.nombre;
        EXPECT_EQ(Filas_en_Base(), 2) << caso.nombre;
        EXPECT_EQ(SG.Row(), 2) << caso.nombre << ": sigue seleccionado el móvil cambiado";
        EXPECT_EQ(SG.Cells(3, 2), Texto_Acepta_Alertas(caso.acepta)) << caso.nombre;
    }
    // Cambiar un móvil al número de otro cambia ese otro; el primero queda como estaba.
    Modificar(2, QStringLiteral("Copia"), QStringLiteral("600000001"));
    EXPECT_EQ(Filas_en_Base(), 2);
    const tipo_al_moviles_a_llamar otro = bd().Consulta_T_AL_Moviles_a_Llamar(QStringLiteral("600000001"));
    EXPECT_EQ(otro.propietario, QStringLiteral("Copia"));
    EXPECT_EQ(otro.acepta_alertas, _CLIENTE_MOVIL__NO_ACEPTA_ALERTAS);
}

// Contraste entre dos colores según las pautas de accesibilidad WCAG 2: de 1 a 21.
double Contraste(tipo_color a, tipo_color b)
{
    // Relative luminance: the byte at each shift is scaled to 0..1, linearised, and weighted. For
    // example, a byte of 128 gives v ≈ 0.502, above 0.03928, so ((0.502+0.055)/1.055)^2.4 ≈ 0.216
    // before weighting.
    auto luminancia = [](tipo_color color) {
        double total = 0;
        const std::pair<int, double> canales[] = {{16, 0.2126}, {8, 0.7152}, {0, 0.0722}};
        for (const auto &[desplazamiento, peso] : canales) {
            const double v = double((color >> desplazamiento) & 0xFF) / 255.0;
            total += peso * (v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4));
        }
        return total;
    };
    const double la = luminancia(a), lb = luminancia(b);
    // Lighter plus 0.05 over darker plus 0.05: pure white against black gives 1.05/0.05 = 21, and
    // equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST_F(Moviles_a_Llamar, Colores_Y_Alineaciones_De_La_Rejilla)
{
    Guardar(QStringLiteral("No existe"), QStringLiteral("600000001"), _CLIENTE_MOVIL__NO_EXISTE);
    Guardar(QStringLiteral("No acepta"), QStringLiteral("600000002"), _CLIENTE_MOVIL__NO_ACEPTA_ALERTAS);
    Guardar(QStringLiteral("Pendiente"), QStringLiteral("600000003"),
            _CLIENTE_MOVIL__PENDIENTE_DE_CONFIRMAR_SI_ACEPTA_ALERTAS);
    Guardar(QStringLiteral("Acepta"), QStringLiteral("600000004"), _CLIENTE_MOVIL__ACEPTA_ALERTAS);
    // 7 is none of the known acceptance states, and the grid shows it as "ERROR".
    Guardar(QStringLiteral("Raro"), QStringLiteral("600000005"), 7);
    Guardar(QStringLiteral("Apagado"), QStringLiteral("600000006"), _CLIENTE_MOVIL__NO_ACEPTA_ALERTAS, 0);
    logica->Rellenar_SG_Moviles_a_Llamar(1);

    // Calls the cell-colour event with the grid's default background and font. It checks that the
    // background is never changed and returns only the text colour the event chose.
    auto color = [&](int fila, int columna) {
        tipo_color fondo = SG.Color;
        tipo_fuente fuente = SG.Font;
        SG.OnGetColorCelda(nullptr, fila, columna, {}, fondo, fuente);
        EXPECT_EQ(fondo, SG.Color) << "el fondo no cambia";
        return fuente.color;
    };
    const struct {
        int fila;
        QString texto;
        tipo_color columna_3;
        tipo_color resto;
    } casos[] = {
        {1, "App NO instalada", _COLOR_NEGRO, _COLOR_NEGRO},
        {2, "NO acepta alertas", _COLOR_ROJO, _COLOR_NEGRO},
        {3, "Pendiente", _COLOR_PENDIENTE, _COLOR_NEGRO},
        {4, "SI", _COLOR_GRIS, _COLOR_NEGRO},
        {5, "ERROR", _COLOR_NEGRO, _COLOR_NEGRO},
        {6, "NO acepta alertas", _COLOR_GRIS, _COLOR_GRIS}, // "NO" en "Enviamos alerta": toda gris
    };
    for (const auto &caso : casos) {
        EXPECT_EQ(SG.Cells(3, caso.fila), caso.texto) << caso.fila;
        EXPECT_EQ(color(caso.fila, 3), caso.columna_3) << caso.fila;
        for (int columna : {1, 2, 4})
            EXPECT_EQ(color(caso.fila, columna), caso.resto) << caso.fila << "," << columna;
    }
    // La fila seleccionada se colorea igual.
    tipo_color fondo = SG.SelectedColor();
    tipo_fuente fuente = SG.SelectedFont();
    // The selected-row event must give the same grey for a switched-off row. It must also keep the
    // selection background unchanged.
    SG.OnGetColorCeldaSelect(nullptr, 6, 1, {true, true, false}, fondo, fuente);
    EXPECT_EQ(fuente.color, _COLOR_GRIS);
    EXPECT_EQ(fondo, Color_RGB(217, 255, 255));

    // "Pendiente" se lee en la fila blanca y en la seleccionada: contraste de al menos 4,5:1
    // (el mínimo para texto normal de las pautas de accesibilidad).
    for (const auto &[nombre, fondo_fila, evento] :
         {std::tuple{"fila", SG.Color, SG.OnGetColorCelda},
          std::tuple{"seleccionada", SG.SelectedColor(), SG.OnGetColorCeldaSelect}}) {
        tipo_color fondo_pendiente = fondo_fila;
        tipo_fuente pendiente = SG.Font;
        evento(nullptr, 3, 3, {}, fondo_pendiente, pendiente);
        EXPECT_GE(Contraste(pendiente.color, fondo_pendiente), 4.5) << nombre;
    }

    // Starting from left-justify means a column the handler does not touch reads as left. The
    // vertical value and the wrap flag are not checked.
    auto alineacion = [&](int fila, int columna) {
        tipo_alineacion_horizontal a = taLeftJustify;
        TAlineacion_Vertical v = avMiddle;
        bool partir = false;
        SG.OnGetAlineacionCelda(nullptr, fila, columna, {}, a, v, partir);
        return a;
    };
    for (int columna = 1; columna <= 4; ++columna)
        EXPECT_EQ(alineacion(0, columna), taCenter) << "título " << columna;
    // Owner reads left, number right, and both status columns centred, while every title is
    // centred.
    EXPECT_EQ(alineacion(1, 1), taLeftJustify);
    EXPECT_EQ(alineacion(1, 2), taRightJustify);
    EXPECT_EQ(alineacion(1, 3), taCenter);
    EXPECT_EQ(alineacion(1, 4), taCenter);
}

TEST_F(Moviles_a_Llamar, Un_Movil_Con_NO_Sale_Gris_Y_Tambien_Se_Pregunta_Si_Acepta)
{
    Nuevo(QStringLiteral("Sin alertas"), QStringLiteral("600333444"), _RG_ACTIVADO__NO);
    EXPECT_EQ(solicitudes, std::vector<int>{100}) << "también se pregunta por su aceptación";
    const tipo_al_moviles_a_llamar movil = bd().Consulta_T_AL_Moviles_a_Llamar(QStringLiteral("600333444"));
    EXPECT_EQ(movil.activado, 0);
    EXPECT_EQ(base.Valor(QStringLiteral("SELECT COUNT(*) FROM AL_Moviles_a_Llamar WHERE activado=1")).toInt(),
              0)
        << "las alertas reales solo leen los activados";
    tipo_color fondo = SG.Color;
    tipo_fuente fuente = SG.Font;
    SG.OnGetColorCelda(nullptr, 1, 2, {}, fondo, fuente);
    EXPECT_EQ(fuente.color, _COLOR_GRIS);
    // The test alert also goes to switched-off mobiles, so row 1 is chosen here.
    EXPECT_EQ(logica->Calcular_Numero_Para_Prueba(), 1) << "sí recibe la alerta de prueba";
}

TEST_F(Moviles_a_Llamar, Un_Numero_Corto_No_Se_Modifica_Ni_Recibe_La_Prueba)
{
    // The 8-digit number goes straight into the database, past the field check. With row 1
    // selected after the fill, Modify is off for it.
    Guardar(QStringLiteral("Corto"), QStringLiteral("60011122"));
    Guardar(QStringLiteral("Largo"), QStringLiteral("600111222"));
    logica->Rellenar_SG_Moviles_a_Llamar(1);
    EXPECT_FALSE(logica->botones.B_Modificar_Movil);
    // The short number is skipped and row 2 is chosen for the test alert. Once that row is
    // deleted, no mobile is eligible and the result is -1.
    EXPECT_EQ(logica->Calcular_Numero_Para_Prueba(), 2);
    EXPECT_EQ(logica->Movil_Para_Prueba().movil, QStringLiteral("600111222"));
    SG.FocusCell(1, 2);
    EXPECT_TRUE(logica->botones.B_Modificar_Movil);
    ASSERT_TRUE(base.SQL(QStringLiteral("DELETE FROM AL_Moviles_a_Llamar WHERE movil='600111222'")));
    logica->Rellenar_SG_Moviles_a_Llamar(1);
    EXPECT_EQ(logica->Calcular_Numero_Para_Prueba(), -1);
}

TEST_F(Moviles_a_Llamar, Una_Fila_Alterada_No_Aparece)
{
    Guardar(QStringLiteral("Buena"), QStringLiteral("600111222"));
    Guardar(QStringLiteral("Mala"), QStringLiteral("600333444"));
    // The owner is changed by raw SQL, outside the logic. On reload the logic shows and counts
    // only the untouched row.
    ASSERT_TRUE(base.SQL(
        QStringLiteral("UPDATE AL_Moviles_a_Llamar SET propietario='Otra' WHERE movil='600333444'")));
    logica->Rellenar_SG_Moviles_a_Llamar(1);
    EXPECT_EQ(SG.RowCount(), 2);
    EXPECT_EQ(SG.Cells(1, 1), QStringLiteral("Buena"));
    EXPECT_EQ(cliente.numero_de_moviles, 1);
}

} // namespace
