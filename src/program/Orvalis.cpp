// Programa Orvalis PC: comprobaciones de arranque, una sola copia, las ventanas y el bucle
// de mensajes. `orvalis --alerta` pide a la copia en marcha que lance la alerta y dice qué
// pasó; `orvalis --estado` pregunta si la alarma está armada.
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
#include "Ventanas_Programa.h"

#include <QApplication>
#include <QScreen>

#include <cstdio>

namespace {

// Códigos de salida. Los de `--alerta` distintos de estos son los de Codigo_Resultado_Alerta;
// `--estado` sale con 0 (armada) o 1 (no armada).
constexpr int _SALIDA_CORRECTA = 0;
constexpr int _SALIDA_ERROR = 1;
constexpr int _SALIDA_SIN_COPIA = 2;
constexpr int _SALIDA_OTRA_COPIA = 3;
constexpr int _SALIDA_SIN_RESPUESTA = 3;

// Tiempo que se espera la respuesta de la copia en marcha (ms).
constexpr int _ESPERA_RESPUESTA = 15000;

// Una petición a la copia en marcha: escribe su respuesta y sale con su código.
int Pedir_a_Copia_en_Marcha(unsigned id_mensaje, const char *que)
{
    const tipo_handle_ventana ventana = Handle_de_Ventana(QString::fromLatin1(_NOMBRE_APLICACION));
    if (ventana.es_nula()) {
        std::fprintf(stderr, "Orvalis PC no está en marcha: %s.\n", que);
        return _SALIDA_SIN_COPIA;
    }
    tipo_respuesta_mensaje respuesta;
    if (!Enviar_Mensaje_y_Esperar_Respuesta(ventana, id_mensaje, 0, 0, _ESPERA_RESPUESTA, respuesta)) {
        std::fprintf(stderr, "Orvalis PC no contesta: %s.\n", que);
        return _SALIDA_SIN_RESPUESTA;
    }
    std::printf("%s\n", qUtf8Printable(respuesta.texto));
    return respuesta.codigo;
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

// Las órdenes a la copia en marcha no abren ninguna ventana: funcionan también sin pantalla
// (desde una sesión remota o un programa de vigilancia).
int Orden_a_Copia_en_Marcha(int argc, char **argv, unsigned id_mensaje, const char *que)
{
    QCoreApplication aplicacion(argc, argv);
    QCoreApplication::setApplicationName(QString::fromLatin1(_NOMBRE_APLICACION));
    Instalar_Registro_Diagnostico("orvalis");
    return Pedir_a_Copia_en_Marcha(id_mensaje, que);
}

} // namespace

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--alerta") == 0)
            return Orden_a_Copia_en_Marcha(argc, argv, _CM_LANZAR_ALERTA, "no se puede lanzar la alerta");
        if (qstrcmp(argv[i], "--estado") == 0)
            return Orden_a_Copia_en_Marcha(argc, argv, _CM_CONSULTAR_ESTADO, "la alarma no está armada");
    }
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
