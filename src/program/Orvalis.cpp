// Programa Orvalis PC: comprobaciones de arranque, una sola copia, las ventanas y el bucle
// de mensajes. `orvalis --alerta` pide a la copia en marcha que lance la alerta; esa orden,
// --version y --help no abren ninguna ventana y funcionan sin pantalla (por SSH, por ejemplo).
#include "Ajustes_Instalacion.h"
#include "Formulario_Configuracion.h"
#include "Gestion_de_Aplicacion.h"
#include "Gestion_de_Bases_de_Datos.h"
#include "Gestion_de_Servicios.h"
#include "Gestion_de_Teclado.h"
#include "Logica_Primero_MainForm.h"
#include "Mensajes_Usuario.h"
#include "NXA_Alerta_PC.h"
#include "Registro_Diagnostico.h"
#include "Senales_Sesion.h"
#include "Servidor_Firebird.h"
#include "Ventanas_Programa.h"

#include <QApplication>
#include <QScreen>

#include <cstdio>
#include <cstring>

namespace {

// Códigos de salida.
constexpr int _SALIDA_CORRECTA = 0;
constexpr int _SALIDA_ERROR = 1;
constexpr int _SALIDA_SIN_COPIA = 2;
constexpr int _SALIDA_OTRA_COPIA = 3;

constexpr const char *_TEXTO_USO =
    "Uso: orvalis [--alerta | --version | --help]\n"
    "Programa de mostrador del servicio de alarma silenciosa Orvalis.\n"
    "\n"
    "Sin opciones arranca el programa (o pide a la copia que ya está en marcha que vuelva).\n"
    "  --alerta   pide a la copia en marcha que lance la alerta (para un atajo de teclado)\n"
    "  --version  escribe la versión del programa\n"
    "  --help     escribe esta ayuda\n"
    "\n"
    "Códigos de salida de --alerta: 0 pedida, 1 no se pudo pedir, 2 el programa no está en marcha.\n";

// Lo que pide la línea de órdenes. Las órdenes sin ventanas se reconocen antes de crear la
// aplicación gráfica, que sin pantalla no se puede crear.
enum class tipo_orden { Programa, Alerta, Version, Ayuda, Desconocida };

tipo_orden Leer_Orden(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        const char *opcion = argv[i];
        // Las opciones de Qt (-platform, -display...) siguen yendo a la aplicación gráfica.
        if (std::strncmp(opcion, "--", 2) != 0 && std::strcmp(opcion, "-h") != 0)
            continue;
        if (argc != 2)
            return tipo_orden::Desconocida;
        if (std::strcmp(opcion, "--alerta") == 0)
            return tipo_orden::Alerta;
        if (std::strcmp(opcion, "--version") == 0)
            return tipo_orden::Version;
        if (std::strcmp(opcion, "--help") == 0 || std::strcmp(opcion, "-h") == 0)
            return tipo_orden::Ayuda;
        return tipo_orden::Desconocida;
    }
    return tipo_orden::Programa;
}

int Pedir_Alerta_a_Copia_en_Marcha()
{
    const tipo_handle_ventana ventana = Handle_de_Ventana(QString::fromLatin1(_NOMBRE_APLICACION));
    if (ventana.es_nula()) {
        std::fprintf(stderr, "Orvalis PC no está en marcha: no se puede lanzar la alerta.\n");
        return _SALIDA_SIN_COPIA;
    }
    if (!Enviar_Mensaje_a_Aplicacion(ventana, _CM_LANZAR_ALERTA, 0, 0)) {
        std::fprintf(stderr, "No se pudo avisar a Orvalis PC para lanzar la alerta.\n");
        return _SALIDA_ERROR;
    }
    return _SALIDA_CORRECTA;
}

// Un mensaje de una comprobación fallida, en un cuadro centrado en la pantalla.
int Fallo_de_Arranque(const QString &texto)
{
    qCCritical(log_consola, "%s", qPrintable(texto));
    Mostrar_Mensaje(texto);
    return _SALIDA_ERROR;
}

