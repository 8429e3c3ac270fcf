/*
 * Screen that collects the client's data, password, sector, printer and alert key, and passes them
 * to Logica_Recoger_Datos_de_Cliente on exit. FormShow loads the fields from the global
 * configuration and starts T_Consultar_Servidor. On timeout it shows the waiting panel and asks
 * for the sector list through Solicitud_Listado; Fin_Solicitud_Sectores or
 * Solicitud_Sectores_Rechazada then end the wait. One tipo_panel_superpuesto, `panel`, shows the
 * guide, the waiting panel, the key-capture panel or the test panel, one at a time, and while it
 * blocks the screen the focus-out checks are skipped. The key test hides the window for up to 15
 * s, and T_ProbarTimer brings it back with the result.
 */
#include "Recoger_Datos_de_Cliente.h"

#include "ui_Recoger_Datos_de_Cliente.h"

#include "Logica_Entrada.h"

#include "Gestion_de_Imagenes.h"
#include "Gestion_de_Teclado.h"
#include "Gestion_de_Textos.h"
#include "Letra_Ventanas.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QShowEvent>

namespace {
const QString _TEXTO_DATOS_SIN_CONEXION =
    QStringLiteral("No se ha podido conectar con el servidor. Por favor, "
                   "revise su conexión con internet y pulse \"Reintentar\"");
const QString _TEXTO_NO_DISPONIBLE = QStringLiteral(" (no disponible)");
const QColor _COLOR_PULSADO(0, 128, 0);
const QColor _COLOR_SUELTO(224, 224, 224);

// La salida de un campo que cuenta: el foco pasa a otro control de la misma ventana.
bool Salida_Propia(const QEvent *evento)
{
    // Focus changes caused by switching windows or by a popup opening, such as a combo list, do
    // not count as leaving a field.
    const Qt::FocusReason razon = static_cast<const QFocusEvent *>(evento)->reason();
    return razon != Qt::ActiveWindowFocusReason && razon != Qt::PopupFocusReason;
}

void Elegir(QComboBox *lista, const QString &texto)
{
    // An empty text skips the search. A text not in the list also gives -1, and the edit text is
    // cleared so an editable list does not keep showing stale text.
    const int indice = texto.isEmpty() ? -1 : lista->findText(texto, Qt::MatchExactly);
    lista->setCurrentIndex(indice);
    if (indice < 0)
        lista->setEditText(QString());
}
} // namespace

