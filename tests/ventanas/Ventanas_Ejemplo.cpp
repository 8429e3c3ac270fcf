/*
 * Builds the program's windows over a test database so tests and the screenshot tool can measure
 * and capture them. tipo_ventanas_ejemplo::Preparar must run first: it installs and starts the
 * base, redirects every server address, fills the global client, mobile and installation settings
 * and saves sample alerts. Crear then creates each window with stub callbacks, stops the timers
 * named below, feeds sample replies and selections, and settles all of them with Asentar. The
 * windows are held by unique_ptr, so they live as long as the returned vector.
 */
#include "Ventanas_Ejemplo.h"

#include "Anuncios.h"
#include "Datos_Historico.h"
#include "Entrada.h"
#include "Historico_de_Alertas.h"
#include "Informacion.h"
#include "NXA_Alerta_PC_Servidor_Alerta.h"
#include "NXA_Servidores_de_Alerta.h"
#include "Pantallas_Prueba.h"
#include "Recoger_Datos_de_Cliente.h"
#include "Registro.h"
#include "main.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QThread>

namespace {

// Used as both addresses of every server entry that Preparar sets.
const QString _NADIE = QStringLiteral("127.0.0.185");

// The console gets no system tray and a quit hook that does nothing, so closing it cannot end the
// run. With con_moviles it also runs the handler of the button that continues from the setup step,
// so the second console shows the state after that step.
std::unique_ptr<TF_Main> Consola(TF_Consultas_BD &bd, bool con_moviles)
{
    TF_Main::tipo_dependencias dependencias;
    dependencias.hay_bandeja = [] { return false; };
    auto ventana = std::make_unique<TF_Main>(bd, dependencias);
    ventana->Terminar_Aplicacion = [] {};
    // Las otras ventanas, como las conecta el programa: sus botones habilitados.
    ventana->Mostrar_Historico = ventana->Mostrar_Configuracion = ventana->Mostrar_Informacion = [] {};
    ventana->show();
    if (con_moviles)
        ventana->B_Continuar_ConfiguracionClick();
    return ventana;
}

// Inserts three sample mobiles and stops at the first failed insert; on false, Crear leaves out
// the console with mobiles.
bool Guardar_Moviles(TF_Consultas_BD &bd)
{
    const tipo_al_moviles_a_llamar moviles[] = {
        {0, QStringLiteral("Carmen Núñez"), QStringLiteral("600123456"), 1, 1, 0},
        {0, QStringLiteral("Javier (encargado)"), QStringLiteral("34655987654"), 0, 1, 0},
        {0, QStringLiteral("Lucía Martín"), QStringLiteral("611222333"), -1, 0, 0},
    };
    for (tipo_al_moviles_a_llamar movil : moviles)
        if (!bd.Insertar_T_AL_Moviles_a_Llamar(movil, true))
            return false;
    return true;
}

// Two alerts for the same sender on one day, nine hours and 17:45:17 after dia: the first with
// only the first delivery, the second with all four, each in a different state. The && chain stops
// at the first failure, so the commit runs only when both alerts were saved.
bool Guardar_Alertas(TF_Consultas_BD &bd)
{
    const QString nombre = QStringLiteral("Farmacia Núñez");
    const QString direccion = QStringLiteral("C/ Mayor 1, Valencia");
    const std::int64_t dia = 1797379200; // 16/12/2026
    const std::vector<tipo_entrega_ejemplo> entregas{
        {QStringLiteral("Ana López"), QStringLiteral("600111222"), _ESTADO_LDALERTA__AVISADO, 40},
        {QStringLiteral("Luis Pérez"), QStringLiteral("600333444"), _ESTADO_LDALERTA__AVISADO_TARDE, 3785},
        {QStringLiteral("Pedro Sanz"), QStringLiteral("644555666"),
         _ESTADO_LDALERTA__MOVIL_NO_HA_DADO_PERMISO, 0},
        {QStringLiteral("Elena Ríos"), QStringLiteral("677888999"),
         _ESTADO_LDALERTA__FIN_TIEMPO_ALERTA_EN_SERVIDOR, 0},
    };
    return Guardar_Alerta_Ejemplo(bd, nombre, direccion, -1, dia + 9 * 3600, {entregas[0]}) &&
           Guardar_Alerta_Ejemplo(bd, nombre, direccion, 1, dia + 17 * 3600 + 45 * 60 + 17, entregas) &&
           bd.Conexion().Commit();
}

// The ad gets a fixed id, validity window, type and link; if the image file cannot be opened it
// keeps an empty image and is still returned.
tipo_al_anuncios Anuncio_Ejemplo()
{
    tipo_al_anuncios anuncio;
    anuncio.id_anuncio = 1;
    anuncio.fecha_inicio_UTC = 1700000000;
    anuncio.fecha_fin_UTC = 4102444800;
    anuncio.tipo = 0;
    anuncio.http = QStringLiteral("https://www.orvalis.es");
    QFile imagen(QStringLiteral(ORVALIS_RAIZ "/tools/escenarios/anuncio.jpg"));
    if (imagen.open(QIODevice::ReadOnly))
        anuncio.imagen = imagen.readAll();
    return anuncio;
}

} // namespace

