/*
 * A Qt widget that is also the tipo_rejilla grid logic. The logic decides scrolling, selection and
 * how each cell looks through Dibujo_Celda, and this widget turns those decisions into painting,
 * Qt scrollbars, keyboard and mouse handling, and an optional button panel. The logic calls back
 * through the al_* hooks set in the constructor to repaint, raise, pass focus and report
 * scrolling. Scrolling reaches Actualizar_Barras and the panel. The scrollbars drive Set_TopRow
 * and Set_LeftCol, and Actualizar_Barras writes back with their signals blocked. Cell rectangles
 * from the logic are client-relative and are shifted by Origen() for the one-pixel simple border.
 */
#include "SGridAvanzado.h"

#include "Letra_Ventanas.h"
#include "Lienzo_Qt.h"
#include "Panel_Botones_SG.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>

namespace {
// Color de las líneas de la rejilla.
const QColor _COLOR_LINEAS(0xC0, 0xC0, 0xC0);
} // namespace

TStringGridAvanzado::TStringGridAvanzado(QWidget *padre, int columnas, int filas)
    : QWidget(padre), tipo_rejilla(columnas, filas)
{
    emisor = this;
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Los colores del sistema salen de la paleta.
    FixedColor = Color_de_Qt(palette().color(QPalette::Active, QPalette::Button));
    Set_FixedColorTitulo(FixedColor);
    Font = Fuente_de_Qt(font(), _COLOR_NEGRO);
    tipo_fuente seleccion = Font;
    seleccion.color = _COLOR_BLANCO;
    Set_SelectedFont(seleccion);
    Set_FixedFont(Font);
    Set_FixedFontTitulo(Font);
    // The scale comes from the application font, and event() recomputes it whenever that font
    // changes.
    Set_Escala(Escala_Medidas_Letra());

    barra_vertical = new QScrollBar(Qt::Vertical, this);
    barra_horizontal = new QScrollBar(Qt::Horizontal, this);
    // Scrollbars never take focus, so clicking one does not trigger focusOutEvent and its Salir on
    // the grid.
    barra_vertical->setFocusPolicy(Qt::NoFocus);
    barra_horizontal->setFocusPolicy(Qt::NoFocus);
    // Moving a bar sets the logic's top row or left column directly; the reverse direction goes
    // through Actualizar_Barras.
    connect(barra_vertical, &QScrollBar::valueChanged, this, [this](int valor) { Set_TopRow(valor); });
    connect(barra_horizontal, &QScrollBar::valueChanged, this, [this](int valor) { Set_LeftCol(valor); });

    al_repintar = [this] { update(); };
    al_traer_al_frente = [this] { raise(); };
    // ControlaEnfocar is a QPointer, so a destroyed target reads as null; focus also moves only to
    // an enabled, visible control.
    al_enfocar_control = [this] {
        if (ControlaEnfocar && ControlaEnfocar->isEnabled() && ControlaEnfocar->isVisible())
            ControlaEnfocar->setFocus();
    };
    al_cambiar_desplazamiento = [this] { Desplazamiento_Cambiado(); };
    // Each change to the button set creates, updates or deletes the button panel.
    Botones_Barra.OnChange = [this] { Botones_Barra_Cambiado(); };
    Colocar_Barras();
}

TStringGridAvanzado::~TStringGridAvanzado()
{
    // The repaint and scroll hooks are cleared before the panel is deleted, so nothing triggered
    // during teardown reaches update() or the scrollbars of a widget being destroyed.
    al_repintar = nullptr;
    al_cambiar_desplazamiento = nullptr;
    // The panel's parent is the grid's parent, not the grid, so Qt does not delete it with the
    // grid; the QPointer is null if it is already gone.
    delete panel_botones;
}

QPoint TStringGridAvanzado::Origen() const
{
    // A simple border takes one pixel on each side, so the client area starts at (1,1).
    return borde_simple ? QPoint(1, 1) : QPoint(0, 0);
}

QRect TStringGridAvanzado::Rect_Celda_Widget(int columna, int fila) const
{
    const tipo_rectangulo r = Rect_Celda(columna, fila);
    // A cell with no width or height, meaning it is out of view, gives an empty QRect.
    return r.Ancho() <= 0 || r.Alto() <= 0 ? QRect() : Rect_Qt(r).translated(Origen());
}

void TStringGridAvanzado::Copiar_a_Portapapeles(int fila_inicial, int fila_final, int columna_inicial,
                                                int columna_final, bool añadir_apostrofe_antes_de_campos)
{
    QClipboard *portapapeles = QGuiApplication::clipboard();
    portapapeles->clear();
    portapapeles->setText(Texto_Portapapeles(fila_inicial, fila_final, columna_inicial, columna_final,
                                             añadir_apostrofe_antes_de_campos));
}

