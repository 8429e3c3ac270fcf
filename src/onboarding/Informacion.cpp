/*
 * Information window that shows the version line and contact data supplied by Logica_Informacion,
 * with a globe button that opens the service web. Leaving, by the Salir button or by Escape, hides
 * the window and then runs the Mostrar_Main hook when it is set.
 */
#include "Informacion.h"

#include "ui_Informacion.h"

#include "Gestion_de_Imagenes.h"
#include "Letra_Ventanas.h"
#include "Pantallas_Alta.h"

#include "Consultas_BD.h"

#include <QKeyEvent>
#include <QPainter>
#include <QShowEvent>

namespace {

// Un globo terráqueo sencillo para el icono de la web.
QIcon Icono_Web()
{
    // Draws a 52x52 globe: an outer circle, a narrower ellipse as a meridian, and the two axes.
    QPixmap dibujo(52, 52);
    dibujo.fill(Qt::transparent);
    QPainter lienzo(&dibujo);
    lienzo.setRenderHint(QPainter::Antialiasing);
    lienzo.setPen(QPen(QColor(0x1F, 0x5F, 0xA8), 3));
    lienzo.drawEllipse(QRectF(4, 4, 44, 44));
    lienzo.drawEllipse(QRectF(16, 4, 20, 44));
    lienzo.drawLine(4, 26, 48, 26);
    lienzo.drawLine(26, 4, 26, 48);
    return QIcon(dibujo);
}

} // namespace

// An empty version source or opener is replaced by defaults inside Logica_Informacion.
TF_Informacion::TF_Informacion(Logica_Informacion::tipo_fuente_version version,
                               Logica_Informacion::tipo_abrir_enlace abrir, QWidget *padre)
    : QWidget(padre), ui(std::make_unique<Ui::TF_Informacion>()),
      logica(std::make_unique<Logica_Informacion>(std::move(version), std::move(abrir)))
{
    ui->setupUi(this);
    Seguir_Letra_Aplicacion(*this);
    Preparar_Ventana_Alta(this);
    setFixedSize(size());
    Preparar_Boton(ui->B_Salir, _COLOR_BOTON_ACEPTAR);
    Asignar_Imagen_a_TImages(this, QStringLiteral("I_Logo01"), vg_configuracion_alertas.logo[2].Imagen());
    ui->Image3->setIcon(Icono_Web());
    ui->Image3->setCursor(Qt::PointingHandCursor);
    // Texts are set once here, so later changes to the installation settings do not show in this
    // window.
    ui->L_Version->setText(logica->Texto_Version());
    ui->L_Telefonos->setText(logica->Telefonos());
    ui->L_Correo->setText(logica->Correo());
    ui->L_Web->setText(logica->Web());
    connect(ui->B_Salir, &QPushButton::clicked, this, &TF_Informacion::B_SalirClick);
    connect(ui->Image3, &QToolButton::clicked, this, &TF_Informacion::Image3Click);
}

TF_Informacion::~TF_Informacion() = default;

void TF_Informacion::showEvent(QShowEvent *evento)
{
    QWidget::showEvent(evento);
    // Spontaneous shows leave position and focus as they were.
    if (evento->spontaneous())
        return;
    Centrar_en_Pantalla(this);
    ui->B_Salir->setFocus();
}

void TF_Informacion::keyPressEvent(QKeyEvent *evento)
{
    if (evento->key() == Qt::Key_Escape) {
        B_SalirClick();
        return;
    }
    // Keys that Pulsar_con_Intro does not handle go to the base class.
    if (!Pulsar_con_Intro(evento, this, ui->B_Salir))
        QWidget::keyPressEvent(evento);
}

void TF_Informacion::B_SalirClick()
{
    hide();
    if (Mostrar_Main)
        Mostrar_Main();
}

void TF_Informacion::Image3Click()
{
    logica->Abrir_Web();
}
