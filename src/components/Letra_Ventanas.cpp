#include "Letra_Ventanas.h"

#include <QApplication>
#include <QEvent>
#include <QFontInfo>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <vector>

double Puntos_de_Letra(const QFont &letra)
{
    return letra.pointSizeF() > 0 ? letra.pointSizeF() : QFontInfo(letra).pointSizeF();
}

double Proporcion_Letra_Aplicacion()
{
    return Puntos_de_Letra(QApplication::font()) / _PUNTOS_DISEÑO;
}

double Escala_Medidas_Letra()
{
    return std::max(1.0, Proporcion_Letra_Aplicacion());
}

namespace {

void Poner_Puntos(QWidget &control, double puntos)
{
    QFont letra = control.font();
    letra.setPointSizeF(puntos);
    control.setFont(letra);
}

int Escalar(int medida, double escala)
{
    return medida >= QWIDGETSIZE_MAX ? medida : int(std::lround(medida * escala));
}

QSize Escalar(QSize tamaño, double escala)
{
    return {Escalar(tamaño.width(), escala), Escalar(tamaño.height(), escala)};
}

// Vive como hijo de la ventana y la vigila: cuando cambia la letra de la aplicación, vuelve a
// poner las letras y las medidas.
class tipo_seguidor_letra : public QObject {
public:
    explicit tipo_seguidor_letra(QWidget &ventana) : QObject(&ventana), ventana(ventana)
    {
        for (QWidget *control : ventana.findChildren<QWidget *>())
            diseño.push_back({control, control->geometry(), control->minimumSize(), control->maximumSize()});
        Aplicar();
        ventana.installEventFilter(this);
    }

    bool eventFilter(QObject *objeto, QEvent *evento) override
    {
        if (objeto == &ventana && evento->type() == QEvent::ApplicationFontChange) {
            Avisar_Controles_con_Hoja_de_Estilo();
            Aplicar();
        }
        return false;
    }

private:
    struct tipo_medidas_diseño {
        QPointer<QWidget> control;
        QRect geometria;
        QSize minimo;
        QSize maximo;
    };

    // Qt salta a los controles con hoja de estilo al avisar del cambio de letra: se quedarían con
    // la letra anterior y los que pintan en código no rehacen sus medidas.
    void Avisar_Controles_con_Hoja_de_Estilo()
    {
        for (QWidget *control : ventana.findChildren<QWidget *>())
            if (!control->isWindow() && control->testAttribute(Qt::WA_StyleSheet)) {
                QEvent aviso(QEvent::ApplicationFontChange);
                QCoreApplication::sendEvent(control, &aviso);
            }
    }

    void Aplicar()
    {
        const double proporcion = Proporcion_Letra_Aplicacion();
        QList<QWidget *> controles = ventana.findChildren<QWidget *>();
        controles.prepend(&ventana);
        // Los padres van antes que sus hijos: un hijo con sus propios puntos los pone después.
        for (QWidget *control : controles) {
            const QVariant puntos = control->property("puntos_letra");
            if (!puntos.isValid())
                continue;
            const double puntos_letra = puntos.toDouble() * proporcion;
            Poner_Puntos(*control, puntos_letra);
            // Con hoja de estilo, Qt no pasa la letra de un control a sus hijos (la línea de
            // texto de una lista desplegable editable): se les pone a ellos.
            for (QWidget *hijo : control->findChildren<QWidget *>())
                Poner_Puntos(*hijo, puntos_letra);
        }
        // Las medidas, nunca por debajo del diseño: con una letra menor, lo que cabía cabe.
        const double escala = Escala_Medidas_Letra();
        if (escala == escala_aplicada)
            return;
        for (const tipo_medidas_diseño &d : diseño) {
            if (!d.control)
                continue;
            d.control->setMinimumSize(Escalar(d.minimo, escala));
            d.control->setMaximumSize(Escalar(d.maximo, escala));
            const QPoint origen(Escalar(d.geometria.x(), escala), Escalar(d.geometria.y(), escala));
            d.control->setGeometry(QRect(origen, Escalar(d.geometria.size(), escala)));
        }
        // La ventana, desde el tamaño (fijo o no) que le haya dado su constructor.
        const QSize tamaño = Escalar(ventana.size(), escala / escala_aplicada);
        if (ventana.minimumSize() == ventana.maximumSize())
            ventana.setFixedSize(tamaño);
        else
            ventana.resize(tamaño);
        escala_aplicada = escala;
    }

    QWidget &ventana;
    std::vector<tipo_medidas_diseño> diseño;
    double escala_aplicada = 1.0;
};

} // namespace

void Seguir_Letra_Aplicacion(QWidget &ventana)
{
    new tipo_seguidor_letra(ventana);
}
