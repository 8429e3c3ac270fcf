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
    if (filtro_instalado)
        qApp->removeEventFilter(this);
    filtro_instalado = false;
}

bool TF_Primero_MainForm::eventFilter(QObject *objeto, QEvent *evento)
{
    return AppMessage(objeto, evento) || QWidget::eventFilter(objeto, evento);
}

bool TF_Primero_MainForm::AppMessage(QObject *objeto, QEvent *evento)
{
    switch (evento->type()) {
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride: {
        const auto *tecla = static_cast<QKeyEvent *>(evento);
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
    if (evento->type() != tipo_mensaje_aplicacion::Tipo())
        return false;
    const auto *mensaje = static_cast<tipo_mensaje_aplicacion *>(evento);
    switch (Accion_de_Mensaje(mensaje->id_mensaje, mensaje->wParam)) {
    case tipo_accion_mensaje::Alerta:
        Atender_Peticion_Alerta();
        break;
    case tipo_accion_mensaje::Prueba_Teclado:
        if (Tecla_Prueba)
            Tecla_Prueba(this);
        break;
    case tipo_accion_mensaje::Restaurar:
        if (!Restaurar || !Restaurar())
            Traer_Ventana_Actual();
        break;
    case tipo_accion_mensaje::Ninguna:
        break;
    }
    return false;
}

tipo_resultado_peticion_alerta TF_Primero_MainForm::Atender_Peticion_Alerta()
{
    const tipo_resultado_peticion_alerta resultado =
        Resultado_Peticion_Alerta(Situacion_Alerta ? Situacion_Alerta() : tipo_situacion_alerta{});
    switch (resultado) {
    case tipo_resultado_peticion_alerta::Alerta_Lanzada:
        if (Tecla_Alerta)
            Tecla_Alerta(this);
        break;
    case tipo_resultado_peticion_alerta::Prueba_de_Tecla_Contestada:
        if (Tecla_Prueba)
            Tecla_Prueba(this);
        break;
    case tipo_resultado_peticion_alerta::Bloqueo_60_s:
    case tipo_resultado_peticion_alerta::Pantalla_de_Datos_Abierta:
        break;
    }
    return resultado;
}

// Las ventanas del programa a la vista (también minimizadas) vuelven a su tamaño y delante.
void TF_Primero_MainForm::Traer_Ventana_Actual()
{
    for (QWidget *ventana : QApplication::topLevelWidgets()) {
        if (ventana == this || !ventana->isVisible() || ventana->windowType() == Qt::Popup ||
            ventana->windowType() == Qt::ToolTip)
            continue;
        ventana->setWindowState((ventana->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        ventana->show();
        ventana->raise();
        ventana->activateWindow();
    }
}
