/*
 * Fills the history window's two grids from the database: AL_Alertas newest first, then the
 * AL_LDalertas deliveries of the selected alert. FormCreate sets up the columns, fonts, alignment
 * callbacks and the click that reloads deliveries. FormShow builds the date-time pattern from the
 * configuration and locale, then refills the history. Refilling the history also rebuilds
 * recepcion_servidor, which maps each delivered alert to its server reception time. The deliveries
 * fill uses that map to compute how long each delivery took. The refresh timer re-reads only the
 * deliveries.
 */
#include "Logica_Historico_de_Alertas.h"

#include "Gestion_de_Bases_de_Datos.h"
#include "Gestion_de_Fechas.h"
#include "Logica_Moviles_a_Llamar.h"
#include "NXA_Alerta_PC_Servidor_Alerta.h"

#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

// Column titles and design widths, indexed by the _COL_HISTORICO__ and _COL_AVISOS__ constants.
// Ajustar_Ultima_Columna skips the negative widths when it looks for the last column and sums the
// space taken.
const std::array<QString, _NUMERO_COLUMNAS_HISTORICO> _TITULOS_HISTORICO{
    QStringLiteral("Id_historico"), QStringLiteral("Momento de la alerta(local)"),
    QStringLiteral("Momento de la alerta(servidor)"), QStringLiteral("Estado"),
    QStringLiteral("Nombre y dirección enviados")};
const std::array<int, _NUMERO_COLUMNAS_HISTORICO> _ANCHOS_HISTORICO{-1, 230, -1, 120, 400};

const std::array<QString, _NUMERO_COLUMNAS_AVISOS> _TITULOS_AVISOS{
    QStringLiteral("Id_ldalerta"), QStringLiteral("Nombre"),       QStringLiteral("Número"),
    QStringLiteral("Estado"),      QStringLiteral("Entregada el"), QStringLiteral("Tiempo en entregar")};
// "Entregada el" lleva el momento del servidor con su marca " UTC".
const std::array<int, _NUMERO_COLUMNAS_AVISOS> _ANCHOS_AVISOS{-1, 170, 110, 160, 205, 180};

const QString _DESCONOCIDO = QStringLiteral("Desconocido");

// Formato de hora de la configuración regional sin la zona horaria: la zona la elige quien
// muestra el momento (y la marca, si no es la local).
QString Formato_Hora_Sin_Zona(const QLocale &regional, QLocale::FormatType tipo)
{
    // Removes the time-zone field: a whole-word run of t, with optional parentheses and the spaces
    // before it. For example, "HH:mm:ss t" becomes "HH:mm:ss" and "h:mm AP (t)" becomes "h:mm AP".
    // The expression is static, so it is compiled once.
    static const QRegularExpression zona(QStringLiteral("\\s*\\(?\\bt+\\b\\)?"));
    return regional.timeFormat(tipo).remove(zona).trimmed();
}

// Rows that fail to load into the record are skipped, and a failed statement yields an empty
// vector. finish and Commit run on every path, so the shared query is released whatever happened.
template <class R>
std::vector<R> Leer_Filas(tipo_consulta_bd &consulta, const QString &sql, const QVariantList &valores)
{
    std::vector<R> filas;
    if (Ejecutar_Sentencia(consulta, sql, valores))
        while (consulta.consulta.next()) {
            R registro;
            if (Cargar_Valores_en_Registro(Tabla_Registro(registro), registro, consulta.consulta, QString(),
                                           false))
                filas.push_back(std::move(registro));
        }
    consulta.consulta.finish();
    consulta.conexion.Commit();
    return filas;
}

// Deja la rejilla con su título y `filas` filas de datos vacías (al menos una).
void Preparar_Filas(tipo_rejilla &rejilla, size_t filas)
{
    // At least one data row stays under the titles, so an empty result shows one blank row. For
    // example, 0 alerts gives FixedRows()+1 rows, which are then cleared.
    rejilla.Set_RowCount(rejilla.FixedRows() + std::max<int>(int(filas), 1));
    rejilla.Borrar_SG(false, true);
}