TF_Recoger_Datos_de_Cliente::TF_Recoger_Datos_de_Cliente(
    TF_Consultas_BD &bd, tipo_acceso_teclas_globales teclas,
    Logica_Recoger_Datos_de_Cliente::tipo_fuente_impresoras impresoras, QWidget *padre)
    : QWidget(padre), T_Consultar_Servidor(new QTimer(this)), T_Probar(new QTimer(this)),
      ui(std::make_unique<Ui::TF_Recoger_Datos_de_Cliente>()),
      logica(std::make_unique<Logica_Recoger_Datos_de_Cliente>(bd, std::move(teclas), std::move(impresoras))),
      panel(this)
{
    // Setup order matters: `consulta` below takes ui widgets and `panel`, so it is built after
    // setupUi.
    ui->setupUi(this);
    Seguir_Letra_Aplicacion(*this);
    Preparar_Ventana_Alta(this);
    // FormCreate: la ventana mide lo que el panel general.
    setFixedSize(ui->P_General->size());
    // Every overlay and result label starts hidden; `panel.Mostrar` shows one at a time.
    for (QWidget *panel_oculto :
         {static_cast<QWidget *>(ui->P_Guia), static_cast<QWidget *>(ui->P_Cargando_Sectores),
          static_cast<QWidget *>(ui->P_Tecla_de_Activacion), static_cast<QWidget *>(ui->P_Modo_de_Prueba),
          static_cast<QWidget *>(ui->L_Contraseñas_Distintas), static_cast<QWidget *>(ui->L_Prueba_Bien),
          static_cast<QWidget *>(ui->L_Prueba_Mal1), static_cast<QWidget *>(ui->L_Prueba_Mal2),
          static_cast<QWidget *>(ui->L_Prueba_Ocupada)})
        panel_oculto->hide();
    ui->L_Wayland->setText(QString::fromUtf8(_TEXTO_TECLA_EN_WAYLAND));
    // The Wayland note is shown only in a Wayland session.
    ui->L_Wayland->setVisible(Sesion_Wayland());
    for (TBoton_Color *boton : {ui->B_Salir, ui->B_Empezar_Configuracion, ui->B_Reintentar_Consulta_Servidor,
                                ui->B_Probar, ui->B_Salir_Tecla_de_Activacion})
        Preparar_Boton(boton, _COLOR_BOTON_ACEPTAR);
    for (TBoton_Color *boton : {ui->B_Salir_Consulta_Servidor, ui->B_Salir_Probar})
        Preparar_Boton(boton, _COLOR_BOTON_SALIR);
    Asignar_Imagen_a_TImages(this, QStringLiteral("I_Logo01"), vg_configuracion_alertas.logo[2].Imagen());
    consulta = std::make_unique<tipo_consulta_servidor>(panel, ui->P_Cargando_Sectores, T_Consultar_Servidor,
                                                        _TEXTO_DATOS_SIN_CONEXION);

    T_Consultar_Servidor->setObjectName(QStringLiteral("T_Consultar_Servidor"));
    // The interval repeats, but Esperar stops the timer on its first effective tick, so at most
    // one query is started per start().
    T_Consultar_Servidor->setInterval(100);
    T_Probar->setObjectName(QStringLiteral("T_Probar"));
    // The key test waits 15 s for the key before T_ProbarTimer(false) reports failure.
    T_Probar->setInterval(15000);
    connect(T_Consultar_Servidor, &QTimer::timeout, this,
            &TF_Recoger_Datos_de_Cliente::T_Consultar_ServidorTimer);
    connect(T_Probar, &QTimer::timeout, this, [this] { T_ProbarTimer(false); });
    const std::pair<QAbstractButton *, void (TF_Recoger_Datos_de_Cliente::*)()> botones[] = {
        {ui->B_Empezar_Configuracion, &TF_Recoger_Datos_de_Cliente::B_Empezar_ConfiguracionClick},
        {ui->B_Reintentar_Consulta_Servidor,
         &TF_Recoger_Datos_de_Cliente::B_Reintentar_Consulta_ServidorClick},
        {ui->B_Salir_Consulta_Servidor, &TF_Recoger_Datos_de_Cliente::B_Salir_Consulta_ServidorClick},
        {ui->B_Salir_Tecla_de_Activacion, &TF_Recoger_Datos_de_Cliente::B_Salir_Tecla_de_ActivacionClick},
        {ui->B_Probar, &TF_Recoger_Datos_de_Cliente::B_ProbarClick},
        {ui->B_Salir_Probar, &TF_Recoger_Datos_de_Cliente::B_Salir_ProbarClick},
        {ui->B_Salir, &TF_Recoger_Datos_de_Cliente::B_SalirClick},
    };
    // Each button goes through Conectar_Boton, so a hidden or disabled button, even one clicked
    // from the keyboard, never runs its handler.
    for (const auto &[boton, manejador] : botones)
        Conectar_Boton(boton, this, [this, pulsar = manejador] { (this->*pulsar)(); });
    connect(ui->CB_Aplicar_Una_Contraseña, &QCheckBox::clicked, this,
            [this] { CB_Aplicar_Una_ContraseñaClick(false); });
    connect(ui->CB_Modo_de_Prueba, &QCheckBox::clicked, this,
            &TF_Recoger_Datos_de_Cliente::CB_Modo_de_PruebaClick);
    // Focus events come from these line edits. The key-capture button is filtered so its raw key
    // presses are read.
    for (QWidget *campo :
         {static_cast<QWidget *>(ui->LE_Contraseña), static_cast<QWidget *>(ui->LE_Confirmar_Contraseña),
          static_cast<QWidget *>(ui->LE_Documento_Identificacion_Cliente),
          static_cast<QWidget *>(ui->LE_Nombre_Cliente), static_cast<QWidget *>(ui->LE_Direccion_Cliente),
          static_cast<QWidget *>(ui->LE_Ciudad_Cliente), static_cast<QWidget *>(ui->LE_Email_Cliente),
          static_cast<QWidget *>(ui->LE_Tecla_de_Activacion),
          static_cast<QWidget *>(ui->B_Salir_Tecla_de_Activacion)})
        campo->installEventFilter(this);
    // En las dos listas que se pueden escribir, Intro pasa al campo siguiente como en los demás.
    for (QComboBox *lista : {ui->CB_Sector_Cliente, ui->CB_Impresora})
        if (lista->lineEdit() != nullptr)
            lista->lineEdit()->installEventFilter(this);
}

