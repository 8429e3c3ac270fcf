// El programador de actualizaciones como ventana (offscreen): nunca se ve, sus temporizadores
// siguen a la lógica, y los anuncios y las respuestas de las listas van a los ganchos que
// conecta el programa. Trabajadores falsos.
#include "Anuncios.h"
#include "Base_de_Pruebas.h"
#include "Main_Actualizaciones_Alerta.h"
#include "Qt_en_Pruebas.h"
#include "Trabajador_Falso.h"

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

namespace {

// Fixture shared by every test: tipo_prueba_con_base supplies the database bd(), and fabrica hands
// the window fake workers, recording each one in creados; tests call fabrica.Terminar with a
// result before firing an end timer.
class Ventana_Programador : public tipo_prueba_con_base {
protected:
    void SetUp() override
    {
        tipo_prueba_con_base::SetUp();
        // reiniciar_alerta is global and the last test expects it set, so it is cleared in both
        // SetUp and TearDown to keep one test from leaking into the next.
        vg_configuracion_alerta_pc.reiniciar_alerta = false;
    }
    void TearDown() override { vg_configuracion_alerta_pc.reiniciar_alerta = false; }
    tipo_fabrica_falsa fabrica;
};

TEST_F(Ventana_Programador, Nunca_Se_Ve_Y_Arranca_El_Primer_Ciclo_Al_Segundo)
{
    TF_Main_Actualizaciones_Alerta ventana(bd(), nullptr, fabrica.Fabrica());
    EXPECT_FALSE(ventana.isVisible());
    EXPECT_EQ(ventana.windowTitle(), QStringLiteral("Actualizaciones Alerta"));
    auto *log = ventana.findChild<QPlainTextEdit *>(QStringLiteral("M_Log"));
    ASSERT_NE(log, nullptr);
    EXPECT_NE(ventana.findChild<QWidget *>(QStringLiteral("S_Conectado")), nullptr);
    EXPECT_TRUE(ventana.T_Temporizador_Hilo_Actualizaciones_Alerta().isActive());
    EXPECT_EQ(ventana.T_Temporizador_Hilo_Actualizaciones_Alerta().interval(), 1000);
    EXPECT_FALSE(ventana.T_Fin_Hilo_Actualizaciones_Alerta().isActive());
    EXPECT_FALSE(ventana.T_Fin_Hilo_Solicitud_Listado().isActive());

    // Calling the slot directly runs the 1000 ms tick at once: it must build exactly one worker,
    // pass it the running executable's path, stop the start timer and start the 2000 ms end timer.
    ventana.T_Temporizador_Hilo_Actualizaciones_AlertaTimer();
    ASSERT_EQ(fabrica.creados.size(), 1u);
    EXPECT_EQ(fabrica.creados[0]->al_crearse.ruta_y_nombre_aplicacion,
              QCoreApplication::applicationFilePath());
    EXPECT_FALSE(ventana.T_Temporizador_Hilo_Actualizaciones_Alerta().isActive());
    EXPECT_TRUE(ventana.T_Fin_Hilo_Actualizaciones_Alerta().isActive());
    EXPECT_EQ(ventana.T_Fin_Hilo_Actualizaciones_Alerta().interval(), 2000);
    // After a successful ending the start timer is rearmed at 86400000 ms (24 × 60 × 60 × 1000,
    // one day), and Lanzar_Actualizacion brings it back to 1000 ms.
    fabrica.Terminar({true, true});
    ventana.T_Fin_Hilo_Actualizaciones_AlertaTimer();
    EXPECT_FALSE(ventana.T_Fin_Hilo_Actualizaciones_Alerta().isActive());
    EXPECT_EQ(ventana.T_Temporizador_Hilo_Actualizaciones_Alerta().interval(), 86400000);
    ventana.Lanzar_Actualizacion();
    EXPECT_EQ(ventana.T_Temporizador_Hilo_Actualizaciones_Alerta().interval(), 1000);
    EXPECT_TRUE(log->toPlainText().isEmpty()) << "el registro no se ve, así que no anota";
}

TEST_F(Ventana_Programador, Los_Anuncios_Recibidos_Llegan_A_La_Ventana_De_Anuncios)
{
    // The worker result below carries only the advert id 12, so the image that reaches the advert
    // window has to come from this stored row.
    tipo_al_anuncios guardado;
    guardado.id_anuncio = 12;
    guardado.tipo = 0;
    guardado.fecha_fin_UTC = 4102444800;
    guardado.imagen = QByteArray("jpeg");
    ASSERT_TRUE(bd().Insertar_T_AL_Anuncios(guardado, true));
    TF_Main_Actualizaciones_Alerta ventana(bd(), nullptr, fabrica.Fabrica());
    ventana.T_Temporizador_Hilo_Actualizaciones_AlertaTimer();
    fabrica.Terminar({true, false, {12, -1, -1}});
    ventana.T_Fin_Hilo_Actualizaciones_AlertaTimer(); // sin gancho: no pasa nada

    TF_Anuncios anuncios(bd());
    ventana.Asignar_Anuncio = [&anuncios](const tipo_al_anuncios &anuncio) {
        anuncios.Asignar_Anuncio(anuncio);
    };
    // A second cycle with the same result is needed so that the hook, now connected, receives the
    // advert.
    ventana.T_Temporizador_Hilo_Actualizaciones_AlertaTimer();
    fabrica.Terminar({true, false, {12, -1, -1}});
    ventana.T_Fin_Hilo_Actualizaciones_AlertaTimer();
    EXPECT_EQ(anuncios.Logica().Anuncios_Activos()[0].id_anuncio, 12);
    EXPECT_EQ(anuncios.Logica().Anuncios_Activos()[0].imagen, guardado.imagen);
}

TEST_F(Ventana_Programador, Las_Respuestas_De_Las_Listas_Van_A_Los_Ganchos)
{
    TF_Main_Actualizaciones_Alerta ventana(bd(), nullptr, fabrica.Fabrica());
    // Sin ganchos conectados no pasa nada.
    ASSERT_TRUE(ventana.Solicitud_Listado(2));
    fabrica.Terminar({true, false});
    ventana.T_Fin_Hilo_Solicitud_ListadoTimer();

    std::vector<bool> paises;
    std::vector<bool> sectores;
    ventana.Fin_Solicitud_Paises = [&](bool ha_conectado) { paises.push_back(ha_conectado); };
    ventana.Fin_Solicitud_Sectores = [&](bool ha_conectado) { sectores.push_back(ha_conectado); };
    ASSERT_TRUE(ventana.Solicitud_Listado(1));
    EXPECT_TRUE(ventana.T_Fin_Hilo_Solicitud_Listado().isActive());
    EXPECT_EQ(ventana.T_Fin_Hilo_Solicitud_Listado().interval(), 1000);
    // While a listing request is pending a second one is refused, so only one list end timer runs
    // at a time.
    EXPECT_FALSE(ventana.Solicitud_Listado(2));
    // A failed connection is retried: two of these three ticks build a new worker, giving 4 in all
    // (1 from the hookless request, 1 from request 1, 2 retries). Only then does
    // Fin_Solicitud_Paises get a single false. Sectores stays empty because list 1 goes to the
    // countries hook.
    for (int intento = 0; intento < 3; ++intento) {
        fabrica.Terminar({false, false});
        ventana.T_Fin_Hilo_Solicitud_ListadoTimer();
    }
    EXPECT_EQ(paises, std::vector<bool>{false});
    EXPECT_TRUE(sectores.empty());
    EXPECT_FALSE(ventana.T_Fin_Hilo_Solicitud_Listado().isActive());
    EXPECT_EQ(fabrica.creados.size(), 4u);
}

// Tras instalar una versión, el fin del ciclo sigue mientras se vea alguna ventana del programa
// (una minimizada en la barra de tareas no se ve), sale una alerta o sigue su seguimiento;
// después cierra el programa para dar paso a la versión nueva, una vez.
TEST_F(Ventana_Programador, Tras_Instalar_Espera_A_Que_No_Se_Vea_Ninguna_Ventana)
{
    TF_Main_Actualizaciones_Alerta ventana(bd(), nullptr, fabrica.Fabrica());
    bool alerta = false;
    bool seguimiento = false;
    int relevos = 0;
    // On each end tick the window asks these two hooks whether anything blocks the handover, and
    // it calls Dar_Paso_Version_Nueva when nothing does.
    ventana.Alerta_en_Camino = [&] { return alerta; };
    ventana.Seguimiento_Pendiente = [&] { return seguimiento; };
    ventana.Dar_Paso_Version_Nueva = [&] { ++relevos; };
    // A shown top-level widget of this process counts as a visible program window and holds back
    // the handover.
    QWidget consola;
    consola.show();
    ventana.T_Temporizador_Hilo_Actualizaciones_AlertaTimer();
    // The fourth field marks that a version was installed: instead of the daily rearm, the end
    // timer stays active and keeps polling.
    fabrica.Terminar({true, false, {-1, -1, -1}, true});
    ventana.T_Fin_Hilo_Actualizaciones_AlertaTimer();
    EXPECT_TRUE(ventana.T_Fin_Hilo_Actualizaciones_Alerta().isActive());
    EXPECT_FALSE(ventana.T_Temporizador_Hilo_Actualizaciones_Alerta().isActive());

    enum class tipo_consola { Vista, Minimizada, Oculta };
    struct tipo_paso {
        tipo_consola consola;
        bool alerta, seguimiento;
        int relevos;
    };
    // The handover happens only in row 5, where the console is minimized and neither alert nor
    // follow-up is pending. Row 6 keeps the count at 1 even though the slot is called again, so
    // the handover happens once and then the end timer stops.
    const tipo_paso pasos[] = {
        {tipo_consola::Vista, false, false, 0},      {tipo_consola::Minimizada, true, false, 0},
        {tipo_consola::Oculta, false, true, 0},      {tipo_consola::Vista, false, false, 0},
        {tipo_consola::Minimizada, false, false, 1}, {tipo_consola::Oculta, false, false, 1},
    };
    for (const tipo_paso &paso : pasos) {
        SCOPED_TRACE(::testing::Message() << "consola " << static_cast<int>(paso.consola) << ", alerta "
                                          << paso.alerta << ", seguimiento " << paso.seguimiento);
        switch (paso.consola) {
        case tipo_consola::Vista:
            consola.showNormal();
            break;
        case tipo_consola::Minimizada:
            consola.showMinimized();
            break;
        case tipo_consola::Oculta:
            consola.hide();
            break;
        }
        alerta = paso.alerta;
        seguimiento = paso.seguimiento;
        ventana.T_Fin_Hilo_Actualizaciones_AlertaTimer();
        EXPECT_EQ(relevos, paso.relevos);
        EXPECT_EQ(ventana.T_Fin_Hilo_Actualizaciones_Alerta().isActive(), paso.relevos == 0);
        EXPECT_FALSE(ventana.T_Temporizador_Hilo_Actualizaciones_Alerta().isActive());
    }
    // The handover also sets the global restart flag.
    EXPECT_TRUE(vg_configuracion_alerta_pc.reiniciar_alerta);
}

} // namespace
