/*
 * Keeps the list of mobiles that receive alerts: a seven-column grid, a copy in the client data
 * and an edit panel whose state lives in `detalle`, `botones` and `P_Detalle_Moviles`.
 * Rellenar_SG_Moviles_a_Llamar reads AL_Moviles_a_Llamar in key order, fills the grid and
 * refreshes the client copy. B_Modificar_MovilClick starts editing by saving the buttons and panel
 * flag. B_Insertar_MovilClick checks `detalle`, writes to the database, ends editing through
 * B_No_Insertar_MovilClick and refills. Editando() is simply whether B_No_Insertar_Movil is
 * enabled, so every edit step depends on that flag.
 */
#include "Logica_Moviles_a_Llamar.h"

#include "Gestion_de_Bases_de_Datos.h"
#include "Gestion_de_Numeros.h"
#include "Gestion_de_Textos.h"
#include "NXA_Alerta_PC_Servidor_Alerta.h"

#include <algorithm>
#include <array>

namespace {

// The seventh title is empty because that column only holds the numeric `activado` value.
const std::array<QString, _NUMERO_COLUMNAS_MOVILES> _TITULOS_MOVILES{QStringLiteral("Id_movil_a_llamar"),
                                                                     QStringLiteral("Propietario"),
                                                                     QStringLiteral("Celular"),
                                                                     QStringLiteral("¿Acepta alertas?"),
                                                                     QStringLiteral("Enviamos alerta"),
                                                                     QStringLiteral("Acepta_alertas"),
                                                                     QString()};
// Anchos para que quepan "NO acepta alertas" y "Enviamos alerta" con la letra de la lista; la
// ventana da a la última columna lo que sobre del ancho de la rejilla.
const std::array<int, _NUMERO_COLUMNAS_MOVILES> _ANCHOS_MOVILES{-1, 215, 130, 165, 140, -1, -1};

// _SI is also the text for a mobile that accepts alerts, and the colour callback compares the
// Enviamos cell with _NO. Changing either string therefore changes both what is shown and which
// rows turn grey.
const QString _SI = QStringLiteral("SI");
const QString _NO = QStringLiteral("NO");

// Un número en la rejilla con más de 8 caracteres vale para una alerta de prueba o para
// modificarlo.
bool Numero_Suficiente(const QString &numero)
{
    // Checks only the minimum length, unlike Numero_Valido, which also enforces the 20-character
    // maximum.
    return numero.size() >= _LONGITUD_MINIMA_DE_CELULAR;
}

// Columns 5 and 6 keep the raw numbers next to their display text, so the colour callback and
// Movil_Para_Prueba can parse them back without decoding the text.
void Rellenar_Fila(tipo_rejilla &SG, int fila, const tipo_al_moviles_a_llamar &movil)
{
    SG.Set_Cells(_COL_MOVILES__ID, fila, QString::number(movil.id_movil_a_llamar));
    SG.Set_Cells(_COL_MOVILES__PROPIETARIO, fila, movil.propietario);
    SG.Set_Cells(_COL_MOVILES__CELULAR, fila, movil.movil);
    SG.Set_Cells(_COL_MOVILES__ACEPTA_TEXTO, fila, Texto_Acepta_Alertas(movil.acepta_alertas));
    SG.Set_Cells(_COL_MOVILES__ENVIAMOS, fila, movil.activado == 1 ? _SI : _NO);
    SG.Set_Cells(_COL_MOVILES__ACEPTA, fila, QString::number(movil.acepta_alertas));
    SG.Set_Cells(_COL_MOVILES__ACTIVADO, fila, QString::number(movil.activado));
}

} // namespace

// Normal and selected cells use the same font, so selecting a row changes only its background. The
// title font is a copy of that font with white text.
void Preparar_Rejilla_Consola(tipo_rejilla &rejilla, const tipo_fuente &fuente, bool titulo_en_negrita)
{
    rejilla.Set_FixedCols(0);
    rejilla.Set_FixedRows(1);
    rejilla.opciones.seleccion_fila = true;
    rejilla.opciones.seleccion_rango = false;
    rejilla.ScrollBars = ssVertical;
    rejilla.Set_DefaultRowHeight(_ALTO_FILA_REJILLA);
    rejilla.Font = fuente;
    rejilla.Set_SelectedFont(fuente);
    rejilla.Set_SelectedColor(_COLOR_SELECCION_REJILLA);
    tipo_fuente titulo = fuente;
    titulo.color = _COLOR_BLANCO;
    titulo.negrita = titulo_en_negrita;
    rejilla.Set_FixedColorTitulo(_COLOR_TITULO_REJILLA);
    rejilla.Set_FixedFontTitulo(titulo);
    for (int b = 1; b <= 4; ++b)
        rejilla.Botones_Barra.Set(b, false);
}

