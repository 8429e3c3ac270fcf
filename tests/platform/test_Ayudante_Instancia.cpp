// Programa auxiliar de las pruebas: hace de copia del programa, primera o segunda, o de
// programa arrancado por Ejecutar_Aplicacion.
//   primera NOMBRE  toma el cerrojo, publica su ventana, escribe "lista" y espera un mensaje
//   segunda NOMBRE  arranca como una segunda copia: pide a la primera que se restaure
//   pregunta NOMBRE ESPERA  envía un mensaje a la ventana y escribe su respuesta (o "sin respuesta")
//   arrancado FICHERO  escribe en FICHERO lo que ve del arranque
#include "Gestion_de_Aplicacion.h"
#include "Mensajes_Aplicacion.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <unistd.h>

#include <cstdio>

namespace {

constexpr unsigned _CM_RESTAURAR_APLICACION = 32869;
constexpr int _SALIDA_SEGUNDA_COPIA = 3;

class tipo_esperar_mensaje : public QObject {
public:
    bool eventFilter(QObject *, QEvent *evento) override
    {
        if (evento->type() == tipo_mensaje_aplicacion::Tipo()) {
            const auto *mensaje = static_cast<tipo_mensaje_aplicacion *>(evento);
            std::printf("mensaje %u %llu %lld\n", mensaje->id_mensaje,
                        static_cast<unsigned long long>(mensaje->wParam),
                        static_cast<long long>(mensaje->lParam));
            std::fflush(stdout);
            QCoreApplication::exit(0);
        }
        return false;
    }
};

int Primera(const QString &nombre)
{
    tipo_handle_mutex cerrojo = 0;
    if (Se_Esta_Ejecutando_el_Programa(nombre, true, cerrojo) || !Publicar_Ventana(nombre))
        return 1;
    tipo_esperar_mensaje filtro;
    QCoreApplication::instance()->installEventFilter(&filtro);
    std::printf("lista\n");
    std::fflush(stdout);
    return QCoreApplication::exec();
}

int Segunda(const QString &nombre)
{
    tipo_handle_mutex cerrojo = 0;
    if (!Se_Esta_Ejecutando_el_Programa(nombre, true, cerrojo)) {
        std::printf("primera copia\n");
        return 0;
    }
    const tipo_handle_ventana ventana = Handle_de_Ventana(nombre);
    const bool enviado = Enviar_Mensaje_a_Aplicacion(ventana, _CM_RESTAURAR_APLICACION, 0, 0);
    std::printf(ventana.es_nula() ? "sin ventana\n" : enviado ? "enviado\n" : "no enviado\n");
    return _SALIDA_SEGUNDA_COPIA;
}

int Pregunta(const QString &nombre, int espera)
{
    tipo_respuesta_mensaje respuesta;
    if (!Enviar_Mensaje_y_Esperar_Respuesta(Handle_de_Ventana(nombre), 0x8003, 1, 2, espera, respuesta)) {
        std::printf("sin respuesta\n");
        return 1;
    }
    std::printf("respuesta %d %s\n", respuesta.codigo, qUtf8Printable(respuesta.texto));
    return 0;
}

int Arrancado(const QString &fichero)
{
    QFile salida(fichero);
    if (!salida.open(QIODevice::WriteOnly))
        return 1;
    const bool oculta = Primera_Ventana_Oculta();
    salida.write("oculta " + QByteArray::number(oculta) + "\n");
    salida.write("oculta_otra_vez " + QByteArray::number(Primera_Ventana_Oculta()) + "\n");
    salida.write("sesion " + QByteArray::number(getsid(0)) + "\n");
    for (const QString &descriptor :
         QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::System | QDir::Files))
        salida.write("fd " + descriptor.toUtf8() + " " +
                     QFile::symLinkTarget(QStringLiteral("/proc/self/fd/") + descriptor).toUtf8() + "\n");
    for (const QString &argumento : QCoreApplication::arguments().mid(3))
        salida.write("argumento " + argumento.toUtf8() + "\n");
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication aplicacion(argc, argv);
    const QStringList argumentos = QCoreApplication::arguments();
    if (argumentos.size() < 3)
        return 2;
    if (argumentos[1] == QLatin1String("primera"))
        return Primera(argumentos[2]);
    if (argumentos[1] == QLatin1String("segunda"))
        return Segunda(argumentos[2]);
    if (argumentos[1] == QLatin1String("pregunta") && argumentos.size() == 4)
        return Pregunta(argumentos[2], argumentos[3].toInt());
    if (argumentos[1] == QLatin1String("arrancado"))
        return Arrancado(argumentos[2]);
    return 2;
}
