#pragma once
// Los tres servidores del servicio (actualizaciones 33000, registro 33100, alertas 33200) en
// una dirección, movidos por un escenario. Cada conexión se atiende en un hilo propio con el
// mismo intercambio de tramas que usa el cliente.

#include "Escenario.h"

#include <QFile>
#include <QHostAddress>
#include <QMutex>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

class QTcpServer;
class QThread;

enum class tipo_servicio { actualizaciones, registro, alertas };

class tipo_servidores_prueba : public QObject {
    Q_OBJECT
public:
    // `fichero_registro` vacío: sin registro JSON.
    tipo_servidores_prueba(tipo_escenario escenario, const QString &fichero_registro,
                           QObject *padre = nullptr);
    ~tipo_servidores_prueba() override;

    // Escucha en los tres puertos fijos de `direccion`. false y el motivo si alguno falla.
    bool Escuchar(const QHostAddress &direccion, QString &error);

    // Deja de aceptar conexiones, pide a las conversaciones que terminen y las espera.
    void Parar();

private:
    void Atender(tipo_servicio servicio, qintptr descriptor);
    void Conversacion(tipo_servicio servicio, qintptr descriptor);
    // El fallo del escenario que afecta al puerto entero del servicio, si lo hay.
    std::optional<tipo_clase_fallo> Fallo_Puerto(tipo_servicio servicio) const;

    struct tipo_conversacion;
    friend struct tipo_conversacion;

    const tipo_escenario escenario;
    // Los ficheros de programa del escenario, comprimidos una vez al crearse: comprimir uno
    // grande al enviarlo tarda más que lo que el cliente espera entre dos mensajes.
    QList<QByteArray> programas_comprimidos;
    std::vector<std::unique_ptr<QTcpServer>> escuchas;
    std::vector<std::unique_ptr<QThread>> hilos;
    std::vector<int> descriptores_descarte; // los puertos que descartan cada conexión
    std::atomic_bool parar{false};

    // Estado compartido entre conversaciones.
    QMutex mutex;
    QFile registro;
    QList<int> fallos_restantes;            // veces que le quedan a cada fallo (-1: siempre)
    QMap<qint32, qint64> recepcion_alertas; // id_alerta → momento de recepción (ms UTC)
    QList<qint32> programas_enviados;       // números de las actualizaciones de "una_vez" ya enviadas
};