// Any value outside the four client states shows as "ERROR", so a new state must be added here
// before it displays properly.
QString Texto_Acepta_Alertas(std::int16_t acepta_alertas)
{
    switch (acepta_alertas) {
    case _CLIENTE_MOVIL__NO_EXISTE:
        return QStringLiteral("App NO instalada");
    case _CLIENTE_MOVIL__NO_ACEPTA_ALERTAS:
        return QStringLiteral("NO acepta alertas");
    case _CLIENTE_MOVIL__PENDIENTE_DE_CONFIRMAR_SI_ACEPTA_ALERTAS:
        return QStringLiteral("Pendiente");
    case _CLIENTE_MOVIL__ACEPTA_ALERTAS:
        return _SI;
    default:
        return QStringLiteral("ERROR");
    }
}

Logica_Moviles_a_Llamar::Logica_Moviles_a_Llamar(TF_Consultas_BD &base_datos,
                                                 tipo_rejilla &SG_Moviles_a_Llamar,
                                                 tipo_vg_datos_cliente &cliente)
    : bd(base_datos), SG(SG_Moviles_a_Llamar), datos_cliente(cliente)
{}

void Logica_Moviles_a_Llamar::FormCreate()
{
    // One title row plus one blank data row, which matches the single fixed row set just below.
    SG.Set_ColCount(_NUMERO_COLUMNAS_MOVILES);
    SG.Set_RowCount(2);
    Preparar_Rejilla_Consola(SG, {QStringLiteral("Tahoma"), 12, _COLOR_NEGRO}, false);
    for (int c = 0; c < _NUMERO_COLUMNAS_MOVILES; ++c) {
        SG.Set_Cells(c, 0, _TITULOS_MOVILES[size_t(c)]);
        SG.Set_ColWidths(c, _ANCHOS_MOVILES[size_t(c)]);
    }
    // The same colour handler serves selected cells, so the acceptance colours stay visible on the
    // highlighted row.
    SG.OnGetAlineacionCelda = [this](QObject *, int fila, int columna, tipo_estado_celda,
                                     tipo_alineacion_horizontal &alineacion, TAlineacion_Vertical &, bool &) {
        SG_Moviles_a_LlamarGetAlineacionCelda(fila, columna, alineacion);
    };
    const TColorEvent color = [this](QObject *, int fila, int columna, tipo_estado_celda, tipo_color &fondo,
                                     tipo_fuente &fuente) {
        SG_Moviles_a_LlamarGetColorCelda(fila, columna, fondo, fuente);
    };
    SG.OnGetColorCelda = color;
    SG.OnGetColorCeldaSelect = color;
    SG.OnClick = [this](QObject *) { SG_Moviles_a_LlamarClick(); };
}

void Logica_Moviles_a_Llamar::SG_Moviles_a_LlamarGetAlineacionCelda(
    int ARow, int ACol, tipo_alineacion_horizontal &alineacion) const
{
    // Columns not listed here keep whatever alignment the grid passed in.
    if (ARow < SG.FixedRows())
        alineacion = taCenter;
    else if (ACol == _COL_MOVILES__CELULAR)
        alineacion = taRightJustify;
    else if (ACol == _COL_MOVILES__ACEPTA_TEXTO || ACol == _COL_MOVILES__ENVIAMOS)
        alineacion = taCenter;
}

