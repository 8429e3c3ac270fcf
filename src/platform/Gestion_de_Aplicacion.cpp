#include "Gestion_de_Aplicacion.h"
#include "Carpeta_Privada.h"
#include "Mensajes_Aplicacion.h"
#include "Registro_Diagnostico.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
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

#include <cerrno>
#include <cstring>
#include <system_error>
#include <vector>

namespace {

// El texto del error `numero` del sistema (strerror no sirve entre hilos).
QByteArray Texto_Error(int numero)
{
    return QByteArray::fromStdString(std::generic_category().message(numero));
}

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

// Nieto que ejecuta el programa: señales por defecto, descriptores cerrados, entrada nula. Por
// el aviso escribe su número de proceso y, si exec falla, el error.
[[noreturn]] void Ejecutar_en_Hijo(char *const argumentos[], char *const entorno[], int nulo, int aviso)
{
    sigset_t ninguna;
    sigemptyset(&ninguna);
    pthread_sigmask(SIG_SETMASK, &ninguna, nullptr);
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
    // Antes, su número: quien arranca el programa lo vigila.
    const pid_t propio = getpid();
    [[maybe_unused]] const ssize_t anotado = write(aviso, &propio, sizeof(propio));
    execve(argumentos[0], argumentos, entorno);
    const int error = errno;
    [[maybe_unused]] const ssize_t escritos = write(aviso, &error, sizeof(error));
    _exit(127);
}

// --- Una sola copia ---

// Solo letras, cifras, '-' y '_': el nombre no puede salirse de la carpeta.
QString Nombre_Seguro(const QString &nombre)
{
    QString seguro;
    for (const QChar c : nombre)
        seguro += (c.isLetterOrNumber() && c.unicode() < 128) || c == u'-' || c == u'_' ? c : QChar(u'_');
    return seguro;
}

// Abre (o crea) el fichero del cerrojo; solo vale un fichero normal, sin esperar nunca y sin
// seguir enlaces.
int Abrir_Fichero_Cerrojo(const QByteArray &ruta)
{
    const int fd = open(ruta.constData(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    struct stat datos;
    if (fstat(fd, &datos) != 0 || !S_ISREG(datos.st_mode)) {
        close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

// El cerrojo es de cada usuario, junto a su canal, en su carpeta privada: ninguna otra cuenta
// puede tomarlo antes que él. Dos usuarios con su propia instalación tienen cada uno su alarma;
// dos que compartieran una carpeta de instalación los separa la base de datos, que solo un
// proceso a la vez puede abrir.
int Abrir_Cerrojo(const QString &nombre, QByteArray &ruta)
{
    const QString carpeta = Carpeta_Privada_Usuario();
    if (carpeta.isEmpty()) {
        errno = ENOENT;
        return -1;
    }
    ruta = QFile::encodeName(carpeta + QStringLiteral("/orvalis-") + Nombre_Seguro(nombre) +
                             QStringLiteral(".cerrojo"));
    return Abrir_Fichero_Cerrojo(ruta);
}

// --- Mensajes entre copias ---

constexpr qsizetype _TAMANO_MENSAJE = 4 + 8 + 8;
// Respuesta: código y longitud del texto (4 + 4 bytes) y el texto en UTF-8.
constexpr qsizetype _TAMANO_CABECERA_RESPUESTA = 4 + 4;
constexpr quint32 _TAMANO_MAXIMO_TEXTO_RESPUESTA = 65536;

// El canal en el que escucha este proceso.
QPointer<QLocalServer> vg_servidor_ventana;

QString Canal_de_Ventana(const QString &nombre_ventana)
{
    const QString carpeta = Carpeta_Privada_Usuario();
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

// Lee los mensajes completos de una conexión y los deja en la cola de la aplicación; la
// respuesta vuelve por la misma conexión, si sigue abierta.
void Atender_Conexion(QLocalSocket *conexion)
{
    while (conexion->bytesAvailable() >= _TAMANO_MENSAJE) {
        const QByteArray mensaje = conexion->read(_TAMANO_MENSAJE);
        const auto *bytes = reinterpret_cast<const uchar *>(mensaje.constData());
        const QPointer<QLocalSocket> destino(conexion);
        Publicar_Mensaje_Aplicacion(qFromBigEndian<quint32>(bytes), qFromBigEndian<quint64>(bytes + 4),
                                    qFromBigEndian<qint64>(bytes + 12),
                                    [destino](int codigo, const QString &texto) {
                                        if (!destino || destino->state() != QLocalSocket::ConnectedState)
                                            return;
                                        QByteArray utf8 = texto.toUtf8().left(_TAMANO_MAXIMO_TEXTO_RESPUESTA);
                                        QByteArray respuesta(_TAMANO_CABECERA_RESPUESTA, '\0');
                                        auto *cabecera = reinterpret_cast<uchar *>(respuesta.data());
                                        qToBigEndian<qint32>(codigo, cabecera);
                                        qToBigEndian<quint32>(quint32(utf8.size()), cabecera + 4);
                                        destino->write(respuesta + utf8);
                                        destino->flush();
                                    });
    }
}

// Conecta con la ventana y le escribe el mensaje; false si no escucha o no lo toma.
bool Escribir_Mensaje(QLocalSocket &conexion, const tipo_handle_ventana &handle, unsigned id_mensaje,
                      quint64 wParam, qint64 lParam)
{
    if (handle.es_nula())
        return false;
    conexion.connectToServer(handle.canal);
    if (!conexion.waitForConnected(1000))
        return false;
    QByteArray mensaje(_TAMANO_MENSAJE, '\0');
    auto *bytes = reinterpret_cast<uchar *>(mensaje.data());
    qToBigEndian<quint32>(id_mensaje, bytes);
    qToBigEndian<quint64>(wParam, bytes + 4);
    qToBigEndian<qint64>(lParam, bytes + 12);
    return conexion.write(mensaje) == _TAMANO_MENSAJE && conexion.waitForBytesWritten(1000);
}

// Espera a tener `cantidad` bytes de la conexión hasta el momento `limite`.
bool Esperar_Bytes(QLocalSocket &conexion, qint64 cantidad, const QDeadlineTimer &limite)
{
    while (conexion.bytesAvailable() < cantidad) {
        if (limite.hasExpired() || !conexion.waitForReadyRead(int(qMax<qint64>(1, limite.remainingTime()))))
            return false;
    }
    return true;
}

} // namespace

bool Ejecutar_Aplicacion(const QString &camino, const QString &nombre_aplicacion, const QString &argumentos,
                         bool oculto, qint64 *proceso)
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
        qCWarning(log_plataforma, "no se puede arrancar %s: %s", qPrintable(programa),
                  Texto_Error(errno).constData());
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
    const auto leer = [&aviso](auto &valor) {
        ssize_t leidos;
        do {
            leidos = read(aviso[0], &valor, sizeof(valor));
        } while (leidos < 0 && errno == EINTR);
        return leidos == ssize_t(sizeof(valor));
    };
    pid_t nieto = 0;
    int error = 0;
    const bool con_numero = leer(nieto);
    const bool fallo_exec = con_numero && leer(error);
    close(aviso[0]);
    if (!con_numero || fallo_exec)
        arrancado = false;
    if (proceso != nullptr)
        *proceso = arrancado ? nieto : 0;
    if (!arrancado)
        qCWarning(log_plataforma, "no se puede arrancar %s: %s", qPrintable(programa),
                  fallo_exec ? Texto_Error(error).constData() : "no se pudo crear el proceso");
    return arrancado;
}

bool Proceso_en_Marcha(qint64 proceso)
{
    if (proceso <= 0)
        return false;
    // "pid (nombre) estado ...": el estado va tras el último paréntesis.
    QFile estado(QStringLiteral("/proc/%1/stat").arg(proceso));
    if (!estado.open(QIODevice::ReadOnly))
        return false;
    const QByteArray linea = estado.readAll();
    const qsizetype cierre = linea.lastIndexOf(')');
    if (cierre < 0 || cierre + 2 >= linea.size())
        return false;
    const char letra = linea.at(cierre + 2);
    return letra != 'Z' && letra != 'X';
}

bool Matar_Proceso(qint64 proceso, int espera)
{
    if (proceso <= 0)
        return true;
    ::kill(pid_t(proceso), SIGKILL);
    const QDeadlineTimer limite(espera);
    while (Proceso_en_Marcha(proceso)) {
        if (limite.hasExpired())
            return false;
        usleep(20000);
    }
    return true;
}

bool Primera_Ventana_Oculta()
{
    const bool oculta = qgetenv(_VARIABLE_PRIMERA_VENTANA_OCULTA) == "1";
    qunsetenv(_VARIABLE_PRIMERA_VENTANA_OCULTA);
    return oculta;
}

bool Se_Esta_Ejecutando_el_Programa(const QString &MutexName, bool KeepMutex, tipo_handle_mutex &handle)
{
    QByteArray ruta;
    const int abierto = Abrir_Cerrojo(MutexName, ruta);
    if (abierto < 0) {
        qCWarning(log_plataforma, "una sola copia: no se puede abrir %s: %s", ruta.constData(),
                  Texto_Error(errno).constData());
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
                      Texto_Error(errno).constData());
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
    Retirar_Ventana();
    // Quien tiene el cerrojo es dueño del nombre: un canal que encuentre ahí es de una copia
    // que murió o que se está cerrando, y se reemplaza.
    if (!Handle_de_Ventana(nombre_ventana).es_nula())
        qCWarning(log_plataforma, "ventana: se reemplaza el canal de una copia que se cierra: %s",
                  qPrintable(canal));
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
    vg_servidor_ventana = servidor;
    return true;
}

void Retirar_Ventana()
{
    // Cerrar el servidor borra su fichero: otra copia ya no encuentra esta.
    delete vg_servidor_ventana.data();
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
    QLocalSocket conexion;
    const bool escrito = Escribir_Mensaje(conexion, handle, id_mensaje, wParam, lParam);
    conexion.disconnectFromServer();
    return escrito;
}

bool Enviar_Mensaje_y_Esperar_Respuesta(const tipo_handle_ventana &handle, unsigned id_mensaje,
                                        quint64 wParam, qint64 lParam, int espera,
                                        tipo_respuesta_mensaje &respuesta)
{
    const QDeadlineTimer limite(espera);
    QLocalSocket conexion;
    if (!Escribir_Mensaje(conexion, handle, id_mensaje, wParam, lParam) ||
        !Esperar_Bytes(conexion, _TAMANO_CABECERA_RESPUESTA, limite))
        return false;
    const QByteArray cabecera = conexion.read(_TAMANO_CABECERA_RESPUESTA);
    const auto *bytes = reinterpret_cast<const uchar *>(cabecera.constData());
    const quint32 longitud = qFromBigEndian<quint32>(bytes + 4);
    if (longitud > _TAMANO_MAXIMO_TEXTO_RESPUESTA || !Esperar_Bytes(conexion, longitud, limite))
        return false;
    respuesta.codigo = qFromBigEndian<qint32>(bytes);
    respuesta.texto = QString::fromUtf8(conexion.read(longitud));
    conexion.disconnectFromServer();
    return true;
}