// Five rounds of event processing with 10 ms pauses, about 50 ms in all, let queued layout, resize
// and show events run; repaint() then paints at once instead of queuing an update.
void Asentar(QWidget &ventana)
{
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
        QThread::msleep(10);
    }
    ventana.repaint();
}

// A failure of the base leaves its own message in error; only the alert-saving failure gets a
// message here.
bool tipo_ventanas_ejemplo::Preparar(QString &error)
{
    if (!base.Instalar(error) || !base.Arrancar(error))
        return false;
    const tipo_direcciones_servidor nadie{_NADIE, _NADIE};
    vg_direccion_IP_externa__servidor_alertas = nadie;
    vg_direccion_IP_externa__servidor_registro = nadie;
    vg_direccion_IP_externa__servidor_actualizaciones = nadie;
    Fijar_Listas_Recibidas();
    vg_datos_cliente = Cliente_Completo();
    vg_datos_cliente.email = QStringLiteral("farmacia.nunez@correo.es");
    vg_datos_movil.numero_de_movil = {QStringLiteral("+34600000001"), QStringLiteral("600000001")};
    vg_ajustes_instalacion.correo_contacto = QStringLiteral("ayuda@orvalis.test");
    vg_ajustes_instalacion.telefonos_contacto = QStringLiteral("600 111 222");
    if (!Guardar_Alertas(*base.bd)) {
        error = QStringLiteral("no se pueden guardar las alertas de ejemplo");
        return false;
    }
    return true;
}

// With the mobiles saved, eight windows result; if saving them fails, the console with mobiles is
// missing and seven are returned. The registration and client-data windows stop their
// T_Consultar_Servidor timer and are handed a successful country or sector reply directly;
// registration then selects the first country and the second city.
std::vector<tipo_ventana_ejemplo> tipo_ventanas_ejemplo::Crear()
{
    TF_Consultas_BD &bd = *base.bd;
    std::vector<tipo_ventana_ejemplo> ventanas;
    ventanas.push_back({QStringLiteral("consola"), Consola(bd, false)});
    if (Guardar_Moviles(bd))
        ventanas.push_back({QStringLiteral("consola_moviles"), Consola(bd, true)});

    auto historico = std::make_unique<TF_Historico_de_Alertas>(bd);
    historico->show();
    ventanas.push_back({QStringLiteral("historico"), std::move(historico)});

    auto registro = std::make_unique<TF_Registro>(bd);
    registro->show();
    registro->T_Consultar_Servidor->stop();
    registro->Fin_Solicitud_Paises(true);
    registro->findChild<QComboBox *>(QStringLiteral("CB_Paises"))->setCurrentIndex(0);
    registro->findChild<QComboBox *>(QStringLiteral("CB_Ciudades"))->setCurrentIndex(1);
    ventanas.push_back({QStringLiteral("registro"), std::move(registro)});

    // Stubs for the three global-key callbacks: the first always returns true, the second does
    // nothing and the third returns false.
    tipo_acceso_teclas_globales teclas{[](const QString &, int) { return true; }, [](int) {},
                                       [] { return false; }};
    auto datos = std::make_unique<TF_Recoger_Datos_de_Cliente>(bd, teclas);
    datos->show();
    datos->T_Consultar_Servidor->stop();
    datos->Fin_Solicitud_Sectores(true);
    ventanas.push_back({QStringLiteral("datos_cliente"), std::move(datos)});

    auto entrada = std::make_unique<TF_Entrada>();
    entrada->show();
    ventanas.push_back({QStringLiteral("entrada"), std::move(entrada)});

    auto informacion = std::make_unique<TF_Informacion>();
    informacion->show();
    ventanas.push_back({QStringLiteral("informacion"), std::move(informacion)});

    auto anuncios = std::make_unique<TF_Anuncios>(bd);
    anuncios->Mostrar_Anuncio(Anuncio_Ejemplo());
    // T_Mover_Anuncio is stopped so the ad window stays as placed between measurements and
    // captures.
    anuncios->T_Mover_Anuncio().stop();
    ventanas.push_back({QStringLiteral("anuncios"), std::move(anuncios)});

    // Settling happens once all windows exist, so each one gets its event rounds after every
    // window has been shown.
    for (const tipo_ventana_ejemplo &v : ventanas)
        Asentar(*v.ventana);
    return ventanas;
}
