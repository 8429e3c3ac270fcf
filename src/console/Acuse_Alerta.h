#pragma once
// El acuse discreto de la última alerta real: cuando el primer móvil la recibe, el icono de la
// bandeja y el logotipo de la consola llevan una marca pequeña y la sugerencia lo dice, sin
// sonido, sin globo y sin traer ninguna ventana delante (quien está en el mostrador no debe
// delatarse). Dura 30 minutos, o hasta que se abre la consola. Si todos los móviles tienen ya
// su estado final y ninguno la recibió, la sugerencia lo dice y el estado de la alarma lleva un
// aviso hasta la siguiente alerta o hasta que se abre la consola.

#include <QDateTime>
#include <QString>

// Lo que se sabe de la última alerta real desde el arranque.
struct tipo_ultima_alerta {
    bool hay = false;        // ha salido una desde el arranque
    QDateTime momento;       // hora local de la pulsación
    int moviles = 0;         // a los que se envió
    int finales = 0;         // con su estado de entrega final
    int avisados = 0;        // avisados, a tiempo o tarde
    QDateTime primer_aviso;  // hora local en que se supo del primer móvil avisado
    QDateTime todos_finales; // hora local en que el último móvil llegó a su estado final
    bool operator==(const tipo_ultima_alerta &) const = default;
};

struct tipo_entradas_acuse {
    tipo_ultima_alerta alerta;
    bool mostrar_recibida = true; // el ajuste «Mostrar discretamente cuando un móvil recibe la alerta»
    QDateTime consola_abierta;    // la última vez que se abrió la consola (inválida: nunca)
    QDateTime ahora;
};

enum class tipo_acuse {
    Ninguno,
    Recibida,   // la marca discreta
    Sin_Avisar, // ningún móvil la recibió: aviso en el estado de la alarma
};

struct tipo_estado_acuse {
    tipo_acuse acuse = tipo_acuse::Ninguno;
    QString sugerencia; // la línea de la sugerencia del icono; vacía sin acuse
    bool operator==(const tipo_estado_acuse &) const = default;
};

inline constexpr qint64 _DURACION_ACUSE = 30 * 60; // segundos

tipo_estado_acuse Evaluar_Acuse(const tipo_entradas_acuse &entradas);

// Una línea para `orvalis --estado`: cuándo salió la última alerta real y cuántos móviles la
// recibieron.
QString Texto_Ultima_Alerta(const tipo_ultima_alerta &alerta);
