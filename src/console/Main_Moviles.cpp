/*
 * Connects the main window's mobile-list widgets to Logica_Moviles_a_Llamar and the test-alert
 * mark to Logica_Alerta_Prueba. Every list action goes through Llamar_Moviles, which copies the
 * detail fields into the logic and runs the handler. Aplicar_Moviles then writes the fields,
 * button states and test mark back. Test handlers go through Ejecutar_Prueba, which reapplies only
 * the test state. The logic objects hold all the state; the two Qt timers only mirror the activo
 * and intervalo values that each apply step reads.
 */
#include "Main_Moviles.h"

#include "Panel_Botones_SG.h"
#include "ui_main.h"

#include "Logica_Historico_de_Alertas.h"
#include "Mensajes_Usuario.h"

#include <QMouseEvent>
#include <QTimer>

namespace {

// Colores del resultado de la última alerta de prueba.
constexpr char _ESTILO_PRUEBA_ENTREGADA[] = "color: rgb(0, 128, 0); font-weight: bold;";
constexpr char _ESTILO_PRUEBA_FALLIDA[] = "color: rgb(190, 0, 0); font-weight: bold;";

} // namespace

tipo_moviles_main::tipo_moviles_main(QWidget &ventana, Ui::TF_Main &ui, tipo_controles_estado &controles,
                                     TF_Consultas_BD &bd, tipo_memo_info *memo, tipo_shape_led *led,
                                     Logica_Alerta_Prueba::tipo_reloj reloj,
                                     Logica_Alerta_Prueba::tipo_fabrica_hilo fabrica)
    : ventana(ventana), ui(ui), controles(controles)
{
    TStringGridAvanzado *lista = ui.SG_Moviles_a_Llamar;
    moviles = std::make_unique<Logica_Moviles_a_Llamar>(bd, *lista, vg_datos_cliente);
    moviles->FormCreate();
    Logica_Historico_de_Alertas::Ajustar_Ultima_Columna(*lista);
    // Una pulsación en la rejilla llega a la lógica por su OnClick; después se aplica lo que
    // deja. Dentro de otra llamada (un relleno) se aplica esa llamada al acabar.
    lista->OnClick = [this, pulsacion = lista->OnClick](QObject *emisor) {
        // The grid's previous OnClick is captured before it is replaced. Inside a running call
        // (such as a refill that selects a row) it runs directly and its effect is applied when
        // that outer call ends, because a nested Llamar_Moviles would return without doing
        // anything.
        if (en_llamada_moviles)
            pulsacion(emisor);
        else
            Llamar_Moviles([&] { pulsacion(emisor); });
    };
    // Entering edit mode disables P_General through controles, then the mobiles panel and lower
    // panel, and finally re-enables only the detail panel.
    moviles->Desactivar_Controles = [this] {
        Disable_Controles(this->ui.P_General, this->controles, nullptr, true, false);
        Enable_Control(this->ui.P_Moviles, false);
        Enable_Control(this->ui.P_Inferior, false); // el logotipo no se apaga; sus botones sí
        Enable_Control(this->ui.P_Detalle_Moviles, true);
    };
    // Leaving edit mode restores every control from the states kept in controles.
    moviles->Restaurar_Controles = [this] { Enable_Controles(this->controles); };
    moviles->Enfocar_Propietario = [this] {
        QLineEdit *propietario = this->ui.LE_Propietario;
        // Focus is set only if the field can take it. isVisibleTo checks visibility relative to
        // the main window, so it also works before that window is shown.
        if (propietario->isEnabled() && propietario->isVisibleTo(&this->ventana))
            propietario->setFocus();
    };
    moviles->Mostrar_Mensaje = [this](const QString &texto) { ::Mostrar_Mensaje(texto, &this->ventana); };

    // Built after moviles because it takes it by reference; the member order in the header
    // destroys it first.
    alerta_prueba = std::make_unique<Logica_Alerta_Prueba>(*moviles, vg_datos_cliente, vg_datos_movil, memo,
                                                           led, std::move(reloj), std::move(fabrica));
    // Assigned only now because the callback dereferences alerta_prueba, which did not exist
    // before the previous statement.
    moviles->Lista_Rellenada = [this] {
        alerta_prueba->Lista_Rellenada();
        Aplicar_Alerta_Prueba();
    };
    // Each timer's timeout runs the Logica_Alerta_Prueba handler of the same name through
    // Ejecutar_Prueba. Starting and stopping are decided only in Aplicar_Alerta_Prueba.
    T_Fin_Hilo_Alerta_de_Prueba =
        Temporizador_Prueba(QStringLiteral("T_Fin_Hilo_Alerta_de_Prueba"),
                            &Logica_Alerta_Prueba::T_Fin_Hilo_Alerta_de_PruebaTimer);
    T_Permitir_Nueva_Alerta_de_Prueba =
        Temporizador_Prueba(QStringLiteral("T_Permitir_Nueva_Alerta_de_Prueba"),
                            &Logica_Alerta_Prueba::T_Permitir_Nueva_Alerta_de_PruebaTimer);

    const std::pair<QAbstractButton *, std::function<void()>> botones[] = {
        {ui.B_Nuevo_Movil, [this] { moviles->B_Nuevo_MovilClick(); }},
        {ui.B_Modificar_Movil, [this] { moviles->B_Modificar_MovilClick(); }},
        {ui.B_Insertar_Movil, [this] { moviles->B_Insertar_MovilClick(); }},
        {ui.B_No_Insertar_Movil, [this] { moviles->B_No_Insertar_MovilClick(); }},
        {ui.B_Eliminar_Movil, [this] { moviles->B_Eliminar_MovilClick(); }},
    };
    // Each handler is copied into its connection because botones is a local array that is gone
    // once the constructor returns.
    for (const auto &[boton, manejador] : botones)
        connect(boton, &QAbstractButton::clicked, this,
                [this, llamada = manejador] { Llamar_Moviles(llamada); });
    connect(ui.LE_Propietario, &QLineEdit::editingFinished, this,
            [this] { Llamar_Moviles([this] { moviles->LE_PropietarioExit(); }); });
    // Solo lo que escribe el usuario: poner el texto desde la lista no cuenta como cambio.
    connect(ui.LE_Celular, &QLineEdit::textEdited, this,
            [this] { Llamar_Moviles([this] { moviles->LE_CelularChange(); }); });
    connect(ui.LE_Celular, &QLineEdit::editingFinished, this,
            [this] { Llamar_Moviles([this] { moviles->LE_CelularExit(); }); });
    // Both mark widgets send their events to eventFilter, which turns a left-button release into a
    // click.
    ui.S_Alerta_de_Prueba->installEventFilter(this);
    ui.L_Alerta_de_Prueba->installEventFilter(this);
    // The initial sync makes the widgets show the logic's starting state before any user action.
    Aplicar_Moviles();
    Aplicar_Alerta_Prueba();
}

