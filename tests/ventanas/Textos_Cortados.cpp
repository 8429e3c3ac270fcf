/*
 * Detects text that does not fit in its control. For each visible label, button and group-box
 * title a Medir_ function returns a tipo_medida, the size the text needs and the rectangle it gets
 * in the control's coordinates. Comprobar then compares the two after clipping that rectangle by
 * every ancestor up to the window. Grid cells take another path: Comprobar_Rejilla asks the grid
 * how it would draw each cell and compares the measured text with that layout. Each overflow is
 * appended to the vector the caller gets back.
 */
#include "Textos_Cortados.h"

#include "Lienzo_Qt.h"
#include "Panel_Botones_SG.h"
#include "SGridAvanzado.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>

namespace {

// Lo que se ve de `rect` (en coordenadas de `control`) dentro de todos los que lo contienen.
QRect Parte_Visible(const QWidget &control, const QWidget &ventana, QRect rect)
{
    // The rectangle is moved into window coordinates and intersected with each ancestor's
    // rectangle, ending with the window itself. Example: a label at x=380, 100 wide, in a 400-wide
    // window keeps only 380-400, so 20 pixels of width are visible. If the control is not inside
    // the window, the loop runs on to the top-level widget.
    rect.translate(control.mapTo(&ventana, QPoint(0, 0)));
    for (const QWidget *c = control.parentWidget(); c != nullptr; c = c->parentWidget()) {
        rect &= QRect(c->mapTo(&ventana, QPoint(0, 0)), c->size());
        if (c == &ventana)
            break;
    }
    return rect;
}

// El texto tal como se ve: sin los '&' de las teclas de acceso ("&&" es un '&').
QString Texto_Visible(QString texto)
{
    // The doubled ampersand is parked as \x01 so that removing the mnemonic markers cannot eat it:
    // "A&&B &Salir" becomes "A&B Salir".
    texto.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    texto.remove(QLatin1Char('&'));
    return texto.replace(QLatin1Char('\x01'), QLatin1Char('&'));
}

// Callers compare only the widths and heights; the rectangle's position matters only for clipping
// against the ancestors.
struct tipo_medida {
    QSize necesario;
    QRect sitio; // en coordenadas del control
};

tipo_medida Medir_Etiqueta(const QLabel &etiqueta)
{
    // The room is the contents rectangle shrunk by the margin on every side, and the same overhead
    // (full size minus room) is taken off what the label asks for, so both sizes refer to one
    // area. Example: a 30-high label with margin 2 and no frame has a 26-high room; a size hint of
    // 34 needs 30, which is reported.
    const int margen = etiqueta.margin();
    const QRect sitio = etiqueta.contentsRect().adjusted(margen, margen, -margen, -margen);
    if (etiqueta.wordWrap()) {
        // Partida en líneas: cabe si el alto que pide para su ancho cabe en su alto.
        const int alto = etiqueta.heightForWidth(etiqueta.width()) - (etiqueta.height() - sitio.height());
        // The needed width equals the room's width, so a wrapped label can only fail on height.
        return {QSize(sitio.width(), alto), sitio};
    }
    const QSize pedido = etiqueta.sizeHint() - (etiqueta.size() - sitio.size());
    return {pedido, sitio};
}

tipo_medida Medir_Boton(const QAbstractButton &boton)
{
    // The option copies the button's state, text and icon so the style returns the contents
    // rectangle for this button; radio buttons and check boxes have their own contents element,
    // and only push buttons take the Flat feature, from isFlat().
    QStyleOptionButton opcion;
    opcion.initFrom(&boton);
    opcion.text = boton.text();
    opcion.icon = boton.icon();
    opcion.iconSize = boton.iconSize();
    QStyle::SubElement contenido = QStyle::SE_PushButtonContents;
    if (qobject_cast<const QRadioButton *>(&boton))
        contenido = QStyle::SE_RadioButtonContents;
    else if (qobject_cast<const QCheckBox *>(&boton))
        contenido = QStyle::SE_CheckBoxContents;
    else if (const auto *pulsador = qobject_cast<const QPushButton *>(&boton); pulsador && pulsador->isFlat())
        opcion.features |= QStyleOptionButton::Flat;
    const QRect sitio = boton.style()->subElementRect(contenido, &opcion, &boton);
    const QFontMetrics medidas = boton.fontMetrics();
    // The text is measured with mnemonics shown, so '&' markers take no width; an icon adds its
    // width plus a 4-pixel gap.
    QSize pedido = medidas.size(Qt::TextShowMnemonic, boton.text());
    if (!boton.icon().isNull())
        pedido.rwidth() += boton.iconSize().width() + 4;
    return {pedido, sitio};
}

tipo_medida Medir_Grupo(const QGroupBox &grupo)
{
    QStyleOptionGroupBox opcion;
    opcion.initFrom(&grupo);
    opcion.text = grupo.title();
    opcion.lineWidth = 1;
    opcion.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    const QRect titulo =
        grupo.style()->subControlRect(QStyle::CC_GroupBox, &opcion, QStyle::SC_GroupBoxLabel, &grupo);
    // El título empieza donde lo pone el estilo y debe acabar dentro del grupo.
    const QSize pedido(titulo.left() + grupo.fontMetrics().horizontalAdvance(Texto_Visible(grupo.title())),
                       grupo.fontMetrics().height());
    // The room spans the whole group width from x=0, matching a needed width measured from the
    // group's left edge; its height is at least the needed height, so a title is reported short in
    // height only when ancestors clip it.
    return {pedido, QRect(0, titulo.top(), grupo.width(), std::max(titulo.height(), pedido.height()))};
}

void Comprobar(const QWidget &control, const QWidget &ventana, const QString &texto,
               const tipo_medida &medida, std::vector<tipo_texto_cortado> &cortados)
{
    // The available size is the smaller of the room and its visible part, so a text counts as cut
    // both when the control is too small and when a container hides part of it. Controls without
    // an object name are reported by class name.
    const QRect visible = Parte_Visible(control, ventana, medida.sitio);
    const int ancho = std::min(medida.sitio.width(), visible.width());
    const int alto = std::min(medida.sitio.height(), visible.height());
    if (medida.necesario.width() > ancho || medida.necesario.height() > alto)
        cortados.push_back({control.objectName().isEmpty()
                                ? QString::fromLatin1(control.metaObject()->className())
                                : control.objectName(),
                            texto, medida.necesario.width(), ancho, medida.necesario.height(), alto});
}

// Las celdas de una rejilla, cada una en el ancho de su columna y el alto de su fila, con la letra
// con que se pinta.
void Comprobar_Rejilla(TStringGridAvanzado &rejilla, std::vector<tipo_texto_cortado> &cortados)
{
    const tipo_medidor_qt medidor;
    for (int fila = 0; fila < rejilla.RowCount(); ++fila)
        for (int columna = 0; columna < rejilla.ColCount(); ++columna) {
            // Columns or rows of zero width or height are hidden and skipped; the fixed flag makes
            // Dibujo_Celda lay out header rows and columns as headers.
            if (rejilla.ColWidths(columna) <= 0 || rejilla.RowHeights(fila) <= 0)
                continue;
            tipo_estado_celda estado;
            estado.fija = fila < rejilla.FixedRows() || columna < rejilla.FixedCols();
            const tipo_dibujo_celda d = rejilla.Dibujo_Celda(
                columna, fila, {0, 0, rejilla.ColWidths(columna), rejilla.RowHeights(fila)}, estado, medidor);
            // Empty, wrapped and picture cells are not checked.
            if (d.texto.isEmpty() || d.wordwrap || d.es_foto)
                continue;
            // La fila crece con la letra: la línea del texto cabe en el alto de la celda.
            const int ancho = medidor.Ancho_Texto(d.fuente, d.texto);
            const int alto = medidor.Alto_Texto(d.fuente, d.texto);
            // Width is compared with the text rectangle Dibujo_Celda chose and height with its
            // d.alto; the entry is named grid[column,row].
            if (ancho > d.rect_texto.Ancho() || alto > d.alto)
                cortados.push_back(
                    {QStringLiteral("%1[%2,%3]").arg(rejilla.objectName()).arg(columna).arg(fila), d.texto,
                     ancho, d.rect_texto.Ancho(), alto, d.alto});
        }
}

} // namespace

