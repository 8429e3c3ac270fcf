/*
 * Shared helpers for the sign-up and settings screens: window setup and centring, coloured
 * buttons, the yellow missing-data colour, combo-box selection lookup and Enter-key handling.
 * tipo_panel_superpuesto keeps at most one overlay panel on screen and disables everything else
 * through Disable_Controles, saving each control's state in `controles` so that Ocultar can
 * restore it with Enable_Controles. tipo_consulta_servidor is built on one such overlay. Esperar
 * stops the query timer and shows the waiting panel. Sin_Conexion and Rechazada show the failure
 * notice only while that panel is still the one shown. Reintentar hides the notice and restarts
 * the timer.
 */
#include "Pantallas_Alta.h"

#include "Gestion_de_Controles2.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace {
// Campo_Amarillo compares against this exact colour, so a field counts as marked only if
// Colorear_Campo painted it.
const QColor _AMARILLO(Qt::yellow);
const QColor _BLANCO(Qt::white);
const QString _TEXTO_RECHAZO = QStringLiteral(
    "El servidor no ha atendido la consulta. Por favor, pulse \"Reintentar\" dentro de unos minutos.");
} // namespace

void Preparar_Ventana_Alta(QWidget *ventana)
{
    ventana->setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    ventana->setWindowTitle(QStringLiteral("ORVALIS_PC"));
    // El fondo y el borde de la hoja de estilo también en la ventana misma.
    ventana->setAttribute(Qt::WA_StyledBackground);
}

void Centrar_en_Pantalla(QWidget *ventana)
{
    if (const QScreen *pantalla = QGuiApplication::primaryScreen())
        ventana->move(pantalla->availableGeometry().center() - ventana->rect().center());
}

void Preparar_Boton(TBoton_Color *boton, tipo_color color)
{
    boton->Set_ColorEnabled(color);
    boton->Set_ColorDisabled(Color_RGB(0xD8, 0xD8, 0xD8));
    boton->Set_Font({QStringLiteral("Arial"), 10, _COLOR_BLANCO, true, false});
    boton->Set_CaptionDisabled(boton->text());
    boton->setCursor(Qt::PointingHandCursor);
}

void Colorear_Campo(QWidget *campo, bool amarillo)
{
    QPalette paleta = campo->palette();
    const QColor &color = amarillo ? _AMARILLO : _BLANCO;
    // Both Base and Button are set so line edits and combo boxes change colour alike;
    // Campo_Amarillo reads only Base.
    paleta.setColor(QPalette::Base, color);
    paleta.setColor(QPalette::Button, color);
    campo->setPalette(paleta);
}

bool Campo_Amarillo(const QWidget *campo)
{
    return campo->palette().color(QPalette::Base) == _AMARILLO;
}

std::optional<int> Indice_Elegido(const QComboBox *lista)
{
    // An editable list matches the typed text against its items with MatchFixedString, which
    // ignores case, so "madrid" finds "Madrid"; text matching no item gives -1. A non-editable
    // list gives -1 when nothing is chosen.
    const int indice = lista->isEditable() ? lista->findText(lista->currentText(), Qt::MatchFixedString)
                                           : lista->currentIndex();
    if (indice < 0)
        return std::nullopt;
    return indice;
}

std::optional<QString> Elemento_Elegido(const QComboBox *lista)
{
    const std::optional<int> indice = Indice_Elegido(lista);
    if (!indice)
        return std::nullopt;
    return lista->itemText(*indice);
}

void Conectar_Boton(QAbstractButton *boton, QObject *contexto, std::function<void()> accion)
{
    // The enabled and visible check runs at click time. isVisibleTo(window) also fails when a
    // hidden parent panel holds the button, so a button inside a closed overlay does nothing even
    // if it still has focus.
    QObject::connect(boton, &QAbstractButton::clicked, contexto, [boton, hacer = std::move(accion)] {
        if (boton->isEnabled() && boton->isVisibleTo(boton->window()))
            hacer();
    });
}

bool Pulsar_con_Intro(const QKeyEvent *evento, QWidget *ventana, QAbstractButton *por_defecto)
{
    if (evento->key() != Qt::Key_Return && evento->key() != Qt::Key_Enter)
        return false;
    // Only a push button with focus is clicked; a focused check box or other control falls back to
    // `por_defecto`. Returning false lets the caller pass the key on.
    QAbstractButton *boton = qobject_cast<QPushButton *>(ventana->focusWidget());
    if (!boton)
        boton = por_defecto;
    if (!boton || !boton->isEnabled() || !boton->isVisibleTo(ventana))
        return false;
    boton->click();
    return true;
}

