#pragma once
// Servidor TCP de una sola conexión en un hilo propio, bloqueante, sobre una dirección de
// loopback. El guion recibe el socket ya aceptado y hace lo que la prueba necesite.

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>
#include <future>
#include <memory>
#include <thread>

class Servidor_de_Prueba {
public:
    using tipo_guion = std::function<void(QTcpSocket &)>;

    Servidor_de_Prueba(const QString &direccion, tipo_guion guion)
    {
        std::promise<quint16> puerto_listo;
        auto futuro = puerto_listo.get_future();
        hilo =
            std::thread([direccion, guion = std::move(guion), promesa = std::move(puerto_listo)]() mutable {
                QTcpServer servidor;
                if (!servidor.listen(QHostAddress(direccion), 0)) {
                    promesa.set_value(0);
                    return;
                }
                promesa.set_value(servidor.serverPort());
                if (!servidor.waitForNewConnection(15000))
                    return;
                std::unique_ptr<QTcpSocket> socket(servidor.nextPendingConnection());
                guion(*socket);
                socket->disconnectFromHost();
                if (socket->state() != QAbstractSocket::UnconnectedState)
                    socket->waitForDisconnected(2000);
            });
        puerto = futuro.get();
    }
    ~Servidor_de_Prueba()
    {
        if (hilo.joinable())
            hilo.join();
    }

    quint16 puerto = 0;

private:
    std::thread hilo;
};
