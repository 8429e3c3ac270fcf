// La pantalla de registro: el número del PC, las listas de países y ciudades y el registro
// contra los servidores de prueba. Direcciones 127.0.0.140 (servidores) y 127.0.0.141 (nada).
#include "Ayudas_Hilos.h"
#include "Pantallas_Prueba.h"

#include "Entradas_Configuracion.h"
#include "Registro.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

const QString _SERVIDOR = QStringLiteral("127.0.0.140");
const QString _SIN_SERVIDOR = QStringLiteral("127.0.0.141");

// Fixture for the registration screen: each test gets a window built by Crear, and the counters
// below record every callback the window makes, so tests check its effects without a real exit,
// list request or client-data screen.
class Pantalla_Registro : public tipo_prueba_pantalla {
protected:
    void SetUp() override
    {
        tipo_prueba_pantalla::SetUp();
        // Runs after the base SetUp and before Crear, so the server addresses are already set when
        // the window is built.
        Fijar_Direcciones(_SERVIDOR, _SIN_SERVIDOR);
        Crear();
    }
    void TearDown() override { ventana.reset(); }

    void Crear()
    {
        // TF_Registro gets the database, a factory for the registration worker and a random-number
        // source. The factory counts each worker it starts, so tests can assert that an incomplete
        // form starts none.
        ventana = std::make_unique<TF_Registro>(
            bd(),
            [this](tipo_datos_hilo_registro &datos) -> std::unique_ptr<QThread> {
                ++trabajadores;
                return std::make_unique<tipo_hilo_registro>(datos);
            },
            [this](std::int32_t desde, std::int32_t hasta) {
                rangos.push_back({desde, hasta});
                // The result depends only on how many ranges are recorded. With rangos empty, the
                // first call makes the size 1 and returns 1234567, and the second returns 7654321,
                // so the random fallback number reads 12345677654321.
                return rangos.size() == 1 ? 1234567 : 7654321;
            });
        // Crear does not reset these counters, so a test that calls it more than once keeps adding
        // to the same totals.
        ventana->Solicitud_Listado = [this](std::int16_t lista) { listas_pedidas.push_back(lista); };
        ventana->Mostrar_Recoger_Datos_de_Cliente = [this] { ++datos_cliente_mostrados; };
        ventana->Salir_Programa = [this] { ++salidas; };
    }

    // La pantalla a la vista con la lista de países ya recibida.
    void Mostrar_con_Paises()
    {
        ventana->show();
        // The first tick sends the countries request and the successful reply then fills
        // CB_Paises; later tests rely on index 0 being España and index 1 being Perú.
        ventana->T_Consultar_ServidorTimer();
        ventana->Fin_Solicitud_Paises(true);
    }

    // Elige país y ciudad (índices de las listas; -1: ninguno), pulsa "registrar" y, si se
    // ha arrancado el trabajador, espera a que acabe.
    void Registrar(int pais, int ciudad = -1)
    {
        // Index -1 clears the selection, which is how "nothing chosen" is tested.
        Control<QComboBox>(*ventana, "CB_Paises")->setCurrentIndex(pais);
        if (ciudad >= 0)
            Control<QComboBox>(*ventana, "CB_Ciudades")->setCurrentIndex(ciudad);
        QTest::mouseClick(Control<QPushButton>(*ventana, "B_Registrar"), Qt::LeftButton);
        // When validation fails no worker is started, so there is nothing to wait for and the
        // helper returns straight after the click.
        if (!ventana->Logica().Hilo_en_Marcha())
            return;
        // While a worker runs, the window polls it with a one-second timer and keeps "registrar"
        // disabled so a second request cannot start.
        EXPECT_TRUE(ventana->T_Espera_Fin_Hilo_Registro->isActive());
        EXPECT_EQ(ventana->T_Espera_Fin_Hilo_Registro->interval(), 1000);
        EXPECT_FALSE(Control<QPushButton>(*ventana, "B_Registrar")->isEnabled())
            << "bloqueada mientras registra";
        Esperar_Fin_Registro();
    }

