#pragma once
// Los servidores de prueba del servicio como proceso aparte (orvalis-servidores), en una
// dirección de bucle local y con su propio escenario JSON: una dirección sana y otra que falla
// son dos procesos, como dos servidores de verdad.

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

class tipo_servidores_en_proceso {
public:
    // Arranca el proceso y espera a que diga que escucha.
    tipo_servidores_en_proceso(const QString &direccion, const QJsonObject &escenario)
    {
        const QString fichero = carpeta.filePath(QStringLiteral("escenario.json"));
        QFile salida(fichero);
        if (!salida.open(QIODevice::WriteOnly))
            return;
        salida.write(QJsonDocument(escenario).toJson());
        salida.close();
        proceso.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        proceso.start(QStringLiteral(ORVALIS_BINARIOS "/tools/servidores/orvalis-servidores"),
                      {QStringLiteral("--direccion"), direccion, QStringLiteral("--escenario"), fichero,
                       QStringLiteral("--registro"), carpeta.filePath(QStringLiteral("registro.jsonl"))});
        while (proceso.waitForReadyRead(20000))
            if (proceso.readAll().contains("listo")) {
                escuchando = true;
                return;
            }
    }
    ~tipo_servidores_en_proceso()
    {
        if (proceso.state() == QProcess::NotRunning)
            return;
        proceso.terminate();
        if (!proceso.waitForFinished(10000))
            proceso.kill();
        proceso.waitForFinished(5000);
    }
    tipo_servidores_en_proceso(const tipo_servidores_en_proceso &) = delete;
    tipo_servidores_en_proceso &operator=(const tipo_servidores_en_proceso &) = delete;

    // Códigos de las peticiones que ha recibido, en orden.
    QList<int> Codigos_Recibidos() const
    {
        QList<int> codigos;
        QFile fichero(carpeta.filePath(QStringLiteral("registro.jsonl")));
        if (!fichero.open(QIODevice::ReadOnly))
            return codigos;
        for (const QByteArray &linea : fichero.readAll().split('\n')) {
            const QJsonObject mensaje = QJsonDocument::fromJson(linea).object();
            if (mensaje.value(QStringLiteral("sentido")).toString() == QStringLiteral("recibido"))
                codigos.append(mensaje.value(QStringLiteral("codigo")).toInt());
        }
        return codigos;
    }

    bool escuchando = false;

private:
    QTemporaryDir carpeta;
    QProcess proceso;
};

// Un escenario con la identidad del cliente y `fallo` (con sus claves) en los tres servicios;
// `fallo` vacío: un servidor sano.
inline QJsonObject Escenario_Proceso(const QJsonObject &cliente, const QJsonObject &fallo = {})
{
    QJsonObject escenario{{QStringLiteral("cliente"), cliente}};
    if (fallo.isEmpty())
        return escenario;
    QJsonArray fallos;
    for (const char *servicio : {"alertas", "registro", "actualizaciones"}) {
        QJsonObject uno = fallo;
        uno.insert(QStringLiteral("servicio"), QLatin1String(servicio));
        fallos.append(uno);
    }
    escenario.insert(QStringLiteral("fallos"), fallos);
    return escenario;
}
