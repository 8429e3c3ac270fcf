#pragma once
// Fin de sesión: al cerrar la sesión o apagar, el sistema manda SIGTERM; una terminal manda
// SIGINT (Ctrl+C) o SIGHUP (al cerrarse). El programa debe cerrar entonces como cuando se
// cierra la consola, desde el hilo principal.
//
// La biblioteca cliente de Firebird instala sus propios manejadores de SIGTERM y SIGINT, que
// paran su motor y dejan el proceso en marcha. Por eso estas señales se bloquean en todos
// los hilos (Bloquear_Senales_Fin_Sesion, lo primero de main, antes de crear ningún hilo, de
// modo que todos heredan la máscara) y se recogen por un descriptor signalfd que vigila el
// bucle de mensajes: ningún manejador llega a ejecutarse.

#include <QObject>

class QSocketNotifier;

// Bloquea SIGTERM, SIGINT y SIGHUP en el hilo que llama (y en los que cree después).
void Bloquear_Senales_Fin_Sesion();

// Avisa en el hilo donde vive, por Fin_Sesion, de cada señal de fin de sesión recibida.
// Debe crearse después de Bloquear_Senales_Fin_Sesion.
class tipo_aviso_fin_sesion : public QObject {
    Q_OBJECT
public:
    explicit tipo_aviso_fin_sesion(QObject *padre = nullptr);
    ~tipo_aviso_fin_sesion() override;

    bool Activo() const { return descriptor >= 0; }

signals:
    void Fin_Sesion(int senal);

private:
    void Leer_Senales();

    int descriptor = -1;
    QSocketNotifier *notificador = nullptr;
};
