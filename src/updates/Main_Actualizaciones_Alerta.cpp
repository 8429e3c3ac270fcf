/*
 * Wraps the update scheduling logic in a hidden Qt widget. The constructor adapts M_Log and
 * S_Conectado to the logic's log and lamp interfaces and builds effects that forward to this
 * widget's public hooks. Every entry point and timer handler calls the matching logic method first
 * and then Aplicar_Temporizadores, which copies the logic's three timer states onto the real
 * QTimers.
 */
#include "Main_Actualizaciones_Alerta.h"

#include "Formulario_Configuracion.h"
#include "Letra_Ventanas.h"
#include "ui_Main_Actualizaciones_Alerta.h"

#include <QApplication>
#include <QEvent>

// El registro M_Log: solo anota mientras se ve (en este programa nunca).
class tipo_memo_M_Log : public tipo_memo_info {
public:
    explicit tipo_memo_M_Log(QPlainTextEdit *M_Log) : M_Log(M_Log)
    {
        // Takes the widget's visibility now; the event filter keeps it in step afterwards.
        Fijar_Visible(M_Log->isVisible());
        M_Log->installEventFilter(this);
    }
    void Añadir_Linea(const QString &linea) override { M_Log->appendPlainText(linea); }

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override
    {
        if (objeto == M_Log && (evento->type() == QEvent::Show || evento->type() == QEvent::Hide))
            Fijar_Visible(M_Log->isVisible());
        // Returning false lets Show and Hide still reach M_Log; the filter only watches them.
        return false;
    }

private:
    QPlainTextEdit *const M_Log;
};

// La lámpara S_Conectado.
class tipo_led_S_Conectado : public tipo_shape_led {
public:
    explicit tipo_led_S_Conectado(QWidget *S_Conectado) : S_Conectado(S_Conectado) {}
    void Colorear(tipo_color_led color) override
    {
        // Only Verde_Lima paints the lamp green; any other colour paints it red.
        S_Conectado->setStyleSheet(
            QStringLiteral("background-color: %1; border: 1px solid #000000; border-radius: 4px;")
                .arg(color == tipo_color_led::Verde_Lima ? QStringLiteral("#00ff00")
                                                         : QStringLiteral("#ff0000")));
    }

private:
    QWidget *const S_Conectado;
};

