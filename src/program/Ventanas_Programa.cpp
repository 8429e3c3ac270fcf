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

tipo_ventanas_programa::tipo_ventanas_programa() = default;

tipo_ventanas_programa::~tipo_ventanas_programa()
{
    // En el orden inverso al de creación.
    registro.reset();
    anuncios.reset();
    actualizaciones.reset();
    entrada.reset();
    main.reset();
    historico.reset();
    informacion.reset();
    recoger_datos.reset();
    consultas.reset();
    configuracion.reset();
    primero.reset();
}

bool tipo_ventanas_programa::Crear(QString &error)
{
    primero = std::make_unique<TF_Primero_MainForm>();
    // Programas que apartó una actualización anterior.
    const QFileInfo programa(QCoreApplication::applicationFilePath());
    Borrar_Ficheros(programa.absolutePath() + QLatin1Char('/'),
                    Patron_Programas_Apartados(programa.fileName()), false);

    configuracion = std::make_unique<TF_Configuracion>();
    consultas = std::make_unique<TF_Consultas_BD>();
    if (!consultas->FormCreate(vg_ajustes_instalacion, *configuracion, error))
        return false;
    Rellenar_Direcciones_Servidores();

    recoger_datos = std::make_unique<TF_Recoger_Datos_de_Cliente>(*consultas);
    informacion = std::make_unique<TF_Informacion>();
    historico = std::make_unique<TF_Historico_de_Alertas>(*consultas);
    main = std::make_unique<TF_Main>(*consultas);
    entrada = std::make_unique<TF_Entrada>();
    actualizaciones = std::make_unique<TF_Main_Actualizaciones_Alerta>(*consultas);
    anuncios = std::make_unique<TF_Anuncios>(*consultas);
    registro = std::make_unique<TF_Registro>(*consultas);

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
    registro->Salir_Programa = [this] { Cerrar(); };

    recoger_datos->Solicitud_Listado = [this](std::int16_t datos) {
        actualizaciones->Solicitud_Listado(datos);
    };
    recoger_datos->Lanzar_Actualizacion = [this] { actualizaciones->Lanzar_Actualizacion(); };

    entrada->Mostrar_Recoger_Datos_de_Cliente = [this] { Mostrar(recoger_datos.get()); };

    actualizaciones->Asignar_Anuncio = [this](const tipo_al_anuncios &anuncio) {
        if (anuncios != nullptr)
            anuncios->Asignar_Anuncio(anuncio);
    };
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
