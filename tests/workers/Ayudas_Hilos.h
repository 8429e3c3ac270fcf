#pragma once
// Piezas comunes de las pruebas de los trabajadores: un registro visible y una lámpara que
// anotan lo que reciben y en qué hilo, y la espera del dueño con su bucle de eventos.

#include "Hilo_Servidor.h"
#include "Servidor_Guion.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QStringList>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

class tipo_memo_prueba : public tipo_memo_info {
public:
    QStringList lineas;
    std::atomic<int> fuera_del_hilo{0}; // entregas que no llegaron en el hilo del dueño

    void Añadir_Linea(const QString &linea) override
    {
        if (QThread::currentThread() != thread())
            ++fuera_del_hilo;
        lineas.append(linea);
    }
    // Los textos sin la marca de tiempo "dd/mm/yyyy hh:nn:ss=> ".
    QStringList textos() const
    {
        QStringList resultado;
        for (const QString &linea : lineas) {
            const qsizetype flecha = linea.indexOf(QStringLiteral("=> "));
            resultado.append(flecha < 0 ? linea : linea.mid(flecha + 3));
        }
        return resultado;
    }
};

class tipo_led_prueba : public tipo_shape_led {
public:
    std::vector<tipo_color_led> colores;
    std::atomic<int> fuera_del_hilo{0};

    void Colorear(tipo_color_led color) override
    {
        if (QThread::currentThread() != thread())
            ++fuera_del_hilo;
        colores.push_back(color);
    }
};

// El dueño atiende su bucle de eventos hasta que el trabajador acaba; false si no acaba
// dentro del plazo.
inline bool Esperar_Fin(QThread &hilo, int milisegundos = 60000)
{
    const QDeadlineTimer plazo(milisegundos);
    while (!hilo.isFinished()) {
        if (plazo.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        hilo.wait(5);
    }
    QCoreApplication::processEvents(); // lo que quedó en la cola (la lámpara, por ejemplo)
    return true;
}

// Lo que deja un trabajador al acabar: su registro de intercambio, las líneas (sin la marca
// de tiempo) y los colores de la lámpara.
template <typename Datos> struct tipo_resultado_hilo {
    Datos datos;
    QStringList lineas;
    std::vector<tipo_color_led> colores;
};

// Crea el trabajador sobre `datos` con un registro visible y una lámpara, lo arranca y lo
// atiende hasta que acaba.
// `antes`: lo que el trabajador recibe en su constructor antes del registro (el almacén).
template <typename Hilo, typename Datos, typename... Antes>
tipo_resultado_hilo<Datos> Ejecutar_Hilo(Datos datos, Antes &...antes)
{
    tipo_memo_prueba memo;
    tipo_led_prueba led;
    datos.MemoInfo = &memo;
    datos.ShapeLed = &led;
    {
        Hilo hilo(antes..., datos);
        hilo.start();
        if (!Esperar_Fin(hilo))
            ADD_FAILURE() << "el trabajador no ha acabado";
    }
    datos.MemoInfo = nullptr;
    datos.ShapeLed = nullptr;
    if (memo.fuera_del_hilo + led.fuera_del_hilo != 0)
        ADD_FAILURE() << "una entrega no ha llegado al hilo del dueño";
    return {std::move(datos), memo.textos(), led.colores};
}

// ---------------------------------------------------------------- servidores

#include "Escenario.h"
#include "Formulario_Configuracion.h"
#include "Intercambio_de_Tramas.h"
#include "NXA_Servidores_de_Alerta.h"
#include "Servidores_de_Prueba.h"

#include <QFile>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <functional>
#include <future>
#include <memory>
#include <thread>

// La identidad del PC en estas pruebas (la que esperan los servidores).
inline const tipo_identidad_cabecera _IDENTIDAD_PC{QStringLiteral("600000001"),
                                                   QStringLiteral("+34600000001"), 42};

inline void Fijar_Identidad_PC()
{
    vg_datos_movil.numero_de_movil.numero_nacional = _IDENTIDAD_PC.numero_nacional;
    vg_datos_movil.numero_de_movil.numero_completo = _IDENTIDAD_PC.numero_completo;
    vg_datos_movil.MAC_red = QStringLiteral("00-1A-2B-3C-4D-5E");
    vg_datos_movil.fecha_instalacion_windows = QStringLiteral("04/03/2021 05:06:07");
    vg_datos_movil.modelo_de_movil = QStringLiteral("Intel(R) Core(TM) i5");
    vg_datos_movil.sistema_operativo = QStringLiteral("Equipo de prueba");
    vg_datos_cliente.id_cliente = _IDENTIDAD_PC.id_cliente;
    vg_datos_cliente.nombre = QStringLiteral("Farmacia Núñez");
    vg_datos_cliente.direccion = QStringLiteral("C/ Mayor 1");
}

inline void Fijar_Direcciones(const QString &primera, const QString &segunda)
{
    const tipo_direcciones_servidor direcciones{primera, segunda};
    vg_direccion_IP_externa__servidor_alertas = direcciones;
    vg_direccion_IP_externa__servidor_registro = direcciones;
    vg_direccion_IP_externa__servidor_actualizaciones = direcciones;
}

inline tipo_escenario Escenario_Base()
{
    tipo_escenario escenario;
    escenario.cliente = _IDENTIDAD_PC;
    return escenario;
}

// Los servidores de prueba del servicio en `direccion`, con su registro de mensajes.
class tipo_servidores_en_marcha {
public:
    tipo_servidores_en_marcha(const QString &direccion, tipo_escenario escenario)
        : servidores(std::move(escenario), carpeta.filePath(QStringLiteral("registro.jsonl")))
    {
        escuchando = servidores.Escuchar(QHostAddress(direccion), error);
    }
    ~tipo_servidores_en_marcha() { servidores.Parar(); }

    // Los mensajes que el servidor ha anotado con ese sentido ("recibido" o "enviado").
    QList<QJsonObject> Mensajes(const char *sentido) const
    {
        QList<QJsonObject> mensajes;
        QFile fichero(carpeta.filePath(QStringLiteral("registro.jsonl")));
        if (!fichero.open(QIODevice::ReadOnly))
            return mensajes;
        for (const QByteArray &linea : fichero.readAll().split('\n')) {
            const QJsonObject objeto = QJsonDocument::fromJson(linea).object();
            if (!objeto.isEmpty() &&
                objeto.value(QStringLiteral("sentido")).toString() == QLatin1String(sentido))
                mensajes.append(objeto);
        }
        return mensajes;
    }
    QList<int> Codigos_Recibidos() const
    {
        QList<int> codigos;
        for (const QJsonObject &mensaje : Mensajes("recibido"))
            codigos.append(mensaje.value(QStringLiteral("codigo")).toInt());
        return codigos;
    }

    bool escuchando = false;
    QString error;

private:
    QTemporaryDir carpeta;
    tipo_servidores_prueba servidores;
};

// Lee una petición y contesta con el mensaje que construye `respuesta`.
inline void Contestar(QTcpSocket &socket, const std::function<void(tipo_memory_stream &)> &respuesta)
{
    tipo_memory_stream peticion;
    if (!Recibir(socket, peticion))
        return;
    tipo_memory_stream mensaje;
    respuesta(mensaje);
    Enviar(socket, mensaje);
}

inline tipo_cabecera_respuesta Cabecera_PC(qint16 codigo, qint32 version = 0)
{
    return {codigo, version != 0 ? version : Version_Requerida(codigo), _IDENTIDAD_PC};
}
