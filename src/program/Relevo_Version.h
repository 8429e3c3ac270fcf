#pragma once
// El paso a una versión nueva tras una actualización. La copia anterior suelta la base y el
// cerrojo, arranca la nueva (sin mostrarse) y solo termina cuando la nueva está de verdad en
// marcha: su canal de copia única contesta a una pregunta, dentro de un plazo. Si la nueva
// termina antes o no contesta a tiempo, se mata, el programa anterior vuelve a su sitio, su
// versión queda anotada como fallida (no se instala otra vez hasta que llegue una mayor) y se
// dice en una línea crítica del registro y en una notificación. Fuera del servicio de systemd, la
// copia anterior arranca entonces el programa anterior; como servicio, termina con un código
// de fallo para que el reinicio del servicio lo ejecute. La nueva toma el servicio (MAINPID=,
// READY=1) antes de contestar, así que la anterior puede terminar con 0 sin que systemd pare
// el servicio.

#include <QString>

#include <cstdint>
#include <functional>

// Lo que se espera a que la versión nueva conteste.
inline constexpr std::int64_t _PLAZO_VERSION_NUEVA = 30000; // ms

// Código de salida de la copia anterior, como servicio, cuando la nueva no ha arrancado: no
// está en RestartPreventExitStatus=, así que systemd vuelve a arrancar el programa anterior.
inline constexpr int _SALIDA_VERSION_NUEVA_FALLIDA = 12;

enum class tipo_fin_espera_version {
    Contesta,      // la versión nueva está en marcha
    Terminada,     // su proceso terminó sin llegar a contestar
    Sin_Respuesta, // se pasó el plazo
    Fin_Sesion,    // la sesión termina: no se espera más ni se vuelve atrás
};

// Lo que la espera mira, y su reloj.
struct tipo_vigilancia_version {
    std::function<bool()> Contesta;      // el canal de la copia nueva contesta
    std::function<bool()> En_Marcha;     // su proceso sigue en marcha
    std::function<bool()> Fin_Sesion;    // ha llegado el fin de la sesión
    std::function<std::int64_t()> Ahora; // ms, de un reloj que no retrocede
    std::function<void(int)> Dormir;     // ms
};

// Mira cada `pausa` ms, hasta `plazo` ms, si la copia nueva contesta o ha terminado.
tipo_fin_espera_version Esperar_Version_Nueva(const tipo_vigilancia_version &vigilancia, std::int64_t plazo,
                                              int pausa = 200);

// Da paso a la versión ya instalada en `ruta_programa` (la anterior quedó en `ruta_apartada`);
// la copia que llama ya ha soltado la base, su canal y su cerrojo. Devuelve el código con el que
// debe terminar esta copia. El plazo es _PLAZO_VERSION_NUEVA; las pruebas lo acortan con
// ORVALIS_PLAZO_VERSION_NUEVA_MS.
int Relevar_Version_Nueva(const QString &ruta_programa, const QString &ruta_apartada);
