#pragma once
// Mensajes para la aplicación: lo que en Windows llega a la cola de mensajes de una ventana
// (tecla global pulsada, petición de otra copia del programa) llega aquí como un evento
// publicado en el objeto aplicación. El filtro de mensajes de la aplicación es un filtro de
// eventos instalado en él (QCoreApplication::installEventFilter): ve cada mensaje antes de
// que se despache y puede darlo por tratado.

#include <QEvent>
#include <QString>

#include <functional>

// Una tecla global registrada se ha pulsado: wParam es su número, lParam lleva en la
// palabra baja los modificadores (1 Alt, 2 Ctrl, 4 Shift) y en la alta la tecla virtual.
inline constexpr unsigned _WM_HOTKEY = 0x0312;
// Primer número de los mensajes propios de la aplicación.
inline constexpr unsigned _WM_APP = 0x8000;

// La respuesta a un mensaje que llegó de otra copia del programa: un código y una línea de
// texto para quien lo envió.
using tipo_responder_mensaje = std::function<void(int codigo, const QString &texto)>;

class tipo_mensaje_aplicacion : public QEvent {
public:
    tipo_mensaje_aplicacion(unsigned id_mensaje, quint64 wParam, qint64 lParam,
                            tipo_responder_mensaje responder = {});

    // El tipo de evento de todos los mensajes.
    static QEvent::Type Tipo();

    // Contesta a quien envió el mensaje; los que no llegan de otra copia no tienen a quién.
    void Responder(int codigo, const QString &texto) const
    {
        if (responder)
            responder(codigo, texto);
    }

    unsigned id_mensaje;
    quint64 wParam;
    qint64 lParam;

private:
    tipo_responder_mensaje responder;
};

// Deja el mensaje en la cola de la aplicación sin esperar (sin aplicación, no hace nada).
void Publicar_Mensaje_Aplicacion(unsigned id_mensaje, quint64 wParam, qint64 lParam,
                                 tipo_responder_mensaje responder = {});
