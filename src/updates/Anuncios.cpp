/*
 * Runs a borderless, always-on-top window that shows the current ad image and slides it into view.
 * Every decision is made by tipo_logica_anuncios, and the widget only carries out the answers: it
 * moves, shows or hides itself and sets the cursor. After each decision it calls
 * Aplicar_Temporizadores, so that the real QTimers follow the logic's own timers. Clicks on the
 * image arrive through an event filter on I_Aviso.
 */
#include "Anuncios.h"

#include "Abrir_Enlace.h"
#include "Consultas_BD.h"
#include "Gestion_de_Imagenes.h"
#include "Letra_Ventanas.h"
#include "Registro_Diagnostico.h"
#include "ui_Anuncios.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>

namespace {

// Verde del botón y el verde pálido cuando no se puede pulsar.
constexpr tipo_color _COLOR_BOTON_CERRAR = 0x008000;
constexpr tipo_color _COLOR_BOTON_CERRAR_DESHABILITADO = 0xC0DCC0;

} // namespace

TF_Anuncios::TF_Anuncios(TF_Consultas_BD &consultas, QWidget *padre, tipo_entorno_anuncios entorno_dado)
    : QWidget(padre, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      ui(std::make_unique<Ui::F_Anuncios>()), entorno(std::move(entorno_dado))
{
    ui->setupUi(this);
    Seguir_Letra_Aplicacion(*this);
    // Aparece sin quitar el teclado al programa que se esté usando en el mostrador.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Each empty environment function is replaced with the system default before the logic is
    // built at 55, because the logic's constructor already reads the time through entorno.reloj.
    if (!entorno.reloj)
        entorno.reloj = [] { return QDateTime::currentDateTimeUtc(); };
    if (!entorno.pantalla)
        entorno.pantalla = [] {
            const QScreen *pantalla = QGuiApplication::primaryScreen();
            // With no primary screen, this returns an invalid default QSize instead of
            // dereferencing null.
            return pantalla != nullptr ? pantalla->geometry().size() : QSize();
        };
    if (!entorno.barra_de_tareas)
        entorno.barra_de_tareas = [] { return Posicion_Barra_de_Tareas(); };
    if (!entorno.abrir_enlace)
        entorno.abrir_enlace = [](const QString &enlace) { return Abrir_Enlace(enlace); };

    ui->B_Salir->Set_ColorEnabled(_COLOR_BOTON_CERRAR);
    ui->B_Salir->Set_ColorDisabled(_COLOR_BOTON_CERRAR_DESHABILITADO);
    ui->B_Salir->Set_Font({QStringLiteral("Arial"), 10, _COLOR_BLANCO, true, false});
    connect(ui->B_Salir, &QPushButton::clicked, this, &TF_Anuncios::B_SalirClick);
    ui->I_Aviso->installEventFilter(this);
    t_mostrar.setObjectName(QStringLiteral("T_Mostrar_Anuncio"));
    t_mover.setObjectName(QStringLiteral("T_Mover_Anuncio"));
    connect(&t_mostrar, &QTimer::timeout, this, &TF_Anuncios::T_Mostrar_AnuncioTimer);
    connect(&t_mover, &QTimer::timeout, this, &TF_Anuncios::T_Mover_AnuncioTimer);

    Asignar_Imagen_a_TImages(this, QStringLiteral("I_Logo01"), vg_configuracion_alertas.logo[1].Imagen());
    // The logic is created last because its constructor loads the stored ads and may start its
    // show timer. The next line then copies that state into t_mostrar and t_mover.
    logica = std::make_unique<tipo_logica_anuncios>(consultas, entorno.reloj);
    Aplicar_Temporizadores();
}

TF_Anuncios::~TF_Anuncios() = default;

// Every handler that may change the logic's timers ends here, so the two QTimers are brought in
// line with the logic after each decision. Each timer is passed together with its own start
// counter.
void TF_Anuncios::Aplicar_Temporizadores()
{
    Aplicar_Temporizador(t_mostrar, logica->T_Mostrar_Anuncio(), arranques_mostrar);
    Aplicar_Temporizador(t_mover, logica->T_Mover_Anuncio(), arranques_mover);
}

QSize TF_Anuncios::Pantalla() const
{
    return entorno.pantalla();
}

void TF_Anuncios::Asignar_Anuncio(const tipo_al_anuncios &anuncio)
{
    logica->Asignar_Anuncio(anuncio);
    Aplicar_Temporizadores();
}

bool TF_Anuncios::Mostrar_Anuncio(const tipo_al_anuncios &anuncio)
{
    // A missing or undecodable image gives a null QImage, so nothing is moved or shown. The logic
    // has already counted this ad as shown, so the next attempt waits 24 hours.
    const QImage imagen = anuncio.imagen ? QImage::fromData(*anuncio.imagen) : QImage();
    if (imagen.isNull()) {
        qCWarning(log_actualizaciones, "La imagen del anuncio %d no se puede mostrar", anuncio.id_anuncio);
        return false;
    }
    // Scaling keeps the aspect ratio inside the label. For example, a 400x200 image in a 200x200
    // label becomes 200x100.
    ui->I_Aviso->setPixmap(QPixmap::fromImage(
        imagen.scaled(ui->I_Aviso->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    // The logic receives the window's current size so it can place the window just off-screen. It
    // also stores the link and id that later clicks and closing use, and it starts the move timer.
    const QPoint inicio = logica->Mostrar_Anuncio(anuncio, Pantalla(), size(), entorno.barra_de_tareas());
    if (logica->Imagen_con_Enlace())
        ui->I_Aviso->setCursor(Qt::PointingHandCursor);
    else
        ui->I_Aviso->unsetCursor();
    // The box is cleared and hidden on every show. This keeps an earlier ad's choice from reaching
    // B_SalirClick for this one.
    ui->CB_No_Volver_a_Mostrar->setChecked(false);
    ui->CB_No_Volver_a_Mostrar->hide();
    // Moving before show() makes the window appear at its off-screen start rather than at its last
    // position.
    move(inicio);
    show();
    Aplicar_Temporizadores();
    return true;
}

void TF_Anuncios::T_Mostrar_AnuncioTimer()
{
    // When the window is already visible, the logic returns nothing and only slows its decision
    // tick to once a minute.
    if (const std::optional<tipo_al_anuncios> anuncio = logica->T_Mostrar_AnuncioTimer(isVisible()))
        Mostrar_Anuncio(*anuncio);
    Aplicar_Temporizadores();
}

void TF_Anuncios::T_Mover_AnuncioTimer()
{
    // No position comes back when the window is hidden, has already arrived, or would not move. In
    // those cases the window stays where it is.
    if (const std::optional<QPoint> posicion =
            logica->T_Mover_AnuncioTimer(isVisible(), QRect(pos(), size()), Pantalla()))
        move(*posicion);
    Aplicar_Temporizadores();
}

void TF_Anuncios::I_AvisoClick()
{
    // The action depends on the stored link. An empty link does nothing, the special close link
    // behaves like the close button, and any other link is opened.
    switch (logica->I_AvisoClick()) {
    case tipo_accion_clic_anuncio::Ninguna:
        break;
    case tipo_accion_clic_anuncio::Abrir_Enlace:
        entorno.abrir_enlace(logica->Direccion_Http()); // un enlace que no se abre se ignora
        break;
    case tipo_accion_clic_anuncio::Cerrar:
        B_SalirClick();
        break;
    }
}

void TF_Anuncios::B_SalirClick()
{
    // The checkbox is read before hiding. The logic stops the slide and, if the box is checked,
    // marks the ad inactive in the database.
    logica->B_SalirClick(ui->CB_No_Volver_a_Mostrar->isChecked());
    hide();
    Aplicar_Temporizadores();
}

bool TF_Anuncios::eventFilter(QObject *objeto, QEvent *evento)
{
    // Only a left-button release that ends inside the label counts as a click. A press that is
    // dragged out before release is ignored. Returning true consumes the event, and every other
    // event goes to the base filter.
    if (objeto == ui->I_Aviso && evento->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(evento)->button() == Qt::LeftButton &&
        ui->I_Aviso->rect().contains(static_cast<QMouseEvent *>(evento)->position().toPoint())) {
        I_AvisoClick();
        return true;
    }
    return QWidget::eventFilter(objeto, evento);
}