void Logica_Moviles_a_Llamar::SG_Moviles_a_LlamarGetColorCelda(int ARow, int ACol, tipo_color &,
                                                               tipo_fuente &AFont) const
{
    if (ARow < SG.FixedRows())
        return;
    // The colour comes from the hidden numeric column, not the text. If that cell does not parse,
    // the font is left unchanged.
    if (ACol == _COL_MOVILES__ACEPTA_TEXTO) {
        bool numero = false;
        const int acepta = SG.Cells(_COL_MOVILES__ACEPTA, ARow).toInt(&numero);
        if (numero && acepta == _CLIENTE_MOVIL__NO_ACEPTA_ALERTAS)
            AFont.color = _COLOR_ROJO;
        else if (numero && acepta == _CLIENTE_MOVIL__PENDIENTE_DE_CONFIRMAR_SI_ACEPTA_ALERTAS)
            AFont.color = _COLOR_PENDIENTE;
        else if (numero && acepta == _CLIENTE_MOVIL__ACEPTA_ALERTAS)
            AFont.color = _COLOR_GRIS;
    }
    // Runs after the acceptance colours and overrides them. For example, a mobile that does not
    // accept alerts and has activado 0 shows its column 3 in grey, not red.
    if (SG.Cells(_COL_MOVILES__ENVIAMOS, ARow) == _NO)
        AFont.color = _COLOR_GRIS;
}

int Logica_Moviles_a_Llamar::Fila_Seleccionada() const
{
    return SG.Row();
}

void Logica_Moviles_a_Llamar::Rellenar_SG_Moviles_a_Llamar(int fila_a_seleccionar)
{
    const int primera = SG.FixedRows();
    // Las filas válidas, por orden de clave.
    std::vector<tipo_al_moviles_a_llamar> moviles;
    // Created on the first fill and reused on later ones.
    if (!Q_Moviles)
        Q_Moviles = std::make_unique<tipo_consulta_bd>(bd.Conexion());
    if (Ejecutar_Sentencia(*Q_Moviles,
                           QStringLiteral("SELECT * FROM AL_Moviles_a_Llamar ORDER BY id_movil_a_llamar")))
        while (Q_Moviles->consulta.next()) {
            tipo_al_moviles_a_llamar movil;
            if (Cargar_Valores_en_Registro(_TABLA_AL_MOVILES_A_LLAMAR, movil, Q_Moviles->consulta, QString(),
                                           false))
                moviles.push_back(movil);
        }
    // finish releases the result set before Commit is called on the shared connection.
    Q_Moviles->consulta.finish();
    bd.Conexion().Commit();

    // Always leaves at least one data row. With no mobiles the grid has two rows, and row 1 is
    // blank with an empty ID, which Click and the test lookup treat as no mobile.
    SG.Set_RowCount(primera + std::max<int>(int(moviles.size()), 1));
    SG.Borrar_SG(false, true);
    for (size_t i = 0; i < moviles.size(); ++i)
        Rellenar_Fila(SG, primera + int(i), moviles[i]);
    numero_de_moviles = int(moviles.size());

    // La copia de la lista en los datos del cliente.
    datos_cliente.numero_de_moviles =
        std::int16_t(std::min<size_t>(moviles.size(), datos_cliente.moviles_a_llamar.size()));
    // Slots past the end of the list are reset to defaults. If the list shrinks from 3 rows to 2,
    // slot 2 no longer keeps the deleted mobile.
    for (size_t i = 0; i < datos_cliente.moviles_a_llamar.size(); ++i)
        datos_cliente.moviles_a_llamar[i] = i < moviles.size() ? moviles[i] : tipo_al_moviles_a_llamar{};

    // Adding is allowed only while the list has fewer than 10 rows.
    botones.B_Nuevo_Movil = numero_de_moviles < _NUMERO_MAXIMO_DE_MOVILES_A_LLAMAR;
    // A requested row is used only if it is a data row. Otherwise the current row is clamped: with
    // current row 5 and RowCount 4, row 3 is selected.
    const int fila = fila_a_seleccionar >= primera && fila_a_seleccionar < SG.RowCount()
                         ? fila_a_seleccionar
                         : std::clamp(SG.Row(), primera, SG.RowCount() - 1);
    // The column is raised to at least 1, so focus never lands on the ID column.
    SG.FocusCell(std::max(SG.Col(), _COL_MOVILES__PROPIETARIO), fila); // la selección de la fila
    if (Lista_Rellenada)
        Lista_Rellenada();
}