tipo_moviles_main::~tipo_moviles_main() = default;

QTimer *tipo_moviles_main::Temporizador_Prueba(const QString &nombre,
                                               void (Logica_Alerta_Prueba::*manejador)())
{
    // Parented to the window so Qt deletes it along with the window; this class never deletes it.
    auto *temporizador = new QTimer(&ventana);
    temporizador->setObjectName(nombre);
    connect(temporizador, &QTimer::timeout, this, [this, manejador] { Ejecutar_Prueba(manejador); });
    return temporizador;
}

void tipo_moviles_main::Rellenar(int fila_a_seleccionar)
{
    // Capturing fila_a_seleccionar by reference is enough because Llamar_Moviles runs the lambda
    // before returning.
    Llamar_Moviles([&] { moviles->Rellenar_SG_Moviles_a_Llamar(fila_a_seleccionar); });
}

void tipo_moviles_main::Llamar_Moviles(const std::function<void()> &llamada)
{
    // A second call made while one is running is dropped, not queued. For example, a focus change
    // that fires editingFinished during a handler does nothing.
    if (en_llamada_moviles)
        return;
    en_llamada_moviles = true;
    // The logic reads the widget values from detalle, so they are copied in before every handler.
    // Only a checked NO radio counts as NO; anything else counts as SI.
    moviles->detalle.propietario = ui.LE_Propietario->text();
    moviles->detalle.celular = ui.LE_Celular->text();
    moviles->detalle.activado = ui.RG_Activado_NO->isChecked() ? _RG_ACTIVADO__NO : _RG_ACTIVADO__SI;
    llamada();
    Aplicar_Moviles();
    // Cleared only after the apply step, so anything the apply step itself triggers through the
    // controls is also ignored.
    en_llamada_moviles = false;
}

