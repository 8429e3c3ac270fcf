#pragma once
// Una dirección que no contesta a las conexiones: un socket que escucha con la cola de
// aceptación llena, de modo que el núcleo descarta los SYN nuevos y quien conecta espera
// (como con un servidor caído tras un cortafuegos).

#include <QByteArray>
#include <QString>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

class tipo_sumidero_conexiones {
public:
    tipo_sumidero_conexiones(const QString &direccion, quint16 puerto)
    {
        sockaddr_in destino{};
        destino.sin_family = AF_INET;
        destino.sin_port = htons(puerto);
        inet_pton(AF_INET, direccion.toLatin1().constData(), &destino.sin_addr);
        escucha = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int si = 1;
        ::setsockopt(escucha, SOL_SOCKET, SO_REUSEADDR, &si, sizeof si);
        lista = ::bind(escucha, reinterpret_cast<sockaddr *>(&destino), sizeof destino) == 0 &&
                ::listen(escucha, 0) == 0;
        // Las conexiones de relleno que nadie acepta llenan la cola.
        for (int i = 0; lista && i < 3; ++i) {
            const int relleno = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            // Sin bloquear, la conexión queda a medias (EINPROGRESS): basta con que ocupe la cola.
            static_cast<void>(::connect(relleno, reinterpret_cast<sockaddr *>(&destino), sizeof destino));
            rellenos.push_back(relleno);
        }
        ::usleep(100000);
    }
    ~tipo_sumidero_conexiones()
    {
        for (const int relleno : rellenos)
            ::close(relleno);
        ::close(escucha);
    }
    tipo_sumidero_conexiones(const tipo_sumidero_conexiones &) = delete;
    tipo_sumidero_conexiones &operator=(const tipo_sumidero_conexiones &) = delete;

    bool lista = false;

private:
    int escucha = -1;
    std::vector<int> rellenos;
};