TF_Recoger_Datos_de_Cliente::~TF_Recoger_Datos_de_Cliente()
{
    // A test still running when the screen is destroyed is ended through the logic.
    if (T_Probar->isActive())
        logica->Terminar_Prueba();
}

void TF_Recoger_Datos_de_Cliente::showEvent(QShowEvent *evento)
{
    QWidget::showEvent(evento);
    // Shows from the window system, such as restoring from minimised, do not rerun FormShow, so
    // the fields are not reloaded then.
    if (!evento->spontaneous())
        FormShow();
}

void TF_Recoger_Datos_de_Cliente::FormShow()
{
    Centrar_en_Pantalla(this);
    // De vuelta de la prueba de la tecla: todo sigue como estaba.
    if (ui->CB_Modo_de_Prueba->isChecked())
        return;
    logica->Liberar_Tecla_Alerta();
    ui->CB_Aplicar_Una_Contraseña->setChecked(vg_datos_enviar_alertas.hay_contraseña_alerta);
    ui->CB_Mostrar_Acuse->setChecked(vg_configuracion_alerta_pc.mostrar_acuse_alerta);
    // true: only the enabled state of the password fields follows the check box.
    CB_Aplicar_Una_ContraseñaClick(true);
    ui->LE_Contraseña->clear();
    ui->LE_Confirmar_Contraseña->clear();
    ui->L_Contraseñas_Distintas->hide();
    ui->LE_Documento_Identificacion_Cliente->setText(vg_datos_cliente.documento_identificacion);
    ui->LE_Nombre_Cliente->setText(vg_datos_cliente.nombre);
    ui->LE_Direccion_Cliente->setText(vg_datos_cliente.direccion);
    ui->LE_Ciudad_Cliente->setText(vg_datos_cliente.ciudad);
    ui->LE_Email_Cliente->setText(vg_datos_cliente.email);
    Rellenar_Sectores();
    Rellenar_Impresoras();
    ui->LE_Tecla_de_Activacion->setText(vg_configuracion_alerta_pc.tecla_alerta);
    // With incomplete data the guide opens first; the server query waits behind it.
    if (Tenemos_Todos_los_Datos(vg_datos_cliente)) {
        ui->LE_Documento_Identificacion_Cliente->setFocus();
    } else {
        panel.Mostrar(ui->P_Guia);
        ui->B_Empezar_Configuracion->setFocus();
    }
    // Started in both cases. While the guide is open each tick returns early and the timer keeps
    // running, so the query starts on the first tick after the guide closes.
    T_Consultar_Servidor->start();
}