TF_Main_Actualizaciones_Alerta::TF_Main_Actualizaciones_Alerta(
    TF_Consultas_BD &consultas, QWidget *padre, tipo_fabrica_trabajador_actualizaciones fabrica)
    : QWidget(padre), ui(std::make_unique<Ui::F_Main_Actualizaciones_Alerta>())
{
    ui->setupUi(this);
    Seguir_Letra_Aplicacion(*this);
    memo = std::make_unique<tipo_memo_M_Log>(ui->M_Log);
    led = std::make_unique<tipo_led_S_Conectado>(ui->S_Conectado);
    // Hiding the widget and shrinking it to 1x1 keep this window off screen while it owns the
    // timers and the logic.
    hide();
    resize(1, 1);

    // Timeouts go to the wrapper handlers rather than straight to the logic, so the timers are
    // reapplied after every tick.
    connect(&t_temporizador, &QTimer::timeout, this,
            &TF_Main_Actualizaciones_Alerta::T_Temporizador_Hilo_Actualizaciones_AlertaTimer);
    connect(&t_fin_actualizaciones, &QTimer::timeout, this,
            &TF_Main_Actualizaciones_Alerta::T_Fin_Hilo_Actualizaciones_AlertaTimer);
    connect(&t_fin_listado, &QTimer::timeout, this,
            &TF_Main_Actualizaciones_Alerta::T_Fin_Hilo_Solicitud_ListadoTimer);

    tipo_efectos_actualizaciones efectos;
    // La consola minimizada en la barra de tareas (sin bandeja) no está en la pantalla.
    efectos.Alguna_Ventana_Visible = [] {
        // A top-level window counts only if it is visible and not minimized.
        const QWidgetList ventanas = QApplication::topLevelWidgets();
        return std::any_of(ventanas.begin(), ventanas.end(),
                           [](const QWidget *v) { return v->isVisible() && !v->isMinimized(); });
    };
    // Each hook is read when the effect runs, not when it is built, so hooks connected after
    // construction still take effect; an unset hook answers false or does nothing.
    efectos.Alerta_en_Camino = [this] { return Alerta_en_Camino && Alerta_en_Camino(); };
    efectos.Seguimiento_Pendiente = [this] { return Seguimiento_Pendiente && Seguimiento_Pendiente(); };
    efectos.Dar_Paso_Version_Nueva = [this] {
        if (Dar_Paso_Version_Nueva)
            Dar_Paso_Version_Nueva();
    };
    efectos.Asignar_Anuncio = [this](const tipo_al_anuncios &anuncio) {
        if (Asignar_Anuncio)
            Asignar_Anuncio(anuncio);
    };
    efectos.Fin_Solicitud_Paises = [this](bool ha_conectado) {
        if (Fin_Solicitud_Paises)
            Fin_Solicitud_Paises(ha_conectado);
    };
    efectos.Fin_Solicitud_Sectores = [this](bool ha_conectado) {
        if (Fin_Solicitud_Sectores)
            Fin_Solicitud_Sectores(ha_conectado);
    };
    efectos.Solicitud_Rechazada = [this](int datos_a_pedir) {
        // Any value other than 1 goes to the sectors hook, e.g. 2.
        const auto &rechazada =
            datos_a_pedir == 1 ? Solicitud_Paises_Rechazada : Solicitud_Sectores_Rechazada;
        if (rechazada)
            rechazada();
    };
    logica = std::make_unique<tipo_logica_main_actualizaciones_alerta>(
        consultas, vg_configuracion_alerta_pc, QCoreApplication::applicationFilePath(), memo.get(), led.get(),
        std::move(efectos), std::move(fabrica));
    Aplicar_Temporizadores();
}

TF_Main_Actualizaciones_Alerta::~TF_Main_Actualizaciones_Alerta()
{
    // Stopping the timers first keeps any timeout from reaching a logic being destroyed;
    // logica.reset() then waits for its workers while memo and led still exist.
    t_temporizador.stop();
    t_fin_actualizaciones.stop();
    t_fin_listado.stop();
    logica.reset();
}

void TF_Main_Actualizaciones_Alerta::Aplicar_Temporizadores()
{
    // The counters are passed by reference so that a QTimer is restarted only after a new Iniciar
    // or a changed interval.
    Aplicar_Temporizador(t_temporizador, logica->T_Temporizador_Hilo_Actualizaciones_Alerta(),
                         arranques_temporizador);
    Aplicar_Temporizador(t_fin_actualizaciones, logica->T_Fin_Hilo_Actualizaciones_Alerta(),
                         arranques_fin_actualizaciones);
    Aplicar_Temporizador(t_fin_listado, logica->T_Fin_Hilo_Solicitud_Listado(), arranques_fin_listado);
}

void TF_Main_Actualizaciones_Alerta::Lanzar_Actualizacion()
{
    logica->Lanzar_Actualizacion();
    Aplicar_Temporizadores();
}

bool TF_Main_Actualizaciones_Alerta::Solicitud_Listado(int datos_a_pedir)
{
    const bool empezada = logica->Solicitud_Listado(datos_a_pedir);
    Aplicar_Temporizadores();
    return empezada;
}

void TF_Main_Actualizaciones_Alerta::T_Temporizador_Hilo_Actualizaciones_AlertaTimer()
{
    logica->T_Temporizador_Hilo_Actualizaciones_AlertaTimer();
    Aplicar_Temporizadores();
}

void TF_Main_Actualizaciones_Alerta::T_Fin_Hilo_Actualizaciones_AlertaTimer()
{
    logica->T_Fin_Hilo_Actualizaciones_AlertaTimer();
    Aplicar_Temporizadores();
}

void TF_Main_Actualizaciones_Alerta::T_Fin_Hilo_Solicitud_ListadoTimer()
{
    logica->T_Fin_Hilo_Solicitud_ListadoTimer();
    Aplicar_Temporizadores();
}
