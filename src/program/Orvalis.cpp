// Programa Orvalis PC: comprobaciones de arranque, una sola copia, las ventanas y el bucle
// de mensajes. `orvalis --alerta` pide a la copia en marcha que lance la alerta y dice qué
// pasó; `orvalis --estado` pregunta si la alarma está armada. Esas órdenes, --version y --help
// no abren ninguna ventana y funcionan sin pantalla (por SSH, por ejemplo). `orvalis --salir`
// cierra la copia en marcha como su "Salir".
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
#include "Relevo_Version.h"
#include "Senales_Sesion.h"
#include "Servicio_Systemd.h"
#include "Servidor_Firebird.h"
#include "Traza_Temporizadores.h"
#include "Ventanas_Programa.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QScreen>
#include <QThread>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Códigos de salida. Los de `--alerta` distintos de estos son los de Codigo_Resultado_Alerta;
// `--estado` sale con 0 (armada, también con avisos) o 1 (no armada).
constexpr int _SALIDA_CORRECTA = 0;
constexpr int _SALIDA_ERROR = 1;
constexpr int _SALIDA_SIN_COPIA = 2;
constexpr int _SALIDA_OTRA_COPIA = 3;
constexpr int _SALIDA_SIN_RESPUESTA = 3;
// Fallos del arranque que volver a arrancar no arregla: el servicio de usuario
// (orvalis.service, RestartPreventExitStatus=) no vuelve a arrancar el programa tras ellos.
constexpr int _SALIDA_SIN_PANTALLA = 10;             // ninguna pantalla, o demasiado pequeña
constexpr int _SALIDA_INSTALACION_INUTILIZABLE = 11; // orvalis.ini o la base no se pueden usar

constexpr const char *_TEXTO_USO =
    "Uso: orvalis [--sesion | --alerta | --estado | --salir | --version | --help]\n"
    "Programa de mostrador del servicio de alarma silenciosa Orvalis.\n"
    "\n"
    "Sin opciones arranca el programa (o pide a la copia que ya está en marcha que vuelva).\n"
    "  --sesion   arranque con la sesión: por el servicio de usuario orvalis.service si systemd\n"
    "             lo atiende; si no, como sin opciones\n"
    "  --alerta   pide a la copia en marcha que lance la alerta (para un atajo de teclado)\n"
    "  --estado   pregunta a la copia en marcha si la alarma está armada\n"
    "  --salir    cierra la copia en marcha, como su \"Salir\" (con una versión nueva instalada,\n"
    "             arranca esa)\n"
    "  --version  escribe la versión del programa\n"
    "  --help     escribe esta ayuda\n"
    "\n"
    "Códigos de salida de --alerta: 0 lanzada, 2 el programa no está en marcha, 3 no contesta,\n"
    "4 ya se lanzó una hace menos de un minuto, 5 la pantalla de configuración está\n"
    "abierta, 6 tomada como prueba de tecla, 7 anotada sin enviar (faltan datos), 8 anotada sin\n"
    "enviar (el PC aún no está registrado).\n"
    "Códigos de salida de --estado: 0 armada (también con avisos), 1 no armada, 2 el programa\n"
    "no está en marcha, 3 no contesta.\n"
    "Códigos de salida de --salir: 0 se cierra, 2 el programa no está en marcha, 3 no contesta.\n";

// Lo que pide la línea de órdenes. Las órdenes sin ventanas se reconocen antes de crear la
// aplicación gráfica, que sin pantalla no se puede crear.
enum class tipo_orden { Programa, Sesion, Alerta, Estado, Salir, Version, Ayuda, Desconocida };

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
        if (std::strcmp(opcion, "--estado") == 0)
            return tipo_orden::Estado;
        if (std::strcmp(opcion, "--salir") == 0)
            return tipo_orden::Salir;
        if (std::strcmp(opcion, "--version") == 0)
            return tipo_orden::Version;
        if (std::strcmp(opcion, "--sesion") == 0)
            return tipo_orden::Sesion;
        if (std::strcmp(opcion, "--help") == 0 || std::strcmp(opcion, "-h") == 0)
            return tipo_orden::Ayuda;
        return tipo_orden::Desconocida;
    }
    return tipo_orden::Programa;
}

// Lo que se espera a una copia de este usuario que tiene el cerrojo sin escuchar: se está
// cerrando (y suelta el cerrojo tras soltar la base y parar el motor) o aún arranca.
constexpr qint64 _ESPERA_COPIA_SIN_VENTANA = 20000; // ms
constexpr unsigned long _PAUSA_ESPERA_COPIA = 200;  // ms

