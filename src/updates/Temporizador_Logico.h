#pragma once
// Lo que la lógica de una ventana dice de uno de sus temporizadores: si corre y con qué
// intervalo. La ventana tiene el QTimer y lo pone así después de cada manejador.

#include <QTimer>

struct tipo_temporizador {
    bool activo = false;
    int intervalo = 0;      // ms
    unsigned arranques = 0; // cada Iniciar vuelve a contar el intervalo desde cero

    void Iniciar(int milisegundos)
    {
        intervalo = milisegundos;
        activo = true;
        ++arranques;
    }
    // Como cambiar el intervalo de un temporizador en marcha: solo vuelve a contar si cambia.
    void Fijar_Intervalo(int milisegundos)
    {
        if (milisegundos != intervalo && activo)
            ++arranques;
        intervalo = milisegundos;
    }
    void Parar() { activo = false; }
};

// Pone `temporizador` como dice `estado`; `arranques_aplicados` recuerda el último arranque
// que ya se le ha aplicado.
inline void Aplicar_Temporizador(QTimer &temporizador, const tipo_temporizador &estado,
                                 unsigned &arranques_aplicados)
{
    if (!estado.activo) {
        temporizador.stop();
        temporizador.setInterval(estado.intervalo);
    } else if (!temporizador.isActive() || arranques_aplicados != estado.arranques ||
               temporizador.interval() != estado.intervalo) {
        temporizador.start(estado.intervalo);
    }
    arranques_aplicados = estado.arranques;
}