// ---------------------------------------------------------------- barras y panel

void TStringGridAvanzado::Colocar_Barras()
{
    // The ScrollBars mode alone decides which bars are shown.
    const bool vertical = ScrollBars == ssVertical || ScrollBars == ssBoth;
    const bool horizontal = ScrollBars == ssHorizontal || ScrollBars == ssBoth;
    const QPoint o = Origen();
    const int ancho = width() - 2 * o.x(), alto = height() - 2 * o.y();
    barra_vertical->setVisible(vertical);
    barra_horizontal->setVisible(horizontal);
    // The vertical bar sits against the inner right edge and is shortened by the horizontal bar's
    // height when both are visible, so they do not overlap in the corner; the horizontal bar is
    // shortened the same way.
    if (vertical)
        barra_vertical->setGeometry(o.x() + ancho - Ancho_Barra_Vertical(), o.y(), Ancho_Barra_Vertical(),
                                    alto - (horizontal ? Alto_Barra_Horizontal() : 0));
    if (horizontal)
        barra_horizontal->setGeometry(o.x(), o.y() + alto - Alto_Barra_Horizontal(),
                                      ancho - (vertical ? Ancho_Barra_Vertical() : 0),
                                      Alto_Barra_Horizontal());
    Actualizar_Barras();
}

void TStringGridAvanzado::Actualizar_Barras()
{
    // The blockers stop setRange and setValue from emitting valueChanged, which would otherwise
    // call Set_TopRow and Set_LeftCol again.
    const QSignalBlocker bloqueo_v(barra_vertical), bloqueo_h(barra_horizontal);
    // The range starts at the first scrollable row; the page step is at least 1, even when no
    // whole row fits.
    barra_vertical->setRange(FixedRows(), Maximo_TopRow());
    barra_vertical->setPageStep(std::max(VisibleRowCount(), 1));
    barra_vertical->setValue(TopRow());
    barra_horizontal->setRange(FixedCols(), Maximo_LeftCol());
    barra_horizontal->setPageStep(std::max(VisibleColCount(), 1));
    barra_horizontal->setValue(LeftCol());
}

void TStringGridAvanzado::Desplazamiento_Cambiado()
{
    Actualizar_Barras();
    if (panel_botones)
        panel_botones->Gestionar_Botones();
}

void TStringGridAvanzado::Botones_Barra_Cambiado()
{
    // With no buttons the panel is deleted and the QPointer becomes null; ScrollBars is left as it
    // is.
    if (!Botones_Barra.Alguno()) {
        delete panel_botones;
        return;
    }
    // The button panel replaces the scrollbars, so they are turned off and hidden before the panel
    // is configured.
    ScrollBars = ssNone;
    Colocar_Barras();
    if (!panel_botones) {
        // The panel lives in the grid's parent so it can be placed beside the grid, and its name
        // is derived from the grid's name.
        panel_botones = new TPanel_Botones_SG(this, this, parentWidget());
        panel_botones->setObjectName(QStringLiteral("PBSG_") + objectName());
    }
    panel_botones->Set_UpDown1(Botones_Barra.Subir_Bajar1());
    panel_botones->Set_UpDownN(Botones_Barra.Subir_Bajarn());
    panel_botones->Set_LeftRight(Botones_Barra.Izq_Der());
    panel_botones->Set_Letras(Botones_Barra.Letras());
    panel_botones->Seguir_Rejilla();
    // The panel is shown only if the grid has not been explicitly hidden; showEvent and hideEvent
    // keep it in step later.
    panel_botones->setVisible(!isHidden());
    panel_botones->Posicionar_Botones();
    panel_botones->Gestionar_Botones();
}

// ---------------------------------------------------------------- sucesos

bool TStringGridAvanzado::event(QEvent *evento)
{
    // A change of application font rescales the measurements and lays the bars out again before
    // normal handling.
    if (evento->type() == QEvent::ApplicationFontChange) {
        Set_Escala(Escala_Medidas_Letra());
        Colocar_Barras();
        update();
    }
    return QWidget::event(evento);
}

void TStringGridAvanzado::resizeEvent(QResizeEvent *)
{
    Colocar_Barras();
    // While primera_entrada is set, each resize records the parent's and the screen's heights, and
    // 0 when either is missing.
    if (primera_entrada) {
        alto_padre = parentWidget() ? parentWidget()->height() : 0;
        alto_pantalla = screen() ? screen()->geometry().height() : 0;
    }
    // The bars are placed first, so the logic's resize handling sees the final client size.
    Redimensionado();
    if (panel_botones)
        panel_botones->Seguir_Rejilla();
}

