/*
 * Shows message boxes, either blocking through exec() or modeless and deleted on close with an
 * optional callback when finished. Both paths first check the installed answerer. When one is set,
 * no box is built and its return value replaces the user's answer. Boxes carry the application
 * name as title, stay on top, and are centred on the primary screen when they have no parent.
 */
#include "Mensajes_Usuario.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

#include <memory>

namespace {

// Empty by default; while empty, real boxes are shown.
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
            // adjustSize runs first so frameGeometry has the final size before centring.
            cuadro->adjustSize();
            QRect marco = cuadro->frameGeometry();
            marco.moveCenter(pantalla->geometry().center());
            cuadro->move(marco.topLeft());
        }
    }
    return cuadro;
}

bool Cuadro(const QString &texto, bool es_pregunta, QWidget *padre,
            QMessageBox::Icon icono = QMessageBox::Information)
{
    if (contestador_actual)
        return contestador_actual(texto, es_pregunta);
    // The unique_ptr deletes the box once exec returns, even though it was created with a parent.
    const std::unique_ptr<QMessageBox> cuadro(
        Nuevo_Cuadro(es_pregunta ? QMessageBox::Question : icono, texto, es_pregunta, padre));
    cuadro->exec();
    // Only a click on the Yes-role button gives true; a plain message always gives false.
    return es_pregunta && cuadro->buttonRole(cuadro->clickedButton()) == QMessageBox::YesRole;
}

// Un cuadro que no espera: el programa sigue atendiendo todo mientras está a la vista.
void Cuadro_Sin_Espera(QMessageBox::Icon icono, const QString &texto, QWidget *dueño,
                       const std::function<void()> &visto)
{
    if (contestador_actual) {
        // For a non-waiting box the answerer's result is ignored and `visto` runs at once.
        contestador_actual(texto, false);
        if (visto)
            visto();
        return;
    }
    QMessageBox *cuadro = Nuevo_Cuadro(icono, texto, false, nullptr);
    // Ya centrado en la pantalla; el dueño solo decide cuándo desaparece (a más tardar con él).
    cuadro->setParent(dueño, cuadro->windowFlags());
    cuadro->setAttribute(Qt::WA_DeleteOnClose);
    cuadro->setModal(false);
    if (visto)
        QObject::connect(cuadro, &QMessageBox::finished, cuadro, [visto] { visto(); });
    cuadro->show();
}

} // namespace

void Mostrar_Mensaje(const QString &texto, QWidget *padre)
{
    Cuadro(texto, false, padre);
}

void Mostrar_Aviso(const QString &texto, QWidget *dueño)
{
    Cuadro_Sin_Espera(QMessageBox::Warning, texto, dueño, {});
}

void Mostrar_Aviso_Critico(const QString &texto, QWidget *dueño, const std::function<void()> &visto)
{
    Cuadro_Sin_Espera(QMessageBox::Critical, texto, dueño, visto);
}

void Mostrar_Error(const QString &texto, QWidget *padre)
{
    Cuadro(texto, false, padre, QMessageBox::Critical);
}

bool Preguntar_Si_No(const QString &texto, QWidget *padre)
{
    return Cuadro(texto, true, padre);
}

void Fijar_Contestador_Mensajes(tipo_contestador_mensajes contestador)
{
    contestador_actual = std::move(contestador);
}
