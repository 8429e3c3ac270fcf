// Banco de medida del programa instalado (compilación sin sanitizers), bajo un servidor X:
// - arranque hasta la primera ventana mostrada, frente a una ventana vacía de Qt Widgets;
// - coste en reposo con la consola minimizada: tiempo de CPU y memoria residente tras
//   `--reposo` segundos, frente a la ventana vacía con un temporizador de 10 segundos.
// Uso: banco_programa [--repeticiones N] [--reposo SEGUNDOS]
#include "Programa_en_Prueba.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace {

const QString _DIRECCION = QStringLiteral("127.0.0.163");

// Milisegundos desde el arranque de `proceso` hasta que su salida de errores dice `aviso`.
double Hasta_Aviso(QProcess &proceso, const QByteArray &aviso, const QElapsedTimer &reloj)
{
    proceso.setReadChannel(QProcess::StandardError);
    QByteArray leido;
    while (!leido.contains(aviso)) {
        if (!proceso.waitForReadyRead(30000))
            return -1;
        leido += proceso.readAllStandardError();
    }
    return double(reloj.nsecsElapsed()) / 1e6;
}

void Terminar(QProcess &proceso)
{
    ::kill(pid_t(proceso.processId()), SIGTERM);
    if (!proceso.waitForFinished(10000)) {
        proceso.kill();
        proceso.waitForFinished();
    }
}

double Mediana(std::vector<double> valores)
{
    std::sort(valores.begin(), valores.end());
    return valores.empty() ? 0 : valores[valores.size() / 2];
}

struct tipo_consumo {
    double cpu_ms = 0;
    long rss_kib = 0;
};

tipo_consumo Consumo(qint64 pid)
{
    tipo_consumo consumo;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.open(QIODevice::ReadOnly)) {
        const QByteArray linea = stat.readAll();
        const QList<QByteArray> campos = linea.mid(linea.lastIndexOf(')') + 2).split(' ');
        // Campos 14 y 15 de /proc/PID/stat (utime, stime), contados desde el estado (campo 3).
        consumo.cpu_ms = double(campos.value(11).toLongLong() + campos.value(12).toLongLong()) * 1000.0 /
                         double(sysconf(_SC_CLK_TCK));
    }
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray &linea : status.readAll().split('\n'))
            if (linea.startsWith("VmRSS:"))
                consumo.rss_kib = linea.mid(6).trimmed().split(' ').value(0).toLong();
    return consumo;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication aplicacion(argc, argv);
    const QStringList argumentos = QCoreApplication::arguments();
    const auto opcion = [&argumentos](const char *nombre, int defecto) {
        const qsizetype i = argumentos.indexOf(QLatin1String(nombre));
        return i >= 0 && i + 1 < argumentos.size() ? argumentos[i + 1].toInt() : defecto;
    };
    const int repeticiones = opcion("--repeticiones", 15);
    const int reposo = opcion("--reposo", 600);

    tipo_programa_prueba prueba(_DIRECCION);
    if (!prueba.Instalar() || !prueba.Registrar_con_Datos() || !prueba.Arrancar_Servidores("{}")) {
        std::fprintf(stderr, "no se pudo preparar la instalación\n");
        return 1;
    }

    std::vector<double> programa, vacia;
    for (int i = 0; i < repeticiones; ++i) {
        QElapsedTimer reloj;
        reloj.start();
        prueba.Arrancar({}, QProcess::SeparateChannels);
        programa.push_back(Hasta_Aviso(prueba.programa, "Primera ventana mostrada", reloj));
        Terminar(prueba.programa);

        QProcess ventana;
        reloj.restart();
        ventana.start(QStringLiteral(ORVALIS_VENTANA_VACIA), {});
        vacia.push_back(Hasta_Aviso(ventana, "mostrada", reloj));
        Terminar(ventana);
    }
    const double m_programa = Mediana(programa), m_vacia = Mediana(vacia);
    std::printf("Arranque hasta la primera ventana (mediana de %d): programa %.1f ms, ventana vacía %.1f ms, "
                "razón %.2f\n",
                repeticiones, m_programa, m_vacia, m_programa / m_vacia);

    // En reposo: el programa arranca minimizado (como tras una actualización).
    QProcessEnvironment entorno = prueba.Entorno();
    entorno.insert(QStringLiteral("ORVALIS_PRIMERA_VENTANA_OCULTA"), QStringLiteral("1"));
    prueba.programa.setProcessEnvironment(entorno);
    prueba.programa.setProcessChannelMode(QProcess::ForwardedChannels);
    prueba.programa.start(prueba.Programa(), {});
    QProcess ventana;
    ventana.setProcessChannelMode(QProcess::ForwardedChannels);
    ventana.start(QStringLiteral(ORVALIS_VENTANA_VACIA), {QStringLiteral("--oculta")});
    if (!prueba.programa.waitForStarted() || !ventana.waitForStarted())
        return 1;
    // Lo que cuesta arrancar no cuenta: se mide desde que los dos están en reposo.
    ::sleep(10);
    const tipo_consumo programa_antes = Consumo(prueba.programa.processId());
    const tipo_consumo vacia_antes = Consumo(ventana.processId());
    ::sleep(unsigned(reposo));
    const tipo_consumo programa_despues = Consumo(prueba.programa.processId());
    const tipo_consumo vacia_despues = Consumo(ventana.processId());
    const double cpu_programa = programa_despues.cpu_ms - programa_antes.cpu_ms;
    const double cpu_vacia = vacia_despues.cpu_ms - vacia_antes.cpu_ms;
    std::printf("En reposo %d s: CPU programa %.0f ms, ventana vacía %.0f ms (razón %.2f); memoria residente "
                "programa %ld KiB, ventana vacía %ld KiB (razón %.2f)\n",
                reposo, cpu_programa, cpu_vacia, cpu_vacia > 0 ? cpu_programa / cpu_vacia : 0.0,
                programa_despues.rss_kib, vacia_despues.rss_kib,
                double(programa_despues.rss_kib) / double(std::max(1L, vacia_despues.rss_kib)));
    Terminar(prueba.programa);
    Terminar(ventana);
    return 0;
}
