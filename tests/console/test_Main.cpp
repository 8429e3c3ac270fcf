// La ventana principal sin pantalla (offscreen), sobre una base de datos real y los
// servidores de prueba en 127.0.0.113.

#include "Ayudas_Consola.h"

#include "Mensajes_Usuario.h"
#include "Panel_Botones_SG.h"
#include "SGridAvanzado.h"
#include "main.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>

#include <future>
#include <thread>

namespace {

constexpr char _DIRECCION[] = "127.0.0.113";

class TF_Main_Prueba : public tipo_prueba_consola {
protected:
    TF_Main_Prueba() : tipo_prueba_consola(_DIRECCION) {}

    void SetUp() override
    {
        tipo_prueba_consola::SetUp();
        vg_datos_enviar_alertas.hay_contraseña_alerta = false;
        vg_configuracion_alerta_pc.reiniciar_alerta = false;
        vg_configuracion_alerta_pc.tecla_alerta = QStringLiteral("Shift+Ctrl+F12");
    }

    std::unique_ptr<TF_Main> Crear_Ventana(bool hay_bandeja = true)
    {
        TF_Main::tipo_dependencias dependencias;
        dependencias.reloj = [this] { return ahora; };
        dependencias.hay_bandeja = [hay_bandeja] { return hay_bandeja; };
        dependencias.abrir_cajon = [this](const QString &impresora) {
            std::lock_guard cerrojo(mutex_cajon);
            cajones.append(impresora);
        };
        auto ventana = std::make_unique<TF_Main>(bd(), dependencias);
        ventana->Terminar_Aplicacion = [this] { ++terminada; };
        return ventana;
    }

    template <class T> static T *Control(TF_Main &ventana, const char *nombre)
    {
        T *control = ventana.findChild<T *>(QString::fromLatin1(nombre));
        EXPECT_NE(control, nullptr) << nombre;
        return control;
    }

    static QTimer *Temporizador(TF_Main &ventana, const char *nombre)
    {
        return Control<QTimer>(ventana, nombre);
    }

