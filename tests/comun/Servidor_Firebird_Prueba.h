#pragma once
// Un servidor Firebird 3 privado de verdad (scripts/servidor-firebird.sh) en una carpeta
// temporal, en una dirección de bucle local y un puerto propios de cada prueba. Se puede
// parar, volver a arrancar y detener (SIGSTOP) como un servidor que se cuelga.

#include "Ajustes_Instalacion.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <unistd.h>

class tipo_servidor_firebird_prueba {
public:
    tipo_servidor_firebird_prueba(QString direccion, int puerto)
        : direccion(std::move(direccion)), puerto(puerto)
    {}
    ~tipo_servidor_firebird_prueba() { Parar(); }
    tipo_servidor_firebird_prueba(const tipo_servidor_firebird_prueba &) = delete;
    tipo_servidor_firebird_prueba &operator=(const tipo_servidor_firebird_prueba &) = delete;

    bool Arrancar()
    {
        return Guion({QStringLiteral("arrancar"), carpeta.path(), direccion, QString::number(puerto)});
    }
    bool Parar() { return Guion({QStringLiteral("parar"), carpeta.path()}); }
    // El proceso del servidor detenido y reanudado: acepta conexiones TCP pero no contesta.
    bool Detener() { return Senal(SIGSTOP); }
    bool Continuar() { return Senal(SIGCONT); }

    QString Contrasena() const
    {
        QFile fichero(carpeta.filePath(QStringLiteral("contrasena")));
        if (!fichero.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(fichero.readAll()).trimmed();
    }
    // "direccion/puerto:ruta" de una base `nombre` en la carpeta de datos del servidor.
    QString Ubicacion(const QString &nombre) const
    {
        return QStringLiteral("%1/%2:%3")
            .arg(direccion)
            .arg(puerto)
            .arg(carpeta.filePath(QStringLiteral("datos/") + nombre));
    }
    // Los ajustes de una instalación en `carpeta_instalacion` con la base `nombre` aquí.
    tipo_ajustes_instalacion Ajustes(const QString &carpeta_instalacion, const QString &nombre) const
    {
        tipo_ajustes_instalacion ajustes;
        ajustes.carpeta_instalacion = carpeta_instalacion;
        ajustes.base_datos = Ubicacion(nombre);
        ajustes.usuario_base_datos = QStringLiteral("SYSDBA");
        ajustes.contrasena_base_datos = Contrasena();
        return ajustes;
    }

    const QString direccion;
    const int puerto;

private:
    bool Guion(const QStringList &argumentos)
    {
        QProcess guion;
        QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
        entorno.insert(QStringLiteral("ORVALIS_FB_VIGILAR"), QString::number(::getpid()));
        guion.setProcessEnvironment(entorno);
        guion.setProcessChannelMode(QProcess::ForwardedChannels);
        guion.start(QStringLiteral("bash"),
                    QStringList{QStringLiteral(ORVALIS_RAIZ "/scripts/servidor-firebird.sh")} + argumentos);
        return guion.waitForFinished(30000) && guion.exitStatus() == QProcess::NormalExit &&
               guion.exitCode() == 0;
    }
    bool Senal(int senal) const
    {
        QFile fichero(carpeta.filePath(QStringLiteral("firebird.pid")));
        if (!fichero.open(QIODevice::ReadOnly))
            return false;
        const pid_t pid = pid_t(fichero.readAll().trimmed().toInt());
        return pid > 0 && ::kill(pid, senal) == 0;
    }

    QTemporaryDir carpeta;
};
