#pragma once
// Las ventanas del programa: se crean en su orden fijo (cada una puede usar las creadas antes
// que ella), se conectan entre sí y se destruyen en el orden inverso.

#include <QString>

#include <memory>

class TF_Configuracion;
class TF_Consultas_BD;
class TF_Primero_MainForm;

class tipo_ventanas_programa {
public:
    tipo_ventanas_programa();
    ~tipo_ventanas_programa();

    // Crea las ventanas. false, con `error` para el usuario, si la base de datos no se puede
    // usar: entonces no queda ninguna ventana que mostrar.
    bool Crear(QString &error);

    // Muestra la única ventana del arranque y pone a todas el título de la aplicación.
    void Mostrar_Primera_Ventana();

    // Fin de sesión (SIGTERM, SIGINT, SIGHUP): el mismo cierre que el de la consola.
    void Cerrar();

private:
    void Conectar();

    std::unique_ptr<TF_Primero_MainForm> primero;
    std::unique_ptr<TF_Configuracion> configuracion;
    std::unique_ptr<TF_Consultas_BD> consultas;
};
