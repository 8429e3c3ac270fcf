#pragma once
// El estado de la alarma: "armada" cuando una pulsación de la tecla de alerta llega a los
// móviles de la lista; si no, "no armada" con los motivos en textos cortos. Entre los dos,
// "armada con avisos": la alerta llega, pero algo que la rodea falla (el cajón, por ejemplo).
// Es una función de datos sencillos que la consola reúne cada vez que algo cambia (y como
// mucho cada minuto).

#include <QList>
#include <QString>

#include <array>

// La tecla de alerta frente al sistema.
enum class tipo_tecla_estado {
    Capturada,             // X11: el programa tiene la tecla
    No_Capturada,          // X11: otro programa la tiene, o no hay tecla válida
    Wayland,               // la tecla es un atajo del escritorio, y un atajo de GNOME lanza la alerta
    Wayland_Sin_Atajo,     // Wayland en GNOME, y ningún atajo del escritorio lanza la alerta
    Wayland_Sin_Comprobar, // Wayland en otro escritorio: sus atajos no se pueden leer
};

// La red según el sistema operativo.
enum class tipo_red_estado { Conectada, Desconectada, Desconocida };

// Una dirección del servidor de alertas según la última conversación que la ha probado.
enum class tipo_direccion_estado {
    Sin_Comprobar, // ninguna conversación la ha probado aún
    Responde,      // dio una respuesta válida
    No_Responde,   // falló: no conecta, calla, corta o contesta algo que no es una respuesta
};

// Las dos direcciones del servidor de alertas (la 1 es [0]).
struct tipo_servidores_estado {
    std::array<QString, 2> nombres;
    std::array<tipo_direccion_estado, 2> direcciones{};
    bool fecha_rechazada = false; // la última alerta volvió rechazada por su fecha (3205)
    bool operator==(const tipo_servidores_estado &) const = default;
};

struct tipo_entradas_estado_alarma {
    bool datos_completos = true;            // registro y datos del cliente
    bool pantalla_de_datos_visible = false; // la de configuración, también mientras prueba la tecla
    tipo_tecla_estado tecla = tipo_tecla_estado::Capturada;
    int moviles_que_reciben = 0;    // filas que superan su comprobación con "Enviamos alerta" en SI
    int moviles_danados = 0;        // filas que no superan su comprobación
    bool base_datos_escribe = true; // la última escritura se aceptó
    tipo_red_estado red = tipo_red_estado::Desconocida;
    bool hay_impresora = false;   // hay una impresora del cajón configurada
    bool impresora_lista = false; // CUPS la tiene y acepta trabajos
    // La fecha de la copia de seguridad con que se restauró al arrancar una base dañada, mientras
    // el usuario no ha visto el mensaje que lo dice; vacía si no hubo restauración.
    QString copia_restaurada;
    // Ningún móvil recibió la última alerta real (todos con su estado final), y la consola no
    // se ha abierto desde entonces.
    bool ultima_alerta_sin_avisar = false;
    tipo_servidores_estado servidores;
    int moviles_pendientes_de_aceptar = 0; // su dueño aún no ha dicho si acepta (0)
};

// Un motivo de "no armada", o un aviso que la deja armada: qué pasa y qué hacer.
struct tipo_motivo_estado {
    QString texto;
    QString remedio;
    bool aviso = false; // no impide que la alerta llegue a los móviles
    bool operator==(const tipo_motivo_estado &) const = default;
};

struct tipo_estado_alarma {
    bool armada = false;               // ningún motivo que no sea un aviso
    QList<tipo_motivo_estado> motivos; // primero los que la desarman, después los avisos
    bool operator==(const tipo_estado_alarma &) const = default;
    bool Con_Avisos() const { return armada && !motivos.isEmpty(); }
};

tipo_estado_alarma Evaluar_Estado_Alarma(const tipo_entradas_estado_alarma &entradas);

// Los motivos de `ahora` que no estaban en `antes` y que merecen una notificación: el de la
// pantalla de datos abierta no, porque quien la abrió la tiene delante; el de la última alerta
// que ningún móvil recibió tampoco: un globo en la pantalla del mostrador delataría a quien la
// pulsó (lo dicen la sugerencia del icono y el aviso de la consola).
QList<tipo_motivo_estado> Motivos_Nuevos(const tipo_estado_alarma *antes, const tipo_estado_alarma &ahora);

// "armada", "armada con avisos" o "no armada".
QString Nombre_Estado_Alarma(const tipo_estado_alarma &estado);
// El estado y sus motivos en varias líneas (los avisos con "aviso: " delante): la sugerencia
// del icono de la bandeja y la respuesta de `orvalis --estado`.
QString Texto_Estado_Alarma(const tipo_estado_alarma &estado);
