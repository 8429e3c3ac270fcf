#pragma once
// Servidor TCP de una sola conexión en un hilo propio, bloqueante, sobre una dirección de
// loopback, para respuestas que ningún servidor del servicio da (códigos inesperados,
// respuestas recortadas o a medida). El guion recibe el socket ya aceptado.

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>
#include <future>
#include <memory>
#include <thread>

class tipo_servidor_guion {
public:
    using tipo_guion = std::function<void(QTcpSocket &)>;

    // `puerto_pedido` 0: cualquier puerto libre, que queda en `puerto`.
    tipo_servidor_guion(const QString &direccion, quint16 puerto_pedido, tipo_guion guion)
    {
        std::promise<quint16> escuchando;
        std::future<quint16> escucha = escuchando.get_future();
        hilo = std::thread([direccion, puerto_pedido, guion = std::move(guion),
                            escuchando = std::move(escuchando)]() mutable {
            QTcpServer servidor;
            const bool correcto = servidor.listen(QHostAddress(direccion), puerto_pedido);
            escuchando.set_value(correcto ? servidor.serverPort() : 0);
            if (!correcto || !servidor.waitForNewConnection(30000))
                return;
            std::unique_ptr<QTcpSocket> socket(servidor.nextPendingConnection());
            guion(*socket);
            socket->disconnectFromHost();
            if (socket->state() != QAbstractSocket::UnconnectedState)
                socket->waitForDisconnected(2000);
        });
        puerto = escucha.get();
        listo = puerto != 0;
    }
    ~tipo_servidor_guion() { hilo.join(); }

    quint16 puerto = 0;
    bool listo = false;

private:
    std::thread hilo;
};