void TStringGridAvanzado::showEvent(QShowEvent *)
{
    if (panel_botones)
        panel_botones->setVisible(true);
}

void TStringGridAvanzado::hideEvent(QHideEvent *)
{
    if (panel_botones)
        panel_botones->setVisible(false);
}

void TStringGridAvanzado::focusOutEvent(QFocusEvent *)
{
    Salir();
}

void TStringGridAvanzado::keyPressEvent(QKeyEvent *evento)
{
    // The page is at least one row, so PageUp and PageDown always move.
    const int pagina = std::max(VisibleRowCount(), 1);
    switch (evento->key()) {
    case Qt::Key_Up:
        FocusCell(Col(), Row() - 1);
        return;
    case Qt::Key_Down:
        FocusCell(Col(), Row() + 1);
        return;
    case Qt::Key_Left:
        FocusCell(Col() - 1, Row());
        return;
    case Qt::Key_Right:
        FocusCell(Col() + 1, Row());
        return;
    case Qt::Key_PageUp:
        // PageUp stops at the first non-fixed row and PageDown at the last row; Home and End jump
        // to those same limits.
        FocusCell(Col(), std::max(Row() - pagina, FixedRows()));
        return;
    case Qt::Key_PageDown:
        FocusCell(Col(), std::min(Row() + pagina, RowCount() - 1));
        return;
    case Qt::Key_Home:
        FocusCell(Col(), FixedRows());
        return;
    case Qt::Key_End:
        FocusCell(Col(), RowCount() - 1);
        return;
    default:
        break;
    }
    const QString texto = evento->text();
    // A single printable character goes to the logic with its Shift state; any other key falls
    // through to QWidget.
    if (texto.size() == 1 && texto.front().isPrint()) {
        Tecla_Pulsada(texto.front(), evento->modifiers().testFlag(Qt::ShiftModifier));
        return;
    }
    QWidget::keyPressEvent(evento);
}

void TStringGridAvanzado::mousePressEvent(QMouseEvent *evento)
{
    // Any button takes focus, but only the left button selects a cell.
    setFocus(Qt::MouseFocusReason);
    if (evento->button() != Qt::LeftButton)
        return;
    // Subtracting Origen turns widget coordinates into the client coordinates that Celda_en_Punto
    // expects.
    const QPoint punto = evento->position().toPoint() - Origen();
    int columna = 0, fila = 0;
    if (!Celda_en_Punto(punto.x(), punto.y(), columna, fila))
        return;
    arrastrando = true;
    FocusCell(columna, fila);
}

void TStringGridAvanzado::mouseMoveEvent(QMouseEvent *evento)
{
    // Drag selection needs both an earlier left press on a cell and the left button still held.
    if (!arrastrando || !evento->buttons().testFlag(Qt::LeftButton))
        return;
    const QPoint punto = evento->position().toPoint() - Origen();
    int columna = 0, fila = 0;
    if (Celda_en_Punto(punto.x(), punto.y(), columna, fila))
        Arrastrar_Seleccion(columna, fila);
}

void TStringGridAvanzado::wheelEvent(QWheelEvent *evento)
{
    // A standard notch of 120 units gives 3 rows; wheeling up (positive y) lowers TopRow. Deltas
    // under 40 give 0 through integer division.
    const int pasos = evento->angleDelta().y() / 40;
    Set_TopRow(TopRow() - pasos);
}

// ---------------------------------------------------------------- pintado

