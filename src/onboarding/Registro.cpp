/*
 * Runs the registration screen. On each non-spontaneous show it centres itself, fills the number
 * labels from the logic object and starts a 100 ms single-shot timer that brings up the loading
 * panel and asks the host for list 1. The host answers through Fin_Solicitud_Paises or
 * Solicitud_Paises_Rechazada. Picking a country refills the cities. Registering blocks the panel,
 * starts the logic's registration and then polls each second until the worker is done, after which
 * it either hands over to the next screen or shows the error text.
 */
#include "Registro.h"

#include "ui_Registro.h"

#include "Gestion_de_Imagenes.h"
#include "Letra_Ventanas.h"

#include <QKeyEvent>
#include <QShowEvent>

namespace {
const QString _TEXTO_SIN_CONEXION = QStringLiteral("No se ha podido conectar con el servidor. Por favor, "
                                                   "revise su conexión con internet y pulse \"reintentar\"");
} // namespace

TF_Registro::TF_Registro(TF_Consultas_BD &bd, Logica_Registro::tipo_fabrica_hilo fabrica,
                         Logica_Registro::tipo_aleatorio aleatorio, QWidget *padre)
    : QWidget(padre), T_Consultar_Servidor(new QTimer(this)), T_Espera_Fin_Hilo_Registro(new QTimer(this)),
      ui(std::make_unique<Ui::TF_Registro>()),
      logica(std::make_unique<Logica_Registro>(bd, std::move(fabrica), std::move(aleatorio))), panel(this)
{
    ui->setupUi(this);
    Seguir_Letra_Aplicacion(*this);
    Preparar_Ventana_Alta(this);
    setFixedSize(ui->P_General->size());
    ui->P_Cargando_Paises->hide();
    ui->CB_Ciudades->hide();
    ui->L_Ciudad->hide();
    ui->L_Info->hide();
    Preparar_Boton(ui->B_Registrar, _COLOR_BOTON_ACEPTAR);
    Preparar_Boton(ui->B_Salir_Programa, _COLOR_BOTON_SALIR);
    Preparar_Boton(ui->B_Reintentar_Consulta_Servidor, _COLOR_BOTON_ACEPTAR);
    Preparar_Boton(ui->B_Salir_Consulta_Servidor, _COLOR_BOTON_SALIR);
    Asignar_Imagen_a_TImages(this, QStringLiteral("I_Logo01"), vg_configuracion_alertas.logo[2].Imagen());
    // Built only after setupUi and the panel member, because it needs both the panel and the
    // P_Cargando_Paises widget.
    consulta = std::make_unique<tipo_consulta_servidor>(panel, ui->P_Cargando_Paises, T_Consultar_Servidor,
                                                        _TEXTO_SIN_CONEXION);

    T_Consultar_Servidor->setObjectName(QStringLiteral("T_Consultar_Servidor"));
    // The server request is moved out of showEvent by 100 ms. Single shot, so each show sends one
    // request.
    T_Consultar_Servidor->setInterval(100);
    T_Consultar_Servidor->setSingleShot(true);
    T_Espera_Fin_Hilo_Registro->setObjectName(QStringLiteral("T_Espera_Fin_Hilo_Registro"));
    // Not single shot: it fires every second until T_Espera_Fin_Hilo_RegistroTimer stops it.
    T_Espera_Fin_Hilo_Registro->setInterval(1000);
    connect(T_Consultar_Servidor, &QTimer::timeout, this, &TF_Registro::T_Consultar_ServidorTimer);
    connect(T_Espera_Fin_Hilo_Registro, &QTimer::timeout, this,
            &TF_Registro::T_Espera_Fin_Hilo_RegistroTimer);
    connect(ui->CB_Paises, &QComboBox::currentIndexChanged, this, &TF_Registro::CB_PaisesChange);
    Conectar_Boton(ui->B_Registrar, this, [this] { B_RegistrarClick(); });
    Conectar_Boton(ui->B_Salir_Programa, this, [this] { B_Salir_ProgramaClick(); });
    Conectar_Boton(ui->B_Reintentar_Consulta_Servidor, this,
                   [this] { B_Reintentar_Consulta_ServidorClick(); });
    Conectar_Boton(ui->B_Salir_Consulta_Servidor, this, [this] { B_Salir_ProgramaClick(); });
}

TF_Registro::~TF_Registro() = default;

void TF_Registro::showEvent(QShowEvent *evento)
{
    QWidget::showEvent(evento);
    // Spontaneous show events come from the window system, so FormShow and its server request run
    // only when the program itself shows the form.
    if (!evento->spontaneous())
        FormShow();
}

