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
        if (Tecla_Alerta)
            Tecla_Alerta(this);
        break;
    case tipo_accion_mensaje::Prueba_Teclado:
        if (Tecla_Prueba)
            Tecla_Prueba(this);
        break;
    case tipo_accion_mensaje::Restaurar:
        if (Restaurar)
            Restaurar();
        break;
    case tipo_accion_mensaje::Ninguna:
        break;
    }
    return false;
}
