#pragma once
// Límite a las esperas de un servidor de base de datos. Una llamada al cliente de Firebird
// espera la respuesta del servidor sin límite: con el servidor detenido (o colgado) el hilo
// que llama se queda parado para siempre, y con él la ventana y la tecla de alerta. El
// vigilante es un hilo que, mientras una llamada está en curso, mira el reloj; si la llamada
// pasa del límite, corta la conexión por el lado del cliente y la llamada vuelve con un error
// de red. La conexión queda perdida; quien la usa la vuelve a abrir cuando el servidor conteste.

#include <ibase.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

class tipo_vigilante_bd {
public:
    explicit tipo_vigilante_bd(std::chrono::milliseconds limite);
    ~tipo_vigilante_bd();
    tipo_vigilante_bd(const tipo_vigilante_bd &) = delete;
    tipo_vigilante_bd &operator=(const tipo_vigilante_bd &) = delete;

    // Empieza una espera de la conexión `base`; las anidadas cuentan como la exterior.
    void Empezar(isc_db_handle base);
    // Acaba la espera. true si el vigilante cortó la conexión durante ella.
    bool Acabar();

private:
    void Vigilar();

    const std::chrono::milliseconds limite;
    std::mutex cerrojo;
    std::condition_variable aviso;
    int profundidad = 0;
    bool cortada = false;
    bool fin = false;
    isc_db_handle asa = 0;
    std::chrono::steady_clock::time_point vence;
    std::thread hilo;
};