void TF_Registro::keyPressEvent(QKeyEvent *evento)
{
    if (!Pulsar_con_Intro(evento, this, ui->B_Registrar))
        QWidget::keyPressEvent(evento);
}

void TF_Registro::FormShow()
{
    Centrar_en_Pantalla(this);
    ui->LE_Numero_Nacional->setText(logica->Derivar_Numero());
    ui->L_Fin_Numero_Registro->setText(logica->Texto_Fin_Numero());
    T_Consultar_Servidor->start();
}

void TF_Registro::T_Consultar_ServidorTimer()
{
    consulta->Esperar();
    if (Solicitud_Listado)
        Solicitud_Listado(1);
}

void TF_Registro::Fin_Solicitud_Paises(bool ha_conectado)
{
    // On failure the combo keeps whatever it held. The helper decides what the panel shows next.
    if (!ha_conectado) {
        consulta->Sin_Conexion();
        return;
    }
    panel.Ocultar();
    ui->CB_Paises->clear();
    ui->CB_Paises->addItems(logica->Paises());
    // clear() and addItems() each emit currentIndexChanged, and so does setting -1 here. The last
    // CB_PaisesChange therefore sees index -1 and leaves the cities empty and hidden, with no
    // country preselected.
    ui->CB_Paises->setCurrentIndex(-1);
    ui->CB_Paises->setFocus();
}

void TF_Registro::Solicitud_Paises_Rechazada()
{
    consulta->Rechazada();
}

void TF_Registro::B_Reintentar_Consulta_ServidorClick()
{
    consulta->Reintentar();
}

void TF_Registro::CB_PaisesChange()
{
    const int pais = ui->CB_Paises->currentIndex();
    ui->CB_Ciudades->clear();
    if (pais >= 0) {
        ui->CB_Ciudades->addItems(logica->Ciudades(pais));
        ui->CB_Ciudades->setCurrentIndex(-1);
    }
    // More than one entry is needed. A country with one city, or none, hides the combo, so
    // B_RegistrarClick sends an empty city for it.
    const bool con_ciudades = ui->CB_Ciudades->count() > 1;
    ui->CB_Ciudades->setVisible(con_ciudades);
    ui->L_Ciudad->setVisible(con_ciudades);
}

void TF_Registro::B_RegistrarClick()
{
    const bool sin_pais = ui->CB_Paises->currentIndex() < 0;
    Colorear_Campo(ui->CB_Paises, sin_pais);
    if (sin_pais)
        return;
    // isHidden is the "has cities" flag set by CB_PaisesChange, so the two checks must stay in
    // step.
    const bool con_ciudades = !ui->CB_Ciudades->isHidden();
    if (con_ciudades && ui->CB_Ciudades->currentIndex() < 0) {
        Colorear_Campo(ui->CB_Ciudades, true);
        return;
    }
    Colorear_Campo(ui->CB_Ciudades, false);
    // Blocked until the polling timer ends the wait. Both outcomes there hide the panel again.
    panel.Bloquear();
    logica->Registrar(ui->CB_Paises->currentIndex(),
                      con_ciudades ? ui->CB_Ciudades->currentText() : QString());
    T_Espera_Fin_Hilo_Registro->start();
}

void TF_Registro::T_Espera_Fin_Hilo_RegistroTimer()
{
    // The worker is still running, so the timer keeps firing and this check runs again in a
    // second.
    if (!logica->Hilo_Terminado())
        return;
    T_Espera_Fin_Hilo_Registro->stop();
    const tipo_resultado_registro resultado = logica->Terminar_Registro();
    if (resultado.exito) {
        ui->L_Info->hide();
        panel.Ocultar();
        if (resultado.alertas_renumeradas && Alertas_Renumeradas)
            Alertas_Renumeradas();
        if (Mostrar_Recoger_Datos_de_Cliente)
            Mostrar_Recoger_Datos_de_Cliente();
        // The screen hides only after the next screen has been asked for.
        hide();
        return;
    }
    // On failure the form stays open with the reason shown, and the user can press Registrar
    // again.
    ui->L_Info->setText(resultado.texto_info);
    ui->L_Info->show();
    panel.Ocultar();
}

void TF_Registro::B_Salir_ProgramaClick()
{
    // The form is hidden before the exit hook runs, even when no hook is connected.
    hide();
    if (Salir_Programa)
        Salir_Programa();
}