// Los sectores recibidos y el guardado, que sigue elegido aunque la lista no lo traiga.
void TF_Recoger_Datos_de_Cliente::Rellenar_Sectores()
{
    ui->CB_Sector_Cliente->clear();
    // The saved sector is passed so the list can keep it even when the server does not send it.
    ui->CB_Sector_Cliente->addItems(Logica_Recoger_Datos_de_Cliente::Sectores(vg_datos_cliente.sector));
    Elegir(ui->CB_Sector_Cliente, vg_datos_cliente.sector);
}

// Cada elemento lleva el nombre de la impresora en sus datos; la guardada que CUPS no lista se
// marca como no disponible, y sigue elegida.
void TF_Recoger_Datos_de_Cliente::Rellenar_Impresoras()
{
    const tipo_lista_impresoras lista = logica->Impresoras();
    QComboBox *impresoras = ui->CB_Impresora;
    impresoras->clear();
    for (const QString &nombre : lista.nombres)
        impresoras->addItem(nombre, nombre);
    // `no_disponible` is an index into `nombres`; a negative value means every name is available.
    if (lista.no_disponible >= 0) {
        impresoras->setItemText(lista.no_disponible,
                                lista.nombres[lista.no_disponible] + _TEXTO_NO_DISPONIBLE);
        impresoras->setItemData(lista.no_disponible, QColor(Qt::darkGray), Qt::ForegroundRole);
    }
    impresoras->setCurrentIndex(lista.elegida);
}

bool TF_Recoger_Datos_de_Cliente::Pantalla_Activa() const
{
    // During the key test the window is hidden but still counts as active.
    return isVisible() || Prueba_en_Marcha();
}

bool TF_Recoger_Datos_de_Cliente::Prueba_en_Marcha() const
{
    return T_Probar->isActive();
}

void TF_Recoger_Datos_de_Cliente::keyPressEvent(QKeyEvent *evento)
{
    if (!Intro_Pasa_al_Siguiente(evento, this))
        QWidget::keyPressEvent(evento);
}

bool TF_Recoger_Datos_de_Cliente::eventFilter(QObject *objeto, QEvent *evento)
{
    // On the capture button every key other than navigation and Enter becomes the candidate alert
    // key, and it is consumed so the button does not act on it.
    if (objeto == ui->B_Salir_Tecla_de_Activacion && evento->type() == QEvent::KeyPress) {
        const auto *tecla = static_cast<QKeyEvent *>(evento);
        switch (tecla->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
            // false lets Qt move focus as usual.
            return false; // teclas de la ventana: no se toman como tecla de alerta
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter closes the capture panel, so Enter itself can never be chosen as the alert
            // key.
            ui->B_Salir_Tecla_de_Activacion->click();
            return true;
        default:
            B_Salir_Tecla_de_ActivacionKeyDown(tecla->key(), tecla->modifiers());
            return true;
        }
    }
    if (evento->type() == QEvent::KeyPress &&
        (objeto == ui->CB_Sector_Cliente->lineEdit() || objeto == ui->CB_Impresora->lineEdit())) {
        const int tecla = static_cast<QKeyEvent *>(evento)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            // The key is consumed here so it never reaches the combo box, and focus moves to the
            // next field.
            focusNextChild();
            return true;
        }
    }
    // Entering the alert-key field opens the capture panel; false lets the field still take focus.
    if (objeto == ui->LE_Tecla_de_Activacion && evento->type() == QEvent::FocusIn && Salida_Propia(evento)) {
        LE_Tecla_de_ActivacionEnter();
        return false;
    }
    // The checks are skipped while a panel blocks the screen. Otherwise the focus that Mostrar
    // moves away from a password field would clear and refocus the confirmation field behind the
    // panel.
    if (evento->type() == QEvent::FocusOut && Salida_Propia(evento) && !panel.Bloqueada()) {
        if (objeto == ui->LE_Contraseña)
            LE_ContraseñaExit();
        else if (objeto == ui->LE_Confirmar_Contraseña)
            LE_Confirmar_ContraseñaExit();
        else if (auto *campo = qobject_cast<QLineEdit *>(objeto);
                 campo && campo != ui->LE_Tecla_de_Activacion)
            LE_Dato_ClienteExit(campo);
    }
    return QWidget::eventFilter(objeto, evento);
}

