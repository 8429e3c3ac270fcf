// El programador de actualizaciones sin interfaz: con el trabajador de verdad contra los
// servidores de prueba y una base de datos real del motor embebido, y con un trabajador falso
// donde hace falta decidir cuándo acaba. Direcciones 127.0.0.150 (servidores) y .151 (nadie).
#include "Ayudas_Hilos.h"
#include "Base_de_Pruebas.h"
#include "Firma_Programa.h"
#include "Jpeg_Prueba.h"
#include "Logica_Main_Actualizaciones_Alerta.h"
#include "Programa_con_Version.h"
#include "Qt_en_Pruebas.h"
#include "Trabajador_Falso.h"

#include <QDir>
#include <QImage>
#include <gtest/gtest.h>

namespace {

// Address where the test servers listen; `SetUp` hands it to `Fijar_Direcciones` as the first
// address, so the real worker reaches the `tipo_servidores_en_marcha` instances started on it.
const QString _SERVIDOR = QStringLiteral("127.0.0.150");
// Second address given to `Fijar_Direcciones`; no test starts servers here.
const QString _NADIE = QStringLiteral("127.0.0.151");

// Builds an ad with the given id and type, a fixed link, the test JPEG and a fixed start and end
// in UTC seconds. The first test puts ids 10, 11 and 12 with types 0, 1 and 7 on the server and
// expects only 10 and 11 to reach the window.
tipo_anuncio_recibido Anuncio(qint32 id, qint16 tipo)
{
    tipo_anuncio_recibido anuncio;
    anuncio.id_anuncio = id;
    anuncio.fecha_inicio_UTC = 1700000000;
    anuncio.fecha_fin_UTC = 4102444800;
    anuncio.tipo = tipo;
    anuncio.http = QStringLiteral("https://www.orvalis.es");
    anuncio.imagen = Jpeg_Prueba();
    return anuncio;
}

// El programa en uso y una versión mayor, con su nota de versión como los de verdad.
const QByteArray _VERSION_INSTALADA = Programa_con_Version(3, 0, 0, 0, "versión 1");
// Same major version with a higher third field;
// `Tras_Instalar_Una_Version_No_Se_Programa_Nada_Mas` expects it to replace the installed file,
// and `Una_Version_Rechazada_No_Cambia_Nada` expects equal or lower versions to leave the file
// alone.
const QByteArray _VERSION_NUEVA = Programa_con_Version(3, 0, 1, 0, "versión 2");

// Fake worker results: the first field tells whether it connected and the second whether the
// request was rejected; with no connection there is nothing to reject.
const tipo_resultado_falso _SIN_CONEXION{false, false};
const tipo_resultado_falso _CORRECTA{true, false};
const tipo_resultado_falso _RECHAZADA{true, true};

// Last line shown in the test memo, or an empty string when the memo has none, so an empty memo
// never fails on indexing.
QString Ultima(const tipo_memo_prueba &memo)
{
    const QStringList textos = memo.textos();
    return textos.isEmpty() ? QString() : textos.last();
}

// Fixture that builds the scheduler against a real embedded database, a temporary program file and
// fixture-owned effects, and lets each test drive the two timers by hand.
class Programador_Actualizaciones : public ::testing::Test {
protected:
    // The database must be installed and started before anything uses `base.bd`; an `ASSERT` here
    // aborts the test before `Crear` can run against a dead database.
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(base.Instalar(error)) << error.toStdString();
        ASSERT_TRUE(base.Arrancar(error)) << error.toStdString();
        Fijar_Identidad_PC();
        Fijar_Direcciones(_SERVIDOR, _NADIE);
        // Keeps the previous `XDG_CONFIG_HOME` so `TearDown` can restore it. A null value means it
        // was unset, which is not the same as empty.
        xdg_anterior = qgetenv("XDG_CONFIG_HOME");
        // Points the configuration directory into the temporary folder so settings written during
        // the test stay out of the user's real configuration.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(carpeta.filePath(QStringLiteral("config"))));
        programa = carpeta.filePath(QStringLiteral("orvalis"));
        QFile fichero(programa);
        ASSERT_TRUE(fichero.open(QIODevice::WriteOnly));
        fichero.write(_VERSION_INSTALADA);
        fichero.close();
        // A fresh key pair for each test; only its public half goes into the global install
        // settings, so only files signed with `editor.secreta` can pass the check.
        editor = Crear_Par_Claves_Firma();
        // Global settings are saved before they are changed and put back in `TearDown`, so one
        // test's key does not leak into the next.
        ajustes_anteriores = vg_ajustes_instalacion;
        vg_ajustes_instalacion.clave_publica_actualizaciones = editor.publica;
        vg_configuracion_alerta_pc.reiniciar_alerta = false;
        // Each list starts with a single default row. Tests compare sizes against 1 (untouched) or
        // 2 (filled from the scenario's two rows).
        vg_configuracion_alerta_pc.vector_paises_con_servicio = {{}};
        vg_configuracion_alerta_pc.vector_ciudades_con_servicio = {{}};
        vg_configuracion_alerta_pc.vector_sectores_recibidos = {{}};
    }
    // Undoes the global changes made in `SetUp`. An unset variable is removed again rather than
    // set to empty.
    void TearDown() override
    {
        vg_ajustes_instalacion = ajustes_anteriores;
        vg_configuracion_alerta_pc.reiniciar_alerta = false;
        if (xdg_anterior.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", xdg_anterior);
    }

    // Con el trabajador de verdad, anotando el registro que le da el programador.
    tipo_fabrica_trabajador_actualizaciones Fabrica_Real()
    {
        // The factory is called by the scheduler each time it starts a worker, so
        // `registros.size()` counts the workers launched. The registro is stored by value before
        // the real worker is created.
        return [this](TF_Consultas_BD &consultas, tipo_datos_actualizaciones_alerta &datos) {
            registros.push_back(datos);
            return Crear_Hilo_Actualizaciones_Alerta(consultas, datos);
        };
    }

    // Builds the scheduler with effects that read and record the fixture's fields at call time, so
    // a test can change `ventana_visible` and similar fields between timer firings. The clock
    // lambda returns `ahora`, which makes log timestamps predictable.
    std::unique_ptr<tipo_logica_main_actualizaciones_alerta>
    Crear(tipo_fabrica_trabajador_actualizaciones fabrica)
    {
        tipo_efectos_actualizaciones efectos;
        efectos.Alguna_Ventana_Visible = [this] { return ventana_visible; };
        efectos.Alerta_en_Camino = [this] { return alerta_en_camino; };
        efectos.Seguimiento_Pendiente = [this] { return seguimiento_pendiente; };
        efectos.Dar_Paso_Version_Nueva = [this] { ++relevos; };
        efectos.Asignar_Anuncio = [this](const tipo_al_anuncios &anuncio) { anuncios.push_back(anuncio); };
        // The lists row count is taken inside the call, so a test can check the list is already
        // filled when the screen is told. `al_acabar_paises` runs last, which lets a test re-enter
        // the scheduler from within the callback.
        efectos.Fin_Solicitud_Paises = [this](bool ha_conectado) {
            fin_paises.push_back(ha_conectado);
            filas_al_contestar = vg_configuracion_alerta_pc.vector_paises_con_servicio.size();
            if (al_acabar_paises)
                al_acabar_paises();
        };
        efectos.Fin_Solicitud_Sectores = [this](bool ha_conectado) {
            fin_sectores.push_back(ha_conectado);
            filas_al_contestar = vg_configuracion_alerta_pc.vector_sectores_recibidos.size();
        };
        efectos.Solicitud_Rechazada = [this](int datos_a_pedir) { rechazos.push_back(datos_a_pedir); };
        return std::make_unique<tipo_logica_main_actualizaciones_alerta>(
            *base.bd, vg_configuracion_alerta_pc, programa, &memo, &led, std::move(efectos),
            std::move(fabrica), [this] { return ahora; });
    }

    // Hace lo que haría el temporizador `t` (sin esperar su intervalo) hasta que se para o
    // se cumple `hecho`; false si no ocurre dentro del plazo.
    static bool Atender(const tipo_temporizador &t, const std::function<void()> &manejador,
                        const std::function<bool()> &hecho = {})
    {
        // Caps each wait at 60 s so a worker that never ends fails the test instead of hanging it.
        const QDeadlineTimer plazo(60000);
        // Stops when the timer is stopped or `hecho` holds. An empty `hecho` means only the
        // timer's state counts, as in `Atender_Listado`.
        while (t.activo && !(hecho && hecho())) {
            if (plazo.hasExpired())
                return false;
            // Events are processed before each handler call so queued work from the real worker's
            // thread is delivered. The 5 ms sleep keeps the loop from spinning.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(5);
            manejador();
        }
        return true;
    }

    // Un ciclo programado entero: el temporizador dispara y se atiende el final del trabajador.
    static bool Ciclo(tipo_logica_main_actualizaciones_alerta &logica)
    {
        // Firing the schedule timer starts the worker. The wait then ends when no worker thread
        // remains, not when the end timer stops, because after an installation the end timer keeps
        // running.
        logica.T_Temporizador_Hilo_Actualizaciones_AlertaTimer();
        return Atender(
            logica.T_Fin_Hilo_Actualizaciones_Alerta(),
            [&] { logica.T_Fin_Hilo_Actualizaciones_AlertaTimer(); },
            [&] { return !logica.Hay_Hilo_Actualizaciones(); });
    }

    // Waits until the list end timer stops, which in these tests happens once the last attempt has
    // answered the screen or been rejected.
    static bool Atender_Listado(tipo_logica_main_actualizaciones_alerta &logica)
    {
        return Atender(logica.T_Fin_Hilo_Solicitud_Listado(),
                       [&] { logica.T_Fin_Hilo_Solicitud_ListadoTimer(); });
    }

    tipo_base_prueba base;
    QTemporaryDir carpeta;
    QString programa;
    tipo_par_claves_firma editor;
    tipo_ajustes_instalacion ajustes_anteriores;
    QByteArray xdg_anterior;

    tipo_memo_prueba memo;
    tipo_led_prueba led;
    // Fixed local time read by the scheduler's clock; the log prefix `15:30:00=>` checked in
    // `El_Registro_Lleva_La_Hora_Local_Y_Oculto_No_Anota_Nada` comes from it.
    QDateTime ahora{QDate(2024, 3, 31), QTime(15, 30, 0)};
    // These three flags are the conditions that hold back the handover to a new version; all must
    // be false for `Dar_Paso_Version_Nueva` to be called.
    bool ventana_visible = true;
    bool alerta_en_camino = false;
    bool seguimiento_pendiente = false;
    int relevos = 0; // veces que se ha pedido dar paso a la versión nueva
    // One entry for each worker made by `Fabrica_Real`.
    std::vector<tipo_datos_actualizaciones_alerta> registros;
    std::vector<tipo_al_anuncios> anuncios;
    std::vector<bool> fin_paises;
    std::vector<bool> fin_sectores;
    std::vector<int> rechazos;
    // Optional hook run at the end of `Fin_Solicitud_Paises`, used to request another list from
    // inside that call.
    std::function<void()> al_acabar_paises;
    qsizetype filas_al_contestar = -1; // filas de la lista pedida cuando se contesta a la pantalla
};

// El próximo ciclo según cómo acabó el anterior, y los anuncios que pasan a la ventana.
TEST_F(Programador_Actualizaciones, El_Siguiente_Ciclo_Y_Los_Anuncios_Segun_Acaba_El_Trabajador)
{
    // Expected next interval in ms for each way the worker can end: 60000 with no server, 86400000
    // if rejected, 43200000 if correct. The memo reports it in seconds, e.g. 43200000 / 1000 =
    // 43200.
    const struct {
        const char *nombre;
        bool servidores;
        bool rechazar;
        int intervalo;
        std::vector<std::int32_t> anuncios;
    } casos[] = {
        {"sin servidor", false, false, 60000, {}},
        {"rechazada", true, true, 86400000, {}},
        {"correcta", true, false, 43200000, {10, 11}},
    };
    // Everything each case checks is reset first. The optional servers are destroyed at the end of
    // each pass, so a case without servers really has no one listening.
    for (const auto &caso : casos) {
        registros.clear();
        anuncios.clear();
        memo.lineas.clear();
        tipo_escenario escenario = Escenario_Base();
        escenario.rechazar_actualizacion = caso.rechazar;
        escenario.anuncios = {Anuncio(10, 0), Anuncio(11, 1), Anuncio(12, 7)};
        std::optional<tipo_servidores_en_marcha> servidores;
        if (caso.servidores) {
            servidores.emplace(_SERVIDOR, escenario);
            ASSERT_TRUE(servidores->escuchando) << servidores->error.toStdString();
        }
        // Right after construction the schedule timer waits 1000 ms for the first cycle and the
        // end timer is idle.
        auto logica = Crear(Fabrica_Real());
        EXPECT_TRUE(logica->T_Temporizador_Hilo_Actualizaciones_Alerta().activo) << caso.nombre;
        EXPECT_EQ(logica->T_Temporizador_Hilo_Actualizaciones_Alerta().intervalo, 1000) << caso.nombre;
        EXPECT_FALSE(logica->T_Fin_Hilo_Actualizaciones_Alerta().activo) << caso.nombre;
        EXPECT_EQ(Ultima(memo), QStringLiteral("próximo actualizar alerta(segundos): 1")) << caso.nombre;

        // A single firing creates exactly one worker, whose registro carries the update request
        // type, the program path, no phones, -1 as the new maximum id and the memo and LED the
        // scheduler was built with.
        logica->T_Temporizador_Hilo_Actualizaciones_AlertaTimer();
        ASSERT_EQ(registros.size(), 1u) << caso.nombre;
        EXPECT_EQ(registros[0].tipo_de_solicitud, _TIPO_DE_SOLICITUD__ACTUALIZACION_ALERTA);
        EXPECT_EQ(registros[0].ruta_y_nombre_aplicacion, programa);
        EXPECT_EQ(registros[0].numero_de_moviles, 0);
        EXPECT_EQ(registros[0].nuevo_id_alerta_PC_maximo, -1);
        EXPECT_EQ(registros[0].MemoInfo, &memo);
        EXPECT_EQ(registros[0].ShapeLed, &led);
        EXPECT_FALSE(logica->T_Temporizador_Hilo_Actualizaciones_Alerta().activo) << caso.nombre;
        EXPECT_TRUE(logica->T_Fin_Hilo_Actualizaciones_Alerta().activo) << caso.nombre;
        // While the worker runs, the schedule timer stays stopped and the end timer polls every
        // 2000 ms.
        EXPECT_EQ(logica->T_Fin_Hilo_Actualizaciones_Alerta().intervalo, 2000) << caso.nombre;

        // Only the end timer is driven here, never the schedule one, so the single registro
        // checked below shows that finishing a cycle does not start another.
        ASSERT_TRUE(Atender(logica->T_Fin_Hilo_Actualizaciones_Alerta(), [&] {
            logica->T_Fin_Hilo_Actualizaciones_AlertaTimer();
        })) << caso.nombre;
        EXPECT_FALSE(logica->Hay_Hilo_Actualizaciones()) << caso.nombre;
        EXPECT_TRUE(logica->T_Temporizador_Hilo_Actualizaciones_Alerta().activo) << caso.nombre;
        EXPECT_EQ(logica->T_Temporizador_Hilo_Actualizaciones_Alerta().intervalo, caso.intervalo)
            << caso.nombre;
        // Memo line for the next cycle in seconds: 60, 86400 or 43200 by case.
        EXPECT_EQ(Ultima(memo), QStringLiteral("próximo actualizar alerta(segundos): ") +
                                    QString::number(caso.intervalo / 1000))
            << caso.nombre;
        std::vector<std::int32_t> entregados;
        for (const tipo_al_anuncios &anuncio : anuncios) {
            entregados.push_back(anuncio.id_anuncio);
            EXPECT_EQ(anuncio.imagen.value_or(QByteArray()), Jpeg_Prueba()) << caso.nombre;
        }
        // Ads only reach the window after a correct reply: ids 10 and 11 each with their image,
        // but not the type 7 ad 12.
        EXPECT_EQ(entregados, caso.anuncios) << caso.nombre;
        EXPECT_EQ(registros.size(), 1u) << caso.nombre;
        EXPECT_FALSE(vg_configuracion_alerta_pc.reiniciar_alerta) << caso.nombre;
    }
}

// Each log line starts with the clock's time, and a hidden memo receives nothing.
TEST_F(Programador_Actualizaciones, El_Registro_Lleva_La_Hora_Local_Y_Oculto_No_Anota_Nada)
{
    tipo_fabrica_falsa fabrica;
    {
        // Inner scope so this scheduler is destroyed before the second one is created.
        auto logica = Crear(fabrica.Fabrica());
        ASSERT_EQ(memo.lineas.size(), 1);
        EXPECT_TRUE(
            memo.lineas[0].contains(QStringLiteral("15:30:00=> próximo actualizar alerta(segundos): 1")))
            << memo.lineas[0].toStdString();
        // An empty text still adds a line, and that line is empty with no time prefix.
        logica->Añadir_Log(QString());
        EXPECT_EQ(memo.lineas.value(1), QString()) << "un texto vacío es una línea vacía";
    }
    memo.lineas.clear();
    // With the memo hidden, a whole cycle, including the 1 s schedule line written at
    // construction, leaves it empty.
    memo.Fijar_Visible(false);
    auto logica = Crear(fabrica.Fabrica());
    logica->T_Temporizador_Hilo_Actualizaciones_AlertaTimer();
    fabrica.Terminar(_SIN_CONEXION);
    logica->T_Fin_Hilo_Actualizaciones_AlertaTimer();
    EXPECT_TRUE(memo.lineas.isEmpty());
}

// Ads named by the worker are looked up in the database; ids missing from it are left out and the
// ones found are passed on.
TEST_F(Programador_Actualizaciones, Un_Anuncio_Que_No_Esta_En_La_Base_Se_Salta)
{
    tipo_al_anuncios guardado;
    guardado.id_anuncio = 5;
    guardado.tipo = 2;
    guardado.fecha_fin_UTC = 4102444800;
    guardado.imagen = Jpeg_Prueba();
    ASSERT_TRUE(base.bd->Insertar_T_AL_Anuncios(guardado, true));

    tipo_fabrica_falsa fabrica;
    auto logica = Crear(fabrica.Fabrica());
    logica->T_Temporizador_Hilo_Actualizaciones_AlertaTimer();
    // The fake reports ids 99, -1 and 5. Only 5 is stored, so only 5 reaches the window, and the
    // cycle still counts as correct, so the next wait is 12 h.
    fabrica.Terminar({true, false, {99, -1, 5}});
    logica->T_Fin_Hilo_Actualizaciones_AlertaTimer();
    ASSERT_EQ(anuncios.size(), 1u);
    EXPECT_EQ(anuncios[0].id_anuncio, 5);
    EXPECT_EQ(logica->T_Temporizador_Hilo_Actualizaciones_Alerta().intervalo, 43200000);
}

// Una versión firmada instalada por el trabajador de verdad: se acaba la programación.
TEST_F(Programador_Actualizaciones, Tras_Instalar_Una_Version_No_Se_Programa_Nada_Mas)
{
    tipo_escenario escenario = Escenario_Base();
    // One update signed with the editor's key, which `SetUp` put into the install settings as the
    // trusted public key.
    escenario.actualizaciones = {{7, Firmar_Programa(_VERSION_NUEVA, editor.secreta), false}};
    tipo_servidores_en_marcha servidores(_SERVIDOR, escenario);
    ASSERT_TRUE(servidores.escuchando) << servidores.error.toStdString();
    auto logica = Crear(Fabrica_Real());
    ASSERT_TRUE(Ciclo(*logica));

    QFile fichero(programa);
    ASSERT_TRUE(fichero.open(QIODevice::ReadOnly));
    // The real worker has replaced the program file with the new version, and `reiniciar_alerta`
    // is set.
    EXPECT_EQ(fichero.readAll(), _VERSION_NUEVA);
    EXPECT_TRUE(vg_configuracion_alerta_pc.reiniciar_alerta);
    EXPECT_TRUE(logica->Actualizacion_Instalada());
    EXPECT_FALSE(logica->T_Temporizador_Hilo_Actualizaciones_Alerta().activo);
    // After an installation no next cycle is scheduled, so the memo does not announce the usual 12
    // h wait.
    EXPECT_NE(Ultima(memo), QStringLiteral("próximo actualizar alerta(segundos): 43200"));

    // Mientras se vea alguna ventana, el temporizador de fin sigue; pedir un ciclo no hace nada.
    logica->Lanzar_Actualizacion();
    // A visible window holds back the handover, so the end timer keeps polling and
    // `Lanzar_Actualizacion` does not start the schedule.
    logica->T_Fin_Hilo_Actualizaciones_AlertaTimer();
    EXPECT_TRUE(logica->T_Fin_Hilo_Actualizaciones_Alerta().activo);
    EXPECT_FALSE(logica->T_Temporizador_Hilo_Actualizaciones_Alerta().activo);
    // Once no window is visible the handover happens: the end timer stops and `relevos` goes to 1,
    // with no new worker created.
    ventana_visible = false;
    logica->T_Fin_Hilo_Actualizaciones_AlertaTimer();
    EXPECT_FALSE(logica->T_Fin_Hilo_Actualizaciones_Alerta().activo);
    EXPECT_FALSE(logica->T_Temporizador_Hilo_Actualizaciones_Alerta().activo);
    EXPECT_EQ(registros.size(), 1u);
    EXPECT_TRUE(vg_configuracion_alerta_pc.reiniciar_alerta) << "la consola lo necesita al cerrarse";
    EXPECT_EQ(relevos, 1) << "sin ventanas a la vista se da paso a la versión nueva";
}

// Cuándo se da paso a la versión nueva: solo con una versión instalada, sin ninguna ventana en
// la pantalla, sin alerta en camino y con el seguimiento de la última acabado. Mientras no, el
// temporizador de fin sigue y se vuelve a mirar; cuando lo que lo impedía acaba, se da paso una
// sola vez y el temporizador se para.
TEST_F(Programador_Actualizaciones,
       Se_Da_Paso_A_La_Version_Nueva_Cuando_Nadie_Usa_El_Programa_Ni_Sale_Una_Alerta)
{
    struct tipo_caso {
        bool instalada, ventana, alerta, seguimiento;
        bool relevo;
    };
    // Fields are installed, window, alert, follow-up and expected handover. Only the first row,
    // installed with every blocker false, hands over on the first end check.
    const tipo_caso casos[] = {
        {true, false, false, false, true},  {true, true, false, false, false},
        {true, false, true, false, false},  {true, false, false, true, false},
        {true, true, true, true, false},    {false, false, false, false, false},
        {false, true, false, false, false}, {false, false, true, true, false},
    };
    for (const tipo_caso &caso : casos) {
        SCOPED_TRACE(::testing::Message()
                     << "instalada " << caso.instalada << ", ventana " << caso.ventana << ", alerta "
                     << caso.alerta << ", seguimiento " << caso.seguimiento);
        vg_configuracion_alerta_pc.reiniciar_alerta = false;
        relevos = 0;
        tipo_fabrica_falsa fabrica;
        auto logica = Crear(fabrica.Fabrica());
        ventana_visible = caso.ventana;
        alerta_en_camino = caso.alerta;
        seguimiento_pendiente = caso.seguimiento;
        logica->T_Temporizador_Hilo_Actualizaciones_AlertaTimer();
        tipo_resultado_falso resultado = _CORRECTA;
        resultado.instala_version = caso.instalada;
        fabrica.Terminar(resultado);
        logica->T_Fin_Hilo_Actualizaciones_AlertaTimer();
        EXPECT_EQ(relevos, caso.relevo ? 1 : 0);
        // The end timer stays on only while an installed version still waits for its handover.
        // With nothing installed it stops at once.
        EXPECT_EQ(logica->T_Fin_Hilo_Actualizaciones_Alerta().activo, caso.instalada && !caso.relevo);
        // Lo mismo 2 s después: nada cambia.
        logica->T_Fin_Hilo_Actualizaciones_AlertaTimer();
        EXPECT_EQ(relevos, caso.relevo ? 1 : 0);

        // Acaba lo que lo impedía: se da paso si hay una versión instalada, una sola vez.
        ventana_visible = alerta_en_camino = seguimiento_pendiente = false;
        // At most two firings, and only while the timer is still active, so a second handover
        // cannot be counted.
        for (int disparo = 0; disparo < 2 && logica->T_Fin_Hilo_Actualizaciones_Alerta().activo; ++disparo)
            logica->T_Fin_Hilo_Actualizaciones_AlertaTimer();
        // A single handover once the blockers clear, and none if nothing was installed.
        EXPECT_EQ(relevos, caso.instalada ? 1 : 0);
        EXPECT_FALSE(logica->T_Fin_Hilo_Actualizaciones_Alerta().activo);
        EXPECT_EQ(fabrica.creados.size(), 1u) << "no se programa otro ciclo";
    }
}

// Una ventana que vuelve a la pantalla, o una alerta que sale, antes de que se dé paso: se
// vuelve a esperar.
TEST_F(Programador_Actualizaciones, Una_Ventana_O_Una_Alerta_Que_Vuelven_Hacen_Esperar_Otra_Vez)
{
    tipo_fabrica_falsa fabrica;
    auto logica = Crear(fabrica.Fabrica());
    logica->T_Temporizador_Hilo_Actualizaciones_AlertaTimer();
    tipo_resultado_falso resultado = _CORRECTA;
    resultado.instala_version = true;
    fabrica.Terminar(resultado);
    struct tipo_paso {
        bool ventana, alerta, seguimiento;
        int relevos;
    };
    // Any of window, alert or follow-up, alone or together, keeps the handover waiting. Only the
    // last step, with all three false, hands over.
    const tipo_paso pasos[] = {
        {true, false, false, 0}, {false, true, false, 0}, {true, false, false, 0},
        {false, false, true, 0}, {true, true, true, 0},   {false, false, false, 1},
    };
    for (const tipo_paso &paso : pasos) {
        ventana_visible = paso.ventana;
        alerta_en_camino = paso.alerta;
        seguimiento_pendiente = paso.seguimiento;
        logica->T_Fin_Hilo_Actualizaciones_AlertaTimer();
        EXPECT_EQ(relevos, paso.relevos) << paso.ventana << paso.alerta << paso.seguimiento;
        // The end timer goes on polling exactly as long as the handover has not happened.
        EXPECT_EQ(logica->T_Fin_Hilo_Actualizaciones_Alerta().activo, paso.relevos == 0);
    }
}

// Una versión que no se instala deja el programa en uso y la programación de siempre.
TEST_F(Programador_Actualizaciones, Una_Version_Rechazada_No_Cambia_Nada)
{
    // A second key pair whose public half is not trusted, to sign a valid new version that must
    // still be refused.
    const tipo_par_claves_firma ajeno = Crear_Par_Claves_Firma();
    QByteArray danada = Firmar_Programa(_VERSION_NUEVA, editor.secreta);
    // Flips the lowest bit of one byte inside the file signed with the trusted key, so the bytes
    // no longer match their signature.
    danada[100] = static_cast<char>(danada[100] ^ 0x01);
    const struct {
        const char *nombre;
        QByteArray fichero;
    } casos[] = {
        {"la misma versión", Firmar_Programa(Programa_con_Version(3, 0, 0, 0, "otra"), editor.secreta)},
        {"una versión menor", Firmar_Programa(Programa_con_Version(2, 9, 0, 0, "vieja"), editor.secreta)},
        {"firmada por otro", Firmar_Programa(_VERSION_NUEVA, ajeno.secreta)},
        {"dañada", danada},
    };
    for (const auto &caso : casos) {
        tipo_escenario escenario = Escenario_Base();
        escenario.actualizaciones = {{7, caso.fichero, false}};
        tipo_servidores_en_marcha servidores(_SERVIDOR, escenario);
        ASSERT_TRUE(servidores.escuchando) << servidores.error.toStdString();
        auto logica = Crear(Fabrica_Real());
        ASSERT_TRUE(Ciclo(*logica)) << caso.nombre;

        QFile fichero(programa);
        ASSERT_TRUE(fichero.open(QIODevice::ReadOnly));
        EXPECT_EQ(fichero.readAll(), _VERSION_INSTALADA) << caso.nombre;
        // No extra file starting with the program's name is left in the folder after a refused
        // update, only the original `orvalis`.
        EXPECT_EQ(QDir(carpeta.path()).entryList({QStringLiteral("orvalis*")}, QDir::Files),
                  QStringList{QStringLiteral("orvalis")})
            << caso.nombre;
        EXPECT_FALSE(vg_configuracion_alerta_pc.reiniciar_alerta) << caso.nombre;
        EXPECT_FALSE(logica->Actualizacion_Instalada()) << caso.nombre;
        EXPECT_TRUE(logica->T_Temporizador_Hilo_Actualizaciones_Alerta().activo) << caso.nombre;
        EXPECT_EQ(logica->T_Temporizador_Hilo_Actualizaciones_Alerta().intervalo, 43200000) << caso.nombre;
        // In none of these cases may the server receive code 2111.
        EXPECT_FALSE(servidores.Codigos_Recibidos().contains(2111)) << caso.nombre;
    }
}

// `Lanzar_Actualizacion` only brings the wait for the next cycle forward to 1 s; during a cycle it
// has no effect.
TEST_F(Programador_Actualizaciones, Lanzar_Actualizacion_Adelanta_Solo_Una_Espera)
{
    tipo_fabrica_falsa fabrica;
    auto logica = Crear(fabrica.Fabrica());
    // A reference into the scheduler; `arranques` counts how many times the timer was started,
    // which shows a restart even when the interval has not changed.
    const tipo_temporizador &temporizador = logica->T_Temporizador_Hilo_Actualizaciones_Alerta();

    // Esperando el primer ciclo: vuelve a contar el segundo desde ahora.
    unsigned arranques = temporizador.arranques;
    logica->Lanzar_Actualizacion();
    EXPECT_EQ(temporizador.intervalo, 1000);
    // The count went up, so the 1 s wait started over from this call.
    EXPECT_GT(temporizador.arranques, arranques);

    // Durante un ciclo no hace nada, y el ciclo acaba con la regla de siempre.
    logica->T_Temporizador_Hilo_Actualizaciones_AlertaTimer();
    logica->Lanzar_Actualizacion();
    EXPECT_FALSE(temporizador.activo);
    fabrica.Terminar(_CORRECTA);
    logica->T_Fin_Hilo_Actualizaciones_AlertaTimer();
    EXPECT_TRUE(temporizador.activo);
    EXPECT_EQ(temporizador.intervalo, 43200000);

    // Esperando las 12 horas: el siguiente ciclo, dentro de un segundo.
    arranques = temporizador.arranques;
    // From the 12 h wait the next cycle is brought forward to 1 s, without creating a worker now.
    logica->Lanzar_Actualizacion();
    EXPECT_TRUE(temporizador.activo);
    EXPECT_EQ(temporizador.intervalo, 1000);
    EXPECT_GT(temporizador.arranques, arranques);
    EXPECT_EQ(fabrica.creados.size(), 1u);
}

// A second firing while the worker is still running leaves it alone and re-arms the schedule for 1
// h.
TEST_F(Programador_Actualizaciones, Si_El_Temporizador_Dispara_Con_El_Trabajador_En_Marcha_Espera_Una_Hora)
{
    tipo_fabrica_falsa fabrica;
    auto logica = Crear(fabrica.Fabrica());
    logica->T_Temporizador_Hilo_Actualizaciones_AlertaTimer();
    // The second firing must not create or destroy a worker; it only re-arms the schedule for
    // 3600000 ms, which the memo shows as 3600 s.
    logica->T_Temporizador_Hilo_Actualizaciones_AlertaTimer();
    EXPECT_EQ(fabrica.creados.size(), 1u);
    EXPECT_FALSE(fabrica.creados[0]->destruido);
    EXPECT_TRUE(logica->T_Temporizador_Hilo_Actualizaciones_Alerta().activo);
    EXPECT_EQ(logica->T_Temporizador_Hilo_Actualizaciones_Alerta().intervalo, 3600000);
    EXPECT_EQ(Ultima(memo), QStringLiteral("próximo actualizar alerta(segundos): 3600"));
    // Mientras corre, el fin no hace nada; al acabar, lo de siempre.
    logica->T_Fin_Hilo_Actualizaciones_AlertaTimer();
    EXPECT_TRUE(logica->T_Fin_Hilo_Actualizaciones_Alerta().activo);
    // After a rejected reply the worker is destroyed on the next end check and the next cycle
    // waits 24 h.
    fabrica.Terminar(_RECHAZADA);
    logica->T_Fin_Hilo_Actualizaciones_AlertaTimer();
    EXPECT_TRUE(fabrica.creados[0]->destruido);
    EXPECT_EQ(logica->T_Temporizador_Hilo_Actualizaciones_Alerta().intervalo, 86400000);
}

// Las listas con el trabajador de verdad: tres intentos sin servidor, una respuesta correcta y
// una rechazada.
TEST_F(Programador_Actualizaciones, Las_Peticiones_De_Listas_Contestan_A_Su_Pantalla)
{
    // The third field sets the list: 1 for countries, 2 for sectors. `trabajadores` is how many
    // workers, one per attempt, the request ends up using: 3 with no server and 1 when someone
    // answers.
    const struct {
        const char *nombre;
        int lista;
        bool servidores;
        QList<tipo_fallo_escenario> fallos;
        std::vector<bool> paises;
        std::vector<bool> sectores;
        std::size_t trabajadores;
    } casos[] = {
        {"países sin servidor", 1, false, {}, {false}, {}, 3},
        {"sectores sin servidor", 2, false, {}, {}, {false}, 3},
        {"países", 1, true, {}, {true}, {}, 1},
        {"sectores", 2, true, {}, {}, {true}, 1},
        {"países rechazados",
         1,
         true,
         {{QStringLiteral("actualizaciones"), 0, tipo_clase_fallo::identidad_erronea}},
         {},
         {},
         1},
    };
    for (const auto &caso : casos) {
        registros.clear();
        fin_paises.clear();
        fin_sectores.clear();
        filas_al_contestar = -1;
        vg_configuracion_alerta_pc.vector_paises_con_servicio = {{}};
        vg_configuracion_alerta_pc.vector_sectores_recibidos = {{}};
        tipo_escenario escenario = Escenario_Base();
        // Each list in the scenario has a default row and one filled row, so a received list has 2
        // rows.
        escenario.paises = {{}, {QStringLiteral("España"), 34, 9, 6, 7}};
        escenario.sectores = {{}, {1, QStringLiteral("Farmacia")}};
        escenario.fallos = caso.fallos;
        std::optional<tipo_servidores_en_marcha> servidores;
        if (caso.servidores)
            servidores.emplace(_SERVIDOR, escenario);
        auto logica = Crear(Fabrica_Real());

        // An accepted request starts at once with 3 attempts and an end timer of 1000 ms.
        ASSERT_TRUE(logica->Solicitud_Listado(caso.lista)) << caso.nombre;
        EXPECT_TRUE(logica->Solicitando_Listado()) << caso.nombre;
        EXPECT_EQ(logica->Intentos_Solicitud_Listados(), 3) << caso.nombre;
        EXPECT_EQ(logica->T_Fin_Hilo_Solicitud_Listado().intervalo, 1000) << caso.nombre;
        ASSERT_TRUE(Atender_Listado(*logica)) << caso.nombre;

        EXPECT_EQ(fin_paises, caso.paises) << caso.nombre;
        EXPECT_EQ(fin_sectores, caso.sectores) << caso.nombre;
        EXPECT_EQ(registros.size(), caso.trabajadores) << caso.nombre;
        for (const tipo_datos_actualizaciones_alerta &registro : registros)
            EXPECT_EQ(registro.tipo_de_solicitud, caso.lista == 1 ? 13 : 15) << caso.nombre;
        EXPECT_FALSE(logica->Solicitando_Listado()) << caso.nombre;
        EXPECT_FALSE(logica->Hay_Hilo_Solicitud_Listados()) << caso.nombre;
        // Whether the screen was told that the list came in; a rejected request calls neither end
        // effect.
        const bool recibida =
            (caso.paises == std::vector<bool>{true}) || (caso.sectores == std::vector<bool>{true});
        if (recibida) {
            // The row count was taken inside the callback, so the list is already in place when
            // the screen reads it.
            EXPECT_EQ(filas_al_contestar, 2)
                << caso.nombre << ": la pantalla lee la lista en cuanto se le contesta";
        }
        // Only the list that was asked for and received grows to 2 rows; the other keeps its
        // single default row.
        EXPECT_EQ(vg_configuracion_alerta_pc.vector_paises_con_servicio.size(),
                  recibida && caso.lista == 1 ? 2 : 1)
            << caso.nombre;
        EXPECT_EQ(vg_configuracion_alerta_pc.vector_sectores_recibidos.size(),
                  recibida && caso.lista == 2 ? 2 : 1)
            << caso.nombre;
        // A list request leaves the schedule timer running as before.
        EXPECT_TRUE(logica->T_Temporizador_Hilo_Actualizaciones_Alerta().activo)
            << caso.nombre << ": la petición no toca la programación";
    }
}

// Cada intento es un trabajador nuevo en cuanto acaba el anterior sin conexión.
TEST_F(Programador_Actualizaciones, Los_Intentos_De_Una_Lista_Segun_Acaba_Cada_Uno)
{
    // `contestado` is what the countries callback receives, and `rechazada` is the list number
    // passed to `Solicitud_Rechazada`.
    const struct {
        const char *nombre;
        std::vector<tipo_resultado_falso> intentos;
        std::vector<bool> contestado;
        std::vector<int> rechazada;
    } casos[] = {
        {"al segundo intento", {_SIN_CONEXION, _CORRECTA}, {true}, {}},
        {"rechazada al tercero", {_SIN_CONEXION, _SIN_CONEXION, _RECHAZADA}, {}, {1}},
        {"tres sin conexión", {_SIN_CONEXION, _SIN_CONEXION, _SIN_CONEXION}, {false}, {}},
    };
    for (const auto &caso : casos) {
        fin_paises.clear();
        rechazos.clear();
        tipo_fabrica_falsa fabrica;
        auto logica = Crear(fabrica.Fabrica());
        ASSERT_TRUE(logica->Solicitud_Listado(1));
        // Each attempt's worker is created and started at once with request type 13, and the next
        // one only after the end check that follows the previous one's finish.
        for (std::size_t i = 0; i < caso.intentos.size(); ++i) {
            ASSERT_EQ(fabrica.creados.size(), i + 1) << caso.nombre;
            EXPECT_TRUE(fabrica.creados[i]->arrancado) << caso.nombre;
            EXPECT_EQ(fabrica.creados[i]->al_crearse.tipo_de_solicitud, 13) << caso.nombre;
            // The end check does nothing while the worker has not finished.
            logica->T_Fin_Hilo_Solicitud_ListadoTimer(); // aún corre: nada
            EXPECT_TRUE(fin_paises.empty()) << caso.nombre;
            fabrica.Terminar(caso.intentos[i]);
            logica->T_Fin_Hilo_Solicitud_ListadoTimer();
            // The finished worker is destroyed on that same end check, before any retry starts.
            EXPECT_TRUE(fabrica.creados[i]->destruido) << caso.nombre;
        }
        EXPECT_EQ(fabrica.creados.size(), caso.intentos.size()) << caso.nombre;
        EXPECT_EQ(fin_paises, caso.contestado) << caso.nombre;
        EXPECT_EQ(rechazos, caso.rechazada) << caso.nombre;
        EXPECT_FALSE(logica->Solicitando_Listado()) << caso.nombre;
        EXPECT_FALSE(logica->T_Fin_Hilo_Solicitud_Listado().activo) << caso.nombre;
    }
}

// Only one list request at a time, and only for lists 1 and 2.
TEST_F(Programador_Actualizaciones, Una_Peticion_De_Lista_Con_Otra_En_Curso_Se_Ignora)
{
    tipo_fabrica_falsa fabrica;
    auto logica = Crear(fabrica.Fabrica());
    // An unknown list is refused before any worker is created.
    EXPECT_FALSE(logica->Solicitud_Listado(3)) << "no hay lista 3";
    EXPECT_FALSE(logica->Solicitando_Listado());
    EXPECT_TRUE(fabrica.creados.empty());

    ASSERT_TRUE(logica->Solicitud_Listado(1));
    // While a request runs, any new one is refused, even for the same list.
    EXPECT_FALSE(logica->Solicitud_Listado(2));
    EXPECT_FALSE(logica->Solicitud_Listado(1));
    EXPECT_EQ(fabrica.creados.size(), 1u);
    // The running request keeps the list it was started with.
    EXPECT_EQ(logica->Datos_a_Pedir_Listados(), 1);
    fabrica.Terminar(_CORRECTA);
    logica->T_Fin_Hilo_Solicitud_ListadoTimer();
    EXPECT_EQ(fin_paises, std::vector<bool>{true});
    EXPECT_TRUE(fin_sectores.empty());
    EXPECT_TRUE(logica->Solicitud_Listado(2));
}

// La pantalla puede pedir la otra lista desde la misma llamada que le contesta.
TEST_F(Programador_Actualizaciones, La_Pantalla_Puede_Pedir_Otra_Lista_Al_Recibir_La_Respuesta)
{
    tipo_fabrica_falsa fabrica;
    auto logica = Crear(fabrica.Fabrica());
    bool otra = false;
    // Runs inside `Fin_Solicitud_Paises`, so the second request is made while the first is still
    // being closed.
    al_acabar_paises = [&] { otra = logica->Solicitud_Listado(2); };
    ASSERT_TRUE(logica->Solicitud_Listado(1));
    fabrica.Terminar(_CORRECTA);
    logica->T_Fin_Hilo_Solicitud_ListadoTimer();
    EXPECT_TRUE(otra);
    EXPECT_TRUE(logica->Solicitando_Listado());
    // The request made from the callback is still running once the end check returns, with a
    // second worker of type 15 and the end timer active.
    EXPECT_TRUE(logica->T_Fin_Hilo_Solicitud_Listado().activo);
    ASSERT_EQ(fabrica.creados.size(), 2u);
    EXPECT_EQ(fabrica.creados[1]->al_crearse.tipo_de_solicitud, 15);
    fabrica.Terminar(_CORRECTA);
    logica->T_Fin_Hilo_Solicitud_ListadoTimer();
    EXPECT_EQ(fin_sectores, std::vector<bool>{true});
    EXPECT_FALSE(logica->Solicitando_Listado());
}

// El ciclo programado y una lista corren a la vez, cada uno con su registro.
TEST_F(Programador_Actualizaciones, Ciclo_Y_Lista_A_La_Vez)
{
    // The cycle worker is created first (index 0) and the sectors worker second (index 1).
    tipo_fabrica_falsa fabrica;
    auto logica = Crear(fabrica.Fabrica());
    logica->T_Temporizador_Hilo_Actualizaciones_AlertaTimer();
    ASSERT_TRUE(logica->Solicitud_Listado(2));
    ASSERT_EQ(fabrica.creados.size(), 2u);
    // The two workers get different registros, so the list and the cycle do not share request
    // data.
    EXPECT_NE(fabrica.creados[0]->datos, fabrica.creados[1]->datos);
    // Finishing only the list worker is handled by the list end timer. The cycle end check that
    // follows still sees its own worker running.
    fabrica.Terminar(1, _CORRECTA);
    logica->T_Fin_Hilo_Solicitud_ListadoTimer();
    logica->T_Fin_Hilo_Actualizaciones_AlertaTimer();
    EXPECT_EQ(fin_sectores, std::vector<bool>{true});
    EXPECT_TRUE(logica->Hay_Hilo_Actualizaciones());
    EXPECT_TRUE(logica->T_Fin_Hilo_Actualizaciones_Alerta().activo);
    fabrica.Terminar(0, _SIN_CONEXION);
    logica->T_Fin_Hilo_Actualizaciones_AlertaTimer();
    // The cycle's own outcome, no connection, sets the next wait of 60 s, and the countries
    // callback is never called.
    EXPECT_EQ(logica->T_Temporizador_Hilo_Actualizaciones_Alerta().intervalo, 60000);
    EXPECT_TRUE(fin_paises.empty());
}

} // namespace
