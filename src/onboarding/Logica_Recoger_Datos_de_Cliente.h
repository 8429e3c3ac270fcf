#pragma once
// Decisiones de la pantalla de datos del cliente y ajustes, sin interfaz: las listas de
// sectores e impresoras, el texto de la tecla capturada, la prueba de la tecla y lo que se
// guarda al salir.

#include "Consultas_BD.h"
#include "Formulario_Configuracion.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Las teclas globales: registrar un atajo (texto) con un número y quitarlo; y si la sesión es
// Wayland, donde la tecla llega por `orvalis --alerta` y no por un registro.
struct tipo_acceso_teclas_globales {
    std::function<bool(const QString &texto, int numero)> interceptar;
    std::function<void(int numero)> desinterceptar;
    std::function<bool()> sesion_wayland;
};

// La lista de impresoras: "NO tengo impresora POS", las que lista CUPS y, si la guardada no está
// entre ellas, la guardada al final, como no disponible. `elegida`: la guardada (o la primera).
struct tipo_lista_impresoras {
    QStringList nombres;
    int elegida = 0;
    int no_disponible = -1;
};

// Lo que la pantalla tiene escrito al salir.
struct tipo_datos_pantalla_cliente {
    bool aplicar_contraseña = false;
    QString contraseña;
    QString confirmar_contraseña;
    QString documento_identificacion;
    QString nombre;
    QString direccion;
    QString ciudad;
    QString email;
    std::optional<QString> sector;    // el elemento elegido de la lista; nada si ninguno
    std::optional<QString> impresora; // ídem
    QString tecla;
    bool mostrar_acuse = true; // «Mostrar discretamente cuando un móvil recibe la alerta»
};

struct tipo_resultado_salir {
    bool cambiado = false;        // algún dato del cliente o la impresora ha cambiado
    bool todos_los_datos = false; // se puede pasar a la consola
};

class Logica_Recoger_Datos_de_Cliente {
public:
    using tipo_fuente_impresoras = std::function<QStringList()>;

    // Sin teclas, las del sistema; sin fuente, las impresoras de CUPS.
    explicit Logica_Recoger_Datos_de_Cliente(TF_Consultas_BD &bd, tipo_acceso_teclas_globales teclas = {},
                                             tipo_fuente_impresoras impresoras = {});

    // Se pregunta a CUPS cada vez: una impresora guardada que no lista no se pierde.
    tipo_lista_impresoras Impresoras() const;
    // Nombres de los sectores recibidos y, si no está entre ellos, el guardado `guardado`: una
    // lista que no llega o que ya no lo trae no lo borra.
    static QStringList Sectores(const QString &guardado);

    // El texto de la tecla: "+Shift", "+Alt", "+Ctrl" de los modificadores pulsados y "+" con
    // el nombre de la tecla, sin el primer carácter.
    static QString Texto_Tecla(bool shift, bool alt, bool ctrl, const QString &nombre_tecla);
    // Nombre de la tecla de Qt sola ("F12", "Alt").
    static QString Nombre_Tecla_Qt(int tecla_qt, bool teclado_numerico);

    // Mientras se muestra la pantalla no hay tecla de alerta.
    void Liberar_Tecla_Alerta();
    // La prueba registra el atajo como tecla de prueba; al acabar se quita. false si no puede
    // empezar: la tecla no se puede registrar (otro programa la tiene). En Wayland la prueba
    // empieza igual: la tecla llega por `orvalis --alerta`.
    bool Iniciar_Prueba(const QString &tecla);
    void Terminar_Prueba();

    // Guarda lo que ha cambiado, por orden; con todos los datos la pantalla se va y registra de
    // nuevo la tecla de alerta (mientras sigue a la vista, la tecla sigue suelta).
    tipo_resultado_salir Salir(const tipo_datos_pantalla_cliente &datos);

private:
    TF_Consultas_BD &bd;
    tipo_acceso_teclas_globales teclas;
    tipo_fuente_impresoras impresoras;
};