int Ejecutar_Programa()
{
    // Comprobaciones, en orden; la primera que falla termina.
    const QScreen *pantalla = QGuiApplication::primaryScreen();
    if (pantalla == nullptr || !Pantalla_Suficiente(pantalla->size()))
        return Fallo_de_Arranque(QString::fromUtf8(_TEXTO_PANTALLA_PEQUENA));
    if (!Esperar_Carga_Servicio(QString::fromLatin1(_SERVICIO_BASE_DATOS),
                                _TIEMPO_ESPERA_SERVICIO_BASE_DATOS))
        return Fallo_de_Arranque(QString::fromUtf8(_TEXTO_SIN_SERVICIO_BASE_DATOS));
    const QString nombre = QString::fromLatin1(_NOMBRE_APLICACION);
    vg_configuracion_alerta_pc.nombre_de_todos_los_caption_de_los_formularios = nombre;
    tipo_handle_mutex cerrojo = 0;
    if (Se_Esta_Ejecutando_el_Programa(nombre, true, cerrojo)) {
        const tipo_handle_ventana ventana = Handle_de_Ventana(nombre);
        const bool avisada = Enviar_Mensaje_a_Aplicacion(ventana, _CM_RESTAURAR_APLICACION, 0, 0);
        qCInfo(log_consola, "otra copia del programa está en marcha; %s",
               avisada ? "se le pide que vuelva" : "no se encuentra su ventana");
        return avisada ? _SALIDA_CORRECTA : _SALIDA_OTRA_COPIA;
    }
    vg_configuracion_alerta_pc.mutex_handle = cerrojo;

    int resultado = _SALIDA_CORRECTA;
    {
        tipo_ventanas_programa ventanas;
        QString error;
        if (!ventanas.Crear(error)) {
            resultado = Fallo_de_Arranque(error);
        } else {
            // La otra copia que arranque encuentra esta cuando ya tiene sus ventanas.
            Publicar_Ventana(nombre);
            tipo_aviso_fin_sesion fin_sesion;
            QObject::connect(&fin_sesion, &tipo_aviso_fin_sesion::Fin_Sesion, &fin_sesion,
                             [&ventanas] { ventanas.Cerrar(); });
            if (Sesion_Wayland())
                qCWarning(log_consola, "%s", _TEXTO_TECLA_EN_WAYLAND);
            ventanas.Mostrar_Primera_Ventana();
            resultado = QApplication::exec();
        }
    }
    Cerrar_Motor_Base_Datos();
    return resultado;
}

} // namespace

int main(int argc, char **argv)
{
    switch (Leer_Orden(argc, argv)) {
    case tipo_orden::Version:
        std::printf("orvalis %s\n", ORVALIS_VERSION);
        return _SALIDA_CORRECTA;
    case tipo_orden::Ayuda:
        std::fputs(_TEXTO_USO, stdout);
        return _SALIDA_CORRECTA;
    case tipo_orden::Desconocida:
        std::fprintf(stderr, "orvalis: opciones no reconocidas\n\n%s", _TEXTO_USO);
        return _SALIDA_ERROR;
    case tipo_orden::Alerta: {
        QCoreApplication aplicacion(argc, argv);
        QCoreApplication::setApplicationName(QString::fromLatin1(_NOMBRE_APLICACION));
        Instalar_Registro_Diagnostico("orvalis");
        return Pedir_Alerta_a_Copia_en_Marcha();
    }
    case tipo_orden::Programa:
        break;
    }
    Preparar_Bloqueos_Firebird();

    // Antes de que exista ningún hilo, para que todos hereden la máscara.
    Bloquear_Senales_Fin_Sesion();
    QApplication aplicacion(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(_NOMBRE_APLICACION));
    QApplication::setQuitOnLastWindowClosed(false);
    // Une las ventanas con la entrada del menú de aplicaciones (Orvalis.desktop).
    QGuiApplication::setDesktopFileName(QStringLiteral("Orvalis"));
    Instalar_Registro_Diagnostico("orvalis");

    QString error;
    if (!Cargar_Ajustes_Instalacion(Carpeta_Instalacion(), &error))
        return Fallo_de_Arranque(error);
    return Ejecutar_Programa();
}
