#pragma once
// Las ventanas del programa: se crean en su orden fijo (cada una puede usar las creadas antes
// que ella), se conectan entre sí y se destruyen en el orden inverso. Ninguna ventana conoce
// a otra: lo que una pide de otra pasa por sus ganchos, que se conectan aquí.
//
// Al arrancar solo se crean las que hacen algo desde el principio: la primera oculta, la de
// configuración, la base de datos, la consola (la tecla de alerta y las colas) y la de
// actualizaciones. Las que empiezan ocultas (datos del cliente, información, histórico,
// entrada, registro) se crean la primera vez que hacen falta, con sus ganchos y el título de
// la aplicación; la de anuncios, en cuanto la primera ventana está a la vista (su primera
// decisión llega un segundo después). Un gancho que solo pregunta por una ventana que aún no
// existe tiene su respuesta sin crearla: no está a la vista ni espera nada.

#include "Copias_BD.h"

#include <QString>

#include <memory>

class QWidget;
class tipo_copias_automaticas;
class TF_Anuncios;
class TF_Configuracion;
class TF_Consultas_BD;
class TF_Entrada;
class TF_Historico_de_Alertas;
class TF_Informacion;
class TF_Main;
class TF_Main_Actualizaciones_Alerta;
class TF_Primero_MainForm;
class TF_Recoger_Datos_de_Cliente;
class TF_Registro;

class tipo_ventanas_programa {
public:
    tipo_ventanas_programa();
    ~tipo_ventanas_programa();

    // Crea las ventanas. false, con `error` para el usuario, si la base de datos no se puede
    // usar: entonces no queda ninguna ventana que mostrar.
    bool Crear(QString &error);

    // Muestra la única ventana del arranque y pone a todas el título de la aplicación.
    void Mostrar_Primera_Ventana();

    // Fin de sesión (SIGTERM, SIGINT, SIGHUP), "Salir" del registro, `orvalis --salir` y el
    // relevo por una versión nueva instalada: el mismo cierre que el de la consola.
    void Cerrar();

    // Crear falló con una base dañada que no se pudo restaurar: el mensaje va como error crítico.
    bool Error_Critico() const { return error_critico; }
    // Al salir por "Salir" (no por fin de sesión): la copia de seguridad si toca y cabe.
    void Copia_al_Salir();

private:
    void Conectar();
    // Una base que el motor da por dañada se aparta y se restaura su copia más nueva: true si hay
    // base que volver a abrir; si no, `error` dice además dónde quedó la dañada.
    bool Restaurar_si_Danada(QString &error);
    void Mostrar(QWidget *ventana);

    // Cada ventana que empieza oculta, creada y conectada la primera vez que se pide.
    TF_Recoger_Datos_de_Cliente &Recoger_Datos();
    TF_Informacion &Informacion();
    TF_Historico_de_Alertas &Historico();
    TF_Entrada &Entrada();
    TF_Anuncios &Anuncios();
    TF_Registro &Registro();

    std::unique_ptr<TF_Primero_MainForm> primero;
    std::unique_ptr<TF_Configuracion> configuracion;
    std::unique_ptr<TF_Consultas_BD> consultas;
    std::unique_ptr<TF_Recoger_Datos_de_Cliente> recoger_datos;
    std::unique_ptr<TF_Informacion> informacion;
    std::unique_ptr<TF_Historico_de_Alertas> historico;
    std::unique_ptr<TF_Main> main;
    std::unique_ptr<TF_Entrada> entrada;
    std::unique_ptr<TF_Main_Actualizaciones_Alerta> actualizaciones;
    std::unique_ptr<TF_Anuncios> anuncios;
    std::unique_ptr<TF_Registro> registro;
    std::unique_ptr<tipo_copias_automaticas> copias;
    tipo_base_restaurada restauracion;
    bool error_critico = false;
};
