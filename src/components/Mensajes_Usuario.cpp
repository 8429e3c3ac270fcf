#include "Mensajes_Usuario.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

#include <memory>

namespace {

tipo_contestador_mensajes contestador_actual;

// Un cuadro con sus botones ("Sí" y "No", o "Aceptar"), encima de todo, centrado sobre `padre` o
// en la pantalla.
QMessageBox *Nuevo_Cuadro(QMessageBox::Icon icono, const QString &texto, bool es_pregunta, QWidget *padre)
{
    auto *cuadro =
        new QMessageBox(icono, QApplication::applicationName(), texto, QMessageBox::NoButton, padre);
    cuadro->setWindowFlag(Qt::WindowStaysOnTopHint);
    if (es_pregunta) {
        cuadro->addButton(QStringLiteral("Sí"), QMessageBox::YesRole);
        cuadro->addButton(QStringLiteral("No"), QMessageBox::NoRole);
    } else {
        cuadro->addButton(QStringLiteral("Aceptar"), QMessageBox::AcceptRole);
    }
    if (padre == nullptr) {
        if (const QScreen *pantalla = QGuiApplication::primaryScreen()) {
            cuadro->adjustSize();
            QRect marco = cuadro->frameGeometry();
            marco.moveCenter(pantalla->geometry().center());
            cuadro->move(marco.topLeft());
        }
    }
    return cuadro;
}

bool Cuadro(const QString &texto, bool es_pregunta, QWidget *padre)
{
    if (contestador_actual)
        return contestador_actual(texto, es_pregunta);
    const std::unique_ptr<QMessageBox> cuadro(Nuevo_Cuadro(
        es_pregunta ? QMessageBox::Question : QMessageBox::Information, texto, es_pregunta, padre));
    cuadro->exec();
    return es_pregunta && cuadro->buttonRole(cuadro->clickedButton()) == QMessageBox::YesRole;
}

} // namespace

void Mostrar_Mensaje(const QString &texto, QWidget *padre)
{
    Cuadro(texto, false, padre);
}

void Mostrar_Aviso(const QString &texto, QWidget *dueño)
{
    if (contestador_actual) {
        contestador_actual(texto, false);
        return;
    }
    QMessageBox *cuadro = Nuevo_Cuadro(QMessageBox::Warning, texto, false, nullptr);
    // Ya centrado en la pantalla; el dueño solo decide cuándo desaparece (a más tardar con él).
    cuadro->setParent(dueño, cuadro->windowFlags());
    cuadro->setAttribute(Qt::WA_DeleteOnClose);
    cuadro->setModal(false);
    cuadro->show();
}

bool Preguntar_Si_No(const QString &texto, QWidget *padre)
{
    return Cuadro(texto, true, padre);
}

void Fijar_Contestador_Mensajes(tipo_contestador_mensajes contestador)
{
    contestador_actual = std::move(contestador);
}
