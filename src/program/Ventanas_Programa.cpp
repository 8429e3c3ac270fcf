#include "Ventanas_Programa.h"

#include "Ajustes_Instalacion.h"
#include "Anuncios.h"
#include "Consultas_BD.h"
#include "Entrada.h"
#include "Formulario_Configuracion.h"
#include "Gestion_de_Aplicacion.h"
#include "Gestion_de_Ficheros.h"
#include "Historico_de_Alertas.h"
#include "Informacion.h"
#include "Logica_Primero_MainForm.h"
#include "Main_Actualizaciones_Alerta.h"
#include "NXA_Servidores_de_Alerta.h"
#include "Primero_MainForm.h"
#include "Recoger_Datos_de_Cliente.h"
#include "Registro.h"
#include "Registro_Diagnostico.h"
#include "main.h"

#include <QApplication>
#include <QFileInfo>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

namespace {

// Crea una ventana y la deja en su puntero global, que usan las demás piezas del programa.
template <class T, class... Argumentos>
void Crear_Ventana(std::unique_ptr<T> &ventana, T *&global, Argumentos &&...argumentos)
{
    ventana = std::make_unique<T>(std::forward<Argumentos>(argumentos)...);
    global = ventana.get();
}

// Borra el puntero global antes de destruir la ventana: nadie la alcanza a medio destruir.
template <class T> void Destruir_Ventana(std::unique_ptr<T> &ventana, T *&global)
{
    global = nullptr;
    ventana.reset();
}

} // namespace

tipo_ventanas_programa::tipo_ventanas_programa() = default;

tipo_ventanas_programa::~tipo_ventanas_programa()
{
    // En el orden inverso al de creación.
    Destruir_Ventana(registro, F_Registro);
    Destruir_Ventana(anuncios, F_Anuncios);
    Destruir_Ventana(actualizaciones, F_Main_Actualizaciones_Alerta);
    Destruir_Ventana(entrada, F_Entrada);
    Destruir_Ventana(main, F_Main);
    Destruir_Ventana(historico, F_Historico_de_Alertas);
    Destruir_Ventana(informacion, F_Informacion);
    Destruir_Ventana(recoger_datos, F_Recoger_Datos_de_Cliente);
    Destruir_Ventana(consultas, F_Consultas_BD);
    Destruir_Ventana(configuracion, F_Configuracion);
    Destruir_Ventana(primero, F_Primero_MainForm);
}

bool tipo_ventanas_programa::Crear(QString &error)
{
    Crear_Ventana(primero, F_Primero_MainForm);
    // Programas que apartó una actualización anterior.
    const QFileInfo programa(QCoreApplication::applicationFilePath());
    Borrar_Ficheros(programa.absolutePath() + QLatin1Char('/'),
                    Patron_Programas_Apartados(programa.fileName()), false);

    Crear_Ventana(configuracion, F_Configuracion);
    Crear_Ventana(consultas, F_Consultas_BD);
    if (!consultas->FormCreate(vg_ajustes_instalacion, *configuracion, error))
        return false;
    Rellenar_Direcciones_Servidores();

    Crear_Ventana(recoger_datos, F_Recoger_Datos_de_Cliente, *consultas);
    Crear_Ventana(informacion, F_Informacion);
    Crear_Ventana(historico, F_Historico_de_Alertas, *consultas);
    Crear_Ventana(main, F_Main, *consultas);
    Crear_Ventana(entrada, F_Entrada);
    Crear_Ventana(actualizaciones, F_Main_Actualizaciones_Alerta, *consultas);
    Crear_Ventana(anuncios, F_Anuncios, *consultas);
    Crear_Ventana(registro, F_Registro, *consultas);

    Conectar();
    return true;
}

void tipo_ventanas_programa::Mostrar(QWidget *ventana)
{
    ventana->show();
    ventana->raise();
    ventana->activateWindow();
}

