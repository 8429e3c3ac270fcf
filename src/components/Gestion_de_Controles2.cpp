/*
 * Places widgets in their parent's coordinates. It can clamp a widget inside given bounds or, with
 * all four bounds at zero, inside its parent clipped to the screen. It can place a widget above,
 * below or vertically centred on a reference widget and then clamp it, or centre a widget in its
 * parent. It also decides which widgets count as containers to walk into. Parent size comes from
 * the parent widget, or from the widget's screen for a top-level window.
 */
#include "Gestion_de_Controles2.h"

#include <QFrame>
#include <QGroupBox>
#include <QScreen>
#include <QStackedWidget>
#include <QTabWidget>
#include <QWidget>

#include <algorithm>

namespace {
// Gives an invalid QSize when the widget has no screen, which Meter_en_Pantalla checks with
// isValid().
QSize Tamaño_Pantalla(const QWidget *control)
{
    const QScreen *pantalla = control->screen();
    return pantalla ? pantalla->geometry().size() : QSize();
}

// Tamaño del padre; una ventana sin padre usa la pantalla.
QSize Tamaño_Padre(const QWidget *control)
{
    return control->parentWidget() ? control->parentWidget()->size() : Tamaño_Pantalla(control);
}
} // namespace

void Meter_en_Pantalla(QWidget *control, int izquierda, int arriba, int derecha, int abajo)
{
    if (!control)
        return;
    // With all-zero bounds, left and top stay 0 and right and bottom become the smaller of screen
    // and parent size. For example, a 1920x1080 screen and a 2000x900 parent give right 1920 and
    // bottom 900. Without a screen, the parent size alone is used.
    if (izquierda == 0 && arriba == 0 && derecha == 0 && abajo == 0) {
        const QSize pantalla = Tamaño_Pantalla(control), padre = Tamaño_Padre(control);
        derecha = pantalla.isValid() ? std::min(pantalla.width(), padre.width()) : padre.width();
        abajo = pantalla.isValid() ? std::min(pantalla.height(), padre.height()) : padre.height();
    }
    QPoint posicion = control->pos();
    // Each axis is corrected on one side only. For example, x 900, width 200 and right 1000 give x
    // 800.
    if (posicion.x() < izquierda)
        posicion.setX(izquierda);
    else if (posicion.x() + control->width() > derecha)
        posicion.setX(derecha - control->width());
    if (posicion.y() < arriba)
        posicion.setY(arriba);
    else if (posicion.y() + control->height() > abajo)
        posicion.setY(abajo - control->height());
    control->move(posicion);
}

void Posicionar_Control(QWidget *control_a_posicionar, const QWidget *control_referencia,
                        tipo_posicion_vertical posicion_vertical,
                        tipo_posicion_horizontal posicion_horizontal)
{
    if (!control_a_posicionar || !control_referencia)
        return;
    // Posición de la referencia en las coordenadas del padre del control.
    QWidget *padre = control_a_posicionar->parentWidget();
    QPoint origen = control_referencia->pos();
    // A reference inside the parent is mapped through the widget tree; otherwise the mapping goes
    // through global coordinates. Without a parent, the reference's own pos() is used unchanged.
    if (padre && padre->isAncestorOf(control_referencia))
        origen = control_referencia->parentWidget()->mapTo(padre, control_referencia->pos());
    else if (padre)
        origen = padre->mapFromGlobal(control_referencia->mapToGlobal(QPoint(0, 0)));
    int y = origen.y();
    switch (posicion_vertical) {
    case pvArriba:
        // The -1 leaves a one-pixel gap between the widget's bottom and the reference's top.
        y = origen.y() - control_a_posicionar->height() - 1;
        break;
    case pvAbajo:
        y = origen.y() + control_referencia->height();
        break;
    case pvCentro:
        // For example, reference top 100, reference height 40 and widget height 20 give y 110.
        y = origen.y() + (control_referencia->height() - control_a_posicionar->height()) / 2;
        break;
    }
    // Right alignment matches the right edges: reference x 50, width 100 and widget width 30 give
    // x 120.
    const int x = posicion_horizontal == phIzquierda
                      ? origen.x()
                      : origen.x() + control_referencia->width() - control_a_posicionar->width();
    control_a_posicionar->move(x, y);
    Meter_en_Pantalla(control_a_posicionar, 0, 0, 0, 0);
}

void Centrar_Control(QWidget *control)
{
    if (!control)
        return;
    const QSize padre = Tamaño_Padre(control);
    // Integer halving rounds toward zero; a widget larger than its parent gets a negative offset.
    control->move((padre.width() - control->width()) / 2, (padre.height() - control->height()) / 2);
}

bool Es_Contenedor(const QWidget *control)
{
    const QMetaObject *clase = control->metaObject();
    // Plain QWidget and QFrame match only by exact class, so subclasses such as QLabel (derived
    // from QFrame) are not containers. Group boxes, tab widgets and stacked widgets match together
    // with their subclasses.
    return clase == &QWidget::staticMetaObject || clase == &QFrame::staticMetaObject ||
           qobject_cast<const QGroupBox *>(control) || qobject_cast<const QTabWidget *>(control) ||
           qobject_cast<const QStackedWidget *>(control);
}
