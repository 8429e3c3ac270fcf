#pragma once
// Fin de sesión: al cerrar la sesión o apagar, el sistema manda SIGTERM; una terminal manda
// SIGINT (Ctrl+C) o SIGHUP (al cerrarse). El programa debe cerrar entonces como cuando se
// cierra la consola, desde el hilo principal, y terminar en pocos segundos en cualquier
// momento: también con un cuadro de error del arranque a la vista o ya fuera del bucle de
// mensajes.
//
// La biblioteca cliente de Firebird instala sus propios manejadores de SIGTERM y SIGINT, que
// paran su motor y dejan el proceso en marcha. Por eso estas señales se bloquean en todos
// los hilos (Bloquear_Senales_Fin_Sesion, lo primero de main, antes de crear ningún hilo, de
// modo que todos heredan la máscara) y las recoge un hilo de vigilancia que las espera:
// ningún manejador llega a ejecutarse.

#include <QObject>

// Lo que el proceso sigue vivo, como mucho, desde la primera señal de fin de sesión.
inline constexpr int _PLAZO_FIN_SESION_MS = 4000;

// Bloquea SIGTERM, SIGINT y SIGHUP en el hilo que llama (y en los que cree después).
void Bloquear_Senales_Fin_Sesion();

// Empieza a vigilar las señales de fin de sesión (las que llegaron antes siguen pendientes y se
// atienden en el acto); una vez por proceso, después de Bloquear_Senales_Fin_Sesion. Cada señal
// llega a los tipo_aviso_fin_sesion que existan. Si el proceso no ha terminado `plazo_ms`
// después de la primera, termina con código 0.
void Vigilar_Senales_Fin_Sesion(int plazo_ms = _PLAZO_FIN_SESION_MS);

// Ha llegado ya alguna señal de fin de sesión.
bool Fin_Sesion_Pedida();

// Avisa en el hilo donde vive, por Fin_Sesion, de cada señal de fin de sesión recibida; también
// de la que llegó antes de crearlo.
class tipo_aviso_fin_sesion : public QObject {
    Q_OBJECT
public:
    explicit tipo_aviso_fin_sesion(QObject *padre = nullptr);
    ~tipo_aviso_fin_sesion() override;

signals:
    void Fin_Sesion(int senal);
};
