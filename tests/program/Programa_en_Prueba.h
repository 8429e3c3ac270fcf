#pragma once
// El programa de verdad en una instalación de prueba: carpeta temporal hecha por
// orvalis-instalar, servidores de prueba en una dirección de bucle local propia, y el
// programa arrancado como proceso con su carpeta de ejecución privada (el canal entre copias).
// Las pruebas que lo usan corren en serie.
// Sirve también a los bancos de medida: nada aquí depende de GoogleTest.

#include "Arranque_BD.h"
#include "Consultas_BD.h"
#include "Formulario_Configuracion.h"
#include "Gestion_de_Bases_de_Datos.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <functional>

// Una cola de CUPS hacia la impresora de tickets de juguete (orvalis-impresora) en
// `direccion`:9100. Sin cupsd en marcha, Disponible() es false.
class tipo_impresora_prueba {
public:
    explicit tipo_impresora_prueba(const QString &direccion)
        : cola(QStringLiteral("orvalis_programa_%1").arg(QCoreApplication::applicationPid()))
    {
        if (!Orden(QStringLiteral("lpstat"), {QStringLiteral("-r")}))
            return;
        impresora.start(QStringLiteral(ORVALIS_IMPRESORA),
                        {QStringLiteral("--direccion"), direccion, QStringLiteral("--registro"), Registro()});
        if (!impresora.waitForStarted(5000))
            return;
        disponible = Orden(QStringLiteral("lpadmin"),
                           {QStringLiteral("-p"), cola, QStringLiteral("-E"), QStringLiteral("-v"),
                            QStringLiteral("socket://%1:9100").arg(direccion)});
    }
    ~tipo_impresora_prueba()
    {
        if (disponible)
            Orden(QStringLiteral("lpadmin"), {QStringLiteral("-x"), cola});
        impresora.kill();
        impresora.waitForFinished(5000);
    }

    bool Disponible() const { return disponible; }

