// orvalis-instalar [CARPETA] [--programa FICHERO] [--servidores HOST] [--escritorio]
//                  [--servidor-bd HOST[/PUERTO]:RUTA [--usuario-bd USUARIO]]
// orvalis-instalar --desinstalar [CARPETA] [--borrar-datos]
// orvalis-instalar --atajo-gnome [CARPETA]
// Instala Orvalis PC para el usuario (sin CARPETA, en ~/.local/share/orvalis, con su entrada en
// el menú y en el inicio de sesión) o en CARPETA; lo desinstala; pone el atajo de GNOME.
#include "Atajo_GNOME.h"
#include "Escritorio_Usuario.h"
#include "Formulario_Configuracion.h"
#include "Gestion_de_Bases_de_Datos.h"
#include "Instalacion_BBDD.h"

#include "Registro_Diagnostico.h"
#include "Servidor_Firebird.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

#include <termios.h>
#include <unistd.h>

namespace {

// El programa que se instala si no se indica: el del paquete (/usr/lib/orvalis, junto a
// /usr/bin), el que está junto a esta herramienta o, en una compilación, el que se compiló con
// ella. (En /usr/bin, "orvalis" es la orden que hace la instalación del usuario, no el programa.)
QString Programa_por_Defecto()
{
    // Candidates are tried in order: the package copy, a copy beside this tool, then the build
    // path if one was compiled in. For an application directory of /usr/bin, "../lib/" resolves
    // under /usr/lib, and cleanPath removes the ".." from the returned path.
    const QString del_paquete =
        QDir(QCoreApplication::applicationDirPath())
            .filePath(QStringLiteral("../lib/orvalis/") + QString::fromLatin1(_NOMBRE_PROGRAMA));
    if (QFileInfo(del_paquete).isExecutable())
        return QDir::cleanPath(del_paquete);
    QString junto =
        QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(_NOMBRE_PROGRAMA));
    if (QFileInfo(junto).isExecutable())
        return junto;
#ifdef ORVALIS_PROGRAMA_COMPILADO
    if (QFileInfo(QStringLiteral(ORVALIS_PROGRAMA_COMPILADO)).isExecutable())
        return QStringLiteral(ORVALIS_PROGRAMA_COMPILADO);
#endif
    // Empty when no candidate is executable. Instalar_Orvalis then skips the program step, since
    // it copies only a non-empty path.
    return {};
}

// Reads the alert key from the installed database's configuration and binds it in GNOME to
// CARPETA/_NOMBRE_PROGRAMA. On a read failure the reason is kept and a hint to close a running
// program is appended.
bool Poner_Atajo(const QString &carpeta, QStringList &informe, QString &error)
{
    QString tecla;
    if (!Leer_Configuracion_Instalada(carpeta, QString::fromLatin1(_CONCEPTO_CONFIGURACION__TECLA_ALERTA),
                                      tecla, error)) {
        error += QStringLiteral(" (si el programa está abierto, ciérrelo y repita la orden)");
        return false;
    }
    return Poner_Atajo_GNOME(QDir(carpeta).filePath(QString::fromLatin1(_NOMBRE_PROGRAMA)), tecla, informe,
                             error);
}

// La contraseña de la base del servidor, de la entrada estándar: en un terminal se pide sin
// eco; si no, es la primera línea. No va en la línea de órdenes, que otros usuarios ven.
QString Leer_Contrasena(const QString &usuario)
{
    // The prompt and the closing newline go to stderr, so stdout carries only the report.
    const bool terminal = ::isatty(STDIN_FILENO) == 1;
    termios antes{};
    if (terminal) {
        std::fprintf(stderr, "Contraseña de %s en el servidor de base de datos: ", qPrintable(usuario));
        std::fflush(stderr);
        // Echo is turned off only if the current settings could be read. TCSAFLUSH also discards
        // any input typed before the prompt.
        if (::tcgetattr(STDIN_FILENO, &antes) == 0) {
            termios sin_eco = antes;
            sin_eco.c_lflag &= ~tcflag_t(ECHO);
            ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &sin_eco);
        }
    }
    char linea[1024];
    // fgets reads at most 1023 bytes. At end of input nothing is read and the password is empty,
    // which main rejects.
    const bool leida = std::fgets(linea, sizeof linea, stdin) != nullptr;
    if (terminal) {
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &antes);
        std::fprintf(stderr, "\n");
    }
    QString contrasena = leida ? QString::fromLocal8Bit(linea) : QString();
    // Strips any run of trailing newlines and carriage returns, so "clave\r\n" becomes "clave".
    while (contrasena.endsWith(QLatin1Char('\n')) || contrasena.endsWith(QLatin1Char('\r')))
        contrasena.chop(1);
    return contrasena;
}

} // namespace