// Titles go in row 0 and the grid is left with two rows: titles plus one data row. Set_Cells takes
// the column first.
void Preparar_Columnas(tipo_rejilla &rejilla, const auto &titulos, const auto &anchos)
{
    rejilla.Set_ColCount(int(titulos.size()));
    rejilla.Set_RowCount(2);
    for (int c = 0; c < int(titulos.size()); ++c) {
        rejilla.Set_Cells(c, 0, titulos[size_t(c)]);
        rejilla.Set_ColWidths(c, anchos[size_t(c)]);
    }
}

} // namespace

// Only the two known alert states get their own text.
QString Texto_Estado_Alerta(std::int16_t estado_alerta)
{
    switch (estado_alerta) {
    case _ESTADO_ALERTA__NO_ENTREGADA_A_SERVIDOR_ALERTA:
        return QStringLiteral("NO enviada");
    case _ESTADO_ALERTA__ENTREGADA_A_SERVIDOR_ALERTA:
        return QStringLiteral("Enviada");
    default:
        return _DESCONOCIDO;
    }
}

// On-time and late deliveries both read "Avisado". The date columns filled later treat them the
// same way too.
QString Texto_Estado_LDAlerta(std::int16_t estado_ldalerta)
{
    switch (estado_ldalerta) {
    case _ESTADO_LDALERTA__PENDIENTE_AVISO:
        return QStringLiteral("Pendiente de aviso");
    case _ESTADO_LDALERTA__AVISANDO:
        return QStringLiteral("Avisando");
    case _ESTADO_LDALERTA__INTENTANDO_AVISAR:
        return QStringLiteral("Intentando avisar");
    case _ESTADO_LDALERTA__MOVIL_NO_REGISTRADO:
        return QStringLiteral("App NO instalada");
    case _ESTADO_LDALERTA__MOVIL_NO_HA_DADO_PERMISO:
        return QStringLiteral("Sin permiso de entrega");
    case _ESTADO_LDALERTA__ALERTA_RECHAZADA_POR_DESTINO:
        return QStringLiteral("Rechazada");
    case _ESTADO_LDALERTA__ACEPTO_Y_DEJO_DE_AYUDAR:
        return QStringLiteral("Dejó de ayudar");
    case _ESTADO_LDALERTA__RECHAZADA_POR_TIMEOUT:
        return QStringLiteral("Rechazada timeout");
    case _ESTADO_LDALERTA__ALERTA_FINALIZADA_EN_ORIGEN:
        return QStringLiteral("Finalizada en origen");
    case _ESTADO_LDALERTA__FIN_TIEMPO_ALERTA_EN_SERVIDOR:
        return QStringLiteral("Timeout servidor");
    case _ESTADO_LDALERTA__AVISADO:
    case _ESTADO_LDALERTA__AVISADO_TARDE:
        return QStringLiteral("Avisado");
    default:
        return _DESCONOCIDO;
    }
}

// Converts the configured format into a QLocale pattern. A run of 5 d or D is the locale's short
// date, and 6 is its long date; at most 6 characters are used, so in "ddddddd" the seventh d
// becomes literal. A run of 1 or 2 t or T is the short or long time without zone. Text in single
// or double quotes, up to the matching quote or the end, is literal, and so is every other run.
// For example, "ddddd tt" gives the short date, then ' ', then the long time.
QString Patron_Fecha_Hora(const QString &formato, const QLocale &regional)
{
    QString patron;
    QString literal; // lo que no es un campo va entre comillas simples, en un solo tramo
    // Adjacent literal pieces collect in literal and are written as one single-quoted span, with
    // inner quotes doubled, just before the next field. The final call flushes any trailing
    // literal.
    auto campo = [&](const QString &parte) {
        if (!literal.isEmpty())
            patron += QLatin1Char('\'') + literal.replace(QLatin1Char('\''), QStringLiteral("''")) +
                      QLatin1Char('\'');
        literal.clear();
        patron += parte;
    };
    for (qsizetype i = 0; i < formato.size();) {
        const QChar c = formato.at(i);
        qsizetype n = 1;
        while (i + n < formato.size() && formato.at(i + n) == c)
            ++n;
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const qsizetype fin = formato.indexOf(c, i + 1);
            const qsizetype hasta = fin < 0 ? formato.size() : fin;
            literal += formato.mid(i + 1, hasta - i - 1);
            i = hasta + 1;
        } else if ((c == QLatin1Char('d') || c == QLatin1Char('D')) && n >= 5) {
            campo(regional.dateFormat(n == 5 ? QLocale::ShortFormat : QLocale::LongFormat));
            i += std::min<qsizetype>(n, 6);
        } else if ((c == QLatin1Char('t') || c == QLatin1Char('T')) && n <= 2) {
            campo(Formato_Hora_Sin_Zona(regional, n == 2 ? QLocale::LongFormat : QLocale::ShortFormat));
            i += n;
        } else {
            literal += formato.mid(i, n);
            i += n;
        }
    }
    campo(QString());
    return patron;
}

