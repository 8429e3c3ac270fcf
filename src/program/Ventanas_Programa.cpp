#include "Ventanas_Programa.h"

#include "Ajustes_Instalacion.h"
#include "Consultas_BD.h"
#include "Formulario_Configuracion.h"
#include "Gestion_de_Ficheros.h"
#include "Logica_Primero_MainForm.h"
#include "NXA_Servidores_de_Alerta.h"
#include "Primero_MainForm.h"
#include "Registro_Diagnostico.h"

#include <QApplication>
#include <QFileInfo>
#include <QWidget>

tipo_ventanas_programa::tipo_ventanas_programa() = default;

tipo_ventanas_programa::~tipo_ventanas_programa()
{
    F_Consultas_BD = nullptr;
    F_Configuracion = nullptr;
    F_Primero_MainForm = nullptr;
    consultas.reset();
    configuracion.reset();
    primero.reset();
}

bool tipo_ventanas_programa::Crear(QString &error)
{
    primero = std::make_unique<TF_Primero_MainForm>();
    F_Primero_MainForm = primero.get();
    // Programas que apartó una actualización anterior.
    const QFileInfo programa(QCoreApplication::applicationFilePath());
    Borrar_Ficheros(programa.absolutePath() + QLatin1Char('/'),
                    Patron_Programas_Apartados(programa.fileName()), false);

    configuracion = std::make_unique<TF_Configuracion>();
    F_Configuracion = configuracion.get();
    consultas = std::make_unique<TF_Consultas_BD>();
    F_Consultas_BD = consultas.get();
    if (!consultas->FormCreate(vg_ajustes_instalacion, *configuracion, error))
        return false;
    Rellenar_Direcciones_Servidores();

    Conectar();
    return true;
}

void tipo_ventanas_programa::Conectar() {}

void tipo_ventanas_programa::Mostrar_Primera_Ventana()
{
    const tipo_primera_ventana primera =
        Primera_Ventana(vg_datos_cliente, vg_datos_movil, vg_datos_enviar_alertas, false);
    qCInfo(log_consola, "primera ventana: %d", int(primera));
    for (QWidget *ventana : QApplication::topLevelWidgets())
        ventana->setWindowTitle(vg_configuracion_alerta_pc.nombre_de_todos_los_caption_de_los_formularios);
}

void tipo_ventanas_programa::Cerrar()
{
    QCoreApplication::quit();
}
