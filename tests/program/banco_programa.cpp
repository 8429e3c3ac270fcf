// Banco de medida del programa instalado (compilación sin sanitizers), bajo un servidor X:
// - arranque hasta la primera ventana mostrada, frente a una ventana vacía de Qt Widgets y
//   frente al suelo: la misma ventana vacía que antes de mostrarse abre la base de la
//   instalación con el motor embebido, con QtSql y el firebird.conf de la instalación (lo que
//   la base misma cuesta al arrancar);
// - coste en reposo, con la consola a la vista y con ella en la bandeja (o minimizada si la
//   sesión no tiene bandeja): tiempo de CPU, memoria residente y despertares por segundo
//   (cambios de contexto de todos los hilos, por nombre de hilo, y los eventos de
//   temporizador del hilo principal, por temporizador) durante `--reposo` segundos, frente a
//   la ventana vacía con un temporizador de 10 segundos.
// Uso: banco_programa [--repeticiones N] [--reposo SEGUNDOS]; con --reposo 0 no se mide el
// reposo.
#include "Programa_en_Prueba.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace {

const QString _DIRECCION = QStringLiteral("127.0.0.163");

// Un móvil que acepta las alertas: la consola se ve con su lista, no con la guía.
const QByteArray _ESCENARIO = R"({
  "cliente": {"numero_nacional": "700123456", "numero_completo": "+34700123456", "id_cliente": 42},
  "alertas": {"moviles": {"600111222": {"acepta": 1}}}
})";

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
    // Uno que ya ha terminado no tiene número: kill(0) mataría a todo el grupo, el servidor X
    // de la medida incluido.
    if (proceso.processId() <= 0) {
        std::fprintf(stderr, "%s ya había terminado (salida %d)\n", qPrintable(proceso.program()),
                     proceso.exitCode());
        return;
    }
    ::kill(pid_t(proceso.processId()), SIGTERM);
    if (!proceso.waitForFinished(10000)) {
        proceso.kill();
        proceso.waitForFinished();
    }
}

// Lo que la ventana vacía necesita para abrir la base como el programa: el firebird.conf de la
// instalación, la carpeta de bloqueos del motor en la carpeta de ejecución y el usuario de la
// instalación (en la variable del cliente de Firebird). Como al programa, al motor embebido no
// se le da la contraseña: no autentica.
QProcessEnvironment Entorno_Suelo(const tipo_programa_prueba &prueba, const tipo_ajustes_instalacion &ajustes)
{
    QProcessEnvironment entorno = prueba.Entorno();
    entorno.insert(QStringLiteral("FIREBIRD"), prueba.Instalacion());
    entorno.insert(QStringLiteral("FIREBIRD_LOCK"),
                   entorno.value(QStringLiteral("XDG_RUNTIME_DIR")) + QStringLiteral("/firebird"));
    entorno.insert(QStringLiteral("ISC_USER"), ajustes.usuario_base_datos);
    entorno.remove(QStringLiteral("ISC_PASSWORD"));
    return entorno;
}

double Mediana(std::vector<double> valores)
{
    std::sort(valores.begin(), valores.end());
    return valores.empty() ? 0 : valores[valores.size() / 2];
}

QByteArray Leer(const QString &ruta)
{
    QFile fichero(ruta);
    return fichero.open(QIODevice::ReadOnly) ? fichero.readAll() : QByteArray();
}

// Milisegundos de CPU (utime + stime) de un /proc/.../stat.
double Cpu_ms(const QByteArray &stat)
{
    // Campos 14 y 15 de /proc/PID/stat, contados desde el estado (campo 3).
    const QList<QByteArray> campos = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    return double(campos.value(11).toLongLong() + campos.value(12).toLongLong()) * 1000.0 /
           double(sysconf(_SC_CLK_TCK));
}

long Campo_Status(const QByteArray &status, const QByteArray &nombre)
{
    for (const QByteArray &linea : status.split('\n'))
        if (linea.startsWith(nombre))
            return linea.mid(nombre.size()).trimmed().split(' ').value(0).toLong();
    return 0;
}

struct tipo_hilo {
    QByteArray nombre;
    long cambios = 0; // cambios de contexto voluntarios + involuntarios
    double cpu_ms = 0;
};

struct tipo_consumo {
    double cpu_ms = 0;
    long rss_kib = 0;
    QMap<QByteArray, tipo_hilo> hilos; // por identificador de hilo
};