// ---------------------------------------------------------------- guía y lista de sectores

void TF_Recoger_Datos_de_Cliente::B_Empezar_ConfiguracionClick()
{
    panel.Ocultar();
    ui->LE_Documento_Identificacion_Cliente->setFocus();
}

void TF_Recoger_Datos_de_Cliente::T_Consultar_ServidorTimer()
{
    // With the guide open, this tick is skipped and the timer keeps running.
    if (panel.Panel() == ui->P_Guia)
        return;
    // Esperar stops the timer. If Solicitud_Listado is unset, no answer comes and the panel stays
    // until "Salir".
    consulta->Esperar();
    if (Solicitud_Listado)
        Solicitud_Listado(2);
}

void TF_Recoger_Datos_de_Cliente::Fin_Solicitud_Sectores(bool ha_conectado)
{
    // Failure shows the notice only if the waiting panel is still open.
    if (!ha_conectado) {
        consulta->Sin_Conexion();
        return;
    }
    // An answer that arrives after "Salir" or behind another panel must not close that other
    // panel, so only the waiting panel is hidden.
    if (consulta->Esperando())
        panel.Ocultar();
    // The list is refilled even when the wait had already been left.
    Rellenar_Sectores();
    ui->LE_Documento_Identificacion_Cliente->setFocus();
}

void TF_Recoger_Datos_de_Cliente::Solicitud_Sectores_Rechazada()
{
    consulta->Rechazada();
}

void TF_Recoger_Datos_de_Cliente::B_Reintentar_Consulta_ServidorClick()
{
    consulta->Reintentar();
}

// Sin lista nueva: se queda la que había, con el sector guardado.
void TF_Recoger_Datos_de_Cliente::B_Salir_Consulta_ServidorClick()
{
    panel.Ocultar();
    ui->LE_Documento_Identificacion_Cliente->setFocus();
}

// ---------------------------------------------------------------- contraseña y datos

void TF_Recoger_Datos_de_Cliente::CB_Aplicar_Una_ContraseñaClick(bool desde_pantalla)
{
    const bool aplicar = ui->CB_Aplicar_Una_Contraseña->isChecked();
    ui->LE_Contraseña->setEnabled(aplicar);
    ui->LE_Confirmar_Contraseña->setEnabled(aplicar);
    if (desde_pantalla)
        return;
    if (aplicar) {
        ui->LE_Contraseña->setFocus();
    } else {
        // Unchecking empties both fields, so no password is passed on exit.
        ui->LE_Contraseña->clear();
        ui->LE_Confirmar_Contraseña->clear();
    }
}

void TF_Recoger_Datos_de_Cliente::LE_ContraseñaExit()
{
    // Leaving the password clears the confirmation and moves there. For example, editing the
    // password after confirming it forces the confirmation to be typed again.
    ui->LE_Confirmar_Contraseña->clear();
    ui->LE_Confirmar_Contraseña->setFocus();
}

void TF_Recoger_Datos_de_Cliente::LE_Confirmar_ContraseñaExit()
{
    // Recomputed each time the confirmation is left; two empty fields count as equal and hide the
    // warning.
    ui->L_Contraseñas_Distintas->setVisible(ui->LE_Contraseña->text() != ui->LE_Confirmar_Contraseña->text());
}

void TF_Recoger_Datos_de_Cliente::LE_Dato_ClienteExit(QLineEdit *campo)
{
    campo->setText(Limpiar_Texto(campo->text()));
}

// ---------------------------------------------------------------- tecla de alerta

