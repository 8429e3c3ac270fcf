// Referencia de los bancos del programa: una ventana de Qt Widgets vacía con un temporizador
// de 10 segundos. Escribe "mostrada" en la salida de errores en cuanto su ventana se ve.
// Con `--con-base FICHERO` abre antes, con QtSql, esa base del motor embebido (como el
// programa: juego de caracteres UTF8, el usuario sin contraseña, de ISC_USER, y el
// firebird.conf, de FIREBIRD): el suelo de lo que cuesta arrancar con la base. Entonces
// SIGTERM la cierra como al programa, soltando la base: el motor no deja bloqueos a medias.
#include <QApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTimer>
#include <QWidget>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <pthread.h>
#include <thread>

int main(int argc, char **argv)
{
    const char *fichero_base = nullptr;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--con-base") == 0)
            fichero_base = argv[i + 1];
    // Antes de que exista ningún hilo, para que todos hereden la máscara.
    sigset_t terminar;
    sigemptyset(&terminar);
    sigaddset(&terminar, SIGTERM);
    if (fichero_base != nullptr)
        pthread_sigmask(SIG_BLOCK, &terminar, nullptr);
    QApplication aplicacion(argc, argv);
    QSqlDatabase base;
    if (fichero_base != nullptr) {
        std::thread([terminar] {
            int senal = 0;
            sigwait(&terminar, &senal);
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        }).detach();
        base = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"));
        base.setDatabaseName(QFile::decodeName(fichero_base));
        base.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
        if (!base.open()) {
            std::fprintf(stderr, "no se puede abrir la base: %s\n", qPrintable(base.lastError().text()));
            return 1;
        }
    }
    QWidget ventana;
    ventana.resize(900, 714);
    QTimer temporizador;
    temporizador.start(10000);
    QObject::connect(&temporizador, &QTimer::timeout, &ventana, [&ventana] { ventana.update(); });
    if (!QCoreApplication::arguments().contains(QStringLiteral("--oculta")))
        ventana.show();
    QTimer::singleShot(0, &ventana, [] { std::fputs("mostrada\n", stderr); });
    const int salida = QApplication::exec();
    base.close();
    return salida;
}