// Tiempo que se espera la respuesta de la copia en marcha (ms).
constexpr int _ESPERA_RESPUESTA = 15000;
// Lo que se espera a que escuche la copia de este usuario que tiene el cerrojo y aún arranca
// (espera al servidor de la base, a la base que otro proceso tiene abierta o a que la anterior
// termine tras una actualización).
constexpr qint64 _ESPERA_COPIA_ARRANCANDO = 30000; // ms

// La ventana de la copia en marcha de este usuario. Si la que tiene el cerrojo aún no escucha,
// se espera a que escuche. La ventana 0 si no llega a escuchar a tiempo; `hay_copia` dice
// entonces si alguna copia de este usuario tiene el cerrojo.
tipo_handle_ventana Ventana_Copia_en_Marcha(const QString &nombre, bool &hay_copia)
{
    QElapsedTimer reloj;
    reloj.start();
    bool avisado = false;
    for (;;) {
        tipo_handle_ventana ventana = Handle_de_Ventana(nombre);
        tipo_handle_mutex sin_guardar = 0;
        hay_copia = !ventana.es_nula() || Se_Esta_Ejecutando_el_Programa(nombre, false, sin_guardar);
        if (!ventana.es_nula() || !hay_copia || reloj.elapsed() > _ESPERA_COPIA_ARRANCANDO)
            return ventana;
        if (!std::exchange(avisado, true))
            qCInfo(log_consola, "la copia en marcha aún arranca; se espera a que atienda");
        QThread::msleep(_PAUSA_ESPERA_COPIA);
    }
}