void TF_Recoger_Datos_de_Cliente::Colorear_Indicadores(bool shift, bool alt, bool ctrl)
{
    // Kept for Escribir_Tecla_de_Activacion, which builds the key text from these flags.
    shift_pulsado = shift;
    alt_pulsado = alt;
    ctrl_pulsado = ctrl;
    const std::pair<QLabel *, bool> indicadores[] = {
        {ui->L_Shift, shift}, {ui->L_Alt, alt}, {ui->L_Ctrl, ctrl}};
    for (const auto &[indicador, pulsado] : indicadores) {
        QPalette paleta = indicador->palette();
        paleta.setColor(QPalette::Window, pulsado ? _COLOR_PULSADO : _COLOR_SUELTO);
        paleta.setColor(QPalette::WindowText, pulsado ? QColor(Qt::white) : QColor(Qt::black));
        indicador->setPalette(paleta);
    }
}

void TF_Recoger_Datos_de_Cliente::LE_Tecla_de_ActivacionEnter()
{
    // A focus that arrives while a panel already blocks the screen does not open a second one.
    if (panel.Bloqueada())
        return;
    // Indicators and key label start empty; closing without pressing a key then keeps the old key.
    Colorear_Indicadores(false, false, false);
    ui->L_Tecla->clear();
    panel.Mostrar(ui->P_Tecla_de_Activacion);
    ui->B_Salir_Tecla_de_Activacion->setFocus();
}

void TF_Recoger_Datos_de_Cliente::B_Salir_Tecla_de_ActivacionKeyDown(int tecla_qt,
                                                                     Qt::KeyboardModifiers modificadores)
{
    // La pulsación de un modificador solo ya cuenta como modificador pulsado.
    Colorear_Indicadores(modificadores.testFlag(Qt::ShiftModifier) || tecla_qt == Qt::Key_Shift,
                         modificadores.testFlag(Qt::AltModifier) || tecla_qt == Qt::Key_Alt,
                         modificadores.testFlag(Qt::ControlModifier) || tecla_qt == Qt::Key_Control);
    // The keypad flag is passed so that keypad keys get their own name.
    ui->L_Tecla->setText(Logica_Recoger_Datos_de_Cliente::Nombre_Tecla_Qt(
        tecla_qt, modificadores.testFlag(Qt::KeypadModifier)));
}

void TF_Recoger_Datos_de_Cliente::B_Salir_Tecla_de_ActivacionClick()
{
    panel.Ocultar();
    ui->P_General->show();
    // Sin ninguna tecla pulsada se queda la que había: una tecla vacía dejaría el programa
    // sin forma de lanzar alertas.
    if (!ui->L_Tecla->text().isEmpty())
        Escribir_Tecla_de_Activacion();
    // El foco no vuelve a la tecla, que abriría otra vez el panel.
    ui->CB_Modo_de_Prueba->setFocus();
}

void TF_Recoger_Datos_de_Cliente::Escribir_Tecla_de_Activacion()
{
    // Built from the modifier flags of the last key press and the key name in L_Tecla.
    ui->LE_Tecla_de_Activacion->setText(Logica_Recoger_Datos_de_Cliente::Texto_Tecla(
        shift_pulsado, alt_pulsado, ctrl_pulsado, ui->L_Tecla->text()));
}

// ---------------------------------------------------------------- prueba de la tecla

void TF_Recoger_Datos_de_Cliente::CB_Modo_de_PruebaClick()
{
    // Unchecking does nothing here; B_Salir_ProbarClick unchecks the box when the test panel
    // closes.
    if (!ui->CB_Modo_de_Prueba->isChecked())
        return;
    for (QLabel *resultado : {ui->L_Prueba_Bien, ui->L_Prueba_Mal1, ui->L_Prueba_Mal2, ui->L_Prueba_Ocupada})
        resultado->hide();
    panel.Mostrar(ui->P_Modo_de_Prueba);
    ui->B_Probar->setFocus();
}