    // Atiende el bucle hasta que el trabajador acaba y hace el tic del temporizador.
    void Esperar_Fin_Registro()
    {
        // The 30-second limit makes a stuck worker fail the test instead of hanging it; the 20 ms
        // slices keep this thread's event loop delivering events meanwhile.
        QDeadlineTimer plazo(30000);
        while (!ventana->Logica().Hilo_Terminado() && !plazo.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // The tick is called by hand, not left to the one-second timer, so the window handles the
        // result at once; it runs even if the deadline passed.
        ventana->T_Espera_Fin_Hilo_RegistroTimer();
    }

    QString Info() { return Control<QLabel>(*ventana, "L_Info")->text(); }
    // Uses !isHidden rather than isVisible, so it still reads the label's own state after the
    // window has been hidden.
    bool Info_Visible() { return !Control<QLabel>(*ventana, "L_Info")->isHidden(); }

    std::unique_ptr<TF_Registro> ventana;
    // Number of registration workers the factory has created.
    int trabajadores = 0;
    // Each (from, to) range passed to the random source, in call order.
    std::vector<std::pair<std::int32_t, std::int32_t>> rangos;
    // List codes passed to Solicitud_Listado; the countries list is code 1.
    std::vector<std::int16_t> listas_pedidas;
    // Times the client-data screen was requested, which happens only after a successful
    // registration.
    int datos_cliente_mostrados = 0;
    // Times Salir_Programa was called.
    int salidas = 0;
};

// The number comes from the MAC if that yields any digits, otherwise from the install date,
// otherwise from two random seven-digit numbers.
TEST_F(Pantalla_Registro, El_Numero_Sale_De_La_MAC_Si_No_De_La_Fecha_De_Instalacion_Si_No_Al_Azar)
{
    const struct {
        QString mac;
        QString fecha;
        QString numero;
        QString etiqueta;
    } casos[] = {
        {QStringLiteral("00-1A-2B-3C-4D-5E"), QStringLiteral("04/03/2021 05:06:07"),
         QStringLiteral("001021324354"), QStringLiteral("Cliente Número:  324354")},
        {QStringLiteral("0g-Zz-aF"), QString(), QStringLiteral("005"),
         QStringLiteral("Cliente Número:  005")},
        {QString(), QStringLiteral("15/03/2019 10:22:33"), QStringLiteral("15032019102233"),
         QStringLiteral("Cliente Número:  102233")},
        {QStringLiteral("--::"), QStringLiteral("Desconocida"), QStringLiteral("12345677654321"),
         QStringLiteral("Cliente Número:  654321")},
    };
    for (const auto &caso : casos) {
        // Set before Crear and show, so the window builds its number from this case's values.
        vg_datos_movil.MAC_red = caso.mac;
        vg_datos_movil.fecha_instalacion_windows = caso.fecha;
        // Clearing per case restarts the size check in the random lambda, so after the loop rangos
        // holds only the last case's two calls.
        rangos.clear();
        Crear();
        ventana->show();
        EXPECT_EQ(Control<QLineEdit>(*ventana, "LE_Numero_Nacional")->text(), caso.numero)
            << caso.mac.toStdString();
        // The number field stays hidden; the user sees only the label.
        EXPECT_TRUE(Control<QLineEdit>(*ventana, "LE_Numero_Nacional")->isHidden());
        EXPECT_EQ(Control<QLabel>(*ventana, "L_Fin_Numero_Registro")->text(), caso.etiqueta);
        // Showing the window starts the 100 ms timer whose first tick asks for the countries list.
        EXPECT_TRUE(ventana->T_Consultar_Servidor->isActive());
        EXPECT_EQ(ventana->T_Consultar_Servidor->interval(), 100);
    }
    // Los dos números al azar, de siete cifras cada uno.
    ASSERT_EQ(rangos.size(), 2U);
    // Both calls ask for the range 1000000 to 9999999, which is exactly the seven-digit numbers.
    for (const auto &[desde, hasta] : rangos) {
        EXPECT_EQ(desde, 1000000);
        EXPECT_EQ(hasta, 9999999);
    }
}

// After the first tick the countries request is sent once, the timer stops, and the loading panel
// covers the form with "registrar" disabled until the list arrives.
TEST_F(Pantalla_Registro, La_Lista_De_Paises_Espera_En_Su_Panel_Con_Reintentar_Y_Salir)
{
    ventana->show();
    auto *panel = Control<QWidget>(*ventana, "P_Cargando_Paises");
    auto *mensaje = Control<QLabel>(*ventana, "L_Sin_Conexion");
    auto *reintentar = Control<QPushButton>(*ventana, "B_Reintentar_Consulta_Servidor");
    auto *salir = Control<QPushButton>(*ventana, "B_Salir_Consulta_Servidor");
    auto *registrar = Control<QPushButton>(*ventana, "B_Registrar");
    // Before the first tick the panel is not shown.
    EXPECT_TRUE(panel->isHidden());

    ventana->T_Consultar_ServidorTimer();
    EXPECT_EQ(listas_pedidas, std::vector<std::int16_t>{1});
    // The tick stops its own timer, so each request goes out only once until "reintentar" restarts
    // it.
    EXPECT_FALSE(ventana->T_Consultar_Servidor->isActive());
    EXPECT_TRUE(panel->isVisible());
    EXPECT_FALSE(registrar->isEnabled());
    EXPECT_TRUE(mensaje->isHidden());
    EXPECT_TRUE(reintentar->isHidden());

    // Sin conexión, y luego un rechazo del servidor: el panel ofrece las dos salidas.
    const struct {
        std::function<void()> fin;
        QString texto;
    } fallos[] = {
        {[&] { ventana->Fin_Solicitud_Paises(false); },
         QStringLiteral(
             "No se ha podido conectar con el servidor. Por favor, revise su conexión con internet y "
             "pulse \"reintentar\"")},
        {[&] { ventana->Solicitud_Paises_Rechazada(); },
         QStringLiteral(
             "El servidor no ha atendido la consulta. Por favor, pulse \"Reintentar\" dentro de unos "
             "minutos.")},
    };
    // Both failure kinds show the same panel, each with its own text. "Reintentar" hides the
    // message and both buttons and restarts the timer, and the next tick asks for the list again.
    for (const auto &fallo : fallos) {
        fallo.fin();
        EXPECT_TRUE(panel->isVisible());
        EXPECT_EQ(mensaje->text(), fallo.texto);
        EXPECT_TRUE(mensaje->isVisible());
        EXPECT_TRUE(reintentar->isVisible() && reintentar->isEnabled());
        EXPECT_TRUE(salir->isVisible() && salir->isEnabled());
        EXPECT_FALSE(registrar->isEnabled());
        QTest::mouseClick(reintentar, Qt::LeftButton);
        EXPECT_TRUE(mensaje->isHidden());
        EXPECT_TRUE(reintentar->isHidden());
        EXPECT_TRUE(salir->isHidden());
        EXPECT_TRUE(ventana->T_Consultar_Servidor->isActive());
        ventana->T_Consultar_ServidorTimer();
    }
    // One initial request plus one per retried failure gives three requests for list 1.
    EXPECT_EQ(listas_pedidas, (std::vector<std::int16_t>{1, 1, 1}));

    // Después de reintentar, la lista llega y la pantalla vuelve a estar entera.
    ventana->Fin_Solicitud_Paises(true);
    EXPECT_TRUE(panel->isHidden());
    EXPECT_TRUE(registrar->isEnabled());
    auto *paises = Control<QComboBox>(*ventana, "CB_Paises");
    EXPECT_TRUE(paises->isEnabled());
    ASSERT_EQ(paises->count(), 2);
    EXPECT_EQ(paises->itemText(0), QStringLiteral("España"));
    EXPECT_EQ(paises->itemText(1), QStringLiteral("Perú"));
    // No country is preselected, so the user must choose one; the validation test relies on this.
    EXPECT_EQ(paises->currentIndex(), -1);

    // "Salir" del panel termina el programa.
    ventana->T_Consultar_ServidorTimer();
    ventana->Fin_Solicitud_Paises(false);
    QTest::mouseClick(salir, Qt::LeftButton);
    EXPECT_EQ(salidas, 1);
    EXPECT_FALSE(ventana->isVisible());
}

// City widgets appear only for a country with cities. España (index 0) lists "otra ciudad" first,
// then Lugo and Madrid, so later tests use city 0 for "otra ciudad" and city 1 for Lugo.
TEST_F(Pantalla_Registro, La_Lista_De_Ciudades_Solo_Se_Ve_Si_El_Pais_Tiene_Ciudades)
{
    Mostrar_con_Paises();
    auto *paises = Control<QComboBox>(*ventana, "CB_Paises");
    auto *ciudades = Control<QComboBox>(*ventana, "CB_Ciudades");
    auto *etiqueta = Control<QLabel>(*ventana, "L_Ciudad");
    EXPECT_TRUE(ciudades->isHidden());

    paises->setCurrentIndex(0);
    EXPECT_TRUE(ciudades->isVisible());
    EXPECT_TRUE(etiqueta->isVisible());
    QStringList nombres;
    for (int i = 0; i < ciudades->count(); ++i)
        nombres << ciudades->itemText(i);
    EXPECT_EQ(nombres,
              (QStringList{QStringLiteral("otra ciudad"), QStringLiteral("Lugo"), QStringLiteral("Madrid")}));
    // No city is preselected either, so a country with cities also needs an explicit city choice.
    EXPECT_EQ(ciudades->currentIndex(), -1);

    paises->setCurrentIndex(1);
    EXPECT_TRUE(ciudades->isHidden());
    EXPECT_TRUE(etiqueta->isHidden());
    // Clearing the country hides the city list again, just as choosing Perú did.
    paises->setCurrentIndex(-1);
    EXPECT_TRUE(ciudades->isHidden());
}

TEST_F(Pantalla_Registro, Lo_Que_Falta_Por_Elegir_Se_Pone_En_Amarillo_Y_No_Se_Envia_Nada)
{
    Mostrar_con_Paises();
    auto *paises = Control<QComboBox>(*ventana, "CB_Paises");
    auto *ciudades = Control<QComboBox>(*ventana, "CB_Ciudades");
    // With no country the country field turns yellow. With a country but no city, the yellow moves
    // to the city field. Neither attempt starts a worker or locks the button.
    Registrar(-1);
    EXPECT_TRUE(Campo_Amarillo(paises));
    Registrar(0);
    EXPECT_FALSE(Campo_Amarillo(paises));
    EXPECT_TRUE(Campo_Amarillo(ciudades));
    EXPECT_EQ(trabajadores, 0);
    EXPECT_TRUE(Control<QPushButton>(*ventana, "B_Registrar")->isEnabled());
}

// Cada respuesta que no registra deja su texto, la pantalla desbloqueada y la base sin tocar.
TEST_F(Pantalla_Registro, Cada_Resultado_Fallido_Muestra_Su_Texto)
{
    // Each case pairs the reason code in the server's rejection with the text L_Info must show.
    // The second case starts no server, and the expected text is the same as for code -2. Codes
    // with no text of their own expect the generic one.
    const struct {
        const char *nombre;
        bool con_servidor;
        qint32 motivo;
        QString texto;
    } casos[] = {
        {"número incorrecto", true, -2, QStringLiteral("Número incorrecto")},
        {"número incorrecto otra vez, sin conexión", false, 0, QStringLiteral("Número incorrecto")},
        {"ya registrado", true, -1,
         QStringLiteral("Número de celular ya registrado. Contacte con nosotros para más información.\n"
                        "mail: ayuda@orvalis.test\nWhatsApp:  600 111 222")},
        {"sin registrar", true, 0, QStringLiteral("Número de celular sin registrar")},
        {"otro motivo", true, 7, QStringLiteral("Error ot")},
    };
    Mostrar_con_Paises();
    for (const auto &caso : casos) {
        // A new scenario is built for each case. The optional server is destroyed at the end of
        // each iteration, so a case without emplace runs with nothing listening.
        tipo_escenario escenario;
        escenario.registro.rechazar = true;
        escenario.registro.motivo = caso.motivo;
        std::optional<tipo_servidores_en_marcha> servidores;
        if (caso.con_servidor) {
            servidores.emplace(_SERVIDOR, escenario);
            ASSERT_TRUE(servidores->escuchando) << servidores->error.toStdString();
        }
        // Perú has no cities, so the country alone is enough to send the request.
        Registrar(1);
        EXPECT_TRUE(Info_Visible()) << caso.nombre;
        EXPECT_EQ(Info(), caso.texto) << caso.nombre;
        EXPECT_TRUE(Control<QPushButton>(*ventana, "B_Registrar")->isEnabled()) << caso.nombre;
        EXPECT_TRUE(ventana->isVisible()) << caso.nombre;
        EXPECT_FALSE(ventana->T_Espera_Fin_Hilo_Registro->isActive());
        EXPECT_FALSE(ventana->Logica().Hilo_en_Marcha());
        // A failed registration never stores the full mobile number.
        EXPECT_FALSE(Hay_Entrada(_CONCEPTO_CONFIGURACION__NUMERO_DE_MOVIL_COMPLETO)) << caso.nombre;
    }
    // Sin ciudades en el país, la petición lleva "otra ciudad".
    tipo_servidores_en_marcha servidores(_SERVIDOR, {});
    Registrar(1);
    const QList<QJsonObject> recibidos = servidores.Mensajes("recibido");
    ASSERT_EQ(recibidos.size(), 1);
    EXPECT_EQ(recibidos[0].value(QStringLiteral("ciudad_con_servicio")).toString(),
              QStringLiteral("otra ciudad"));
    EXPECT_EQ(recibidos[0].value(QStringLiteral("numero_nacional")).toString(),
              QStringLiteral("001021324354"));
    EXPECT_EQ(datos_cliente_mostrados, 0);
}

// A first registration (type 1) hides the screen, asks for the client-data screen, writes every
// configuration entry, and adds the chosen city's professional phone as an alert recipient.
TEST_F(Pantalla_Registro, Un_Primer_Registro_Guarda_La_Identidad_Y_El_Telefono_De_La_Ciudad_Por_Orden)
{
    tipo_escenario escenario;
    escenario.cliente.id_cliente = 4321;
    escenario.registro.respuesta.tipo_de_registro = 1;
    tipo_servidores_en_marcha servidores(_SERVIDOR, escenario);
    ASSERT_TRUE(servidores.escuchando) << servidores.error.toStdString();
    // No recipients before the run, so the single one checked later comes from the registration.
    EXPECT_TRUE(bd().Destinatarios_Alerta().empty());
    Mostrar_con_Paises();
    Registrar(0, 1); // España, Lugo

    EXPECT_EQ(datos_cliente_mostrados, 1);
    EXPECT_FALSE(ventana->isVisible());
    EXPECT_TRUE(Control<QLabel>(*ventana, "L_Info")->isHidden());

    // Entradas, en el orden en que se escriben (las nuevas toman claves crecientes).
    const struct {
        const char *concepto;
        QString valor;
    } esperadas[] = {
        {_CONCEPTO_CONFIGURACION__CIUDAD_CON_SERVICIO_PROFESIONAL, QStringLiteral("Lugo")},
        {_CONCEPTO_CONFIGURACION__PAIS_CODIGO_INTERNACIONAL, QStringLiteral("34")},
        {_CONCEPTO_CONFIGURACION__PAIS_CIFRAS_DE_MOVILES, QStringLiteral("9")},
        {_CONCEPTO_CONFIGURACION__PAIS_INICIO1_MOVILES, QStringLiteral("6")},
        {_CONCEPTO_CONFIGURACION__PAIS_INICIO2_MOVILES, QStringLiteral("7")},
        {_CONCEPTO_CONFIGURACION__NUMERO_DE_MOVIL_COMPLETO, QStringLiteral("001021324354")},
        {_CONCEPTO_CONFIGURACION__NUMERO_DE_MOVIL_NACIONAL, QStringLiteral("001021324354")},
        {_CONCEPTO_CONFIGURACION__ID_CLIENTE, QStringLiteral("4321")},
        {_CONCEPTO_CONFIGURACION__DOCUMENTO_IDENTIFICACION, QString()},
        {_CONCEPTO_CONFIGURACION__NOMBRE, QString()},
        {_CONCEPTO_CONFIGURACION__DIRECCION, QString()},
        {_CONCEPTO_CONFIGURACION__CIUDAD, QString()},
        {_CONCEPTO_CONFIGURACION__DEPARTAMENTO, QString()},
        {_CONCEPTO_CONFIGURACION__PAIS, QStringLiteral("España")},
        {_CONCEPTO_CONFIGURACION__EMAIL, QString()},
        {_CONCEPTO_CONFIGURACION__SECTOR, QString()},
    };
    // Starting from 0 means every id must be positive, and each must be larger than the one
    // before.
    std::int32_t anterior = 0;
    for (const auto &e : esperadas) {
        const tipo_configuraciones fila = bd().Consulta_T_Configuraciones(QString::fromUtf8(e.concepto));
        EXPECT_EQ(fila.valor, e.valor) << e.concepto;
        EXPECT_GT(fila.id_configuracion, anterior) << e.concepto << " fuera de orden";
        anterior = fila.id_configuracion;
    }
    const tipo_al_moviles_a_llamar movil = bd().Consulta_T_AL_Moviles_a_Llamar(QStringLiteral("982297000"));
    EXPECT_EQ(movil.propietario, QStringLiteral("Policía Local de Lugo"));
    // The city phone is stored activated but with acepta_alertas 0, and the next check shows it is
    // already a recipient.
    EXPECT_EQ(movil.acepta_alertas, 0);
    EXPECT_EQ(movil.activado, 1);
    EXPECT_EQ(Filas("AL_Moviles_a_Llamar"), 1);
    // La próxima alerta ya lo lleva.
    ASSERT_EQ(bd().Destinatarios_Alerta().size(), 1U);
    EXPECT_EQ(bd().Destinatarios_Alerta()[0].movil, QStringLiteral("982297000"));

    // La memoria del proceso, como la dejaría una carga de la configuración.
    EXPECT_EQ(vg_datos_movil.numero_de_movil.numero_completo, QStringLiteral("001021324354"));
    EXPECT_EQ(vg_datos_movil.codigo_internacional, 34);
    EXPECT_EQ(vg_datos_movil.inicio2_moviles, 7);
    EXPECT_EQ(vg_datos_cliente.id_cliente, 4321);
    EXPECT_EQ(vg_datos_cliente.pais, QStringLiteral("España"));
    EXPECT_EQ(vg_datos_cliente.ciudad_con_servicio_profesional, QStringLiteral("Lugo"));
    // Snapshots memory, then reloads the configuration with base.Arrancar. Equal values show that
    // the registration left memory as a load from the stored entries would. cifras_de_moviles 9
    // comes back from the stored entry.
    const tipo_vg_datos_cliente en_memoria = vg_datos_cliente;
    QString error;
    ASSERT_TRUE(base.Arrancar(error)) << error.toStdString();
    EXPECT_EQ(vg_datos_cliente.pais, en_memoria.pais);
    EXPECT_EQ(vg_datos_cliente.id_cliente, en_memoria.id_cliente);
    EXPECT_EQ(vg_datos_movil.cifras_de_moviles, 9);
}

// Las alertas que el servidor ya tiene se van del histórico; la que nunca le llegó (estado -1)
// pasa, con sus entregas, a la numeración del servidor, para volver a enviarse con ella.
TEST_F(Pantalla_Registro, Un_Re_Registro_Vacia_El_Historico_Y_La_Siguiente_Alerta_Sigue_La_Numeracion)
{
    // Four alerts with states 1, 1, -1 and 1, each with two deliveries. Only the -1 alert must
    // survive the re-registration.
    for (const std::int16_t estado : {1, 1, -1, 1}) {
        tipo_al_alertas alerta;
        // Id 0 lets the insert assign the id, as the final insert shows by reading back 122.
        alerta.id_alerta = 0;
        alerta.estado_alerta = estado;
        alerta.nombre = QStringLiteral("estado %1").arg(estado);
        std::vector<tipo_al_ldalertas> entregas(2);
        for (auto &e : entregas)
            e.id_ldalerta = 0, e.movil = QStringLiteral("60000000%1").arg(&e - entregas.data());
        ASSERT_TRUE(bd().Insertar_T_AL_Alertas_con_LDAlertas(alerta, entregas));
    }
    int renumeradas = 0;
    ventana->Alertas_Renumeradas = [&renumeradas] { ++renumeradas; };
    tipo_escenario escenario;
    escenario.registro.respuesta.tipo_de_registro = 99;
    escenario.registro.respuesta.id_alerta_maximo_enviado = 120;
    // The fields are filled by position. The empty sixth one is the country, so the country chosen
    // on screen stays in place, as checked below.
    escenario.registro.respuesta.datos_cliente = {
        QStringLiteral("B12345678"), QStringLiteral("Farmacia Núñez"), QStringLiteral("C/ Mayor 1"),
        QStringLiteral("Lugo"),      QStringLiteral("Lugo"),           QString(),
        QStringLiteral("f@x.es"),    QStringLiteral("Farmacia")};
    // The server reports 120 as the highest alert id it has received.
    tipo_servidores_en_marcha servidores(_SERVIDOR, escenario);
    Mostrar_con_Paises();
    Registrar(0, 0); // España, "otra ciudad"

    EXPECT_EQ(datos_cliente_mostrados, 1);
    EXPECT_EQ(renumeradas, 1);
    EXPECT_EQ(Filas("AL_Alertas"), 1);
    // 120 + 1: the unsent alert takes the first id after the server's maximum.
    const tipo_al_alertas movida = bd().Consulta_T_AL_Alertas(121);
    EXPECT_EQ(movida.nombre, QStringLiteral("estado -1"));
    EXPECT_EQ(movida.estado_alerta, -1);
    EXPECT_EQ(Filas("AL_LDAlertas"), 2);
    // Both deliveries moved with their alert to id 121.
    EXPECT_EQ(base.Valor(QStringLiteral("SELECT COUNT(*) FROM AL_LDAlertas WHERE id_alerta = 121")).toInt(),
              2);
    EXPECT_EQ(bd().Consulta_T_AL_LDAlertas(121, QStringLiteral("600000001")).movil,
              QStringLiteral("600000001"));
    EXPECT_EQ(Filas("AL_Moviles_a_Llamar"), 0) << "\"otra ciudad\" no tiene teléfono profesional";
    EXPECT_EQ(Entrada(_CONCEPTO_CONFIGURACION__NOMBRE), QStringLiteral("Farmacia Núñez"));
    EXPECT_EQ(Entrada(_CONCEPTO_CONFIGURACION__PAIS), QStringLiteral("España")) << "sin país en la respuesta";
    EXPECT_EQ(Entrada(_CONCEPTO_CONFIGURACION__SECTOR), QStringLiteral("Farmacia"));
    EXPECT_EQ(vg_datos_cliente.email, QStringLiteral("f@x.es"));
    // After 121 is used by the moved alert, the next insert gets 122.
    EXPECT_EQ(vg_datos_enviar_alertas.proximo_id_alerta, 121);

    tipo_al_alertas siguiente;
    siguiente.id_alerta = 0;
    std::vector<tipo_al_ldalertas> ninguna;
    ASSERT_TRUE(bd().Insertar_T_AL_Alertas_con_LDAlertas(siguiente, ninguna));
    EXPECT_EQ(siguiente.id_alerta, 122);
}

// Una lectura que falla no es una fila que falta: el registro no escribe una entrada o un
// teléfono repetidos, no queda a medias y lo dice.
TEST_F(Pantalla_Registro, Una_Lectura_Fallida_No_Deja_Entradas_Ni_Telefonos_Repetidos)
{
    // La entrada y el teléfono de la ciudad ya están de un registro anterior.
    ASSERT_TRUE(Escribir_Entrada(bd(), _CONCEPTO_CONFIGURACION__CIUDAD_CON_SERVICIO_PROFESIONAL,
                                 QStringLiteral("Lugo"), true));
    // Leaves the Lugo phone already stored; the run must not add a second copy.
    tipo_al_moviles_a_llamar policia;
    policia.id_movil_a_llamar = 0;
    policia.propietario = QStringLiteral("Policía Local de Lugo");
    policia.movil = QStringLiteral("982297000");
    ASSERT_TRUE(bd().Insertar_T_AL_Moviles_a_Llamar(policia, true));
    // Each table in turn is given a computed column that divides by zero, so every row read fails.
    // The registration must report the error instead of treating the row as missing and inserting
    // a duplicate.
    for (const char *tabla : {"Configuraciones", "AL_Moviles_a_Llamar"}) {
        SCOPED_TRACE(tabla);
        // Baseline count taken before the failing column is added.
        const int entradas = Filas("Configuraciones");
        // Cada fila que se lee da un error (una columna calculada que divide por cero).
        ASSERT_TRUE(base.SQL(
            QStringLiteral("ALTER TABLE %1 ADD PRUEBA_FALLO COMPUTED BY (1/0)").arg(QLatin1String(tabla))));
        tipo_escenario escenario;
        escenario.registro.respuesta.tipo_de_registro = 99;
        escenario.registro.respuesta.datos_cliente.nombre = QStringLiteral("Farmacia Núñez");
        tipo_servidores_en_marcha servidores(_SERVIDOR, escenario);
        // A fresh window each pass; the counters carry over, so 0 client-data screens covers both
        // passes.
        Crear();
        Mostrar_con_Paises();
        Registrar(0, 1); // España, Lugo
        // The column is dropped before the checks so Filas and Hay_Entrada can read the table
        // again.
        ASSERT_TRUE(base.SQL(QStringLiteral("ALTER TABLE %1 DROP PRUEBA_FALLO").arg(QLatin1String(tabla))));

        EXPECT_EQ(datos_cliente_mostrados, 0);
        EXPECT_EQ(Info(),
                  QStringLiteral("No se han podido guardar los datos del registro. Pulse \"registrar\" para "
                                 "volver a intentarlo."));
        EXPECT_EQ(Filas("Configuraciones"), entradas);
        EXPECT_EQ(Filas("AL_Moviles_a_Llamar"), 1);
        EXPECT_FALSE(Hay_Entrada(_CONCEPTO_CONFIGURACION__NOMBRE));
    }
}

// Si una escritura falla a medias, no queda nada del registro: ni entradas, ni teléfono, ni
// histórico borrado, ni memoria cambiada.
TEST_F(Pantalla_Registro, Un_Fallo_A_Medias_No_Deja_Medio_Registro)
{
    // One alert in history, and a CHECK that rejects a single configuration row, so the write
    // fails partway through. With the server maximum at 120, a completed run would change the
    // history.
    tipo_al_alertas alerta;
    alerta.id_alerta = 0;
    std::vector<tipo_al_ldalertas> entregas;
    ASSERT_TRUE(bd().Insertar_T_AL_Alertas_con_LDAlertas(alerta, entregas));
    ASSERT_TRUE(base.SQL(QStringLiteral(
        "ALTER TABLE Configuraciones ADD CONSTRAINT CK_PRUEBA CHECK (denominacion<>'EMAIL CLIENTE')")));
    tipo_escenario escenario;
    escenario.registro.respuesta.tipo_de_registro = 99;
    escenario.registro.respuesta.id_alerta_maximo_enviado = 120;
    escenario.registro.respuesta.datos_cliente.nombre = QStringLiteral("Farmacia Núñez");
    tipo_servidores_en_marcha servidores(_SERVIDOR, escenario);
    // Memory snapshot, used to prove that the failed run changed nothing in memory.
    const tipo_vg_datos_cliente antes = vg_datos_cliente;
    EXPECT_TRUE(bd().Destinatarios_Alerta().empty());
    Mostrar_con_Paises();
    Registrar(0, 1);

    EXPECT_EQ(datos_cliente_mostrados, 0);
    EXPECT_TRUE(ventana->isVisible());
    EXPECT_TRUE(Info_Visible());
    EXPECT_EQ(Info(),
              QStringLiteral("No se han podido guardar los datos del registro. Pulse \"registrar\" para "
                             "volver a intentarlo."));
    EXPECT_TRUE(Control<QPushButton>(*ventana, "B_Registrar")->isEnabled());
    EXPECT_FALSE(Hay_Entrada(_CONCEPTO_CONFIGURACION__CIUDAD_CON_SERVICIO_PROFESIONAL));
    EXPECT_FALSE(Hay_Entrada(_CONCEPTO_CONFIGURACION__NOMBRE));
    EXPECT_EQ(Filas("AL_Moviles_a_Llamar"), 0);
    EXPECT_TRUE(bd().Destinatarios_Alerta().empty()) << "el teléfono deshecho no recibe alertas";
    // The alert history still holds its one alert.
    EXPECT_EQ(Filas("AL_Alertas"), 1);
    EXPECT_EQ(vg_datos_cliente.nombre, antes.nombre);
    EXPECT_EQ(vg_datos_cliente.ciudad_con_servicio_profesional, antes.ciudad_con_servicio_profesional);
    // The number set during registration is not kept in memory.
    EXPECT_TRUE(vg_datos_movil.numero_de_movil.numero_completo.isEmpty());
}

// The main "salir" button calls Salir_Programa once and hides the window.
TEST_F(Pantalla_Registro, Salir_Termina_El_Programa)
{
    Mostrar_con_Paises();
    QTest::mouseClick(Control<QPushButton>(*ventana, "B_Salir_Programa"), Qt::LeftButton);
    EXPECT_EQ(salidas, 1);
    EXPECT_FALSE(ventana->isVisible());
}

// Con el teclado solo: flechas para elegir e Intro para registrar.
TEST_F(Pantalla_Registro, Se_Registra_Con_El_Teclado)
{
    // By keyboard: Down on the country combo moves from -1 to España, Down on the city combo moves
    // from -1 to "otra ciudad", and Return starts one worker.
    tipo_escenario escenario;
    escenario.registro.respuesta.tipo_de_registro = 1;
    tipo_servidores_en_marcha servidores(_SERVIDOR, escenario);
    Mostrar_con_Paises();
    auto *paises = Control<QComboBox>(*ventana, "CB_Paises");
    auto *ciudades = Control<QComboBox>(*ventana, "CB_Ciudades");
    EXPECT_EQ(ventana->focusWidget(), paises);
    QTest::keyClick(paises, Qt::Key_Down);
    EXPECT_EQ(paises->currentText(), QStringLiteral("España"));
    ciudades->setFocus();
    QTest::keyClick(ciudades, Qt::Key_Down);
    QTest::keyClick(ciudades, Qt::Key_Return);
    EXPECT_EQ(trabajadores, 1);
    // Called directly because the Registrar helper, which clicks the button, is not used here.
    Esperar_Fin_Registro();
    EXPECT_EQ(datos_cliente_mostrados, 1);
    EXPECT_EQ(Entrada(_CONCEPTO_CONFIGURACION__CIUDAD_CON_SERVICIO_PROFESIONAL),
              QStringLiteral("otra ciudad"));
}

} // namespace

