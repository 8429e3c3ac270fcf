// Captura de la consola para la documentación: una instalación nueva con los datos del
// cliente completos, la ventana principal mostrada y su imagen en el fichero pedido.
//   xvfb-run -a captura_consola docs/consola.png [guia]

#include "Base_de_Pruebas.h"
#include "Panel_Botones_SG.h"
#include "SGridAvanzado.h"
#include "main.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char **argv)
{
    QApplication aplicacion(argc, argv);
    if (argc < 2) {
        qCritical("uso: captura_consola FICHERO.png [guia]");
        return 2;
    }
    const bool con_guia = argc > 2 && qstrcmp(argv[2], "guia") == 0;
    tipo_base_prueba base;
    QString error;
    if (!base.Instalar(error) || !base.Arrancar(error)) {
        qCritical("%s", qUtf8Printable(error));
        return 1;
    }
    vg_datos_cliente.nombre = QStringLiteral("Farmacia Núñez");
    vg_datos_cliente.direccion = QStringLiteral("C/ Mayor 1");
    vg_datos_movil.numero_de_movil = {QStringLiteral("+34600000001"), QStringLiteral("600000001")};
    TF_Main::tipo_dependencias dependencias;
    dependencias.hay_bandeja = [] { return false; };
    TF_Main ventana(*base.bd, dependencias);
    ventana.Terminar_Aplicacion = [] {};
    ventana.show();
    if (!con_guia)
        ventana.B_Continuar_ConfiguracionClick();
    QTimer::singleShot(500, &aplicacion, [&] {
        const bool guardada = ventana.grab().save(QString::fromLocal8Bit(argv[1]));
        ventana.Cerrar_Consola();
        aplicacion.exit(guardada ? 0 : 1);
    });
    return aplicacion.exec();
}
