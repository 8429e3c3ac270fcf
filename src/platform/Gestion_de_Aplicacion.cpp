#include "Gestion_de_Aplicacion.h"
#include "Mensajes_Aplicacion.h"
#include "Registro_Diagnostico.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QProcessEnvironment>
#include <QtEndian>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

namespace {

// --- Arrancar un programa ---

const char _VARIABLE_PRIMERA_VENTANA_OCULTA[] = "ORVALIS_PRIMERA_VENTANA_OCULTA";

// Textos de la orden preparados antes de bifurcar: el hijo solo puede usar llamadas seguras.
struct tipo_orden {
    std::vector<QByteArray> textos;
    std::vector<char *> punteros;
    explicit tipo_orden(const QStringList &partes)
    {
        for (const QString &parte : partes)
            textos.push_back(QFile::encodeName(parte));
        for (QByteArray &texto : textos)
            punteros.push_back(texto.data());
        punteros.push_back(nullptr);
    }
};

// Nieto que ejecuta el programa: señales por defecto, descriptores cerrados, entrada nula.
[[noreturn]] void Ejecutar_en_Hijo(char *const argumentos[], char *const entorno[], int nulo, int aviso)
{
    sigset_t ninguna;
    sigemptyset(&ninguna);
    sigprocmask(SIG_SETMASK, &ninguna, nullptr);
    struct sigaction por_defecto = {};
    por_defecto.sa_handler = SIG_DFL;
    for (int senal = 1; senal < NSIG; ++senal)
        sigaction(senal, &por_defecto, nullptr);
    dup2(nulo, STDIN_FILENO);
    // El aviso de error de exec queda en el descriptor 3 y se cierra solo si exec funciona.
    if (aviso != 3) {
        dup3(aviso, 3, O_CLOEXEC);
        aviso = 3;
    }
    close_range(4, ~0U, 0);
    execve(argumentos[0], argumentos, entorno);
    const int error = errno;
    [[maybe_unused]] const ssize_t escritos = write(aviso, &error, sizeof(error));
    _exit(127);
}

// --- Una sola copia ---

QString Carpeta_Cerrojos()
{
    const QFileInfo run_lock(QStringLiteral("/run/lock"));
    return run_lock.isDir() && run_lock.isWritable() ? run_lock.filePath() : QDir::tempPath();
}

// Solo letras, cifras, '-' y '_': el nombre no puede salirse de la carpeta.
QString Nombre_Seguro(const QString &nombre)
{
    QString seguro;
    for (const QChar c : nombre)
        seguro += (c.isLetterOrNumber() && c.unicode() < 128) || c == u'-' || c == u'_' ? c : QChar(u'_');
    return seguro;
}

// Abre (o crea, legible por todos) el fichero del cerrojo. En carpetas con bit pegajoso
// el fichero de otro usuario no se puede abrir con O_CREAT, así que primero sin él.
int Abrir_Fichero_Cerrojo(const QByteArray &ruta)
{
    for (int intento = 0; intento < 10; ++intento) {
        int fd = open(ruta.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0 || errno != ENOENT)
            return fd;
        fd = open(ruta.constData(), O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0) {
            fchmod(fd, 0644); // sin la máscara del proceso: los demás usuarios también lo abren
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}

// --- Mensajes entre copias ---

constexpr qsizetype _TAMANO_MENSAJE = 4 + 8 + 8;

// Carpeta privada del usuario para el canal: la de ejecución de la sesión o una propia en /tmp.
QString Carpeta_Usuario()
{
    const auto privada = [](const QByteArray &ruta) {
        struct stat datos;
        return lstat(ruta.constData(), &datos) == 0 && S_ISDIR(datos.st_mode) && datos.st_uid == geteuid() &&
               (datos.st_mode & 077) == 0;
    };
    const QByteArray sesion = qgetenv("XDG_RUNTIME_DIR");
    if (!sesion.isEmpty() && privada(sesion))
        return QFile::decodeName(sesion);
    const QByteArray propia =
        QFile::encodeName(QDir::tempPath()) + "/orvalis-" + QByteArray::number(geteuid());
    mkdir(propia.constData(), 0700);
    if (privada(propia))
        return QFile::decodeName(propia);
    qCWarning(log_plataforma, "ventana: %s no es una carpeta privada del usuario", propia.constData());
    return {};
}

QString Canal_de_Ventana(const QString &nombre_ventana)
{
    const QString carpeta = Carpeta_Usuario();
    if (carpeta.isEmpty())
        return {};
    return carpeta + QStringLiteral("/orvalis-") + Nombre_Seguro(nombre_ventana) + QStringLiteral(".ventana");
}

bool Mismo_Usuario(const QLocalSocket &conexion)
{
    struct ucred credenciales = {};
    socklen_t longitud = sizeof(credenciales);
    return getsockopt(static_cast<int>(conexion.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credenciales,
                      &longitud) == 0 &&
           credenciales.uid == geteuid();
}

// Lee los mensajes completos de una conexión y los deja en la cola de la aplicación.
void Atender_Conexion(QLocalSocket *conexion)
{
    while (conexion->bytesAvailable() >= _TAMANO_MENSAJE) {
        const QByteArray mensaje = conexion->read(_TAMANO_MENSAJE);
        const auto *bytes = reinterpret_cast<const uchar *>(mensaje.constData());
        Publicar_Mensaje_Aplicacion(qFromBigEndian<quint32>(bytes), qFromBigEndian<quint64>(bytes + 4),
                                    qFromBigEndian<qint64>(bytes + 12));
    }
}

} // namespace

bool Ejecutar_Aplicacion(const QString &camino, const QString &nombre_aplicacion, const QString &argumentos,
                         bool oculto)
{
    const QString programa = camino + nombre_aplicacion;
    tipo_orden orden(QStringList{programa} + QProcess::splitCommand(argumentos));
    QProcessEnvironment entorno_nuevo = QProcessEnvironment::systemEnvironment();
    entorno_nuevo.remove(QString::fromLatin1(_VARIABLE_PRIMERA_VENTANA_OCULTA));
    if (oculto)
        entorno_nuevo.insert(QString::fromLatin1(_VARIABLE_PRIMERA_VENTANA_OCULTA), QStringLiteral("1"));
    tipo_orden variables(entorno_nuevo.toStringList());

    const int nulo = open("/dev/null", O_RDONLY | O_CLOEXEC);
    int aviso[2];
    if (nulo < 0 || pipe2(aviso, O_CLOEXEC) != 0) {
        if (nulo >= 0)
            close(nulo);
        qCWarning(log_plataforma, "no se puede arrancar %s: %s", qPrintable(programa), strerror(errno));
        return false;
    }
    const pid_t hijo = fork();
    if (hijo == 0) {
        // Hijo intermedio: nueva sesión y un nieto que queda huérfano, desligado de este proceso.
        setsid();
        const pid_t nieto = fork();
        if (nieto == 0)
            Ejecutar_en_Hijo(orden.punteros.data(), variables.punteros.data(), nulo, aviso[1]);
        _exit(nieto < 0 ? 1 : 0);
    }
    close(aviso[1]);
    close(nulo);
    int estado = 0;
    bool arrancado = hijo > 0;
    while (arrancado && waitpid(hijo, &estado, 0) < 0) {
        if (errno != EINTR)
            arrancado = false;
    }
    arrancado = arrancado && WIFEXITED(estado) && WEXITSTATUS(estado) == 0;
    int error = 0;
    ssize_t leidos;
    do {
        leidos = read(aviso[0], &error, sizeof(error));
    } while (leidos < 0 && errno == EINTR);
    close(aviso[0]);
    if (leidos > 0)
        arrancado = false;
    if (!arrancado)
        qCWarning(log_plataforma, "no se puede arrancar %s: %s", qPrintable(programa),
                  leidos > 0 ? strerror(error) : "no se pudo crear el proceso");
    return arrancado;
}

bool Primera_Ventana_Oculta()
{
    const bool oculta = qgetenv(_VARIABLE_PRIMERA_VENTANA_OCULTA) == "1";
    qunsetenv(_VARIABLE_PRIMERA_VENTANA_OCULTA);
    return oculta;
}

bool Se_Esta_Ejecutando_el_Programa(const QString &MutexName, bool KeepMutex, tipo_handle_mutex &handle)
{
    const QByteArray ruta = QFile::encodeName(Carpeta_Cerrojos() + QStringLiteral("/orvalis-") +
                                              Nombre_Seguro(MutexName) + QStringLiteral(".cerrojo"));
    const int abierto = Abrir_Fichero_Cerrojo(ruta);
    if (abierto < 0) {
        qCWarning(log_plataforma, "una sola copia: no se puede abrir %s: %s", ruta.constData(),
                  strerror(errno));
        return false;
    }
    // Por encima de la entrada y las salidas normales, para que 0 siga significando "ninguno".
    const int fd = fcntl(abierto, F_DUPFD_CLOEXEC, 3);
    close(abierto);
    if (fd < 0)
        return false;
    // El bloqueo es del descriptor abierto: lo suelta el núcleo aunque el proceso muera.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool otra_copia = errno == EWOULDBLOCK;
        close(fd);
        if (!otra_copia)
            qCWarning(log_plataforma, "una sola copia: no se puede bloquear %s: %s", ruta.constData(),
                      strerror(errno));
        return otra_copia;
    }
    if (KeepMutex)
        handle = fd;
    else
        close(fd);
    return false;
}

void Cerrar_Mutex(tipo_handle_mutex &handle)
{
    if (handle > 0)
        close(static_cast<int>(handle));
    handle = 0;
}

bool Publicar_Ventana(const QString &nombre_ventana)
{
    const QString canal = Canal_de_Ventana(nombre_ventana);
    QCoreApplication *aplicacion = QCoreApplication::instance();
    if (canal.isEmpty() || !aplicacion)
        return false;
    // Un canal que dejó una copia que murió se reemplaza; uno que aún escucha, no.
    if (!Handle_de_Ventana(nombre_ventana).es_nula()) {
        qCWarning(log_plataforma, "ventana: otro proceso ya escucha en %s", qPrintable(canal));
        return false;
    }
    QLocalServer::removeServer(canal);
    auto *servidor = new QLocalServer(aplicacion);
    servidor->setSocketOptions(QLocalServer::UserAccessOption);
    if (!servidor->listen(canal)) {
        qCWarning(log_plataforma, "ventana: no se puede escuchar en %s: %s", qPrintable(canal),
                  qPrintable(servidor->errorString()));
        delete servidor;
        return false;
    }
    QObject::connect(servidor, &QLocalServer::newConnection, servidor, [servidor] {
        while (QLocalSocket *conexion = servidor->nextPendingConnection()) {
            QObject::connect(conexion, &QLocalSocket::disconnected, conexion, &QObject::deleteLater);
            if (!Mismo_Usuario(*conexion)) {
                qCWarning(log_plataforma, "ventana: conexión de otro usuario rechazada");
                conexion->abort();
                continue;
            }
            QObject::connect(conexion, &QLocalSocket::readyRead, conexion,
                             [conexion] { Atender_Conexion(conexion); });
            Atender_Conexion(conexion);
        }
    });
    return true;
}

tipo_handle_ventana Handle_de_Ventana(const QString &nombre_ventana)
{
    const QString canal = Canal_de_Ventana(nombre_ventana);
    if (canal.isEmpty())
        return {};
    QLocalSocket prueba;
    prueba.connectToServer(canal);
    if (!prueba.waitForConnected(1000))
        return {};
    prueba.abort();
    return {canal};
}

bool Enviar_Mensaje_a_Aplicacion(const tipo_handle_ventana &handle, unsigned id_mensaje, quint64 wParam,
                                 qint64 lParam)
{
    if (handle.es_nula())
        return false;
    QLocalSocket conexion;
    conexion.connectToServer(handle.canal);
    if (!conexion.waitForConnected(1000))
        return false;
    QByteArray mensaje(_TAMANO_MENSAJE, '\0');
    auto *bytes = reinterpret_cast<uchar *>(mensaje.data());
    qToBigEndian<quint32>(id_mensaje, bytes);
    qToBigEndian<quint64>(wParam, bytes + 4);
    qToBigEndian<qint64>(lParam, bytes + 12);
    const bool escrito = conexion.write(mensaje) == _TAMANO_MENSAJE && conexion.waitForBytesWritten(1000);
    conexion.disconnectFromServer();
    return escrito;
}
