/*
 * A never-shown widget that installs itself as an application-wide event filter at construction,
 * so AppMessage sees every event before delivery. It swallows Alt+F4 and spontaneous close
 * requests. It turns tipo_mensaje_aplicacion events into actions through Accion_de_Mensaje, which
 * call the std::function hooks the program sets; any hook left unset is skipped.
 */
#include "Primero_MainForm.h"
#include "Logica_Primero_MainForm.h"
#include "Mensajes_Aplicacion.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>

TF_Primero_MainForm::TF_Primero_MainForm(QWidget *padre) : QWidget(padre)
{
    setObjectName(QStringLiteral("F_Primero_MainForm"));
    qApp->installEventFilter(this);
    filtro_instalado = true;
}

TF_Primero_MainForm::~TF_Primero_MainForm()
{
    Quitar_Filtro();
}

void TF_Primero_MainForm::Quitar_Filtro()
{
    // The guard means that, after an explicit Quitar_Filtro, the destructor does not remove the
    // filter a second time.
    if (filtro_instalado)
        qApp->removeEventFilter(this);
    filtro_instalado = false;
}

bool TF_Primero_MainForm::eventFilter(QObject *objeto, QEvent *evento)
{
    // When AppMessage returns true the event stops there; otherwise QWidget's default filter
    // decides.
    return AppMessage(objeto, evento) || QWidget::eventFilter(objeto, evento);
}

bool TF_Primero_MainForm::AppMessage(QObject *objeto, QEvent *evento)
{
    switch (evento->type()) {
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride: {
        const auto *tecla = static_cast<QKeyEvent *>(evento);
        // Alt+F4 is consumed both as KeyPress and as ShortcutOverride, so no widget or shortcut
        // sees it. Alt combined with other modifiers still matches.
        return tecla->key() == Qt::Key_F4 && (tecla->modifiers() & Qt::AltModifier);
    }
    case QEvent::Close:
        // El gestor de ventanas cierra con Alt+F4 o con el botón de su marco: no se cierra
        // nada. El programa cierra sus ventanas por su cuenta (no espontáneamente).
        if (evento->spontaneous() && objeto->isWidgetType()) {
            evento->ignore();
            return true;
        }
        return false;
    default:
        break;
    }
    // Every other event type passes through untouched.
    if (evento->type() != tipo_mensaje_aplicacion::Tipo())
        return false;
    const auto *mensaje = static_cast<tipo_mensaje_aplicacion *>(evento);
    // Application messages are handled and then still passed on, since the function returns false
    // at its end.
    switch (Accion_de_Mensaje(mensaje->id_mensaje, mensaje->wParam)) {
    case tipo_accion_mensaje::Alerta: {
        const tipo_resultado_alerta resultado = Atender_Peticion_Alerta();
        mensaje->Responder(Codigo_Resultado_Alerta(resultado),
                           QString::fromUtf8(Texto_Resultado_Alerta(resultado)));
    } break;
    case tipo_accion_mensaje::Prueba_Teclado:
        if (Tecla_Prueba)
            Tecla_Prueba(this);
        break;
    case tipo_accion_mensaje::Restaurar:
        // With no hook, or when Restaurar returns false, the fallback raises the program's visible
        // windows.
        if (!Restaurar || !Restaurar())
            Traer_Ventana_Actual();
        break;
    case tipo_accion_mensaje::Estado:
        // Without Consultar_Estado no reply is sent at all.
        if (Consultar_Estado) {
            const tipo_estado_alarma estado = Consultar_Estado();
            QString texto = Texto_Estado_Alarma(estado);
            if (Consultar_Ultima_Alerta)
                texto += u'\n' + Consultar_Ultima_Alerta();
            mensaje->Responder(estado.armada ? 0 : 1, texto);
        }
        break;
    case tipo_accion_mensaje::Salir:
        // The reply is sent before Salir, so the caller gets its answer even if closing tears down
        // this object.
        mensaje->Responder(0, QStringLiteral("Orvalis PC se cierra"));
        if (Salir)
            Salir();
        break;
    case tipo_accion_mensaje::Ninguna:
        break;
    }
    return false;
}

tipo_resultado_alerta TF_Primero_MainForm::Atender_Peticion_Alerta()
{
    // With no Situacion_Alerta hook the defaults apply (alert allowed), so the result starts as
    // Lanzada.
    tipo_resultado_alerta resultado =
        Resultado_Peticion_Alerta(Situacion_Alerta ? Situacion_Alerta() : tipo_situacion_alerta{});
    switch (resultado) {
    case tipo_resultado_alerta::Lanzada:
        // Tecla_Alerta can replace Lanzada with what the console actually did, such as
        // Anotada_sin_Enviar or Sin_Registrar, which Resultado_Peticion_Alerta never returns.
        if (Tecla_Alerta)
            resultado = Tecla_Alerta(this);
        break;
    // The key test takes the request as its key press, and the reply still says Prueba_de_Tecla.
    case tipo_resultado_alerta::Prueba_de_Tecla:
        if (Tecla_Prueba)
            Tecla_Prueba(this);
        break;
    case tipo_resultado_alerta::Anotada_sin_Enviar:
    case tipo_resultado_alerta::Sin_Registrar:
    case tipo_resultado_alerta::Bloqueada:
    case tipo_resultado_alerta::Pantalla_de_Datos_Abierta:
        break;
    }
    return resultado;
}

// Las ventanas del programa a la vista (también minimizadas) vuelven a su tamaño y delante.
void TF_Primero_MainForm::Traer_Ventana_Actual()
{
    for (QWidget *ventana : QApplication::topLevelWidgets()) {
        // Skips this hidden form, hidden windows, and transient popups and tooltips.
        if (ventana == this || !ventana->isVisible() || ventana->windowType() == Qt::Popup ||
            ventana->windowType() == Qt::ToolTip)
            continue;
        // Only the minimized bit is cleared, so a maximized window comes back maximized.
        ventana->setWindowState((ventana->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        ventana->show();
        ventana->raise();
        ventana->activateWindow();
    }
}
