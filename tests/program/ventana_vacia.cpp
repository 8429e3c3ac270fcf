// Referencia de los bancos del programa: una ventana de Qt Widgets vacía con un temporizador
// de 10 segundos. Escribe "mostrada" en la salida de errores en cuanto su ventana se ve.
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication aplicacion(argc, argv);
    QWidget ventana;
    ventana.resize(900, 714);
    QTimer temporizador;
    temporizador.start(10000);
    QObject::connect(&temporizador, &QTimer::timeout, &ventana, [&ventana] { ventana.update(); });
    if (!QCoreApplication::arguments().contains(QStringLiteral("--oculta")))
        ventana.show();
    QTimer::singleShot(0, &ventana, [] { std::fputs("mostrada\n", stderr); });
    return QApplication::exec();
}
