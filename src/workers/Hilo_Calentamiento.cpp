/*
 * Pays once, without leaving the machine, the startup costs of a first conversation: it builds,
 * encrypts and discards an alert frame, then connects to a port it listens on itself.
 */
#include "Hilo_Calentamiento.h"

#include "Cifrar_Descifrar.h"
#include "NXA_Alerta_PC_Servidor_Alerta.h"

#include <QHostAddress>
#include <QNetworkProxy>
#include <QTcpServer>

tipo_hilo_calentamiento::tipo_hilo_calentamiento(QObject *padre)
    : tipo_hilo_servidor(nullptr, nullptr, tipo_hora_registro::UTC, padre)
{}

tipo_hilo_calentamiento::~tipo_hilo_calentamiento()
{
    Parar();
}

void tipo_hilo_calentamiento::Execute()
{
    tipo_memory_stream mensaje;
    Construir_Alerta(mensaje, identidad_pc, tipo_mensaje_alerta{});
    if (Cifrar(mensaje, 0))
        Trama_de_Mensaje(mensaje.datos);

    QTcpServer propio;
    propio.setProxy(QNetworkProxy::NoProxy);
    // Port 0 lets the system choose the port; if listening fails, conectado stays false.
    if (!propio.listen(QHostAddress(QHostAddress::LocalHost), 0))
        return;
    conectado = Conectar_Direccion(propio.serverAddress().toString(), propio.serverPort());
    Cerrar_Conexion();
}