// Una petición a la copia en marcha: escribe su respuesta y sale con su código.
int Pedir_a_Copia_en_Marcha(unsigned id_mensaje, const char *que)
{
    bool hay_copia = false;
    const tipo_handle_ventana ventana =
        Ventana_Copia_en_Marcha(QString::fromLatin1(_NOMBRE_APLICACION), hay_copia);
    if (!hay_copia) {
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
int Fallo_de_Arranque(const QString &texto, int salida = _SALIDA_ERROR, bool critico = false)
{
    qCCritical(log_consola, "%s", qPrintable(texto));
    if (Fin_Sesion_Pedida())
        return salida;
    // Un cuadro espera al usuario: el servicio no debe darlo por colgado al arrancar.
    Avisar_Servicio_Listo();
    if (critico)
        Mostrar_Error(texto);
    else
        Mostrar_Mensaje(texto);
    return salida;
}

// Fin de sesión con un cuadro a la vista: se cierra como si se hubiera contestado.
void Cerrar_Cuadros()
{
    for (QWidget *ventana : QApplication::topLevelWidgets())
        if (auto *cuadro = qobject_cast<QDialog *>(ventana); cuadro && cuadro->isVisible())
            cuadro->done(QDialog::Rejected);
}

// Otra copia de este usuario tiene el cerrojo. Si escucha, recibe la petición de volver y esta
// termina sin más. Si no, se está cerrando o aún arranca: se espera a que suelte el cerrojo
// (entonces se queda en `cerrojo` y esta sigue; devuelve nada) o a que escuche.
std::optional<int> Copia_en_Marcha(const QString &nombre, tipo_handle_mutex &cerrojo)
{
    QElapsedTimer reloj;
    reloj.start();
    for (;;) {
        const tipo_handle_ventana ventana = Handle_de_Ventana(nombre);
        if (Enviar_Mensaje_a_Aplicacion(ventana, _CM_RESTAURAR_APLICACION, 0, 0)) {
            qCInfo(log_consola, "otra copia del programa está en marcha; se le pide que vuelva");
            return _SALIDA_CORRECTA;
        }
        if (reloj.elapsed() > _ESPERA_COPIA_SIN_VENTANA || Fin_Sesion_Pedida())
            break;
        QThread::msleep(_PAUSA_ESPERA_COPIA);
        if (!Se_Esta_Ejecutando_el_Programa(nombre, true, cerrojo)) {
            qCInfo(log_consola, "la copia anterior del programa ha terminado");
            return std::nullopt;
        }
    }
    if (Fin_Sesion_Pedida())
        return _SALIDA_CORRECTA;
    qCWarning(log_consola, "otra copia del programa tiene el cerrojo y no contesta; esta termina");
    return _SALIDA_OTRA_COPIA;
}

// Si la aplicación gráfica tiene dónde mostrarse: sin pantalla, Qt termina el proceso de golpe.
bool Hay_Pantalla(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0)
            return true;
    for (const char *variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        if (!qEnvironmentVariableIsEmpty(variable))
            return true;
    return false;
}

// Para las pruebas de la vigilancia del servicio: con ORVALIS_PARAR_HILO_PRINCIPAL_MS, el hilo
// principal se queda parado esos milisegundos un segundo después de mostrar la primera ventana.
void Parar_Hilo_Principal_si_se_Pide(QObject *contexto)
{
    bool numero = false;
    const int parada = qEnvironmentVariableIntValue("ORVALIS_PARAR_HILO_PRINCIPAL_MS", &numero);
    if (!numero || parada <= 0)
        return;
    QTimer::singleShot(1000, contexto, [parada] {
        qCWarning(log_consola, "el hilo principal se para %d ms (ORVALIS_PARAR_HILO_PRINCIPAL_MS)", parada);
        QThread::msleep(static_cast<unsigned long>(parada));
    });
}

int Ejecutar_Programa(tipo_aviso_fin_sesion &fin_sesion)
{
    // Comprobaciones, en orden; la primera que falla termina.
    const QScreen *pantalla = QGuiApplication::primaryScreen();
    if (pantalla == nullptr || !Pantalla_Suficiente(pantalla->size()))
        return Fallo_de_Arranque(QString::fromUtf8(_TEXTO_PANTALLA_PEQUENA), _SALIDA_SIN_PANTALLA);
    if (!Esperar_Carga_Servicio(QString::fromLatin1(_SERVICIO_BASE_DATOS),
                                _TIEMPO_ESPERA_SERVICIO_BASE_DATOS))
        return Fallo_de_Arranque(QString::fromUtf8(_TEXTO_SIN_SERVICIO_BASE_DATOS));
    const QString nombre = QString::fromLatin1(_NOMBRE_APLICACION);
    vg_configuracion_alerta_pc.nombre_de_todos_los_caption_de_los_formularios = nombre;
    tipo_handle_mutex cerrojo = 0;
    if (Se_Esta_Ejecutando_el_Programa(nombre, true, cerrojo))
        if (const std::optional<int> salida = Copia_en_Marcha(nombre, cerrojo))
            return *salida;
    vg_configuracion_alerta_pc.mutex_handle = cerrojo;
    if (Fin_Sesion_Pedida())
        return _SALIDA_CORRECTA;

    int resultado = _SALIDA_CORRECTA;
    bool reiniciar = false;
    {
        tipo_ventanas_programa ventanas;
        QString error;
        if (!ventanas.Crear(error)) {
            resultado = Fin_Sesion_Pedida() ? _SALIDA_CORRECTA
                                            : Fallo_de_Arranque(error, _SALIDA_INSTALACION_INUTILIZABLE,
                                                                ventanas.Error_Critico());
        } else {
            // La otra copia que arranque encuentra esta cuando ya tiene sus ventanas.
            Publicar_Ventana(nombre);
            // El fin de sesión cierra como la consola, fuera del cuadro que pudiera estar a la
            // vista (ya cerrado): en el bucle de mensajes principal.
            QObject contexto;
            QObject::connect(&fin_sesion, &tipo_aviso_fin_sesion::Fin_Sesion, &contexto,
                             [&contexto, &ventanas] {
                                 QMetaObject::invokeMethod(
                                     &contexto, [&ventanas] { ventanas.Cerrar(); }, Qt::QueuedConnection);
                             });
            if (Sesion_Wayland())
                qCWarning(log_consola, "%s", _TEXTO_TECLA_EN_WAYLAND);
            ventanas.Mostrar_Primera_Ventana();
            Avisar_Servicio_Listo();
            Vigilar_Bucle_Servicio(&contexto);
            Parar_Hilo_Principal_si_se_Pide(&contexto);
            resultado = QApplication::exec();
            reiniciar = vg_configuracion_alerta_pc.reiniciar_alerta;
            // Por "Salir", no por fin de sesión ni para dar paso a la versión nueva.
            if (!Fin_Sesion_Pedida() && !reiniciar)
                ventanas.Copia_al_Salir();
        }
    }
    // La base ya está suelta (las ventanas no existen); el motor se para. Solo entonces la
    // versión nueva puede abrirla.
    Retirar_Ventana();
    Cerrar_Motor_Base_Datos();
    if (!reiniciar)
        return resultado;
    // Mientras la sesión termina no se arranca nada: la versión nueva, ya en su sitio, arranca
    // en el próximo inicio.
    if (Fin_Sesion_Pedida()) {
        qCInfo(log_consola, "fin de sesión: la versión nueva arranca en el próximo inicio");
        return resultado;
    }
    Cerrar_Mutex(vg_configuracion_alerta_pc.mutex_handle);
    return Relevar_Version_Nueva(QCoreApplication::applicationFilePath(),
                                 vg_configuracion_alerta_pc.programa_apartado);
}

// Ejecuta la orden `argumentos` (el programa se busca en PATH) y espera a que termine; si
// terminó con 0.
bool Orden_Correcta(std::vector<const char *> argumentos)
{
    argumentos.push_back(nullptr);
    pid_t hijo = 0;
    if (posix_spawnp(&hijo, argumentos[0], nullptr, nullptr, const_cast<char *const *>(argumentos.data()),
                     environ) != 0)
        return false;
    int estado = 0;
    while (waitpid(hijo, &estado, 0) < 0)
        if (errno != EINTR)
            return false;
    return WIFEXITED(estado) && WEXITSTATUS(estado) == 0;
}

// El arranque con la sesión (la entrada de inicio): si el gestor de servicios del usuario
// atiende, le pasa la pantalla de la sesión y arranca el servicio orvalis.service, que vuelve a
// arrancar el programa si falla o se cuelga. Muchos escritorios tienen gestor de usuario pero no
// le dan la pantalla ni llegan a graphical-session.target: por eso lo hace esta entrada, que
// todos los escritorios ejecutan. Devuelve si el servicio queda arrancando; si no, el programa
// arranca sin él. Un servicio ya en marcha sigue como está: nunca hay dos copias.
bool Arrancar_Servicio_de_Usuario()
{
    std::vector<const char *> importar{"systemctl", "--user", "import-environment"};
    for (const char *variable : {"DISPLAY", "XAUTHORITY", "WAYLAND_DISPLAY"})
        if (!qEnvironmentVariableIsEmpty(variable))
            importar.push_back(variable);
    return Orden_Correcta(importar) &&
           Orden_Correcta({"systemctl", "--user", "--no-block", "start", "orvalis.service"});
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
    // La copia que arranca otra tras una actualización le deja sus salidas; si quien las leía ya
    // no está, escribir una línea del registro no debe terminar el programa.
    std::signal(SIGPIPE, SIG_IGN);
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
    case tipo_orden::Alerta:
        return Orden_a_Copia_en_Marcha(argc, argv, _CM_LANZAR_ALERTA, "no se puede lanzar la alerta");
    case tipo_orden::Estado:
        return Orden_a_Copia_en_Marcha(argc, argv, _CM_CONSULTAR_ESTADO, "la alarma no está armada");
    case tipo_orden::Salir:
        return Orden_a_Copia_en_Marcha(argc, argv, _CM_SALIR, "no hay nada que cerrar");
    case tipo_orden::Sesion:
        if (Arrancar_Servicio_de_Usuario())
            return _SALIDA_CORRECTA;
        break;
    case tipo_orden::Programa:
        break;
    }
    Preparar_Bloqueos_Firebird();

    // Antes de que exista ningún hilo, para que todos hereden la máscara.
    Bloquear_Senales_Fin_Sesion();
    Vigilar_Senales_Fin_Sesion();
    if (!Hay_Pantalla(argc, argv)) {
        std::fprintf(stderr, "orvalis: no hay ninguna pantalla (ni DISPLAY ni WAYLAND_DISPLAY)\n");
        return _SALIDA_SIN_PANTALLA;
    }
    QApplication aplicacion(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(_NOMBRE_APLICACION));
    QApplication::setQuitOnLastWindowClosed(false);
    // Une las ventanas con la entrada del menú de aplicaciones (Orvalis.desktop).
    QGuiApplication::setDesktopFileName(QStringLiteral("Orvalis"));
    Instalar_Registro_Diagnostico("orvalis");
    Trazar_Temporizadores_si_se_Pide();

    // Desde aquí, un fin de sesión cierra el cuadro que esté a la vista.
    tipo_aviso_fin_sesion fin_sesion;
    QObject::connect(&fin_sesion, &tipo_aviso_fin_sesion::Fin_Sesion, &fin_sesion, &Cerrar_Cuadros);

    QString error;
    if (!Cargar_Ajustes_Instalacion(Carpeta_Instalacion(), &error))
        return Fallo_de_Arranque(error, _SALIDA_INSTALACION_INUTILIZABLE);
    Usar_Configuracion_Motor(Carpeta_Instalacion());
    return Ejecutar_Programa(fin_sesion);
}