    std::mutex mutex_cajon;
    QStringList cajones;
    int terminada = 0;
};

TEST_F(TF_Main_Prueba, MarcoTextosYElementosOcultos)
{
    auto ventana = Crear_Ventana();
    EXPECT_TRUE(ventana->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(ventana->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(ventana->size(), QSize(900, 714));
    EXPECT_TRUE(Control<QLabel>(*ventana, "L_Version")->text().startsWith(QStringLiteral("versión ")));

    struct tipo_control {
        const char *nombre;
        const char *texto;
        const char *pista;
    };
    const tipo_control botones[] = {
        {"B_Historico", "Histórico", "ir al histórico"},
        {"B_Configuracion", "Configuración", "ir a configuración"},
        {"B_Minimizar", nullptr, "minimizar"},
        {"B_Salir", "Salir", nullptr},
        {"B_Continuar_Configuracion", nullptr, "COMENZAR"},
        {"B_Nuevo_Movil", "Nuevo", "NUEVO PROPIETARIO"},
        {"B_Modificar_Movil", "Modificar", "MODIFICAR PROPIETARIO"},
        {"B_Insertar_Movil", "Insertar", "INSERTAR PROPIETARIO"},
        {"B_No_Insertar_Movil", "No Insertar", "DESCARTAR PROPIETARIO"},
        {"B_Eliminar_Movil", "Eliminar", "ELIMINAR PROPIETARIO"},
    };
    for (const tipo_control &boton : botones) {
        QAbstractButton *control = Control<QAbstractButton>(*ventana, boton.nombre);
        ASSERT_NE(control, nullptr);
        if (boton.texto != nullptr) {
            EXPECT_EQ(control->text(), QString::fromUtf8(boton.texto)) << boton.nombre;
        }
        if (boton.pista != nullptr) {
            EXPECT_EQ(control->toolTip(), QString::fromUtf8(boton.pista)) << boton.nombre;
        }
    }
    EXPECT_EQ(Control<QLabel>(*ventana, "L_Alerta_de_Prueba")->toolTip(),
              QStringLiteral("Envía una alerta de prueba que no aparecerá en el histórico"));
    EXPECT_EQ(Control<QLineEdit>(*ventana, "LE_Propietario")->maxLength(), 200);
    EXPECT_EQ(Control<QLineEdit>(*ventana, "LE_Celular")->maxLength(), 20);
    EXPECT_EQ(ventana->TrayIcon()->toolTip(), QStringLiteral("Tarvesa Alertas"));

    ventana->show();
    for (const char *oculto : {"S_Alerta", "L_Alerta", "M_Log", "S_Conectado", "L_Conectado", "LE_Numero",
                               "B_Salir", "S_Alerta_de_Prueba", "L_Alerta_de_Prueba"})
        EXPECT_FALSE(Control<QWidget>(*ventana, oculto)->isVisible()) << oculto;
    for (const char *visible : {"P_General", "P_Moviles", "SG_Moviles_a_Llamar", "B_Historico",
                                "B_Configuracion", "B_Minimizar", "Image1", "I_Logo01_01", "L_Version"})
        EXPECT_TRUE(Control<QWidget>(*ventana, visible)->isVisible()) << visible;
    EXPECT_EQ(Control<QLabel>(*ventana, "L_Alerta")->text(), QStringLiteral("Shift+Ctrl+F12"));
    EXPECT_EQ(Control<QLineEdit>(*ventana, "LE_Numero")->text(), QStringLiteral("600000001(+34600000001)"));
    EXPECT_FALSE(ventana->TrayIcon()->isVisible());
}

TEST_F(TF_Main_Prueba, BotonesAVentanasSoloConSuGancho)
{
    auto ventana = Crear_Ventana();
    for (const char *nombre : {"B_Historico", "B_Configuracion", "Image1"})
        EXPECT_FALSE(Control<QWidget>(*ventana, nombre)->isEnabled()) << nombre;
    int historico = 0;
    ventana->Mostrar_Historico = [&] { ++historico; };
    ventana->show();
    ventana->B_Continuar_ConfiguracionClick();
    EXPECT_TRUE(Control<QWidget>(*ventana, "B_Historico")->isEnabled());
    EXPECT_FALSE(Control<QWidget>(*ventana, "B_Configuracion")->isEnabled());
    Control<QAbstractButton>(*ventana, "B_Historico")->click();
    EXPECT_EQ(historico, 1);
    EXPECT_FALSE(ventana->isVisible());
}

TEST_F(TF_Main_Prueba, LaGuiaConLaListaVaciaYComenzar)
{
    auto ventana = Crear_Ventana();
    ventana->show();
    QWidget *guia = Control<QWidget>(*ventana, "P_Guia");
    EXPECT_TRUE(guia->isVisible());
    EXPECT_EQ(guia->size(), QSize(800, 230));
    EXPECT_TRUE(Control<QWidget>(*ventana, "B_Continuar_Configuracion")->isEnabled());
    for (const char *nombre : {"B_Minimizar", "B_Nuevo_Movil", "SG_Moviles_a_Llamar"})
        EXPECT_FALSE(Control<QWidget>(*ventana, nombre)->isEnabled()) << nombre;
    // También con la lista vacía se comprueba el servidor al arrancar.
    EXPECT_TRUE(Temporizador(*ventana, "T_Solicitar_Confirmaciones")->isActive());

    ventana->B_Continuar_ConfiguracionClick();
    EXPECT_FALSE(guia->isVisible());
    for (const char *nombre : {"B_Minimizar", "B_Nuevo_Movil", "SG_Moviles_a_Llamar"})
        EXPECT_TRUE(Control<QWidget>(*ventana, nombre)->isEnabled()) << nombre;
    EXPECT_FALSE(Control<QWidget>(*ventana, "B_Insertar_Movil")->isEnabled());
}

TEST_F(TF_Main_Prueba, TemporizadoresDeLaAlertaYElCajonFueraDelHiloPrincipal)
{
    tipo_servidores_en_marcha servidores(_DIRECCION, Escenario_Base());
    ASSERT_TRUE(servidores.escuchando);
    Añadir_Alerta(-1, {{QStringLiteral("600000001"), -1}});
    auto ventana = Crear_Ventana();
    QTimer *envio = Temporizador(*ventana, "T_Envio_Alertas_Antiguas");
    EXPECT_TRUE(envio->isActive());
    EXPECT_EQ(envio->interval(), 1000);
    for (const char *nombre : {"T_Fin_Hilo_Alerta", "T_Permitir_Nueva_Alerta",
                               "T_Solicitar_Estado_Alertas_Entregadas", "T_Fin_Hilo_Confirmaciones"})
        EXPECT_FALSE(Temporizador(*ventana, nombre)->isActive()) << nombre;
    // La comprobación del servidor, al arrancar.
    EXPECT_TRUE(Temporizador(*ventana, "T_Solicitar_Confirmaciones")->isActive());

    // Un cajón que no responde no detiene la alerta.
    std::promise<void> soltar;
    std::shared_future<void> soltado = soltar.get_future().share();
    std::atomic<bool> en_otro_hilo{false};
    const std::thread::id principal = std::this_thread::get_id();
    TF_Main::tipo_dependencias dependencias;
    dependencias.hay_bandeja = [] { return true; };
    dependencias.abrir_cajon = [&, soltado](const QString &) {
        en_otro_hilo = std::this_thread::get_id() != principal;
        soltado.wait();
    };
    ventana.reset();
    ventana = std::make_unique<TF_Main>(bd(), dependencias);
    ventana->Terminar_Aplicacion = [] {};
    QElapsedTimer reloj;
    reloj.start();
    ventana->L_AlertaClick(nullptr);
    EXPECT_LT(reloj.elapsed(), 3000);
    QTimer *fin = Temporizador(*ventana, "T_Fin_Hilo_Alerta");
    EXPECT_TRUE(fin->isActive());
    EXPECT_EQ(fin->interval(), 1000);
    QTimer *permitir = Temporizador(*ventana, "T_Permitir_Nueva_Alerta");
    EXPECT_TRUE(permitir->isActive());
    EXPECT_EQ(permitir->interval(), 60000);
    while (fin->isActive() && reloj.elapsed() < 20000) {
        Disparar(fin);
        QTest::qWait(10);
    }
    EXPECT_FALSE(fin->isActive());
    // La primera pregunta por sus entregas, adelantada.
    QTimer *estado = Temporizador(*ventana, "T_Solicitar_Estado_Alertas_Entregadas");
    EXPECT_TRUE(estado->isActive());
    EXPECT_EQ(estado->interval(), 10000);
    EXPECT_TRUE(en_otro_hilo);
    soltar.set_value();
    Disparar(Temporizador(*ventana, "T_Permitir_Nueva_Alerta"));
    EXPECT_FALSE(permitir->isActive());
}

// Una alerta que no va a ningún celular sale igual, y se le dice al usuario en el momento de
// la tecla (sin detener la alerta); con un celular activo, no se dice nada.
TEST_F(TF_Main_Prueba, UnaAlertaSinCelularesSeDiceAlUsuario)
{
    QStringList mensajes;
    Fijar_Contestador_Mensajes([&mensajes](const QString &texto, bool) {
        mensajes << texto;
        return false;
    });
    Añadir_Movil(QStringLiteral("600000002"), 0); // no recibe alertas
    auto ventana = Crear_Ventana();
    QTimer *fin = Temporizador(*ventana, "T_Fin_Hilo_Alerta");
    for (const bool con_celular : {false, true}) {
        SCOPED_TRACE(con_celular ? "con un celular activo" : "sin celulares activos");
        if (con_celular)
            Añadir_Movil(QStringLiteral("600000001"));
        mensajes.clear();
        ventana->L_AlertaClick(nullptr);
        EXPECT_TRUE(fin->isActive()) << "la alerta sale igual";
        QElapsedTimer reloj;
        reloj.start();
        while (fin->isActive() && reloj.elapsed() < 20000) {
            Disparar(fin);
            QTest::qWait(10);
        }
        ASSERT_EQ(mensajes.size(), con_celular ? 0 : 1);
        if (!con_celular) {
            EXPECT_TRUE(mensajes[0].contains(QStringLiteral("ningún celular"))) << mensajes[0].toStdString();
        }
        Disparar(Temporizador(*ventana, "T_Permitir_Nueva_Alerta"));
    }
    ventana.reset();
    Fijar_Contestador_Mensajes();
}

// Una consola que arranca con los celulares sin comprobar lo dice en cuanto puede.
TEST_F(TF_Main_Prueba, CelularesSinComprobarSeDicenAlCrearLaConsola)
{
    QStringList mensajes;
    Fijar_Contestador_Mensajes([&mensajes](const QString &texto, bool) {
        mensajes << texto;
        return false;
    });
    for (const bool sin_verificar : {false, true}) {
        SCOPED_TRACE(sin_verificar ? "sin comprobar" : "comprobados");
        vg_datos_enviar_alertas.destinatarios_sin_verificar = sin_verificar;
        mensajes.clear();
        auto ventana = Crear_Ventana();
        QCoreApplication::processEvents();
        ASSERT_EQ(mensajes.size(), sin_verificar ? 1 : 0);
        if (sin_verificar) {
            EXPECT_TRUE(mensajes[0].contains(QStringLiteral("ningún celular"))) << mensajes[0].toStdString();
        }
    }
    vg_datos_enviar_alertas.destinatarios_sin_verificar = false;
    Fijar_Contestador_Mensajes();
}

TEST_F(TF_Main_Prueba, BandejaYBarraDeTareas)
{
    struct tipo_caso {
        const char *nombre;
        bool hay_bandeja;
        bool contraseña;
    };
    const tipo_caso casos[] = {
        {"bandeja, sin contraseña", true, false},
        {"bandeja, con contraseña", true, true},
        {"barra de tareas, sin contraseña", false, false},
        {"barra de tareas, con contraseña", false, true},
    };
    Añadir_Movil(QStringLiteral("600000001"));
    for (const tipo_caso &caso : casos) {
        SCOPED_TRACE(caso.nombre);
        vg_datos_enviar_alertas.hay_contraseña_alerta = caso.contraseña;
        auto ventana = Crear_Ventana(caso.hay_bandeja);
        int entradas = 0;
        ventana->Mostrar_Entrada = [&] { ++entradas; };
        ventana->show();
        // La pregunta por la aceptación sale a los 100 ms: se mira antes de dar vueltas al bucle.
        QTimer *confirmaciones = Temporizador(*ventana, "T_Solicitar_Confirmaciones");
        EXPECT_TRUE(confirmaciones->isActive());
        EXPECT_EQ(confirmaciones->interval(), 100);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(ventana.get()));
        const Qt::WindowFlags marco = ventana->windowHandle()->flags();
        const tipo_estado_alarma estado = ventana->Estado_Alarma();

        // Una petición de otra copia con la ventana a la vista no cambia nada.
        ventana->Restaurar_Aplicacion();
        EXPECT_EQ(entradas, 0);
        EXPECT_TRUE(ventana->isVisible());

        ventana->B_MinimizarClick();
        EXPECT_TRUE(ventana->En_Bandeja());
        EXPECT_EQ(ventana->TrayIcon()->isVisible(), caso.hay_bandeja);
        EXPECT_EQ(ventana->isVisible(), !caso.hay_bandeja);
        EXPECT_EQ(ventana->isMinimized(), !caso.hay_bandeja);
        // En la bandeja la pregunta sigue: es también la comprobación del servidor.
        EXPECT_TRUE(confirmaciones->isActive());
        // En la bandeja no guarda ni su ventana del sistema ni la imagen en que se pinta; en la
        // barra de tareas las necesita para volver.
        EXPECT_EQ(ventana->windowHandle() == nullptr, caso.hay_bandeja);
        EXPECT_EQ(ventana->backingStore() == nullptr, caso.hay_bandeja);

        // Vuelta: por la bandeja (clic) o por la petición de otra copia.
        if (caso.hay_bandeja)
            ventana->TrayIconClick();
        else
            ventana->Restaurar_Aplicacion();
        EXPECT_FALSE(ventana->En_Bandeja());
        EXPECT_FALSE(ventana->TrayIcon()->isVisible());
        EXPECT_EQ(entradas, caso.contraseña ? 1 : 0);
        EXPECT_EQ(ventana->isVisible(), !caso.contraseña);
        if (!caso.contraseña) {
            EXPECT_FALSE(ventana->isMinimized());
            // Viene de fuera: se vuelve a preguntar por la aceptación.
            EXPECT_TRUE(confirmaciones->isActive());
            EXPECT_EQ(confirmaciones->interval(), 100);
            // Vuelve a verse entera, con su marco y con la alarma como estaba.
            ASSERT_TRUE(QTest::qWaitForWindowExposed(ventana.get()));
            EXPECT_EQ(ventana->windowHandle()->flags(), marco);
            EXPECT_NE(ventana->backingStore(), nullptr);
            EXPECT_EQ(ventana->grab().size(), ventana->size());
            EXPECT_EQ(ventana->Estado_Alarma().armada, estado.armada);
        }
        ventana->Cerrar_Consola();
    }
}

// Sin X11 (offscreen) la tecla nunca es del programa: ese motivo está siempre; los demás
// aparecen y se van con lo que los causa, sin esperar al minuto.
TEST_F(TF_Main_Prueba, ElEstadoDeLaAlarmaEnLaBandejaElLogoYElAviso)
{
    tipo_escenario escenario = Escenario_Base();
    escenario.moviles.insert(QStringLiteral("600000001"), {_CLIENTE_MOVIL__ACEPTA_ALERTAS, {{99, 0}}});
    tipo_servidores_en_marcha servidores(_DIRECCION, escenario);
    ASSERT_TRUE(servidores.escuchando);
    vg_configuracion_alerta_pc.nombre_impresora_POS = QStringLiteral("cola_del_cajon");
    // La comprobación corre en otro hilo, que puede acabar después que la prueba.
    const auto impresora_lista = std::make_shared<std::atomic<bool>>(true);
    QList<QStringList> notificaciones;
    TF_Main::tipo_dependencias dependencias;
    dependencias.hay_bandeja = [] { return false; };
    dependencias.impresora_lista = [impresora_lista](const QString &impresora) {
        return impresora == QStringLiteral("cola_del_cajon") && impresora_lista->load();
    };
    dependencias.notificar = [&notificaciones](const QString &titulo, const QString &texto) {
        notificaciones.append({titulo, texto});
    };
    auto ventana = std::make_unique<TF_Main>(bd(), dependencias);
    ventana->Terminar_Aplicacion = [] {};
    QTimer *minuto = Temporizador(*ventana, "T_Estado_Alarma");
    EXPECT_TRUE(minuto->isActive());
    EXPECT_EQ(minuto->interval(), 60000);
    QLabel *aviso = Control<QLabel>(*ventana, "L_Estado_Alarma");
    ventana->show();
    const auto sugerencia = [&ventana] { return ventana->TrayIcon()->toolTip(); };
    QTRY_VERIFY(sugerencia().contains(QStringLiteral("- ningún móvil recibirá la alerta")));
    EXPECT_TRUE(sugerencia().startsWith(QStringLiteral("Tarvesa Alertas\nAlarma no armada\n")))
        << sugerencia().toStdString();
    EXPECT_TRUE(aviso->isVisibleTo(ventana.get()));
    EXPECT_TRUE(aviso->text().contains(QStringLiteral("Añada un móvil con «Enviamos alerta» en SI.")))
        << aviso->text().toStdString();
    // El primer estado sin armar se notifica, con lo que hay que hacer.
    ASSERT_EQ(notificaciones.size(), 1);
    EXPECT_TRUE(notificaciones[0][1].contains(QStringLiteral("ningún móvil recibirá la alerta")));

    // La comprobación del servidor al arrancar: las dos direcciones responden.
    QTRY_VERIFY(!sugerencia().contains(QStringLiteral("servidor de alertas")));

    // Un móvil guardado que aún espera a su dueño: no recibe, y es un aviso.
    const std::int32_t movil = Añadir_Movil(QStringLiteral("600000001"));
    QTRY_VERIFY(sugerencia().contains(
        QStringLiteral("- aviso: hay móviles que aún no han aceptado las alertas de este equipo")));
    EXPECT_TRUE(sugerencia().contains(QStringLiteral("ningún móvil")));
    // Su dueño acepta: la escritura vuelve a evaluar el estado.
    tipo_al_moviles_a_llamar aceptado = bd().Consulta_T_AL_Moviles_a_Llamar(movil);
    aceptado.acepta_alertas = _CLIENTE_MOVIL__ACEPTA_ALERTAS;
    ASSERT_TRUE(bd().Insertar_T_AL_Moviles_a_Llamar(aceptado, true));
    QTRY_VERIFY(!sugerencia().contains(QStringLiteral("ningún móvil")));
    EXPECT_FALSE(sugerencia().contains(QStringLiteral("aún no han aceptado")));
    ASSERT_EQ(notificaciones.size(), 2);
    EXPECT_TRUE(notificaciones[1][1].contains(QStringLiteral("aún no han aceptado")));

    // La impresora deja de aceptar trabajos: se ve en la siguiente evaluación, y se notifica.
    *impresora_lista = false;
    ventana->Estado_Alarma();
    QTRY_VERIFY(sugerencia().contains(QStringLiteral("- aviso: la impresora del cajón no está disponible")));
    // Un aviso va detrás de los motivos que desarman la alarma (aquí, la tecla), y se notifica.
    EXPECT_TRUE(sugerencia().startsWith(QStringLiteral("Tarvesa Alertas\nAlarma no armada\n")))
        << sugerencia().toStdString();
    ASSERT_FALSE(notificaciones.isEmpty());
    EXPECT_TRUE(
        notificaciones.last()[1].contains(QStringLiteral("la impresora del cajón no está disponible")));
    EXPECT_FALSE(notificaciones.last()[1].contains(QStringLiteral("tecla")));
    EXPECT_TRUE(aviso->text().contains(QStringLiteral("la impresora del cajón no está disponible")));

    ventana->Cerrar_Consola();
}

// El acuse de la alerta en la bandeja y en el logotipo: un móvil la recibe (99) mientras la
// consola está en la bandeja. La marca y la sugerencia cambian; no hay globo ni la ventana
// vuelve. Abrir la consola lo apaga.
TEST_F(TF_Main_Prueba, ElAcuseDeLaAlertaEsDiscreto)
{
    tipo_escenario escenario = Escenario_Base();
    escenario.moviles.insert(QStringLiteral("600000001"), {_CLIENTE_MOVIL__ACEPTA_ALERTAS, {{99, 0}}});
    tipo_servidores_en_marcha servidores(_DIRECCION, escenario);
    ASSERT_TRUE(servidores.escuchando);
    Añadir_Movil(QStringLiteral("600000001"));
    QList<QStringList> notificaciones;
    TF_Main::tipo_dependencias dependencias;
    dependencias.reloj = [this] { return ahora; };
    dependencias.hay_bandeja = [] { return true; };
    dependencias.abrir_cajon = [](const QString &) {};
    dependencias.notificar = [&notificaciones](const QString &titulo, const QString &texto) {
        notificaciones.append({titulo, texto});
    };
    auto ventana = std::make_unique<TF_Main>(bd(), dependencias);
    ventana->Terminar_Aplicacion = [] {};
    QLabel *logo = Control<QLabel>(*ventana, "I_Logo01_01");
    ventana->show();
    ventana->B_MinimizarClick();
    ASSERT_FALSE(ventana->isVisible());
    ventana->Estado_Alarma();
    const QImage logo_sin_marca = logo->pixmap().toImage();
    const QImage icono_sin_marca = ventana->TrayIcon()->icon().pixmap(32).toImage();
    const qsizetype notificaciones_antes = notificaciones.size();

    ventana->L_AlertaClick(nullptr);
    ASSERT_TRUE(Esperar_Fin_Hilo(ventana->Logica(), tipo_temporizador_main::T_Fin_Hilo_Alerta,
                                 &Logica_Main::T_Fin_Hilo_AlertaTimer));
    ahora = ahora.addSecs(10);
    ventana->Logica().T_Solicitar_Estado_Alertas_EntregadasTimer();
    ASSERT_TRUE(Esperar_Fin_Hilo(ventana->Logica(),
                                 tipo_temporizador_main::T_Fin_Hilo_Estado_de_Alertas_Entregadas,
                                 &Logica_Main::T_Fin_Hilo_Estado_de_Alertas_EntregadasTimer));
    ventana->Estado_Alarma();
    EXPECT_TRUE(ventana->TrayIcon()->toolTip().startsWith(
        QStringLiteral("Tarvesa Alertas\nAlerta recibida por 1 móvil a las 10:30\nAlarma ")))
        << ventana->TrayIcon()->toolTip().toStdString();
    EXPECT_NE(ventana->TrayIcon()->icon().pixmap(32).toImage(), icono_sin_marca);
    EXPECT_NE(logo->pixmap().toImage(), logo_sin_marca);
    EXPECT_EQ(logo->pixmap().size(), logo_sin_marca.size()) << "la misma imagen, con una marca";
    EXPECT_EQ(notificaciones.size(), notificaciones_antes) << "sin globo ni notificación";
    EXPECT_FALSE(ventana->isVisible()) << "ninguna ventana delante";

    // Abrir la consola lo apaga.
    ventana->TrayIconClick();
    ventana->Estado_Alarma();
    EXPECT_FALSE(ventana->TrayIcon()->toolTip().contains(QStringLiteral("Alerta recibida")));
    EXPECT_EQ(logo->pixmap().toImage(), logo_sin_marca);
    ventana->Cerrar_Consola();
}

TEST_F(TF_Main_Prueba, CtrlMayusculasLMuestraElRegistro)
{
    auto ventana = Crear_Ventana();
    ventana->show();
    ventana->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(ventana.get()));
    auto *registro = Control<QPlainTextEdit>(*ventana, "M_Log");
    ventana->Añadir_Log(QStringLiteral("oculta"));
    EXPECT_TRUE(registro->toPlainText().isEmpty());

    QTest::keyClick(ventana.get(), Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(registro->isVisible());
    ventana->Añadir_Log(QStringLiteral("visible"));
    const QString linea = registro->toPlainText();
    EXPECT_TRUE(linea.endsWith(QStringLiteral("=> visible"))) << linea.toStdString();
    EXPECT_FALSE(linea.contains(QStringLiteral("oculta")));

    QTest::keyClick(ventana.get(), Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(registro->isVisible());
}

// El cierre empieza por quitar el canal (otra copia que arranque ya no encuentra esta), sigue
// con el filtro y termina la aplicación; una segunda vez no repite nada. La versión nueva de
// una actualización no la arranca la ventana: el programa lo hace cuando ya ha soltado la base.
TEST_F(TF_Main_Prueba, CerrarEmpiezaPorElCanal)
{
    vg_configuracion_alerta_pc.reiniciar_alerta = true;
    Añadir_Alerta(-1, {{QStringLiteral("600000001"), -1}});
    auto ventana = Crear_Ventana();
    QStringList pasos;
    ventana->Quitar_Canal = [&] {
        pasos << (ventana->isVisible() ? QStringLiteral("canal, a la vista") : QStringLiteral("canal"));
    };
    ventana->Quitar_Filtro_Mensajes = [&] { pasos << QStringLiteral("filtro"); };
    ventana->Terminar_Aplicacion = [&] { pasos << QStringLiteral("fin"); };
    ventana->show();
    ASSERT_TRUE(Temporizador(*ventana, "T_Envio_Alertas_Antiguas")->isActive());
    ventana->Cerrar_Consola();
    ventana->close();
    EXPECT_FALSE(ventana->isVisible());
    EXPECT_EQ(pasos, (QStringList{QStringLiteral("canal, a la vista"), QStringLiteral("filtro"),
                                  QStringLiteral("fin")}));
    EXPECT_FALSE(Temporizador(*ventana, "T_Envio_Alertas_Antiguas")->isActive());
    EXPECT_TRUE(ventana->Logica().Alertas_Antiguas().isEmpty());
}

} // namespace
