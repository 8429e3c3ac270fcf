// Captura de la ventana de anuncios en reposo, para la documentación. Se ejecuta en un
// servidor X virtual:
//   xvfb-run -a -s "-screen 0 1280x1024x24" captura_anuncios docs/anuncios.png
// Crea una instalación temporal con el anuncio de ejemplo de los escenarios, lo muestra,
// espera a que acabe de entrar y guarda la esquina de la pantalla donde queda.
#include "Anuncios.h"
#include "Arranque_BD.h"
#include "Consultas_BD.h"
#include "Formulario_Configuracion.h"
#include "Gestion_de_Bases_de_Datos.h"
#include "Instalacion_BBDD.h"

#include <QApplication>
#include <QFile>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    // QApplication takes argc by reference and removes the Qt options it recognises, so the check
    // below sees only this program's own arguments.
    QApplication aplicacion(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "uso: captura_anuncios FICHERO.png\n");
        // Exit code 2 marks a usage error, while 1 marks any failure during setup or capture.
        return 2;
    }
    const QString destino = QString::fromLocal8Bit(argv[1]);
    // Stays 1 unless the capture is saved, including when the advertisement is not shown.
    int resultado = 1;
    {
        QTemporaryDir carpeta;
        tipo_ajustes_instalacion ajustes;
        ajustes.carpeta_instalacion = carpeta.path();
        ajustes.base_datos = carpeta.filePath(QStringLiteral("ORVALIS.FDB"));
        QString error;
        TF_Configuracion configuracion;
        TF_Consultas_BD consultas;
        // The short-circuit starts the database only after it has been created. `error` carries
        // the message from whichever step failed.
        if (!Crear_Base_Datos_Orvalis(ajustes.base_datos, ajustes.usuario_base_datos,
                                      ajustes.contrasena_base_datos, error) ||
            !Arrancar_Base_de_Datos(consultas, ajustes, configuracion, error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        QFile imagen(QStringLiteral(ORVALIS_RAIZ "/tools/escenarios/anuncio.jpg"));
        if (!imagen.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "no se puede leer %s\n", qPrintable(imagen.fileName()));
            return 1;
        }
        tipo_al_anuncios anuncio;
        anuncio.id_anuncio = 1;
        anuncio.fecha_inicio_UTC = 1700000000;
        anuncio.fecha_fin_UTC = 4102444800;
        anuncio.tipo = 0;
        anuncio.http = QStringLiteral("https://www.orvalis.es");
        anuncio.imagen = imagen.readAll();

        TF_Anuncios ventana(consultas);
        if (ventana.Mostrar_Anuncio(anuncio)) {
            QTimer comprobar;
            // Polls every 50 ms until the move timer is no longer active, meaning the
            // advertisement has finished entering. The poll stops at once so that only one capture
            // is scheduled.
            QObject::connect(&comprobar, &QTimer::timeout, [&] {
                if (ventana.T_Mover_Anuncio().isActive())
                    return;
                comprobar.stop();
                QTimer::singleShot(500, [&] {
                    const QRect pantalla = QGuiApplication::primaryScreen()->geometry();
                    // The bottom-right quarter of the screen; on 1280x1024 this is x 640, y 512,
                    // size 640x512.
                    const QRect esquina(pantalla.width() / 2, pantalla.height() / 2, pantalla.width() / 2,
                                        pantalla.height() / 2);
                    // Window id 0 grabs from the whole screen rather than from one window.
                    const QPixmap captura = QGuiApplication::primaryScreen()->grabWindow(
                        0, esquina.x(), esquina.y(), esquina.width(), esquina.height());
                    resultado = captura.save(destino, "PNG") ? 0 : 1;
                    QApplication::quit();
                });
            });
            comprobar.start(50);
            // Blocks until the scheduled capture calls quit.
            QApplication::exec();
        }
    }
    // Reached after the inner scope has destroyed the window, connection and temporary folder.
    Cerrar_Motor_Base_Datos();
    return resultado;
}
