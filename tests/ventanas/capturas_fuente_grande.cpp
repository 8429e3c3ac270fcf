// Capturas de todas las ventanas con una letra de 13 puntos para toda la aplicación (el "texto
// grande" de un escritorio), sobre una instalación de prueba (programa, no prueba):
//   xvfb-run -a capturas_fuente_grande CARPETA [PUNTOS]  → CARPETA/<ventana>.png
#include "Gestion_de_Bases_de_Datos.h"
#include "Ventanas_Ejemplo.h"

#include <QApplication>
#include <QDir>
#include <QTextStream>

int main(int argc, char **argv)
{
    QApplication aplicacion(argc, argv);
    if (argc < 2 || argc > 3) {
        QTextStream(stderr) << "uso: capturas_fuente_grande CARPETA [PUNTOS]\n";
        return 2;
    }
    const QDir carpeta(QString::fromLocal8Bit(argv[1]));
    QFont letra = QApplication::font();
    letra.setPointSize(argc == 3 ? QByteArray(argv[2]).toInt() : 13);
    QApplication::setFont(letra);
    bool correcto = true;
    {
        tipo_ventanas_ejemplo ejemplo;
        QString error;
        if (!ejemplo.Preparar(error)) {
            QTextStream(stderr) << error << '\n';
            return 1;
        }
        for (const tipo_ventana_ejemplo &v : ejemplo.Crear()) {
            const QString fichero = carpeta.filePath(v.nombre + QStringLiteral(".png"));
            const bool guardada = v.ventana->grab().save(fichero);
            QTextStream(stdout) << fichero << (guardada ? " guardada\n" : " NO guardada\n");
            correcto &= guardada;
        }
    }
    Cerrar_Motor_Base_Datos();
    return correcto ? 0 : 1;
}