tipo_consumo Consumo(qint64 pid)
{
    tipo_consumo consumo;
    const QString proceso = QStringLiteral("/proc/%1").arg(pid);
    consumo.cpu_ms = Cpu_ms(Leer(proceso + QStringLiteral("/stat")));
    consumo.rss_kib = Campo_Status(Leer(proceso + QStringLiteral("/status")), "VmRSS:");
    const QString tareas = proceso + QStringLiteral("/task/");
    for (const QString &tid : QDir(tareas).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QByteArray status = Leer(tareas + tid + QStringLiteral("/status"));
        tipo_hilo hilo;
        hilo.nombre = Leer(tareas + tid + QStringLiteral("/comm")).trimmed();
        hilo.cambios = Campo_Status(status, "voluntary_ctxt_switches:") +
                       Campo_Status(status, "nonvoluntary_ctxt_switches:");
        // En nanosegundos (el primer campo de schedstat): en reposo los tics de 10 ms de stat
        // no distinguen nada.
        hilo.cpu_ms = Leer(tareas + tid + QStringLiteral("/schedstat")).split(' ').value(0).toDouble() / 1e6;
        consumo.hilos.insert(tid.toLatin1(), hilo);
    }
    return consumo;
}

// Despertares y CPU de cada hilo entre dos lecturas, con su nombre (los hilos del motor de la
// base de datos llevan el del programa). Un hilo nacido entre ellas cuenta entero; uno que ha
// terminado ya no se puede leer (se dice cuántos).
void Escribir_Despertares(const char *quien, const tipo_consumo &antes, const tipo_consumo &despues,
                          int segundos)
{
    long total = 0;
    double cpu_total = 0;
    int terminados = 0;
    for (auto i = despues.hilos.cbegin(); i != despues.hilos.cend(); ++i) {
        total += i.value().cambios - antes.hilos.value(i.key()).cambios;
        cpu_total += i.value().cpu_ms - antes.hilos.value(i.key()).cpu_ms;
    }
    for (auto i = antes.hilos.cbegin(); i != antes.hilos.cend(); ++i)
        terminados += despues.hilos.contains(i.key()) ? 0 : 1;
    std::printf("  %s: %.3f despertares/s y CPU %.2f ms en %lld hilos%s\n", quien, double(total) / segundos,
                cpu_total, static_cast<long long>(despues.hilos.size()),
                terminados > 0 ? " (algún hilo terminó: lo suyo no se cuenta)" : "");
    for (auto i = despues.hilos.cbegin(); i != despues.hilos.cend(); ++i) {
        const tipo_hilo previo = antes.hilos.value(i.key());
        const long cambios = i.value().cambios - previo.cambios;
        const double cpu_ms = i.value().cpu_ms - previo.cpu_ms;
        if (cambios > 0 || cpu_ms >= 0.01)
            std::printf("    %-8s %-16s %.3f/s  CPU %.2f ms\n", i.key().constData(),
                        i.value().nombre.constData(), double(cambios) / segundos, cpu_ms);
    }
}

