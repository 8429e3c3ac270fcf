#pragma once
// Un trabajador que no habla con nadie. Recorre una vez, en un hilo propio y sin salir del
// equipo, lo que la primera conversación con el servidor pagaría por ser la primera del
// proceso: arrancar un trabajador con su bucle de eventos y su temporizador, construir y cifrar
// una trama de alerta (que se tira) y abrir una conexión directa. La conexión va a un puerto que
// él mismo escucha en el bucle local, nunca a una dirección del servicio, y no lleva nada.

#include "Hilo_Servidor.h"

class tipo_hilo_calentamiento final : public tipo_hilo_servidor {
    Q_OBJECT
public:
    explicit tipo_hilo_calentamiento(QObject *padre = nullptr);
    ~tipo_hilo_calentamiento() override;

    // Tras acabar: si la conexión al puerto propio se ha hecho.
    bool Conectado() const { return conectado; }

protected:
    void Execute() override;

private:
    bool conectado = false;
};