void TStringGridAvanzado::Pintar_Celda(QPainter &pintor, const tipo_dibujo_celda &d)
{
    // Each cell is painted into its own image, so every rectangle in d is relative to the cell's
    // top-left corner.
    pintor.fillRect(0, 0, d.ancho, d.alto, Color_Qt(d.fondo));
    pintor.setFont(Fuente_Qt(d.fuente));
    pintor.setPen(Color_Qt(d.fuente.color));
    if (d.es_foto) {
        // The pointer form of any_cast gives null when foto does not hold a QImage, and then only
        // the caption is drawn.
        const QImage *imagen = std::any_cast<QImage>(&d.foto);
        if (imagen && d.rect_foto.Ancho() > 0 && d.rect_foto.Alto() > 0) {
            pintor.setRenderHint(QPainter::SmoothPixmapTransform, d.halftone);
            pintor.drawImage(Rect_Qt(d.rect_foto), *imagen);
        }
        if (d.rect_pie.Ancho() > 0 && d.rect_pie.Alto() > 0) {
            QString pie = d.pie;
            // Carriage returns become newlines, so the caption's line breaks survive word
            // wrapping.
            pie.replace(QLatin1Char('\r'), QLatin1Char('\n'));
            pintor.drawText(Rect_Qt(d.rect_pie), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, pie);
        }
    } else {
        // The mark is a red ellipse with a black outline; the brush is then restored and the pen
        // goes back to the text color.
        if (d.marca) {
            const QBrush brocha = pintor.brush();
            pintor.setPen(Qt::black);
            pintor.setBrush(Qt::red);
            // Shrinking by one pixel keeps the outline inside the mark rectangle.
            pintor.drawEllipse(Rect_Qt(d.rect_marca).adjusted(0, 0, -1, -1));
            pintor.setBrush(brocha);
            pintor.setPen(Color_Qt(d.fuente.color));
        }
        const QRect texto = Rect_Qt(d.rect_texto);
        if (d.wordwrap) {
            // d.alineacion indexes this table: 0 left, 1 right, 2 centered.
            static const int horizontales[] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter};
            pintor.drawText(texto, horizontales[d.alineacion] | Qt::AlignTop | Qt::TextWordWrap, d.texto);
        } else if (texto.isValid()) {
            // Unwrapped text is drawn with its baseline one ascent below texto_y and clipped to
            // the text rectangle, so long text is cut rather than spilling into neighbors.
            pintor.save();
            pintor.setClipRect(texto);
            pintor.drawText(d.texto_x, d.texto_y + pintor.fontMetrics().ascent(), d.texto);
            pintor.restore();
        }
    }
    // Border lines are drawn last, on top of the cell's contents.
    for (const tipo_rectangulo &linea : d.lineas_borde)
        pintor.fillRect(Rect_Qt(linea), Color_Qt(d.color_borde));
}

void TStringGridAvanzado::paintEvent(QPaintEvent *)
{
    // The bars are resynced on every paint, so they follow scrolling done directly through the
    // logic.
    Actualizar_Barras();
    QPainter pintor(this);
    // The whole widget is filled first, including any space past the last row or column.
    pintor.fillRect(rect(), Color_Qt(Color));
    if (borde_simple) {
        pintor.setPen(palette().color(QPalette::Dark));
        pintor.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    const QPoint o = Origen();
    pintor.setClipRect(QRect(o, QSize(Ancho_Cliente(), Alto_Cliente())));
    const tipo_medidor_qt medidor;
    // After the last fixed index the loop jumps to the first scrolled index, skipping rows or
    // columns scrolled out of view; with FixedRows 1 and TopRow 5, rows 0, 5, 6 and 7 are visited.
    auto siguiente = [](int i, int fijas, int primera) {
        return i + 1 == fijas ? std::max(i + 1, primera) : i + 1;
    };
    const tipo_rango_celdas s = Selection();
    int y = 0;
    // Rows stop once y reaches the client height; columns stop the same way at the client width.
    for (int f = 0; f < RowCount() && y < Alto_Cliente();
         y += Extension_Fila(f), f = siguiente(f, FixedRows(), TopRow())) {
        int x = 0;
        for (int c = 0; c < ColCount() && x < Ancho_Cliente();
             x += Extension_Columna(c), c = siguiente(c, FixedCols(), LeftCol())) {
            // Negative sizes count as 0, and zero-sized cells are skipped.
            const tipo_rectangulo r{x, y, x + std::max(ColWidths(c), 0), y + std::max(RowHeights(f), 0)};
            if (r.Ancho() <= 0 || r.Alto() <= 0)
                continue;
            // Las líneas de la rejilla: el hueco a la derecha y debajo de la celda.
            pintor.fillRect(Rect_Qt(r).translated(o).adjusted(0, 0, GridLineWidth, GridLineWidth),
                            _COLOR_LINEAS);
            const bool fija = c < FixedCols() || f < FixedRows();
            // Fixed cells are never shown as selected, and the focused look needs both the current
            // cell and widget focus.
            const tipo_estado_celda estado{!fija && c >= s.Left && c <= s.Right && f >= s.Top &&
                                               f <= s.Bottom,
                                           c == Col() && f == Row() && hasFocus(), fija};
            const tipo_dibujo_celda dibujo = Dibujo_Celda(c, f, r, estado, medidor);
            if (!dibujo.dibujar)
                continue;
            // One image is reused for all cells and reallocated only when the cell size changes.
            if (bitmap_temporal.size() != QSize(dibujo.ancho, dibujo.alto))
                bitmap_temporal = QImage(dibujo.ancho, dibujo.alto, QImage::Format_RGB32);
            {
                QPainter celda(&bitmap_temporal);
                Pintar_Celda(celda, dibujo);
            }
            pintor.drawImage(QPoint(r.left, r.top) + o, bitmap_temporal);
        }
    }
}