bool Intro_Pasa_al_Siguiente(const QKeyEvent *evento, QWidget *ventana)
{
    // With no default button, Enter clicks only a focused push button; in any other control it
    // moves focus.
    if (Pulsar_con_Intro(evento, ventana, nullptr))
        return true;
    if (evento->key() != Qt::Key_Return && evento->key() != Qt::Key_Enter)
        return false;
    QWidget *actual = ventana->focusWidget();
    // With nothing focused, Enter is still reported as used.
    if (!actual)
        return true;
    // Walks the focus chain once round, skipping widgets of other windows and those that are
    // disabled, hidden or not tab-focusable. Stopping at `actual` ends the loop when none
    // qualifies, and focus then stays where it was.
    for (QWidget *siguiente = actual->nextInFocusChain(); siguiente && siguiente != actual;
         siguiente = siguiente->nextInFocusChain())
        if (siguiente->window() == ventana && siguiente->isEnabled() && siguiente->isVisibleTo(ventana) &&
            (siguiente->focusPolicy() & Qt::TabFocus) == Qt::TabFocus) {
            siguiente->setFocus(Qt::TabFocusReason);
            break;
        }
    return true;
}

void Aviso_Consulta(QWidget *panel_espera, bool visible, const QString &texto)
{
    // Children are looked up by object name and used unchecked, so every waiting panel must
    // contain all three.
    auto *aviso = panel_espera->findChild<QLabel *>(QStringLiteral("L_Sin_Conexion"));
    auto *reintentar = panel_espera->findChild<QWidget *>(QStringLiteral("B_Reintentar_Consulta_Servidor"));
    auto *salir = panel_espera->findChild<QWidget *>(QStringLiteral("B_Salir_Consulta_Servidor"));
    if (visible)
        aviso->setText(texto);
    else
        panel_espera->setFocus(); // antes de ocultar los botones: ninguno oculto se queda el foco
    for (QWidget *control : {static_cast<QWidget *>(aviso), reintentar, salir})
        control->setVisible(visible);
    if (visible)
        reintentar->setFocus();
}

tipo_consulta_servidor::tipo_consulta_servidor(tipo_panel_superpuesto &x_superpuesto, QWidget *x_panel_espera,
                                               QTimer *x_temporizador, QString x_texto_sin_conexion)
    : superpuesto(x_superpuesto), panel_espera(x_panel_espera), temporizador(x_temporizador),
      texto_sin_conexion(std::move(x_texto_sin_conexion))
{
    // El panel que espera se queda el foco: las teclas no llegan a nada de debajo.
    panel_espera->setFocusPolicy(Qt::StrongFocus);
}

void tipo_consulta_servidor::Esperar()
{
    // The notice from an earlier failure is cleared first, so a new wait never shows old text.
    Aviso_Consulta(panel_espera, false);
    superpuesto.Mostrar(panel_espera);
    panel_espera->setFocus();
    // Stopped so the timer does not fire again during the wait; only Reintentar restarts it.
    temporizador->stop();
}

bool tipo_consulta_servidor::Esperando() const
{
    return superpuesto.Panel() == panel_espera;
}

void tipo_consulta_servidor::Sin_Conexion()
{
    Aviso(texto_sin_conexion);
}

void tipo_consulta_servidor::Rechazada()
{
    Aviso(_TEXTO_RECHAZO);
}

void tipo_consulta_servidor::Aviso(const QString &texto)
{
    // If the waiting panel was already closed, for example by "Salir", a late failure is dropped.
    if (Esperando())
        Aviso_Consulta(panel_espera, true, texto);
}

void tipo_consulta_servidor::Reintentar()
{
    Aviso_Consulta(panel_espera, false);
    temporizador->start();
}

void tipo_panel_superpuesto::Mostrar(QWidget *nuevo)
{
    // A different panel already on screen is hidden first, which also unblocks. Showing the same
    // panel again only re-raises it. `bloqueada` keeps Disable_Controles from running twice, which
    // would record already-disabled states in place of the real ones.
    if (panel && panel != nuevo)
        Ocultar();
    if (!bloqueada)
        Disable_Controles(pantalla, controles, nuevo, true, true);
    bloqueada = true;
    panel = nuevo;
    Centrar_Control(panel);
    panel->raise();
    panel->show();
}

void tipo_panel_superpuesto::Bloquear()
{
    // Calling this while a panel is shown leaves that panel shown and the screen blocked once.
    if (!bloqueada)
        Disable_Controles(pantalla, controles, nullptr, true, true);
    bloqueada = true;
}

void tipo_panel_superpuesto::Ocultar()
{
    // Can be called with nothing shown; the screen is re-enabled only if it was blocked.
    if (panel)
        panel->hide();
    panel = nullptr;
    if (bloqueada)
        Enable_Controles(controles);
    bloqueada = false;
}