void Logica_Moviles_a_Llamar::SG_Moviles_a_LlamarClick()
{
    const int fila = Fila_Seleccionada();
    // Copies the selected row into `detalle`; the radio index comes from the hidden column 6.
    detalle.propietario = SG.Cells(_COL_MOVILES__PROPIETARIO, fila);
    detalle.celular = SG.Cells(_COL_MOVILES__CELULAR, fila);
    detalle.activado =
        SG.Cells(_COL_MOVILES__ACTIVADO, fila) == QLatin1String("1") ? _RG_ACTIVADO__SI : _RG_ACTIVADO__NO;
    // Modify stays disabled on the blank row, whose ID is empty, and on numbers shorter than 9
    // characters.
    botones.B_Modificar_Movil = !SG.Cells(_COL_MOVILES__ID, fila).isEmpty() &&
                                Numero_Suficiente(SG.Cells(_COL_MOVILES__CELULAR, fila));
}

int Logica_Moviles_a_Llamar::Calcular_Numero_Para_Prueba() const
{
    // Returns the first qualifying data row in grid order, which follows key order after a fill.
    for (int fila = SG.FixedRows(); fila < SG.RowCount(); ++fila)
        if (!SG.Cells(_COL_MOVILES__ID, fila).isEmpty() &&
            Numero_Suficiente(SG.Cells(_COL_MOVILES__CELULAR, fila)))
            return fila;
    return -1;
}

tipo_al_moviles_a_llamar Logica_Moviles_a_Llamar::Movil_Para_Prueba() const
{
    tipo_al_moviles_a_llamar movil;
    const int fila = Calcular_Numero_Para_Prueba();
    if (fila < 0)
        return movil;
    // A non-numeric ID gives key -1. A failed parse of the acceptance or activado column gives 0.
    bool numero = false;
    const int id = SG.Cells(_COL_MOVILES__ID, fila).toInt(&numero);
    movil.id_movil_a_llamar = numero ? id : -1;
    movil.propietario = SG.Cells(_COL_MOVILES__PROPIETARIO, fila);
    movil.movil = SG.Cells(_COL_MOVILES__CELULAR, fila);
    movil.acepta_alertas = std::int16_t(SG.Cells(_COL_MOVILES__ACEPTA, fila).toInt());
    movil.activado = SG.Cells(_COL_MOVILES__ACTIVADO, fila).toInt();
    return movil;
}

void Logica_Moviles_a_Llamar::B_Nuevo_MovilClick()
{
    // Clears the panel, leaving `activado` at its default _RG_ACTIVADO__SI.
    detalle = {};
    B_Modificar_MovilClick(true);
}

void Logica_Moviles_a_Llamar::B_Modificar_MovilClick(bool desde_nuevo)
{
    // Entering edit twice would overwrite the saved buttons with the editing set, so cancel could
    // not restore them.
    if (Editando())
        return;
    botones_guardados = botones;
    P_Detalle_guardado = P_Detalle_Moviles;
    if (Desactivar_Controles)
        Desactivar_Controles();
    P_Detalle_Moviles = true;
    botones.B_Nuevo_Movil = false;
    botones.B_Modificar_Movil = false;
    botones.B_Insertar_Movil = true;
    botones.B_No_Insertar_Movil = true;
    // The Eliminar flag also tells B_Insertar_MovilClick whether this edit modifies an existing
    // mobile or adds one.
    botones.B_Eliminar_Movil = !desde_nuevo;
    if (Enfocar_Propietario)
        Enfocar_Propietario();
}

void Logica_Moviles_a_Llamar::LE_PropietarioExit()
{
    detalle.propietario = Limpiar_Texto(detalle.propietario);
}

void Logica_Moviles_a_Llamar::LE_CelularChange()
{
    // Typing re-enables saving after LE_CelularExit disabled it for an invalid number.
    if (!botones.B_Nuevo_Movil && Editando())
        botones.B_Insertar_Movil = true;
}

bool Logica_Moviles_a_Llamar::Numero_Valido(const QString &numero) const
{
    return numero.size() >= _LONGITUD_MINIMA_DE_CELULAR && numero.size() <= _LONGITUD_MAXIMA_DE_CELULAR;
}

void Logica_Moviles_a_Llamar::LE_CelularExit()
{
    detalle.celular = Convertir_Numero_Entero_Positivo(detalle.celular);
    // A number is valid at 9 to 20 characters; 8 digits, for example, turns the field yellow and
    // disables saving.
    celular_amarillo = !Numero_Valido(detalle.celular);
    if (Editando())
        botones.B_Insertar_Movil = !celular_amarillo;
}

