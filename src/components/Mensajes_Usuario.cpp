#include "Mensajes_Usuario.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

namespace {

tipo_contestador_mensajes contestador_actual;

bool Cuadro(const QString &texto, bool es_pregunta, QWidget *padre)
{
    if (contestador_actual)
        return contestador_actual(texto, es_pregunta);
    QMessageBox cuadro(es_pregunta ? QMessageBox::Question : QMessageBox::Information,
                       QApplication::applicationName(), texto, QMessageBox::NoButton, padre);
    cuadro.setWindowFlag(Qt::WindowStaysOnTopHint);
    QPushButton *si = nullptr;
    if (es_pregunta) {
        si = cuadro.addButton(QStringLiteral("Sí"), QMessageBox::YesRole);
        cuadro.addButton(QStringLiteral("No"), QMessageBox::NoRole);
    } else {
        cuadro.addButton(QStringLiteral("Aceptar"), QMessageBox::AcceptRole);
    }
    if (padre == nullptr) {
        if (const QScreen *pantalla = QGuiApplication::primaryScreen()) {
            cuadro.adjustSize();
            QRect marco = cuadro.frameGeometry();
            marco.moveCenter(pantalla->geometry().center());
            cuadro.move(marco.topLeft());
        }
    }
    cuadro.exec();
    return si != nullptr && cuadro.clickedButton() == si;
}

} // namespace

void Mostrar_Mensaje(const QString &texto, QWidget *padre)
{
    Cuadro(texto, false, padre);
}

bool Preguntar_Si_No(const QString &texto, QWidget *padre)
{
    return Cuadro(texto, true, padre);
}

void Fijar_Contestador_Mensajes(tipo_contestador_mensajes contestador)
{
    contestador_actual = std::move(contestador);
}