    // Los trabajos recibidos, uno por línea, en hexadecimal.
    QStringList Trabajos() const
    {
        QFile fichero(Registro());
        if (!fichero.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLatin1(fichero.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // Los trabajos en cuanto llega el primero (ninguno si no llega en `espera` ms).
    QStringList Esperar_Trabajos(int espera) const;

    const QString cola;

private:
    static bool Orden(const QString &programa, const QStringList &argumentos)
    {
        QProcess proceso;
        proceso.start(programa, argumentos);
        return proceso.waitForFinished(20000) && proceso.exitStatus() == QProcess::NormalExit &&
               proceso.exitCode() == 0;
    }
    QString Registro() const { return carpeta.filePath(QStringLiteral("trabajos.txt")); }

    QTemporaryDir carpeta;
    QProcess impresora;
    bool disponible = false;
};

// El programa que se instala: el compilado con las pruebas o, si ORVALIS_PROGRAMA_PRUEBAS
// nombra otro, ese (la compilación sin sanitizers de scripts/ejecutar.sh, por ejemplo).
inline QString Programa_a_Probar()
{
    const QString otro = qEnvironmentVariable("ORVALIS_PROGRAMA_PRUEBAS");
    return otro.isEmpty() ? QStringLiteral(ORVALIS_PROGRAMA) : otro;
}

class tipo_programa_prueba {
public:
    explicit tipo_programa_prueba(QString direccion) : direccion(std::move(direccion))
    {
        QDir(carpeta.path()).mkpath(QStringLiteral("ejecucion"));
        QFile::setPermissions(carpeta.filePath(QStringLiteral("ejecucion")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    ~tipo_programa_prueba()
    {
        for (QProcess *proceso : {&programa, &servidores})
            if (proceso->state() != QProcess::NotRunning) {
                proceso->kill();
                proceso->waitForFinished(5000);
            }
    }

    QString Instalacion() const { return carpeta.filePath(QStringLiteral("instalacion")); }
    QString Programa() const { return Instalacion() + QStringLiteral("/orvalis"); }

    // Instalación nueva, con los dos servidores en la dirección de la prueba y la base junto al
    // programa o, con `servidor_bd`, en ese servidor Firebird ("host/puerto:ruta").
    bool Instalar(const QString &servidor_bd = {}, const QString &contrasena_bd = {})
    {
        QProcess instalar;
        instalar.setProcessChannelMode(QProcess::ForwardedChannels);
        QStringList argumentos{Instalacion(), QStringLiteral("--programa"), Programa_a_Probar(),
                               QStringLiteral("--servidores"), direccion};
        if (!servidor_bd.isEmpty())
            argumentos << QStringLiteral("--servidor-bd") << servidor_bd;
        instalar.start(QStringLiteral(ORVALIS_INSTALAR), argumentos);
        instalar.write(contrasena_bd.toUtf8() + '\n');
        instalar.closeWriteChannel();
        return instalar.waitForFinished(60000) && instalar.exitStatus() == QProcess::NormalExit &&
               instalar.exitCode() == 0;
    }

    // Abre la base de la instalación en este proceso, deja que `cambios` escriba y la cierra
    // (el motor embebido suelta el fichero con la última conexión; el programa lo abre después).
    bool Preparar_Base(const std::function<bool(TF_Consultas_BD &)> &cambios)
    {
        bool correcto = false;
        // La base que nombra la instalación: junto al programa o en un servidor.
        const tipo_ajustes_instalacion ajustes = Leer_Ajustes_Instalacion(Instalacion());
        {
            TF_Configuracion configuracion;
            TF_Consultas_BD bd(QStringLiteral("preparacion"));
            QString error;
            correcto = Arrancar_Base_de_Datos(bd, ajustes, configuracion, error) && cambios(bd);
            if (!error.isEmpty())
                std::fprintf(stderr, "%s\n", qPrintable(error));
        }
        return correcto;
    }

    static bool Escribir_Configuracion(TF_Consultas_BD &bd, const QString &concepto, const QString &valor)
    {
        tipo_configuraciones entrada = bd.Consulta_T_Configuraciones(concepto);
        if (entrada.id_configuracion < 0)
            entrada.id_configuracion = 0; // fila nueva: clave del generador
        entrada.concepto = concepto;
        entrada.valor = valor;
        return bd.Insertar_T_Configuraciones(entrada, true);
    }

    // Un móvil de la lista que acepta las alertas, activado o no.
    static bool Insertar_Movil(TF_Consultas_BD &bd, const QString &numero, std::int16_t activado)
    {
        tipo_al_moviles_a_llamar movil;
        movil.id_movil_a_llamar = 0;
        movil.propietario = QStringLiteral("Persona ") + numero;
        movil.movil = numero;
        movil.acepta_alertas = 1;
        movil.activado = activado;
        return bd.Insertar_T_AL_Moviles_a_Llamar(movil, true);
    }

    // Un PC registrado con todos los datos y un móvil activado que acepta las alertas: la
    // instalación armada de la que parten las pruebas de la alerta.
    bool Registrar_con_Movil()
    {
        return Registrar_con_Datos() && Preparar_Base([](TF_Consultas_BD &bd) {
                   return Insertar_Movil(bd, QStringLiteral("600111222"), 1);
               });
    }

    // Un PC registrado con todos los datos del cliente: arranca en la consola.
    bool Registrar_con_Datos()
    {
        return Preparar_Base([](TF_Consultas_BD &bd) {
            const std::pair<const char *, const char *> entradas[] = {
                {_CONCEPTO_CONFIGURACION__PAIS, "España"},
                {_CONCEPTO_CONFIGURACION__CIUDAD_CON_SERVICIO_PROFESIONAL, "Lugo"},
                {_CONCEPTO_CONFIGURACION__NUMERO_DE_MOVIL_NACIONAL, "700123456"},
                {_CONCEPTO_CONFIGURACION__NUMERO_DE_MOVIL_COMPLETO, "+34700123456"},
                {_CONCEPTO_CONFIGURACION__ID_CLIENTE, "42"},
                {_CONCEPTO_CONFIGURACION__DOCUMENTO_IDENTIFICACION, "12345678Z"},
                {_CONCEPTO_CONFIGURACION__NOMBRE, "Farmacia Central"},
                {_CONCEPTO_CONFIGURACION__DIRECCION, "Rúa do Progreso 3"},
                {_CONCEPTO_CONFIGURACION__CIUDAD, "Lugo"},
                {_CONCEPTO_CONFIGURACION__SECTOR, "Farmacia"},
                {_CONCEPTO_CONFIGURACION__EMAIL, "central@example.com"},
            };
            for (const auto &[concepto, valor] : entradas)
                if (!Escribir_Configuracion(bd, QString::fromUtf8(concepto), QString::fromUtf8(valor)))
                    return false;
            return true;
        });
    }

    // Los servidores de prueba con `escenario` (JSON); espera a que escuchen.
    bool Arrancar_Servidores(const QByteArray &escenario)
    {
        QFile fichero(carpeta.filePath(QStringLiteral("escenario.json")));
        if (!fichero.open(QIODevice::WriteOnly))
            return false;
        fichero.write(escenario);
        fichero.close();
        servidores.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        servidores.start(QStringLiteral(ORVALIS_SERVIDORES),
                         {QStringLiteral("--direccion"), direccion, QStringLiteral("--escenario"),
                          fichero.fileName(), QStringLiteral("--registro"),
                          carpeta.filePath(QStringLiteral("servidores.jsonl"))});
        if (!servidores.waitForStarted(5000))
            return false;
        return Esperar(
            [this] {
                QTcpSocket prueba;
                prueba.connectToHost(direccion, 33200);
                return prueba.waitForConnected(200);
            },
            10000);
    }

    // Mensajes que han recibido los servidores con el código `codigo` (líneas del registro JSON).
    QList<QJsonObject> Recibidos(int codigo) const
    {
        QList<QJsonObject> mensajes;
        QFile fichero(carpeta.filePath(QStringLiteral("servidores.jsonl")));
        if (!fichero.open(QIODevice::ReadOnly))
            return mensajes;
        for (const QByteArray &linea : fichero.readAll().split('\n')) {
            const QJsonObject mensaje = QJsonDocument::fromJson(linea).object();
            if (mensaje.value(QStringLiteral("codigo")).toInt() == codigo &&
                mensaje.value(QStringLiteral("sentido")).toString() == QStringLiteral("recibido"))
                mensajes.append(mensaje);
        }
        return mensajes;
    }

    QProcessEnvironment Entorno() const
    {
        QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
        entorno.insert(QStringLiteral("XDG_RUNTIME_DIR"), carpeta.filePath(QStringLiteral("ejecucion")));
        entorno.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        return entorno;
    }

    // Arranca el programa instalado; su salida va a la de la prueba salvo que se pida leerla.
    bool Arrancar(const QStringList &argumentos = {},
                  QProcess::ProcessChannelMode canales = QProcess::ForwardedChannels)
    {
        programa.setProcessEnvironment(Entorno());
        programa.setProcessChannelMode(canales);
        programa.start(Programa(), argumentos);
        return programa.waitForStarted(5000);
    }

    // Ejecuta otra copia hasta que termine; su código de salida y su salida (la normal y la de
    // errores).
    std::pair<int, QString> Ejecutar_Otra(const QStringList &argumentos = {}, int espera = 30000) const
    {
        QProcess otra;
        otra.setProcessEnvironment(Entorno());
        otra.setProcessChannelMode(QProcess::MergedChannels);
        otra.start(Programa(), argumentos);
        if (!otra.waitForFinished(espera)) {
            otra.kill();
            otra.waitForFinished();
            return {-1, QStringLiteral("no terminó")};
        }
        return {otra.exitCode(), QString::fromUtf8(otra.readAllStandardOutput())};
    }

    // Espera a que la copia en marcha atienda peticiones: su canal acepta conexiones (el fichero
    // solo no basta: el de una copia matada sigue ahí).
    bool Esperar_Canal(int espera = 30000) const
    {
        const QString canal = carpeta.filePath(QStringLiteral("ejecucion/orvalis-ORVALIS_PC.ventana"));
        return Esperar(
            [&canal] {
                QLocalSocket conexion;
                conexion.connectToServer(canal);
                return conexion.waitForConnected(200);
            },
            espera);
    }

    // Pulsa teclas con xdotool en el servidor X de la prueba ("shift+ctrl+F12").
    static bool Pulsar(const QString &teclas)
    {
        QProcess xdotool;
        xdotool.start(QStringLiteral("xdotool"),
                      {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), teclas});
        return xdotool.waitForFinished(10000) && xdotool.exitCode() == 0;
    }

    // Si la consola (900 × 714) se ve en la pantalla.
    static bool Consola_Visible()
    {
        QProcess xdotool;
        xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                  QStringLiteral("--name"), QStringLiteral("^ORVALIS_PC$"),
                                                  QStringLiteral("getwindowgeometry"), QStringLiteral("%@")});
        return xdotool.waitForFinished(10000) && xdotool.readAllStandardOutput().contains("900x714");
    }

    // Contesta con Intro el cuadro de mensaje de `proceso` (lleva el nombre de la aplicación)
    // hasta que el proceso termina; se repite mientras el cuadro aún no atiende el teclado.
    // Devuelve si terminó.
    static bool Contestar_Cuadro(QProcess &proceso)
    {
        for (int intento = 0; intento < 15; ++intento) {
            QProcess xdotool;
            xdotool.start(QStringLiteral("xdotool"),
                          {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                           QStringLiteral("--name"), QStringLiteral("^ORVALIS_PC$"),
                           QStringLiteral("windowfocus"), QStringLiteral("--sync"), QStringLiteral("key"),
                           QStringLiteral("Return")});
            xdotool.waitForFinished(10000);
            if (proceso.waitForFinished(2000))
                return true;
        }
        return false;
    }

    // Espera hasta `espera` ms a que `condicion` se cumpla, mirando cada 50 ms.
    static bool Esperar(const std::function<bool()> &condicion, int espera)
    {
        QElapsedTimer reloj;
        reloj.start();
        while (!condicion()) {
            if (reloj.elapsed() > espera)
                return false;
            QThread::msleep(50);
        }
        return true;
    }

    const QString direccion;
    QTemporaryDir carpeta;
    QProcess programa;
    QProcess servidores;
};

inline QStringList tipo_impresora_prueba::Esperar_Trabajos(int espera) const
{
    tipo_programa_prueba::Esperar([this] { return !Trabajos().isEmpty(); }, espera);
    return Trabajos();
}