void Logica_Moviles_a_Llamar::B_Insertar_MovilClick()
{
    if (!Editando())
        return;
    const bool modificando = botones.B_Eliminar_Movil;
    // Lo que se guarda es siempre el texto limpio, aunque el campo no se haya dejado.
    LE_PropietarioExit();
    // With an empty field it returns silently and stays in edit.
    if (detalle.propietario.isEmpty() || detalle.celular.isEmpty())
        return;
    LE_CelularExit();
    if (celular_amarillo)
        return;

    const int seleccionada = Fila_Seleccionada();
    int fila_a_seleccionar = seleccionada;
    tipo_al_moviles_a_llamar movil;
    // If the number is already stored, that row is rewritten in place, keeping its key and
    // acceptance state, and the selected row stays where it was.
    const tipo_lectura lectura = bd.Consulta_T_AL_Moviles_a_Llamar(detalle.celular, movil);
    if (lectura == tipo_lectura::fallida) {
        // Sin saber si el número ya está en la lista, guardarlo podría repetirlo.
        if (Mostrar_Mensaje)
            Mostrar_Mensaje(QStringLiteral("No se ha podido guardar el celular en la base de datos"));
        return;
    }
    if (lectura == tipo_lectura::sin_fila) {
        // Número nuevo en la lista: el móvil cambiado conserva su clave, uno añadido es una fila
        // nueva; en los dos hay que volver a preguntar si acepta alertas.
        movil = {};
        if (modificando) {
            bool numero = false;
            // A non-numeric ID in the edited row falls back to key 0.
            const int id = SG.Cells(_COL_MOVILES__ID, seleccionada).toInt(&numero);
            movil.id_movil_a_llamar = numero ? id : 0;
        } else {
            movil.id_movil_a_llamar = 0;
            // The target row is just past the current list: with 3 mobiles and one title row, row
            // 4.
            fila_a_seleccionar = SG.FixedRows() + numero_de_moviles;
        }
        movil.acepta_alertas = _CLIENTE_MOVIL__PENDIENTE_DE_CONFIRMAR_SI_ACEPTA_ALERTAS;
    }
    movil.propietario = detalle.propietario;
    movil.movil = detalle.celular;
    movil.activado = detalle.activado == _RG_ACTIVADO__SI ? 1 : 0;
    if (!bd.Insertar_T_AL_Moviles_a_Llamar(movil, true)) {
        // Se sigue en edición con lo escrito, para volver a intentarlo o descartarlo.
        if (Mostrar_Mensaje)
            Mostrar_Mensaje(QStringLiteral("No se ha podido guardar el celular en la base de datos"));
        return;
    }
    // The hook receives the delay in milliseconds before the server is asked whether the saved
    // mobile accepts alerts.
    if (Solicitar_Confirmaciones)
        Solicitar_Confirmaciones(_ESPERA_SOLICITAR_CONFIRMACIONES);
    // Passing true leaves edit without copying the old row back into `detalle` before the refill.
    B_No_Insertar_MovilClick(true);
    Rellenar_SG_Moviles_a_Llamar(fila_a_seleccionar);
}

void Logica_Moviles_a_Llamar::B_No_Insertar_MovilClick(bool desde_insertar)
{
    // Restores the state saved on entering edit. From the cancel button it also reloads `detalle`
    // from the selected row, discarding what was typed.
    celular_amarillo = false;
    if (Editando()) {
        botones = botones_guardados;
        P_Detalle_Moviles = P_Detalle_guardado;
        if (Restaurar_Controles)
            Restaurar_Controles();
    }
    if (!desde_insertar)
        SG_Moviles_a_LlamarClick();
}

void Logica_Moviles_a_Llamar::B_Eliminar_MovilClick()
{
    // Deleting is possible only while editing an existing mobile.
    if (!botones.B_Eliminar_Movil)
        return;
    // Leaves edit first so the saved controls come back. If the selected ID does not parse,
    // nothing is deleted, but the list is still refilled starting at the first data row.
    B_No_Insertar_MovilClick(false);
    bool numero = false;
    const int id = SG.Cells(_COL_MOVILES__ID, Fila_Seleccionada()).toInt(&numero);
    if (numero)
        bd.Eliminar_T_AL_Moviles_a_Llamar(id, true);
    Rellenar_SG_Moviles_a_Llamar(SG.FixedRows());
}
