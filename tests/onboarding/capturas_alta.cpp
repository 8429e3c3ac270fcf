// Capturas de las pantallas de alta y ajustes sobre una instalación de prueba recién creada:
//   capturas_alta CARPETA  → CARPETA/registro.png, datos_cliente.png, entrada.png, informacion.png
// Se ejecuta con un servidor X (xvfb-run) para que las letras sean las del escritorio.
#include "Pantallas_Prueba.h"

#include "Entrada.h"
#include "Informacion.h"
#include "Recoger_Datos_de_Cliente.h"
#include "Registro.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTextStream>
#include <QThread>

namespace {

// The window is shown and events are pumped five times, 20 ms apart (about 100 ms in all), so
// layout and painting finish before grab takes the picture. The file name and whether it was saved
// are printed.
bool Guardar(QWidget &ventana, const QString &fichero)
{
    ventana.show();
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
        QThread::msleep(20);
    }
    const bool guardado = ventana.grab().save(fichero);
    QTextStream(stdout) << fichero << (guardado ? " guardada\n" : " NO guardada\n");
    return guardado;
}

} // namespace

int main(int argc, char **argv)
{
    // QApplication must exist before any widget, so it is created before the arguments are even
    // checked.
    QApplication aplicacion(argc, argv);
    // A wrong argument count exits with 2, a failed install or start exits with 1, and a normal
    // run exits with 0 only if every capture was saved.
    if (argc != 2) {
        QTextStream(stderr) << "uso: capturas_alta CARPETA\n";
        return 2;
    }
    const QDir carpeta(QString::fromLocal8Bit(argv[1]));
    tipo_base_prueba base;
    QString error;
    if (!base.Instalar(error) || !base.Arrancar(error)) {
        QTextStream(stderr) << error << '\n';
        return 1;
    }
    // The countries, cities and sectors the screens show are set here, after the base has started.
    Fijar_Listas_Recibidas();
    bool correcto = true;
    {
        // Each window lives in its own block and is destroyed before the next one is built.
        TF_Registro registro(*base.bd);
        registro.show();
        // The query timer is stopped so its tick does not run during the capture. The country list
        // is then handled as if it had just arrived.
        registro.T_Consultar_Servidor->stop();
        registro.Fin_Solicitud_Paises(true);
        registro.findChild<QComboBox *>(QStringLiteral("CB_Paises"))->setCurrentIndex(0);
        registro.findChild<QComboBox *>(QStringLiteral("CB_Ciudades"))->setCurrentIndex(1);
        correcto &= Guardar(registro, carpeta.filePath(QStringLiteral("registro.png")));
    }
    {
        vg_datos_cliente = Cliente_Completo();
        vg_datos_cliente.email = QStringLiteral("farmacia.nunez@correo.es");
        // Stub access to the global keys: intercepting always succeeds, releasing does nothing and
        // the session is never Wayland.
        tipo_acceso_teclas_globales teclas{[](const QString &, int) { return true; }, [](int) {},
                                           [] { return false; }};
        TF_Recoger_Datos_de_Cliente datos(*base.bd, teclas);
        datos.show();
        datos.T_Consultar_Servidor->stop();
        datos.Fin_Solicitud_Sectores(true);
        correcto &= Guardar(datos, carpeta.filePath(QStringLiteral("datos_cliente.png")));
    }
    {
        TF_Entrada entrada;
        correcto &= Guardar(entrada, carpeta.filePath(QStringLiteral("entrada.png")));
    }
    {
        TF_Informacion informacion;
        correcto &= Guardar(informacion, carpeta.filePath(QStringLiteral("informacion.png")));
    }
    // The base is stopped and the database engine closed before returning.
    base.Parar();
    Cerrar_Motor_Base_Datos();
    return correcto ? 0 : 1;
}
