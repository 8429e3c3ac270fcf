/*
 * Password window shown before the console. The typed password is checked by Logica_Entrada
 * against the stored hash; then one of two hooks opens the next screen and the window hides. Enter
 * in the password field is caught by an event filter, and the Accept button takes the same path
 * through E_ContraseñaKeyPress. Whether the password is shown in clear is kept in logica, and the
 * eye icon is redrawn from that state on each toggle.
 */
#include "Entrada.h"

#include "ui_Entrada.h"

#include "Gestion_de_Imagenes.h"
#include "Letra_Ventanas.h"
#include "Pantallas_Alta.h"

#include "Consultas_BD.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QShowEvent>

namespace {

// Ojo para el botón de ver la clave; tachado mientras la clave se ve en claro.
QIcon Icono_Ojo(bool tachado)
{
    // Draws a 48x48 eye from two quadratic curves that meet at the side corners, plus a filled
    // pupil; the red diagonal is added only when tachado is true.
    QPixmap dibujo(48, 48);
    dibujo.fill(Qt::transparent);
    QPainter lienzo(&dibujo);
    lienzo.setRenderHint(QPainter::Antialiasing);
    lienzo.setPen(QPen(QColor(0x1F, 0x3A, 0x5F), 3));
    QPainterPath parpado;
    parpado.moveTo(4, 24);
    parpado.quadTo(24, 4, 44, 24);
    parpado.quadTo(24, 44, 4, 24);
    lienzo.drawPath(parpado);
    lienzo.setBrush(QColor(0x1F, 0x3A, 0x5F));
    lienzo.drawEllipse(QPointF(24, 24), 7, 7);
    if (tachado) {
        lienzo.setPen(QPen(QColor(0xB0, 0x00, 0x20), 4));
        lienzo.drawLine(8, 40, 40, 8);
    }
    return QIcon(dibujo);
}

} // namespace

TF_Entrada::TF_Entrada(QWidget *padre)
    : QWidget(padre), ui(std::make_unique<Ui::TF_Entrada>()), logica(std::make_unique<Logica_Entrada>())
{
    ui->setupUi(this);
    Seguir_Letra_Aplicacion(*this);
    Preparar_Ventana_Alta(this);
    // Freezes the window at the size it has after setup, so the user cannot resize it.
    setFixedSize(size());
    ui->L_Error->hide();
    // Starts with the open eye, which matches logica's initial hidden-password state.
    ui->B_Mostrar_Contraseña->setIcon(Icono_Ojo(false));
    Preparar_Boton(ui->B_Aceptar, _COLOR_BOTON_ACEPTAR);
    Asignar_Imagen_a_TImages(this, QStringLiteral("I_Logo01"), vg_configuracion_alertas.logo[2].Imagen());
    // The filter is installed so that Enter on the field reaches eventFilter before the line edit
    // handles it.
    ui->E_Contraseña->installEventFilter(this);
    connect(ui->B_Mostrar_Contraseña, &QToolButton::clicked, this, &TF_Entrada::B_Mostrar_ContraseñaClick);
    connect(ui->B_Aceptar, &QPushButton::clicked, this, &TF_Entrada::B_AceptarClick);
}

TF_Entrada::~TF_Entrada() = default;

bool TF_Entrada::Tenemos_Todos_los_Datos()
{
    // Qualified with :: so that lookup reaches the free function taking the client data, not this
    // parameterless member.
    return ::Tenemos_Todos_los_Datos(vg_datos_cliente);
}

void TF_Entrada::showEvent(QShowEvent *evento)
{
    QWidget::showEvent(evento);
    // Only shows raised by the program reset the form; spontaneous ones, which come from the
    // window system, keep what was typed.
    if (!evento->spontaneous())
        FormShow();
}

void TF_Entrada::FormShow()
{
    Centrar_en_Pantalla(this);
    ui->E_Contraseña->clear();
    ui->E_Contraseña->setFocus();
    ui->L_Error->hide();
}

void TF_Entrada::keyPressEvent(QKeyEvent *evento)
{
    if (evento->key() == Qt::Key_Escape) {
        // La ventana espera en la bandeja; sin bandeja, en la barra de tareas.
        if (Mostrar_Icono_Bandeja && Mostrar_Icono_Bandeja())
            hide();
        else
            showMinimized();
        return;
    }
    if (!Intro_Pasa_al_Siguiente(evento, this))
        QWidget::keyPressEvent(evento);
}

bool TF_Entrada::eventFilter(QObject *objeto, QEvent *evento)
{
    if (objeto == ui->E_Contraseña && evento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent *>(evento)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            E_ContraseñaKeyPress();
            // Returning true consumes the key, so the line edit does not also act on it.
            return true;
        }
    }
    return QWidget::eventFilter(objeto, evento);
}

void TF_Entrada::B_Mostrar_ContraseñaClick()
{
    const bool en_claro = logica->Cambiar_Mostrar_Contraseña();
    ui->E_Contraseña->setEchoMode(en_claro ? QLineEdit::Normal : QLineEdit::Password);
    ui->B_Mostrar_Contraseña->setIcon(Icono_Ojo(en_claro));
}

void TF_Entrada::B_AceptarClick()
{
    E_ContraseñaKeyPress();
}

void TF_Entrada::E_ContraseñaKeyPress()
{
    const tipo_resultado_entrada resultado =
        Logica_Entrada::Comprobar(ui->E_Contraseña->text(), vg_datos_enviar_alertas, vg_datos_cliente);
    // The field is cleared whatever the result, so every retry starts empty.
    ui->E_Contraseña->clear();
    if (resultado == tipo_resultado_entrada::Contraseña_Erronea) {
        ui->L_Error->show();
        ui->E_Contraseña->setFocus();
        return;
    }
    const auto &siguiente =
        resultado == tipo_resultado_entrada::Main ? Mostrar_Main : Mostrar_Recoger_Datos_de_Cliente;
    // A hook left unset is skipped, but the window still hides.
    if (siguiente)
        siguiente();
    hide();
}