void tipo_ventanas_programa::Conectar()
{
    primero->Tecla_Alerta = [this](QObject *emisor) { main->L_AlertaClick(emisor); };
    primero->Tecla_Prueba = [this](QObject *) { recoger_datos->T_ProbarTimer(true); };
    primero->Restaurar = [this] { main->Restaurar_Aplicacion(); };

    const auto mostrar_main = [this] { Mostrar(main.get()); };
    main->Mostrar_Historico = [this] { Mostrar(historico.get()); };
    main->Mostrar_Configuracion = [this] { Mostrar(recoger_datos.get()); };
    main->Mostrar_Informacion = [this] { Mostrar(informacion.get()); };
    main->Mostrar_Entrada = [this] { Mostrar(entrada.get()); };
    main->Quitar_Filtro_Mensajes = [this] { primero->Quitar_Filtro(); };
    historico->Mostrar_Main = mostrar_main;
    informacion->Mostrar_Main = mostrar_main;
    entrada->Mostrar_Main = mostrar_main;
    // Escape en la entrada: a la bandeja, donde la hay; su icono la devuelve (con contraseña).
    entrada->Mostrar_Icono_Bandeja = [this] {
        if (!QSystemTrayIcon::isSystemTrayAvailable() || main->TrayIcon() == nullptr)
            return false;
        main->TrayIcon()->show();
        return true;
    };
    recoger_datos->Mostrar_Main = mostrar_main;

    registro->Solicitud_Listado = [this](std::int16_t datos) { actualizaciones->Solicitud_Listado(datos); };
    registro->Mostrar_Recoger_Datos_de_Cliente = [this] { Mostrar(recoger_datos.get()); };
    registro->Alertas_Renumeradas = [this] { main->Alertas_Renumeradas(); };
    registro->Salir_Programa = [this] { Cerrar(); };

    recoger_datos->Solicitud_Listado = [this](std::int16_t datos) {
        actualizaciones->Solicitud_Listado(datos);
    };
    recoger_datos->Lanzar_Actualizacion = [this] { actualizaciones->Lanzar_Actualizacion(); };

    entrada->Mostrar_Recoger_Datos_de_Cliente = [this] { Mostrar(recoger_datos.get()); };

    actualizaciones->Fin_Solicitud_Paises = [this](bool ha_conectado) {
        registro->Fin_Solicitud_Paises(ha_conectado);
    };
    actualizaciones->Fin_Solicitud_Sectores = [this](bool ha_conectado) {
        recoger_datos->Fin_Solicitud_Sectores(ha_conectado);
    };
    actualizaciones->Solicitud_Paises_Rechazada = [this] { registro->Solicitud_Paises_Rechazada(); };
    actualizaciones->Solicitud_Sectores_Rechazada = [this] { recoger_datos->Solicitud_Sectores_Rechazada(); };
}

void tipo_ventanas_programa::Mostrar_Primera_Ventana()
{
    for (QWidget *ventana : QApplication::topLevelWidgets())
        ventana->setWindowTitle(vg_configuracion_alerta_pc.nombre_de_todos_los_caption_de_los_formularios);
    QWidget *primera = nullptr;
    switch (Primera_Ventana(vg_datos_cliente, vg_datos_movil, vg_datos_enviar_alertas,
                            TF_Entrada::Tenemos_Todos_los_Datos())) {
    case tipo_primera_ventana::Registro:
        primera = registro.get();
        break;
    case tipo_primera_ventana::Entrada:
        primera = entrada.get();
        break;
    case tipo_primera_ventana::Main:
        primera = main.get();
        break;
    case tipo_primera_ventana::Recoger_Datos_de_Cliente:
        primera = recoger_datos.get();
        break;
    }
    // Tras una actualización el programa vuelve a arrancar sin mostrarse: la consola espera
    // en la bandeja (o minimizada), y su vuelta pasa por la contraseña si la hay.
    if (Primera_Ventana_Oculta() && (primera == main.get() || primera == entrada.get())) {
        main->B_MinimizarClick();
        primera = main.get();
    } else {
        Mostrar(primera);
    }
    QTimer::singleShot(0, primera, [primera] {
        qCInfo(log_consola, "Primera ventana mostrada: %s", qPrintable(primera->objectName()));
    });
}

void tipo_ventanas_programa::Cerrar()
{
    main->Cerrar_Consola();
}