// Una tecla que no se puede registrar se dice enseguida; la pantalla no se va.
void TF_Recoger_Datos_de_Cliente::B_ProbarClick()
{
    for (QLabel *resultado : {ui->L_Prueba_Bien, ui->L_Prueba_Mal1, ui->L_Prueba_Mal2})
        resultado->hide();
    // If the test cannot start, L_Prueba_Ocupada says so at once and the window stays.
    const bool en_marcha = logica->Iniciar_Prueba(ui->LE_Tecla_de_Activacion->text());
    ui->L_Prueba_Ocupada->setVisible(!en_marcha);
    if (!en_marcha) {
        ui->B_Salir_Probar->setFocus();
        return;
    }
    // The timer starts before hide, so Pantalla_Activa stays true while the window is hidden.
    T_Probar->start();
    hide();
}

void TF_Recoger_Datos_de_Cliente::T_ProbarTimer(bool tecla_recibida)
{
    // Una tecla que llega sin prueba en marcha (repetición, cola) no cuenta.
    if (!T_Probar->isActive())
        return;
    ui->L_Prueba_Bien->setVisible(tecla_recibida);
    ui->L_Prueba_Mal1->setVisible(!tecla_recibida);
    ui->L_Prueba_Mal2->setVisible(!tecla_recibida);
    logica->Terminar_Prueba();
    T_Probar->stop();
    // This show is not spontaneous, so FormShow runs, but it returns early because the test box is
    // still checked.
    show();
    raise();
    activateWindow();
    ui->B_Salir_Probar->setFocus();
}

void TF_Recoger_Datos_de_Cliente::B_Salir_ProbarClick()
{
    // Unchecked first, so the next show reloads the fields normally.
    ui->CB_Modo_de_Prueba->setChecked(false);
    panel.Ocultar();
    ui->CB_Modo_de_Prueba->setFocus();
}

// ---------------------------------------------------------------- salir

void TF_Recoger_Datos_de_Cliente::B_SalirClick()
{
    tipo_datos_pantalla_cliente datos;
    datos.aplicar_contraseña = ui->CB_Aplicar_Una_Contraseña->isChecked();
    datos.mostrar_acuse = ui->CB_Mostrar_Acuse->isChecked();
    datos.contraseña = ui->LE_Contraseña->text();
    datos.confirmar_contraseña = ui->LE_Confirmar_Contraseña->text();
    datos.documento_identificacion = ui->LE_Documento_Identificacion_Cliente->text();
    datos.nombre = ui->LE_Nombre_Cliente->text();
    datos.direccion = ui->LE_Direccion_Cliente->text();
    datos.ciudad = ui->LE_Ciudad_Cliente->text();
    datos.email = ui->LE_Email_Cliente->text();
    // No sector when the typed text matches no item; that field then turns yellow.
    datos.sector = Elemento_Elegido(ui->CB_Sector_Cliente);
    if (const std::optional<int> impresora = Indice_Elegido(ui->CB_Impresora))
        datos.impresora = ui->CB_Impresora->itemData(*impresora).toString();
    datos.tecla = ui->LE_Tecla_de_Activacion->text();
    const tipo_resultado_salir resultado = logica->Salir(datos);

    // The colours are recomputed on every attempt, so fields filled since the last one turn white
    // again.
    for (QLineEdit *campo : {ui->LE_Documento_Identificacion_Cliente, ui->LE_Nombre_Cliente,
                             ui->LE_Direccion_Cliente, ui->LE_Ciudad_Cliente, ui->LE_Email_Cliente})
        Colorear_Campo(campo, campo->text().isEmpty());
    Colorear_Campo(ui->CB_Sector_Cliente, !datos.sector);

    // With data missing, the screen stays open and the yellow fields show what is missing.
    if (!resultado.todos_los_datos)
        return;
    // Both callbacks are optional; the window hides even when neither is set.
    if (resultado.cambiado && Lanzar_Actualizacion)
        Lanzar_Actualizacion();
    if (Mostrar_Main)
        Mostrar_Main();
    hide();
}
