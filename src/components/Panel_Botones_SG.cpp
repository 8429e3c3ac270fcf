/*
 * TPanel_Botones_SG builds seven colour buttons from a fixed table and keeps them hidden until
 * Posicionar_Botones lays out the active groups through Disponer_Botones. Gestionar_Botones then
 * enables them from the grid's state through Botones_Habilitados. Clicks scroll the grid through
 * Desplazar_con_Boton, except the letters button, which shows a TPanel_Letras created or deleted
 * when group 4 is toggled. Each resize re-enables and re-lays the buttons, and Seguir_Rejilla
 * docks the panel to the grid's right edge.
 */
#include "Panel_Botones_SG.h"

#include "Aspecto_Paneles.h"
#include "Boton_Color.h"
#include "Letra_Ventanas.h"
#include "Logica_Rejilla.h"
#include "Panel_Letras.h"

namespace {
struct tipo_definicion_boton {
    tipo_boton_panel boton;
    const char *nombre;
    const char *texto;
    int tamaño_letra;
};

// Each button goes to slot `boton - 1` of the seven-element array, whatever its row here.
const tipo_definicion_boton _BOTONES[] = {
    {B_Subir1, "B_Subir1", "↑", 18},
    {B_SubirVarios, "B_SubirVarios", "↑↑", 18},
    {B_IzquierdaVarios, "B_IzquierdaVarios", "←", 18},
    {B_Letras, "B_Letras", "A-Z", 14},
    {B_DerechaVarios, "B_DerechaVarios", "→", 18},
    {B_BajarVarios, "B_BajarVarios", "↓↓", 18},
    {B_Bajar1, "B_Bajar1", "↓", 18},
};
} // namespace

TPanel_Botones_SG::TPanel_Botones_SG(tipo_rejilla *rejilla_asociada, QWidget *widget_rejilla_asociada,
                                     QWidget *padre)
    : QFrame(padre), rejilla(rejilla_asociada), widget_rejilla(widget_rejilla_asociada)
{
    Preparar_Panel(this, QSize(45, 321));
    for (const tipo_definicion_boton &definicion : _BOTONES) {
        auto *boton = new TBoton_Color(this);
        boton->setObjectName(QLatin1String(definicion.nombre));
        // Every button starts at (4,4) with size 35x35; Posicionar_Botones later changes only its
        // top.
        boton->setGeometry(4, 4, 35, 35);
        Preparar_Boton_Teclado(boton, QString::fromUtf8(definicion.texto), definicion.tamaño_letra);
        boton->setVisible(false);
        const tipo_boton_panel cual = definicion.boton;
        connect(boton, &QPushButton::clicked, this, [this, cual] { Pulsar(cual); });
        botones[size_t(cual - 1)] = boton;
    }
    // Los botones, sus letras y el ancho del panel crecen con la letra de la aplicación.
    Seguir_Letra_Aplicacion(*this);
}

TPanel_Botones_SG::~TPanel_Botones_SG()
{
    // FPLetrasAsociado is a QPointer, so this deletes nothing when the letters panel is already
    // gone.
    delete FPLetrasAsociado;
}

tipo_valores_botones TPanel_Botones_SG::Alturas() const
{
    tipo_valores_botones alturas{};
    for (size_t i = 0; i < botones.size(); ++i)
        alturas[i] = botones[i]->height();
    return alturas;
}

void TPanel_Botones_SG::SetBotonesActivos(int index, bool Avalue)
{
    // Indices outside 1 to 4 and unchanged values return without a new layout.
    if (index < 1 || index > 4 || FBotonesActivos[size_t(index - 1)] == Avalue)
        return;
    if (index == 4) {
        if (Avalue) {
            // The letters panel is created in this panel's parent and named after this panel with
            // the prefix PLA_.
            FPLetrasAsociado = new TPanel_Letras(rejilla, widget_rejilla, parentWidget());
            FPLetrasAsociado->setObjectName(QStringLiteral("PLA_") + objectName());
        } else {
            // Deleting through the QPointer leaves it null, which Pulsar and the destructor then
            // see.
            delete FPLetrasAsociado;
        }
    }
    FBotonesActivos[size_t(index - 1)] = Avalue;
    Posicionar_Botones();
}

void TPanel_Botones_SG::Posicionar_Botones()
{
    const tipo_disposicion_botones d = Disponer_Botones(height(), FBotonesActivos, Alturas());
    // Stored so that Gestionar_Botones asks the grid only about visible buttons.
    visibles = d.visibles;
    for (size_t i = 0; i < botones.size(); ++i) {
        botones[i]->setVisible(d.visibles[i]);
        if (d.visibles[i])
            botones[i]->move(botones[i]->x(), d.tops[i]);
    }
    update();
}

void TPanel_Botones_SG::Gestionar_Botones()
{
    // A disabled panel leaves each button's enabled state as it was.
    if (isEnabled()) {
        const tipo_estados_botones habilitados = Botones_Habilitados(*rejilla, visibles);
        for (size_t i = 0; i < botones.size(); ++i)
            botones[i]->setEnabled(habilitados[i]);
    }
    update();
}

bool TPanel_Botones_SG::CanResize(int &, int &NewHeight) const
{
    if (!FPermiteCambioTamaño)
        return false;
    // The width is never changed; a requested height below the minimum for the active groups is
    // raised to that minimum.
    NewHeight = std::max(NewHeight, Altura_Minima_Panel(FBotonesActivos, Alturas()));
    return true;
}

void TPanel_Botones_SG::Seguir_Rejilla()
{
    int ancho = width(), alto = widget_rejilla->height();
    // The -1 makes the panel overlap the grid's right border by one pixel.
    move(widget_rejilla->x() + widget_rejilla->width() - 1, widget_rejilla->y());
    if (CanResize(ancho, alto))
        resize(ancho, alto);
    update();
}

void TPanel_Botones_SG::resizeEvent(QResizeEvent *evento)
{
    QFrame::resizeEvent(evento);
    // Enabling runs before positioning, so Gestionar_Botones uses the visibility from the previous
    // layout.
    Gestionar_Botones();
    Posicionar_Botones();
}

void TPanel_Botones_SG::Pulsar(tipo_boton_panel boton)
{
    if (boton == B_Letras) {
        // The callback fires and the panel is shown only when the letters panel exists and
        // Preparar returns true.
        if (FPLetrasAsociado && FPLetrasAsociado->Preparar()) {
            if (rejilla->OnClickLetras)
                rejilla->OnClickLetras(Boton(B_Letras));
            FPLetrasAsociado->show();
        }
        return;
    }
    // Painting of the grid is suspended while it scrolls, so intermediate steps are not drawn.
    widget_rejilla->setUpdatesEnabled(false);
    Desplazar_con_Boton(*rejilla, boton);
    widget_rejilla->setUpdatesEnabled(true);
    Gestionar_Botones();
}

TPanel_Letras *TPanel_Botones_SG::PLetrasAsociado() const
{
    return FPLetrasAsociado;
}