namespace {

// Tras "Reintentar", mientras el panel espera, el foco está en el panel: un Espacio no llega al
// "Salir" oculto, y un botón oculto o deshabilitado no hace nada.
TEST_F(Pantalla_Registro, Mientras_El_Panel_Espera_Un_Boton_Oculto_No_Termina_El_Programa)
{
    // The first tick puts focus on the loading panel. After a failure, Space on "reintentar"
    // retries and hides "salir" again.
    ventana->show();
    ventana->T_Consultar_ServidorTimer();
    auto *panel = Control<QWidget>(*ventana, "P_Cargando_Paises");
    auto *reintentar = Control<QPushButton>(*ventana, "B_Reintentar_Consulta_Servidor");
    auto *salir = Control<QPushButton>(*ventana, "B_Salir_Consulta_Servidor");
    EXPECT_EQ(ventana->focusWidget(), panel);
    ventana->Fin_Solicitud_Paises(false);
    QTest::keyClick(reintentar, Qt::Key_Space);
    EXPECT_TRUE(salir->isHidden());
    EXPECT_EQ(ventana->focusWidget(), panel);
    // Neither a key press nor a direct click on the hidden "salir" may call Salir_Programa.
    QTest::keyClick(salir, Qt::Key_Space);
    salir->click();
    auto *registrar = Control<QPushButton>(*ventana, "B_Registrar");
    EXPECT_FALSE(registrar->isEnabled());
    // "Registrar" is still disabled while the panel waits, so clicking it starts no worker.
    registrar->click();
    EXPECT_EQ(salidas, 0);
    EXPECT_EQ(trabajadores, 0);
    EXPECT_TRUE(ventana->isVisible());
}

} // namespace