// Parses the command line and runs one of three actions: uninstall, GNOME shortcut or install.
// Usage errors exit with 2, a failed action with 1 and success with 0. The report goes to stdout
// and the error to stderr.
int main(int argc, char **argv)
{
    Preparar_Bloqueos_Firebird();
    QCoreApplication aplicacion(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(ORVALIS_VERSION));
    Instalar_Registro_Diagnostico("orvalis-instalar");
    QCommandLineParser opciones;
    opciones.setApplicationDescription(
        QStringLiteral(
            "Instala Orvalis PC: copia el programa, escribe orvalis.ini y crea ORVALIS.FDB.\n"
            "Sin CARPETA instala para el usuario en %1, con la entrada del menú de aplicaciones, su icono "
            "y el arranque con la sesión.")
            .arg(Carpeta_Instalacion_Usuario()));
    opciones.addHelpOption();
    opciones.addVersionOption();
    opciones.addPositionalArgument(QStringLiteral("carpeta"),
                                   QStringLiteral("carpeta de la instalación (por defecto, la del usuario)"),
                                   QStringLiteral("[carpeta]"));
    const QCommandLineOption programa(QStringLiteral("programa"),
                                      QStringLiteral("fichero del programa que se copia"),
                                      QStringLiteral("fichero"));
    const QCommandLineOption servidores(
        QStringLiteral("servidores"),
        QStringLiteral("host de los servidores del servicio (ambas direcciones)"), QStringLiteral("host"));
    const QCommandLineOption escritorio(
        QStringLiteral("escritorio"),
        QStringLiteral(
            "con CARPETA: añade también la entrada del menú, el icono y el arranque con la sesión"));
    const QCommandLineOption desinstalar(
        QStringLiteral("desinstalar"),
        QStringLiteral("quita el programa, la entrada del menú, el icono, el arranque con la sesión y el "
                       "atajo de GNOME; conserva la base de datos y los ajustes"));
    const QCommandLineOption borrar_datos(QStringLiteral("borrar-datos"),
                                          QStringLiteral("con --desinstalar: borra también la base de datos "
                                                         "y los ajustes"));
    const QCommandLineOption atajo_gnome(
        QStringLiteral("atajo-gnome"),
        QStringLiteral("pone en GNOME un atajo de teclado con la tecla de alerta configurada que ejecuta "
                       "CARPETA/orvalis --alerta"));
    const QCommandLineOption servidor_bd(
        QStringLiteral("servidor-bd"),
        QStringLiteral("crea la base de datos en un servidor Firebird (HOST:RUTA o HOST/PUERTO:RUTA en el "
                       "servidor) en vez de junto al programa; la contraseña se lee de la entrada estándar "
                       "y solo se guarda en orvalis.ini"),
        QStringLiteral("host[/puerto]:ruta"));
    const QCommandLineOption usuario_bd(QStringLiteral("usuario-bd"),
                                        QStringLiteral("con --servidor-bd: usuario de la base de datos "
                                                       "(por defecto SYSDBA)"),
                                        QStringLiteral("usuario"));
    for (const QCommandLineOption *opcion : {&programa, &servidores, &escritorio, &servidor_bd, &usuario_bd,
                                             &desinstalar, &borrar_datos, &atajo_gnome})
        opciones.addOption(*opcion);
    opciones.process(aplicacion);

    const QStringList posicionales = opciones.positionalArguments();
    const bool quitar = opciones.isSet(desinstalar);
    const bool atajo = opciones.isSet(atajo_gnome);
    // Any of these options marks an install request, which cannot be combined with --desinstalar
    // or --atajo-gnome.
    const bool de_instalacion = opciones.isSet(programa) || opciones.isSet(servidores) ||
                                opciones.isSet(escritorio) || opciones.isSet(servidor_bd);
    // Rejected combinations are more than one folder, uninstall together with the shortcut, either
    // of those with install options, --borrar-datos without uninstall, and --usuario-bd without
    // --servidor-bd. For example, "--atajo-gnome --programa x" exits with 2.
    if (posicionales.size() > 1 || (quitar && atajo) || ((quitar || atajo) && de_instalacion) ||
        (opciones.isSet(borrar_datos) && !quitar) ||
        (opciones.isSet(usuario_bd) && !opciones.isSet(servidor_bd))) {
        std::fprintf(stderr, "orvalis-instalar: argumentos que no van juntos\n\n%s",
                     qPrintable(opciones.helpText()));
        return 2;
    }
    // Without a positional folder the per-user folder is used. A relative folder is made absolute
    // against the current directory.
    const QString carpeta =
        QDir(posicionales.isEmpty() ? Carpeta_Instalacion_Usuario() : posicionales.constFirst())
            .absolutePath();

    QStringList informe;
    QString error;
    bool correcto = false;
    if (quitar) {
        correcto = Desinstalar_Orvalis(carpeta, opciones.isSet(borrar_datos), informe, error);
    } else if (atajo) {
        correcto = Poner_Atajo(carpeta, informe, error);
    } else {
        // Desktop integration is on for the per-user install, or for any folder when --escritorio
        // is given.
        const bool con_escritorio = posicionales.isEmpty() || opciones.isSet(escritorio);
        tipo_opciones_instalacion instalacion;
        instalacion.carpeta = carpeta;
        instalacion.programa = opciones.value(programa);
        instalacion.servidores = opciones.value(servidores);
        if (opciones.isSet(servidor_bd)) {
            instalacion.servidor_bd = opciones.value(servidor_bd);
            instalacion.usuario_bd =
                opciones.isSet(usuario_bd) ? opciones.value(usuario_bd) : QStringLiteral("SYSDBA");
            // Asked for only with --servidor-bd. An empty password ends with status 2 before
            // anything is installed.
            instalacion.contrasena_bd = Leer_Contrasena(instalacion.usuario_bd);
            if (instalacion.contrasena_bd.isEmpty()) {
                std::fprintf(stderr,
                             "orvalis-instalar: --servidor-bd necesita la contraseña de %s en la "
                             "entrada estándar\n",
                             qPrintable(instalacion.usuario_bd));
                return 2;
            }
        }
        // A default program is looked up only with desktop integration, so an explicit CARPETA
        // without --programa or --escritorio copies no program.
        if (instalacion.programa.isEmpty() && con_escritorio)
            instalacion.programa = Programa_por_Defecto();
        // Because of &&, Integrar_en_Escritorio runs only after a successful install.
        correcto = Instalar_Orvalis(instalacion, informe, error) &&
                   (!con_escritorio || Integrar_en_Escritorio(carpeta, informe, error));
        // On Wayland the note names the alert command and the follow-up command. The quoted folder
        // is added only when one was given on the command line.
        if (correcto && qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland"))
            informe << QStringLiteral(
                           "Sesión Wayland: la tecla de alerta necesita un atajo del escritorio que "
                           "ejecute %1; en GNOME lo pone: orvalis-instalar --atajo-gnome%2")
                           .arg(Orden_Alerta(QDir(carpeta).filePath(QString::fromLatin1(_NOMBRE_PROGRAMA))),
                                posicionales.isEmpty() ? QString()
                                                       : QLatin1Char(' ') + Entre_Comillas_Shell(carpeta));
    }
    // Runs on every path after the dispatch and before any output. The usage errors above return
    // earlier without it.
    Cerrar_Motor_Base_Datos();
    // The report is printed even on failure, listing the steps that finished.
    for (const QString &linea : informe)
        std::printf("%s\n", qPrintable(linea));
    if (!correcto) {
        std::fprintf(stderr, "orvalis-instalar: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