void tipo_moviles_main::Aplicar_Moviles()
{
    const tipo_detalle_movil &detalle = moviles->detalle;
    // Text is set only when it differs, because setText moves the cursor and would disturb the
    // user's typing.
    if (ui.LE_Propietario->text() != detalle.propietario)
        ui.LE_Propietario->setText(detalle.propietario);
    if (ui.LE_Celular->text() != detalle.celular)
        ui.LE_Celular->setText(detalle.celular);
    (detalle.activado == _RG_ACTIVADO__NO ? ui.RG_Activado_NO : ui.RG_Activado_SI)->setChecked(true);
    ui.LE_Celular->setStyleSheet(moviles->celular_amarillo ? QStringLiteral("background-color: yellow;")
                                                           : QString());
    ui.P_Detalle_Moviles->setEnabled(moviles->P_Detalle_Moviles);
    const tipo_botones_moviles &botones = moviles->botones;
    ui.B_Nuevo_Movil->setEnabled(botones.B_Nuevo_Movil);
    ui.B_Modificar_Movil->setEnabled(botones.B_Modificar_Movil);
    ui.B_Insertar_Movil->setEnabled(botones.B_Insertar_Movil);
    ui.B_No_Insertar_Movil->setEnabled(botones.B_No_Insertar_Movil);
    ui.B_Eliminar_Movil->setEnabled(botones.B_Eliminar_Movil);
    // Al salir de la edición los controles vuelven al estado guardado al entrar; la marca de la
    // prueba sigue a su cuenta atrás, que ha podido acabar mientras tanto.
    Aplicar_Alerta_Prueba();
}

void tipo_moviles_main::Ejecutar_Prueba(void (Logica_Alerta_Prueba::*manejador)())
{
    (alerta_prueba.get()->*manejador)();
    Aplicar_Alerta_Prueba();
}

void tipo_moviles_main::Aplicar_Alerta_Prueba()
{
    // The mark is clickable only when the test logic allows it and no mobile is being edited.
    const bool habilitada = alerta_prueba->marca_habilitada && !moviles->Editando();
    for (QLabel *marca : {ui.S_Alerta_de_Prueba, ui.L_Alerta_de_Prueba}) {
        marca->setVisible(alerta_prueba->marca_visible);
        marca->setEnabled(habilitada);
    }
    ui.L_Alerta_de_Prueba->setText(alerta_prueba->L_Alerta_de_Prueba);
    const QString &resultado = alerta_prueba->resultado;
    ui.L_Resultado_Alerta_de_Prueba->setText(resultado);
    // Green appears only when the result equals the delivered text exactly. Any other non-empty
    // text is red, and an empty result hides the label.
    ui.L_Resultado_Alerta_de_Prueba->setStyleSheet(QString::fromLatin1(
        resultado == QString::fromUtf8(_TEXTO_PRUEBA_ENTREGADA) ? _ESTILO_PRUEBA_ENTREGADA
                                                                : _ESTILO_PRUEBA_FALLIDA));
    ui.L_Resultado_Alerta_de_Prueba->setVisible(!resultado.isEmpty());
    const std::pair<QTimer *, const tipo_temporizador_logica &> temporizadores_prueba[] = {
        {T_Fin_Hilo_Alerta_de_Prueba, alerta_prueba->T_Fin_Hilo_Alerta_de_Prueba},
        {T_Permitir_Nueva_Alerta_de_Prueba, alerta_prueba->T_Permitir_Nueva_Alerta_de_Prueba},
    };
    // A timer is restarted only when it is stopped or its interval has changed, so a running
    // countdown is not reset on every apply. An active 60000 ms timer seen again with 60000 keeps
    // counting.
    for (const auto &[temporizador, estado] : temporizadores_prueba) {
        if (!estado.activo)
            temporizador->stop();
        else if (!temporizador->isActive() || temporizador->interval() != estado.intervalo)
            temporizador->start(estado.intervalo);
    }
}

void tipo_moviles_main::Pedir_Fin_Prueba()
{
    // There is no apply step here; the test state is written back in Cerrar_Prueba.
    alerta_prueba->Pedir_Fin();
}

void tipo_moviles_main::Cerrar_Prueba()
{
    alerta_prueba->Cerrar();
    Aplicar_Alerta_Prueba();
}

// La marca de la alerta de prueba y su texto responden a la pulsación como un botón.
bool tipo_moviles_main::eventFilter(QObject *objeto, QEvent *evento)
{
    // A release on the mark is consumed even when it is ignored (wrong button, disabled mark,
    // released outside), so the labels never see it. The inside check lets the user cancel the
    // click by dragging off the mark, as with a button.
    if ((objeto == ui.S_Alerta_de_Prueba || objeto == ui.L_Alerta_de_Prueba) &&
        evento->type() == QEvent::MouseButtonRelease) {
        const auto *raton = static_cast<QMouseEvent *>(evento);
        auto *marca = static_cast<QWidget *>(objeto);
        if (raton->button() == Qt::LeftButton && marca->isEnabled() &&
            marca->rect().contains(raton->position().toPoint()))
            Ejecutar_Prueba(&Logica_Alerta_Prueba::L_Alerta_de_PruebaClick);
        return true;
    }
    return QObject::eventFilter(objeto, evento);
}