// An empty pattern gives an empty text instead of locale output. Momento_Servidor uses the default
// zone of the last parameter and labels the result UTC.
QString Texto_Fecha_Hora(std::int64_t segundos_unix, const QString &patron, const QLocale &regional,
                         const QTimeZone &zona)
{
    return patron.isEmpty() ? QString()
                            : regional.toString(QDateTime::fromSecsSinceEpoch(segundos_unix, zona), patron);
}

Logica_Historico_de_Alertas::Logica_Historico_de_Alertas(TF_Consultas_BD &base_datos, tipo_rejilla &alertas,
                                                         tipo_rejilla &avisos,
                                                         const tipo_configuracion_alarma_pc &config,
                                                         const QLocale &configuracion_regional,
                                                         const QTimeZone &zona)
    : bd(base_datos), SG_Historico_Alertas(alertas), SG_Avisos_a_Moviles(avisos), configuracion(config),
      regional(configuracion_regional), zona_local(zona)
{}

QString Logica_Historico_de_Alertas::Momento_Local(std::int64_t segundos) const
{
    return Texto_Fecha_Hora(segundos, patron_fecha_hora, regional, zona_local);
}

QString Logica_Historico_de_Alertas::Momento_Servidor(std::int64_t segundos) const
{
    const QString texto = Texto_Fecha_Hora(segundos, patron_fecha_hora, regional);
    // Empty stays empty, so a missing pattern never shows a bare " UTC".
    return texto.isEmpty() ? texto : texto + QStringLiteral(" UTC");
}

// The history grid uses size-12 text and the deliveries grid size 10. Each alignment callback
// passes on only the row, the column and the horizontal alignment. Only a click on the history
// reloads the deliveries.
void Logica_Historico_de_Alertas::FormCreate()
{
    Preparar_Columnas(SG_Historico_Alertas, _TITULOS_HISTORICO, _ANCHOS_HISTORICO);
    Preparar_Rejilla_Consola(SG_Historico_Alertas, {QStringLiteral("Tahoma"), 12, _COLOR_NEGRO}, false);
    Preparar_Columnas(SG_Avisos_a_Moviles, _TITULOS_AVISOS, _ANCHOS_AVISOS);
    Preparar_Rejilla_Consola(SG_Avisos_a_Moviles, {QStringLiteral("Tahoma"), 10, _COLOR_NEGRO}, true);

    SG_Historico_Alertas.OnGetAlineacionCelda = [this](QObject *, int fila, int columna, tipo_estado_celda,
                                                       tipo_alineacion_horizontal &alineacion,
                                                       TAlineacion_Vertical &, bool &) {
        SG_Historico_AlertasGetAlineacionCelda(fila, columna, alineacion);
    };
    SG_Avisos_a_Moviles.OnGetAlineacionCelda = [this](QObject *, int fila, int columna, tipo_estado_celda,
                                                      tipo_alineacion_horizontal &alineacion,
                                                      TAlineacion_Vertical &, bool &) {
        SG_Avisos_a_MovilesGetAlineacionCelda(fila, columna, alineacion);
    };
    SG_Historico_Alertas.OnClick = [this](QObject *) { SG_Historico_AlertasClick(); };
}