// Eventos de temporizador del hilo principal entre `desde` y `hasta` (ms desde 1970), por
// temporizador, de la traza que escribe el programa.
void Escribir_Temporizadores(const QString &traza, qint64 desde, qint64 hasta, int segundos)
{
    QMap<QByteArray, long> cuentas;
    long total = 0;
    for (const QByteArray &linea : Leer(traza).split('\n')) {
        const qsizetype espacio = linea.indexOf(' ');
        const qint64 momento = linea.left(espacio).toLongLong();
        if (espacio < 0 || momento < desde || momento > hasta)
            continue;
        ++cuentas[linea.mid(espacio + 1)];
        ++total;
    }
    std::printf("  temporizadores del programa: %.3f eventos/s\n", double(total) / segundos);
    for (auto i = cuentas.cbegin(); i != cuentas.cend(); ++i)
        std::printf("    %-48s %ld (%.3f/s)\n", i.key().constData(), i.value(), double(i.value()) / segundos);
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
    if (!prueba.Instalar() || !prueba.Registrar_con_Movil() || !prueba.Arrancar_Servidores(_ESCENARIO)) {
        std::fprintf(stderr, "no se pudo preparar la instalación\n");
        return 1;
    }

    const tipo_ajustes_instalacion ajustes = Leer_Ajustes_Instalacion(prueba.Instalacion());
    const QProcessEnvironment entorno_suelo = Entorno_Suelo(prueba, ajustes);
    std::vector<double> programa, vacia, suelo;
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

        QProcess con_base;
        con_base.setProcessEnvironment(entorno_suelo);
        reloj.restart();
        con_base.start(QStringLiteral(ORVALIS_VENTANA_VACIA),
                       {QStringLiteral("--con-base"), ajustes.ubicacion_base_datos().fichero});
        suelo.push_back(Hasta_Aviso(con_base, "mostrada", reloj));
        if (suelo.back() < 0) {
            std::fprintf(stderr, "la ventana vacía no ha abierto la base: %s\n",
                         con_base.readAllStandardError().constData());
            return 1;
        }
        Terminar(con_base);
    }
    const double m_programa = Mediana(programa), m_vacia = Mediana(vacia), m_suelo = Mediana(suelo);
    if (repeticiones > 0)
        std::printf("Arranque hasta la primera ventana (mediana de %d): programa %.1f ms, ventana vacía %.1f "
                    "ms, suelo (ventana vacía con la base) %.1f ms; programa/vacía %.2f, programa/suelo "
                    "%.2f, suelo/vacía %.2f\n",
                    repeticiones, m_programa, m_vacia, m_suelo, m_programa / m_vacia, m_programa / m_suelo,
                    m_suelo / m_vacia);
    std::fflush(stdout);
    if (reposo <= 0)
        return 0;

    // En reposo, con la consola a la vista y con ella en la bandeja (arranca como tras una
    // actualización).
    QTemporaryDir carpeta_trazas;
    // El suelo en reposo abre una copia de la base: el motor embebido no deja que dos procesos
    // abran el mismo fichero.
    const QString copia_base = carpeta_trazas.filePath(QStringLiteral("SUELO.FDB"));
    if (!QFile::copy(ajustes.ubicacion_base_datos().fichero, copia_base))
        return 1;
    for (const bool en_bandeja : {false, true}) {
        const QString traza =
            carpeta_trazas.filePath(en_bandeja ? QStringLiteral("bandeja") : QStringLiteral("vista"));
        QProcessEnvironment entorno = prueba.Entorno();
        entorno.insert(QStringLiteral("ORVALIS_TRAZA_TEMPORIZADORES"), traza);
        if (en_bandeja)
            entorno.insert(QStringLiteral("ORVALIS_PRIMERA_VENTANA_OCULTA"), QStringLiteral("1"));
        prueba.programa.setProcessEnvironment(entorno);
        prueba.programa.setProcessChannelMode(QProcess::ForwardedChannels);
        prueba.programa.start(prueba.Programa(), {});
        QProcess ventana;
        ventana.setProcessChannelMode(QProcess::ForwardedChannels);
        ventana.start(QStringLiteral(ORVALIS_VENTANA_VACIA),
                      en_bandeja ? QStringList{QStringLiteral("--oculta")} : QStringList{});
        QProcess suelo;
        suelo.setProcessEnvironment(entorno_suelo);
        suelo.setProcessChannelMode(QProcess::ForwardedChannels);
        QStringList argumentos_suelo{QStringLiteral("--con-base"), copia_base};
        if (en_bandeja)
            argumentos_suelo << QStringLiteral("--oculta");
        suelo.start(QStringLiteral(ORVALIS_VENTANA_VACIA), argumentos_suelo);
        if (!prueba.programa.waitForStarted() || !ventana.waitForStarted() || !suelo.waitForStarted())
            return 1;
        // Lo que cuesta arrancar (y la primera pregunta por la aceptación) no cuenta: se mide
        // desde que los dos están en reposo.
        ::sleep(15);
        const qint64 desde = QDateTime::currentMSecsSinceEpoch();
        const tipo_consumo programa_antes = Consumo(prueba.programa.processId());
        const tipo_consumo vacia_antes = Consumo(ventana.processId());
        const tipo_consumo suelo_antes = Consumo(suelo.processId());
        ::sleep(unsigned(reposo));
        const tipo_consumo programa_despues = Consumo(prueba.programa.processId());
        const tipo_consumo vacia_despues = Consumo(ventana.processId());
        const tipo_consumo suelo_despues = Consumo(suelo.processId());
        const qint64 hasta = QDateTime::currentMSecsSinceEpoch();
        const double cpu_programa = programa_despues.cpu_ms - programa_antes.cpu_ms;
        const double cpu_vacia = vacia_despues.cpu_ms - vacia_antes.cpu_ms;
        std::printf("En reposo %d s con la consola %s: CPU programa %.0f ms, ventana vacía %.0f ms (razón "
                    "%.2f); memoria residente programa %ld KiB, ventana vacía %ld KiB (razón %.2f)\n",
                    reposo, en_bandeja ? "en la bandeja" : "a la vista", cpu_programa, cpu_vacia,
                    cpu_vacia > 0 ? cpu_programa / cpu_vacia : 0.0, programa_despues.rss_kib,
                    vacia_despues.rss_kib,
                    double(programa_despues.rss_kib) / double(std::max(1L, vacia_despues.rss_kib)));
        std::printf(
            "  suelo (ventana vacía con la base): CPU %.0f ms, memoria residente %ld KiB; programa/suelo "
            "%.2f, suelo/vacía %.2f\n",
            suelo_despues.cpu_ms - suelo_antes.cpu_ms, suelo_despues.rss_kib,
            double(programa_despues.rss_kib) / double(std::max(1L, suelo_despues.rss_kib)),
            double(suelo_despues.rss_kib) / double(std::max(1L, vacia_despues.rss_kib)));
        Escribir_Despertares("programa", programa_antes, programa_despues, reposo);
        Escribir_Temporizadores(traza, desde, hasta, reposo);
        Escribir_Despertares("ventana vacía", vacia_antes, vacia_despues, reposo);
        std::fflush(stdout);
        Terminar(prueba.programa);
        Terminar(ventana);
        Terminar(suelo);
    }
    return 0;
}