std::vector<tipo_texto_cortado> Textos_Cortados(QWidget &ventana)
{
    // Polishing first applies the style and fonts, so sizes are measured as they will be painted.
    ventana.ensurePolished();
    std::vector<tipo_texto_cortado> cortados;
    // A control counts only if it would be shown along with the window and has a non-zero width
    // and height.
    const auto se_ve = [&ventana](const QWidget *control) {
        return control->isVisibleTo(&ventana) && control->width() > 0 && control->height() > 0;
    };
    for (const QLabel *etiqueta : ventana.findChildren<QLabel *>())
        if (se_ve(etiqueta) && !etiqueta->text().isEmpty())
            Comprobar(*etiqueta, ventana, etiqueta->text(), Medir_Etiqueta(*etiqueta), cortados);
    // QPushButton, QCheckBox and QRadioButton all derive from QAbstractButton, so this one loop
    // covers them; the text is checked without its '&' markers.
    for (const QAbstractButton *boton : ventana.findChildren<QAbstractButton *>())
        if (se_ve(boton) && !boton->text().isEmpty())
            Comprobar(*boton, ventana, Texto_Visible(boton->text()), Medir_Boton(*boton), cortados);
    for (const QGroupBox *grupo : ventana.findChildren<QGroupBox *>())
        if (se_ve(grupo) && !grupo->title().isEmpty())
            Comprobar(*grupo, ventana, Texto_Visible(grupo->title()), Medir_Grupo(*grupo), cortados);
    for (TStringGridAvanzado *rejilla : ventana.findChildren<TStringGridAvanzado *>())
        if (se_ve(rejilla))
            Comprobar_Rejilla(*rejilla, cortados);
    return cortados;
}