// Widens the last column that has a non-negative width to fill the client area. ocupado ends as
// the extent of the other such columns, and linea is the part of the last column's extent beyond
// its width. For example, a client width of 1000, others taking 600 and a last extent of 402 with
// width 400 give linea 2 and 398 pixels. At Escala 2 that is 199 design units. If the width read
// back exceeds the space, one unit is taken off; the space never goes below 40.
void Logica_Historico_de_Alertas::Ajustar_Ultima_Columna(tipo_rejilla &rejilla)
{
    int ultima = -1;
    int ocupado = 0;
    for (int c = 0; c < rejilla.ColCount(); ++c)
        if (rejilla.ColWidths(c) >= 0) {
            ultima = c;
            ocupado += rejilla.Extension_Columna(c);
        }
    if (ultima < 0)
        return;
    ocupado -= rejilla.Extension_Columna(ultima);
    const int linea = rejilla.Extension_Columna(ultima) - rejilla.ColWidths(ultima);
    // El ancho se da con la letra de diseño: el más cercano que no pasa del sitio.
    const int pixeles = std::max(rejilla.Ancho_Cliente() - ocupado - linea, 40);
    const int diseño = int(std::lround(pixeles / rejilla.Escala()));
    rejilla.Set_ColWidths(ultima, diseño);
    if (rejilla.ColWidths(ultima) > pixeles)
        rejilla.Set_ColWidths(ultima, diseño - 1);
}

// Title cells and the state column are centred; other cells keep the alignment they arrive with.
void Logica_Historico_de_Alertas::SG_Historico_AlertasGetAlineacionCelda(
    int ARow, int ACol, tipo_alineacion_horizontal &alineacion) const
{
    if (ARow < SG_Historico_Alertas.FixedRows() || ACol == _COL_HISTORICO__ESTADO)
        alineacion = taCenter;
}

// Besides centring titles and state, right-aligns the number, delivery moment and delay columns.
void Logica_Historico_de_Alertas::SG_Avisos_a_MovilesGetAlineacionCelda(
    int ARow, int ACol, tipo_alineacion_horizontal &alineacion) const
{
    if (ARow < SG_Avisos_a_Moviles.FixedRows() || ACol == _COL_AVISOS__ESTADO)
        alineacion = taCenter;
    else if (ACol == _COL_AVISOS__NUMERO || ACol == _COL_AVISOS__ENTREGADA || ACol == _COL_AVISOS__TIEMPO)
        alineacion = taRightJustify;
}

void Logica_Historico_de_Alertas::FormShow()
{
    // The pattern is rebuilt on every show, so a changed format or locale applies the next time
    // the window opens.
    patron_fecha_hora = Patron_Fecha_Hora(configuracion.formato_fecha_hora, regional);
    // El relleno selecciona la primera alerta, y eso rellena sus entregas.
    Rellenar_SG_Historico_Alertas();
}

// Each query object is created on first use and then reused by later fills.
void Logica_Historico_de_Alertas::Rellenar_SG_Historico_Alertas()
{
    if (!Q_Historico)
        Q_Historico = std::make_unique<tipo_consulta_bd>(bd.Conexion());
    const std::vector<tipo_al_alertas> alertas = Leer_Filas<tipo_al_alertas>(
        *Q_Historico, QStringLiteral("SELECT * FROM AL_Alertas ORDER BY id_alerta DESC"), {});

    tipo_rejilla &SG = SG_Historico_Alertas;
    Preparar_Filas(SG, alertas.size());
    recepcion_servidor.clear();
    int fila = SG.FixedRows();
    for (const tipo_al_alertas &alerta : alertas) {
        const bool enviada = alerta.estado_alerta == _ESTADO_ALERTA__ENTREGADA_A_SERVIDOR_ALERTA;
        SG.Set_Cells(_COL_HISTORICO__ID, fila, QString::number(alerta.id_alerta));
        SG.Set_Cells(_COL_HISTORICO__MOMENTO, fila, Momento_Local(alerta.fecha_hora_cliente_UTC_alerta));
        // Delivered alerts show the server moment, undelivered ones leave the cell empty, and any
        // other state shows "Desconocido".
        SG.Set_Cells(_COL_HISTORICO__MOMENTO_SERVIDOR, fila,
                     enviada ? Momento_Servidor(alerta.fecha_hora_servidor_UTC_alerta)
                     : alerta.estado_alerta == _ESTADO_ALERTA__NO_ENTREGADA_A_SERVIDOR_ALERTA ? QString()
                                                                                              : _DESCONOCIDO);
        SG.Set_Cells(_COL_HISTORICO__ESTADO, fila, Texto_Estado_Alerta(alerta.estado_alerta));
        SG.Set_Cells(_COL_HISTORICO__NOMBRE_DIRECCION, fila,
                     alerta.nombre + QStringLiteral(" - ") + alerta.direccion);
        // Only delivered alerts with a positive server time enter the map. The map is cleared
        // above, so it matches the rows just shown.
        if (enviada && alerta.fecha_hora_servidor_UTC_alerta > 0)
            recepcion_servidor.emplace(alerta.id_alerta, alerta.fecha_hora_servidor_UTC_alerta);
        ++fila;
    }
    // Focuses the first (newest) row. The column is at least the moment column, never the id
    // column.
    SG.FocusCell(std::max(SG.Col(), _COL_HISTORICO__MOMENTO), SG.FixedRows());
}

