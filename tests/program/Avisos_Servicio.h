#pragma once
// El socket de avisos de systemd, propio de la prueba: lo que el programa manda por NOTIFY_SOCKET,
// con el momento en que llega y el proceso que lo manda (SO_PASSCRED, como lo ve systemd). Las
// máquinas de las pruebas no tienen gestor de servicios: así se prueba el lado del programa.

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstring>
#include <functional>
#include <vector>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

class tipo_avisos_servicio {
public:
    tipo_avisos_servicio()
    {
        fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_un direccion{};
        direccion.sun_family = AF_UNIX;
        const QByteArray ruta = QFile::encodeName(Ruta());
        std::memcpy(direccion.sun_path, ruta.constData(), size_t(ruta.size()));
        const int si = 1;
        listo = fd >= 0 && ::setsockopt(fd, SOL_SOCKET, SO_PASSCRED, &si, sizeof(si)) == 0 &&
                ::bind(fd, reinterpret_cast<sockaddr *>(&direccion), sizeof(direccion)) == 0;
        reloj.start();
    }
    ~tipo_avisos_servicio()
    {
        if (fd >= 0)
            ::close(fd);
    }
    tipo_avisos_servicio(const tipo_avisos_servicio &) = delete;
    tipo_avisos_servicio &operator=(const tipo_avisos_servicio &) = delete;

    QString Ruta() const { return carpeta.filePath(QStringLiteral("aviso")); }

    struct tipo_aviso {
        qint64 momento; // ms desde que se creó el socket
        QByteArray texto;
        qint64 proceso = 0; // quien lo mandó
    };
    // Los avisos que lleguen durante `espera` ms, o hasta que `fin` se cumpla con uno.
    void Recibir(int espera, const std::function<bool(const tipo_aviso &)> &fin = {})
    {
        const qint64 limite = reloj.elapsed() + espera;
        while (reloj.elapsed() < limite) {
            pollfd sondeo{fd, POLLIN, 0};
            if (::poll(&sondeo, 1, int(limite - reloj.elapsed())) <= 0 || !Leer_Uno())
                continue;
            if (fin && fin(avisos.back()))
                return;
        }
    }
    // Los avisos que ya han llegado, sin esperar a más.
    void Recoger()
    {
        pollfd sondeo{fd, POLLIN, 0};
        while (::poll(&sondeo, 1, 0) > 0)
            Leer_Uno();
    }
    // Si ha llegado el aviso `texto` (del proceso `proceso`, si no es 0).
    bool Llegado(const QByteArray &texto, qint64 proceso = 0) const
    {
        for (const tipo_aviso &aviso : avisos)
            if (aviso.texto == texto && (proceso == 0 || aviso.proceso == proceso))
                return true;
        return false;
    }

    QTemporaryDir carpeta;
    int fd = -1;
    bool listo = false;
    QElapsedTimer reloj;
    std::vector<tipo_aviso> avisos;

private:
    // Un datagrama, una línea por aviso; false si no había ninguno.
    bool Leer_Uno()
    {
        char memoria[4096];
        iovec datos{memoria, sizeof(memoria)};
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))];
        msghdr mensaje{};
        mensaje.msg_iov = &datos;
        mensaje.msg_iovlen = 1;
        mensaje.msg_control = control;
        mensaje.msg_controllen = sizeof(control);
        const ssize_t leidos = ::recvmsg(fd, &mensaje, MSG_DONTWAIT);
        if (leidos <= 0)
            return false;
        qint64 proceso = 0;
        for (cmsghdr *parte = CMSG_FIRSTHDR(&mensaje); parte != nullptr; parte = CMSG_NXTHDR(&mensaje, parte))
            if (parte->cmsg_level == SOL_SOCKET && parte->cmsg_type == SCM_CREDENTIALS) {
                ucred credenciales{};
                std::memcpy(&credenciales, CMSG_DATA(parte), sizeof(credenciales));
                proceso = credenciales.pid;
            }
        const qint64 momento = reloj.elapsed();
        for (const QByteArray &linea : QByteArray(memoria, leidos).split('\n'))
            if (!linea.isEmpty())
                avisos.push_back({momento, linea, proceso});
        return !avisos.empty();
    }
};
