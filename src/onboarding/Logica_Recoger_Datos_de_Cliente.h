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

// Las teclas globales: registrar un atajo (texto) con un número y quitarlo.
struct tipo_acceso_teclas_globales {
    std::function<bool(const QString &texto, int numero)> interceptar;
    std::function<void(int numero)> desinterceptar;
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

    // "NO tengo impresora POS" y las impresoras instaladas, y la posición de la guardada
    // (0 si no está instalada).
    QStringList Impresoras() const;
    static int Indice_Impresora(const QStringList &impresoras);
    // Nombres de los sectores recibidos.
    static QStringList Sectores();

    // El texto de la tecla: "+Shift", "+Alt", "+Ctrl" de los modificadores pulsados y "+" con
    // el nombre de la tecla, sin el primer carácter.
    static QString Texto_Tecla(bool shift, bool alt, bool ctrl, const QString &nombre_tecla);
    // Nombre de la tecla de Qt sola ("F12", "Alt").
    static QString Nombre_Tecla_Qt(int tecla_qt, bool teclado_numerico);

    // Mientras se muestra la pantalla no hay tecla de alerta.
    void Liberar_Tecla_Alerta();
    // La prueba registra el atajo como tecla de prueba; al acabar se quita.
    bool Iniciar_Prueba(const QString &tecla);
    void Terminar_Prueba();

    // Guarda lo que ha cambiado, por orden, y registra de nuevo la tecla de alerta.
    tipo_resultado_salir Salir(const tipo_datos_pantalla_cliente &datos);

private:
    TF_Consultas_BD &bd;
    tipo_acceso_teclas_globales teclas;
    tipo_fuente_impresoras impresoras;
};