void Logica_Historico_de_Alertas::SG_Historico_AlertasClick()
{
    Rellenar_SG_Avisos_a_Moviles();
}

void Logica_Historico_de_Alertas::T_Actualiza_DatosTimer()
{
    SG_Historico_AlertasClick();
}

// The alert id comes from the id cell of the history's current row. A non-numeric id, such as the
// blank row when there are no alerts, empties the deliveries grid.
void Logica_Historico_de_Alertas::Rellenar_SG_Avisos_a_Moviles()
{
    tipo_rejilla &SG = SG_Avisos_a_Moviles;
    bool es_numero = false;
    const std::int32_t id_alerta =
        SG_Historico_Alertas.Cells(_COL_HISTORICO__ID, SG_Historico_Alertas.Row()).toInt(&es_numero);
    if (!es_numero) {
        Preparar_Filas(SG, 0);
        return;
    }
    if (!Q_Avisos)
        Q_Avisos = std::make_unique<tipo_consulta_bd>(bd.Conexion());
    const std::vector<tipo_al_ldalertas> avisos = Leer_Filas<tipo_al_ldalertas>(
        *Q_Avisos, QStringLiteral("SELECT * FROM AL_LDalertas WHERE id_alerta=? ORDER BY id_ldalerta"),
        {id_alerta});

    const auto recepcion = recepcion_servidor.find(id_alerta);
    // An alert missing from the map gives 0, which makes every delivered row below show "?".
    const std::int64_t servidor = recepcion == recepcion_servidor.end() ? 0 : recepcion->second;
    Preparar_Filas(SG, avisos.size());
    int fila = SG.FixedRows();
    for (const tipo_al_ldalertas &aviso : avisos) {
        SG.Set_Cells(_COL_AVISOS__ID, fila, QString::number(aviso.id_ldalerta));
        SG.Set_Cells(_COL_AVISOS__NOMBRE, fila, aviso.propietario);
        SG.Set_Cells(_COL_AVISOS__NUMERO, fila, aviso.movil);
        SG.Set_Cells(_COL_AVISOS__ESTADO, fila, Texto_Estado_LDAlerta(aviso.estado_ldalerta));
        if (aviso.estado_ldalerta == _ESTADO_LDALERTA__AVISADO ||
            aviso.estado_ldalerta == _ESTADO_LDALERTA__AVISADO_TARDE) {
            // Sin momento de recepción en el servidor o sin momento de entrega no hay nada que
            // mostrar ni que restar.
            if (servidor > 0 && aviso.fecha_hora_entrega_UTC > 0) {
                // The delay is the delivery time minus the alert's server reception time, limited
                // to 0..INT32_MAX. For example, server 1000 and delivery 1045 give 45 seconds; a
                // delivery earlier than reception gives 0.
                const std::int64_t segundos = std::clamp<std::int64_t>(
                    aviso.fecha_hora_entrega_UTC - servidor, 0, std::numeric_limits<qint32>::max());
                SG.Set_Cells(_COL_AVISOS__ENTREGADA, fila, Momento_Servidor(aviso.fecha_hora_entrega_UTC));
                SG.Set_Cells(_COL_AVISOS__TIEMPO, fila,
                             Convertir_Segundos_a_Cadena_Hora_Minutos_Segundos_con_Texto(qint32(segundos)));
            } else {
                SG.Set_Cells(_COL_AVISOS__ENTREGADA, fila, QStringLiteral("?"));
                SG.Set_Cells(_COL_AVISOS__TIEMPO, fila, QStringLiteral("? Segundos"));
            }
        }
        ++fila;
    }
}
