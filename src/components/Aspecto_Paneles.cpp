/*
 * Gives the grid's button panel and the letter keyboard the same look. Each button shows the same
 * text in both states, has a light blue face when enabled and a grey one when disabled, uses bold
 * Arial that is black or silver, and never takes focus. Panels get a silver filled background
 * inside a one-pixel sunken frame.
 */
#include "Aspecto_Paneles.h"

#include "Boton_Color.h"
#include "Lienzo_Qt.h"

#include <QFrame>

void Preparar_Boton_Teclado(TBoton_Color *boton, const QString &texto, int tamaño_letra)
{
    boton->setText(texto);
    boton->Set_CaptionDisabled(texto);
    boton->Set_ColorEnabled(_COLOR_BOTON_HABILITADO);
    boton->Set_ColorDisabled(_COLOR_BOTON_DESHABILITADO);
    boton->Set_Font({QStringLiteral("Arial"), tamaño_letra, _COLOR_NEGRO, true, false});
    boton->Set_FontDisabled({QStringLiteral("Arial"), tamaño_letra, _COLOR_PLATA, true, false});
    boton->Set_MargenTexto({1, 0, 1, 1});
    boton->setFocusPolicy(Qt::NoFocus);
}

void Preparar_Panel(QFrame *panel, QSize tamaño)
{
    panel->resize(tamaño);
    panel->setAutoFillBackground(true);
    QPalette paleta = panel->palette();
    paleta.setColor(QPalette::Window, Color_Qt(_COLOR_PLATA));
    panel->setPalette(paleta);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setLineWidth(1);
    panel->setWindowTitle(QStringLiteral(" "));
}
