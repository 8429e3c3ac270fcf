// El recorrido de un comercio con el programa instalado, manejado solo con teclas y pulsaciones
// de ratón (xdotool), como lo haría una persona: registro con país y ciudad, datos del cliente
// y ajustes, consola; tres celulares añadidos en la consola; la tecla de alerta con el 2301 en
// el servidor de prueba y la orden del cajón en la impresora de juguete; cierre y nuevo
// arranque, que reconstruye la cola de seguimiento de entregas hasta su estado final.
// Cada paso deja una captura de pantalla en la carpeta "recorrido" de la carpeta de la prueba.
#include "Motor_en_Pruebas.h"
#include "Programa_en_Prueba.h"
#include "Qt_en_Pruebas.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QPixmap>
#include <QScreen>

#include <xcb/xcb.h>

#include <algorithm>
#include <csignal>
#include <memory>
#include <optional>

namespace {

const QString _DIRECCION = QStringLiteral("127.0.0.164");
const QString _DIRECCION_IMPRESORA = QStringLiteral("127.0.0.165");
const QString _TECLA = QStringLiteral("shift+ctrl+F12");
constexpr int _ESPERA = 60000;

// Como la demostración, sin anuncios (una ventana que sale cuando quiere taparía la consola) y
// sin datos del cliente en la respuesta del registro: los escribe el usuario. Las entregas
// llegan a "Avisado" (99) a los pocos segundos; el teléfono de la policía de la ciudad no tiene
// la aplicación.
const QByteArray _ESCENARIO = R"({
  "cliente": {"id_cliente": 42},
  "alertas": {
    "moviles": {
      "600111222": {"acepta": 1, "entregas": [{"estado": 2, "segundos": 0}, {"estado": 99, "segundos": 2}]},
      "600333444": {"acepta": 1, "entregas": [{"estado": 2, "segundos": 0}, {"estado": 99, "segundos": 3}]},
      "600555666": {"acepta": 1, "entregas": [{"estado": 2, "segundos": 0}, {"estado": 99, "segundos": 4}]}
    },
    "movil_desconocido": {"acepta": -2, "entregas": [{"estado": 50, "segundos": 0}]}
  },
  "actualizaciones": {
    "sectores": [
      {"id_sector": 1, "nombre": "Farmacia"},
      {"id_sector": 2, "nombre": "Joyería"},
      {"id_sector": 3, "nombre": "Estanco"}
    ],
    "paises": [
      {"nombre": "España", "codigo_internacional": 34, "cifras_de_moviles": 9, "inicio1_moviles": 6, "inicio2_moviles": 7}
    ],
    "ciudades": [
      {"pais": "España", "id_movil": 1, "nombre": "Lugo", "texto": "Policía Local de Lugo", "numero": "982297000"},
      {"pais": "España", "id_movil": 2, "nombre": "Madrid", "texto": "Policía Municipal de Madrid", "numero": "915885000"}
    ]
  }
})";

const QString _TELEFONO_POLICIA = QStringLiteral("982297000");

struct tipo_dato_cliente {
    const char *concepto;
    QString valor;
};
// Lo que escribe el usuario en la pantalla de datos, campo a campo en el orden del tabulador.
const tipo_dato_cliente _DATOS_CLIENTE[] = {
    {_CONCEPTO_CONFIGURACION__DOCUMENTO_IDENTIFICACION, QStringLiteral("B12345678")},
    {_CONCEPTO_CONFIGURACION__NOMBRE, QStringLiteral("Farmacia Núñez")},
    {_CONCEPTO_CONFIGURACION__DIRECCION, QStringLiteral("C/ Mayor 1")},
    {_CONCEPTO_CONFIGURACION__CIUDAD, QStringLiteral("Lugo")},
    {_CONCEPTO_CONFIGURACION__EMAIL, QStringLiteral("farmacia@example.es")},
};
const QString _SECTOR = QStringLiteral("Farmacia");

struct tipo_destinatario {
    QString propietario;
    QString celular;
};
const tipo_destinatario _DESTINATARIOS[] = {
    {QStringLiteral("Ana Souto"), QStringLiteral("600111222")},
    {QStringLiteral("Berto Iglesias"), QStringLiteral("600333444")},
    {QStringLiteral("Carmen Vila"), QStringLiteral("600555666")},
};

// Tamaños de las ventanas (sus .ui) y puntos de sus controles, relativos a la ventana.
const QSize _REGISTRO(620, 430);
const QSize _DATOS_DE_CLIENTE(960, 640);
const QSize _CONSOLA(900, 714);
const QSize _HISTORICO(905, 705);
const QPoint _B_NUEVO_MOVIL(800, 149);
const QPoint _B_INSERTAR_MOVIL(800, 245);
const QPoint _B_HISTORICO(635, 529);
// Un punto dentro del panel de espera de cada lista (color de fondo #F4F7FB), junto a su borde,
// donde sin panel no hay nada de ese color.
const QPoint _PANEL_PAISES(100, 310);
const QPoint _PANEL_SECTORES(270, 415);
const QPoint _PANEL_TECLA(160, 590);
const QColor _COLOR_PANEL(0xF4, 0xF7, 0xFB);

struct tipo_ventana {
    QString id;
    QRect geometria;
};

// La salida de xdotool; nada si ha fallado.
std::optional<QByteArray> Xdotool(const QStringList &argumentos)
{
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), argumentos);
    if (!xdotool.waitForFinished(20000) || xdotool.exitStatus() != QProcess::NormalExit ||
        xdotool.exitCode() != 0)
        return std::nullopt;
    return xdotool.readAllStandardOutput();
}

// La ventana visible del programa con ese tamaño, si la hay.
std::optional<tipo_ventana> Ventana(QSize tamaño)
{
    const QByteArray salida =
        Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                 QStringLiteral("^ORVALIS_PC$"), QStringLiteral("getwindowgeometry"),
                 QStringLiteral("--shell"), QStringLiteral("%@")})
            .value_or(QByteArray());
    tipo_ventana ventana;
    for (const QByteArray &linea : salida.split('\n')) {
        const QList<QByteArray> partes = linea.split('=');
        if (partes.size() != 2)
            continue;
        const int valor = partes[1].toInt();
        if (partes[0] == "WINDOW")
            ventana.id = QString::fromLatin1(partes[1]);
        else if (partes[0] == "X")
            ventana.geometria.moveLeft(valor);
        else if (partes[0] == "Y")
            ventana.geometria.moveTop(valor);
        else if (partes[0] == "WIDTH")
            ventana.geometria.setWidth(valor);
        else if (partes[0] == "HEIGHT") {
            ventana.geometria.setHeight(valor);
            if (ventana.geometria.size() == tamaño)
                return ventana;
        }
    }
    return std::nullopt;
}

// xdotool escribe una letra que el teclado no tiene cambiando un instante el mapa de teclas; con la
// máquina cargada, el programa puede leer la pulsación con el mapa ya repuesto y la letra se pierde.
// Por eso las letras de Latin-1 que faltan se dan antes a teclas libres, y xdotool las encuentra.
bool Dar_Teclas_a_Letras(const QString &texto)
{
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> conexion(xcb_connect(nullptr, nullptr),
                                                                                &xcb_disconnect);
    if (xcb_connection_has_error(conexion.get()))
        return false;
    const xcb_setup_t *datos = xcb_get_setup(conexion.get());
    const int cuantas = datos->max_keycode - datos->min_keycode + 1;
    const std::unique_ptr<xcb_get_keyboard_mapping_reply_t, decltype(&free)> mapa(
        xcb_get_keyboard_mapping_reply(
            conexion.get(),
            xcb_get_keyboard_mapping(conexion.get(), datos->min_keycode, static_cast<std::uint8_t>(cuantas)),
            nullptr),
        &free);
    if (mapa == nullptr)
        return false;
    const int por_tecla = mapa->keysyms_per_keycode;
    const xcb_keysym_t *simbolos = xcb_get_keyboard_mapping_keysyms(mapa.get());
    const auto en_el_mapa = [&](xcb_keysym_t simbolo) {
        return std::find(simbolos, simbolos + cuantas * por_tecla, simbolo) != simbolos + cuantas * por_tecla;
    };
    const auto libre = [&](int tecla) {
        return std::all_of(simbolos + tecla * por_tecla, simbolos + (tecla + 1) * por_tecla,
                           [](xcb_keysym_t simbolo) { return simbolo == XCB_NO_SYMBOL; });
    };
    int tecla = cuantas - 1;
    for (const QChar letra : texto) {
        if (letra.unicode() < 0x80 || en_el_mapa(letra.unicode()))
            continue;
        if (letra.unicode() > 0xff)
            return false;
        while (tecla >= 0 && !libre(tecla))
            --tecla;
        if (tecla < 0)
            return false;
        const xcb_keysym_t nuevos[2] = {letra.toLower().unicode(), letra.toUpper().unicode()};
        const std::unique_ptr<xcb_generic_error_t, decltype(&free)> error(
            xcb_request_check(
                conexion.get(),
                xcb_change_keyboard_mapping_checked(
                    conexion.get(), 1, static_cast<xcb_keycode_t>(datos->min_keycode + tecla), 2, nuevos)),
            &free);
        if (error != nullptr)
            return false;
        --tecla;
    }
    return true;
}

QColor Color_en(QPoint punto)
{
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, punto.x(), punto.y(), 1, 1)
        .toImage()
        .pixelColor(0, 0);
}

class Recorrido_Completo : public ::testing::Test {
protected:
    void SetUp() override
    {
        capturas.setPath(QDir::current().filePath(QStringLiteral("recorrido")));
        capturas.removeRecursively();
        ASSERT_TRUE(capturas.mkpath(QStringLiteral(".")));
        ASSERT_TRUE(prueba.Instalar());
        ASSERT_TRUE(prueba.Arrancar_Servidores(_ESCENARIO));
        QString escrito = _SECTOR;
        for (const tipo_dato_cliente &dato : _DATOS_CLIENTE)
            escrito += dato.valor;
        for (const tipo_destinatario &destinatario : _DESTINATARIOS)
            escrito += destinatario.propietario;
        ASSERT_TRUE(Dar_Teclas_a_Letras(escrito));
    }

    void TearDown() override
    {
        if (HasFailure())
            Capturar(QStringLiteral("fallo"));
    }

    void Capturar(const QString &nombre)
    {
        QGuiApplication::primaryScreen()->grabWindow(0).save(
            capturas.filePath(nombre + QStringLiteral(".png")));
    }

    // Espera la ventana de ese tamaño y le da el foco del teclado.
    tipo_ventana Esperar_Ventana(QSize tamaño)
    {
        std::optional<tipo_ventana> ventana;
        const bool vista = tipo_programa_prueba::Esperar(
            [&] {
                ventana = Ventana(tamaño);
                return ventana.has_value();
            },
            _ESPERA);
        EXPECT_TRUE(vista) << "no se ve la ventana de " << tamaño.width() << "x" << tamaño.height();
        if (!vista)
            return {};
        Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), ventana->id});
        return *ventana;
    }

    // Un panel superpuesto de la ventana, a la vista (o ya ido, con `visible` false).
    static bool Panel_a_la_Vista(const tipo_ventana &ventana, QPoint punto, bool visible = true,
                                 int espera = _ESPERA)
    {
        return tipo_programa_prueba::Esperar(
            [&] { return (Color_en(ventana.geometria.topLeft() + punto) == _COLOR_PANEL) == visible; },
            espera);
    }

    // La lista con ese código ha salido del servidor y la pantalla ya la tiene: su panel de
    // espera se ha ido. El programa pone el panel antes de pedir la lista, pero con la máquina
    // cargada puede pintarlo después de que el servidor conteste; sin mirar que llegue a verse,
    // las teclas siguientes irían al panel. En una máquina rápida el panel puede irse antes de
    // mirarlo: por eso la espera a verlo es corta y su fallo no cuenta.
    void Lista_Recibida(int codigo, const tipo_ventana &ventana, QPoint panel)
    {
        ASSERT_TRUE(Enviado(codigo)) << "la lista " << codigo << " no ha salido del servidor";
        Panel_a_la_Vista(ventana, panel, true, 5000);
        ASSERT_TRUE(Panel_a_la_Vista(ventana, panel, false));
    }

    // Arranca el programa y espera a que atienda.
    void Arrancar()
    {
        ASSERT_TRUE(prueba.Arrancar());
        ASSERT_TRUE(prueba.Esperar_Canal(_ESPERA)) << "el programa no atiende";
    }

    // Respuestas con ese código que han salido de los servidores de prueba.
    qsizetype Enviados(int codigo) const
    {
        qsizetype enviados = 0;
        QFile fichero(prueba.carpeta.filePath(QStringLiteral("servidores.jsonl")));
        if (!fichero.open(QIODevice::ReadOnly))
            return 0;
        for (const QByteArray &linea : fichero.readAll().split('\n')) {
            const QJsonObject mensaje = QJsonDocument::fromJson(linea).object();
            if (mensaje.value(QStringLiteral("codigo")).toInt() == codigo &&
                mensaje.value(QStringLiteral("sentido")).toString() == QStringLiteral("enviado"))
                ++enviados;
        }
        return enviados;
    }
    bool Enviado(int codigo, qsizetype cuantos = 1) const
    {
        return tipo_programa_prueba::Esperar([&] { return Enviados(codigo) >= cuantos; }, _ESPERA);
    }

    static void Teclas(const QStringList &teclas)
    {
        for (const QString &tecla : teclas)
            ASSERT_TRUE(tipo_programa_prueba::Pulsar(tecla)) << tecla.toStdString();
    }
    static void Escribir(const QString &texto)
    {
        ASSERT_TRUE(Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), texto}))
            << texto.toStdString();
    }
    static void Pulsar_en(const tipo_ventana &ventana, QPoint punto)
    {
        const QPoint en = ventana.geometria.topLeft() + punto;
        ASSERT_TRUE(Xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(en.x()),
                             QString::number(en.y()), QStringLiteral("click"), QStringLiteral("1")}));
    }

    void Terminar()
    {
        ::kill(pid_t(prueba.programa.processId()), SIGTERM);
        ASSERT_TRUE(prueba.programa.waitForFinished(15000));
        ASSERT_EQ(prueba.programa.exitStatus(), QProcess::NormalExit);
        ASSERT_EQ(prueba.programa.exitCode(), 0);
    }

    QString Configuracion(const char *concepto)
    {
        QString valor;
        EXPECT_TRUE(prueba.Preparar_Base([&](TF_Consultas_BD &bd) {
            valor = bd.Consulta_T_Configuraciones(QString::fromLatin1(concepto)).valor;
            return true;
        }));
        return valor;
    }

    // Estado de cada fila de entrega (celular → estado) de una alerta, con el programa parado.
    QMap<QString, int> Entregas(int id_alerta)
    {
        QMap<QString, int> filas;
        EXPECT_TRUE(prueba.Preparar_Base([&](TF_Consultas_BD &bd) {
            tipo_consulta_bd consulta(bd.Conexion());
            if (Ejecutar_Sentencia(consulta,
                                   QStringLiteral("SELECT movil, estado_ldalerta FROM AL_LDAlertas WHERE "
                                                  "id_alerta = ?"),
                                   {id_alerta}))
                while (consulta.consulta.next())
                    filas.insert(consulta.consulta.value(0).toString().trimmed(),
                                 consulta.consulta.value(1).toInt());
            consulta.consulta.finish();
            return bd.Conexion().Commit();
        }));
        return filas;
    }

    QStringList Numeros(const QJsonObject &mensaje) const
    {
        QStringList numeros;
        for (const QJsonValue numero : mensaje.value(QStringLiteral("numeros")).toArray())
            numeros << numero.toString();
        return numeros;
    }

    // Alta de un PC nuevo: registro, datos del cliente y ajustes, consola.
    void Alta()
    {
        ASSERT_NO_FATAL_FAILURE(Arrancar());
        const tipo_ventana registro = Esperar_Ventana(_REGISTRO);
        ASSERT_FALSE(registro.id.isEmpty());
        ASSERT_NO_FATAL_FAILURE(Lista_Recibida(1216, registro, _PANEL_PAISES));
        Capturar(QStringLiteral("01-registro"));
        // País (el primero y único de la lista) y ciudad, por su inicial; Intro registra.
        ASSERT_NO_FATAL_FAILURE(Teclas({QStringLiteral("Down"), QStringLiteral("Tab")}));
        ASSERT_NO_FATAL_FAILURE(Escribir(QStringLiteral("L")));
        Capturar(QStringLiteral("02-registro-pais-y-ciudad"));
        ASSERT_NO_FATAL_FAILURE(Teclas({QStringLiteral("Return")}));

        const tipo_ventana datos = Esperar_Ventana(_DATOS_DE_CLIENTE);
        ASSERT_FALSE(datos.id.isEmpty());
        Capturar(QStringLiteral("03-datos-guia"));
        // "Comenzar" tiene el foco; después llega la lista de sectores.
        ASSERT_NO_FATAL_FAILURE(Teclas({QStringLiteral("Return")}));
        ASSERT_NO_FATAL_FAILURE(Lista_Recibida(1215, datos, _PANEL_SECTORES));
        for (const tipo_dato_cliente &dato : _DATOS_CLIENTE) {
            ASSERT_NO_FATAL_FAILURE(Escribir(dato.valor));
            ASSERT_NO_FATAL_FAILURE(Teclas({QStringLiteral("Return")}));
        }
        ASSERT_NO_FATAL_FAILURE(Escribir(_SECTOR));
        // La impresora: la cola de CUPS de la prueba, escrita en la lista.
        ASSERT_NO_FATAL_FAILURE(Teclas({QStringLiteral("Tab"), QStringLiteral("ctrl+a")}));
        if (impresora.Disponible()) {
            ASSERT_NO_FATAL_FAILURE(Escribir(impresora.cola));
        }
        Capturar(QStringLiteral("04-datos-escritos"));
        // Tab pasa por la casilla del acuse discreto (se queda marcada); el siguiente, a la tecla,
        // abre su panel; Intro lo deja con la tecla que había; Intro pasa por la prueba hasta
        // "Guardar y salir", e Intro lo pulsa.
        ASSERT_NO_FATAL_FAILURE(Teclas({QStringLiteral("Tab"), QStringLiteral("Tab")}));
        ASSERT_TRUE(Panel_a_la_Vista(datos, _PANEL_TECLA));
        Capturar(QStringLiteral("05-datos-panel-tecla"));
        ASSERT_NO_FATAL_FAILURE(
            Teclas({QStringLiteral("Return"), QStringLiteral("Return"), QStringLiteral("Return")}));

        ASSERT_FALSE(Esperar_Ventana(_CONSOLA).id.isEmpty());
        Capturar(QStringLiteral("06-consola"));
    }

    QDir capturas;
    tipo_impresora_prueba impresora{_DIRECCION_IMPRESORA};
    tipo_programa_prueba prueba{_DIRECCION};
};

TEST_F(Recorrido_Completo, DelRegistroALaAlertaYSuSeguimientoTrasReiniciar)
{
    // 1. Alta; con el programa cerrado, la base tiene la identidad registrada y los datos.
    ASSERT_NO_FATAL_FAILURE(Alta());
    ASSERT_NO_FATAL_FAILURE(Terminar());
    const QList<QJsonObject> registros = prueba.Recibidos(4399);
    ASSERT_EQ(registros.size(), 1);
    const QString numero = registros[0].value(QStringLiteral("numero_nacional")).toString();
    EXPECT_FALSE(numero.isEmpty());
    EXPECT_EQ(registros[0].value(QStringLiteral("pais")).toString(), QStringLiteral("España"));
    EXPECT_EQ(registros[0].value(QStringLiteral("ciudad_con_servicio")).toString(), QStringLiteral("Lugo"));
    const tipo_dato_cliente identidad[] = {
        {_CONCEPTO_CONFIGURACION__NUMERO_DE_MOVIL_NACIONAL, numero},
        {_CONCEPTO_CONFIGURACION__ID_CLIENTE, QStringLiteral("42")},
        {_CONCEPTO_CONFIGURACION__PAIS, QStringLiteral("España")},
        {_CONCEPTO_CONFIGURACION__CIUDAD_CON_SERVICIO_PROFESIONAL, QStringLiteral("Lugo")},
        {_CONCEPTO_CONFIGURACION__SECTOR, _SECTOR},
        {_CONCEPTO_CONFIGURACION__NOMBRE_IMPRESORA_POS, impresora.Disponible() ? impresora.cola : QString()},
    };
    QList<tipo_dato_cliente> guardados(std::begin(identidad), std::end(identidad));
    guardados.append(QList<tipo_dato_cliente>(std::begin(_DATOS_CLIENTE), std::end(_DATOS_CLIENTE)));
    for (const tipo_dato_cliente &dato : guardados)
        EXPECT_EQ(Configuracion(dato.concepto), dato.valor) << dato.concepto;

    // 2. De nuevo en marcha, directamente en la consola: tres celulares, cada uno preguntado al
    // servidor (2302) al guardarlo.
    ASSERT_NO_FATAL_FAILURE(Arrancar());
    const tipo_ventana consola = Esperar_Ventana(_CONSOLA);
    ASSERT_FALSE(consola.id.isEmpty());
    QStringList esperados{_TELEFONO_POLICIA};
    for (const tipo_destinatario &destinatario : _DESTINATARIOS) {
        SCOPED_TRACE(destinatario.celular.toStdString());
        ASSERT_NO_FATAL_FAILURE(Pulsar_en(consola, _B_NUEVO_MOVIL));
        ASSERT_NO_FATAL_FAILURE(Escribir(destinatario.propietario));
        ASSERT_NO_FATAL_FAILURE(Teclas({QStringLiteral("Tab")}));
        ASSERT_NO_FATAL_FAILURE(Escribir(destinatario.celular));
        ASSERT_NO_FATAL_FAILURE(Pulsar_en(consola, _B_INSERTAR_MOVIL));
        esperados << destinatario.celular;
        ASSERT_TRUE(tipo_programa_prueba::Esperar(
            [&] {
                for (const QJsonObject &mensaje : prueba.Recibidos(2302))
                    if (Numeros(mensaje) == esperados)
                        return true;
                return false;
            },
            _ESPERA));
    }
    // Cada pregunta tiene su respuesta, que la consola pone en la lista.
    ASSERT_TRUE(Enviado(3202, prueba.Recibidos(2302).size()));
    QThread::msleep(1500);
    Capturar(QStringLiteral("07-consola-celulares"));

    // 3. La tecla de alerta: el 2301 con los cuatro números y la orden del cajón.
    ASSERT_TRUE(tipo_programa_prueba::Pulsar(_TECLA));
    ASSERT_TRUE(tipo_programa_prueba::Esperar([this] { return !prueba.Recibidos(2301).isEmpty(); }, _ESPERA));
    const QList<QJsonObject> alertas = prueba.Recibidos(2301);
    ASSERT_EQ(alertas.size(), 1);
    EXPECT_EQ(Numeros(alertas[0]), esperados);
    EXPECT_EQ(alertas[0].value(QStringLiteral("nombre")).toString(), QStringLiteral("Farmacia Núñez"));
    EXPECT_EQ(alertas[0].value(QStringLiteral("direccion")).toString(), QStringLiteral("C/ Mayor 1"));
    const int id_alerta = alertas[0].value(QStringLiteral("id_alerta_en_PC")).toInt();
    if (impresora.Disponible()) {
        EXPECT_EQ(impresora.Esperar_Trabajos(_ESPERA), QStringList{QStringLiteral("1b 70 00 19 ff")});
    } else {
        ADD_FAILURE() << "cupsd no está en marcha: no se ha comprobado el cajón";
    }
    Capturar(QStringLiteral("08-consola-alerta"));
    // El temporizador de fin del trabajo guarda la respuesta del servidor (cada segundo).
    QThread::msleep(3000);
    ASSERT_NO_FATAL_FAILURE(Terminar());
    const QMap<QString, int> antes = Entregas(id_alerta);
    for (const tipo_destinatario &destinatario : _DESTINATARIOS)
        EXPECT_THAT(antes.value(destinatario.celular), ::testing::AnyOf(-1, 2))
            << "entrega aún sin confirmar a " << destinatario.celular.toStdString();

    // 4. Nuevo arranque: la cola de seguimiento sale de la base y el servidor recibe el 2304
    // de la alerta; las entregas quedan en "Avisado".
    ASSERT_NO_FATAL_FAILURE(Arrancar());
    const tipo_ventana consola_de_nuevo = Esperar_Ventana(_CONSOLA);
    ASSERT_FALSE(consola_de_nuevo.id.isEmpty());
    ASSERT_TRUE(tipo_programa_prueba::Esperar(
        [&] {
            for (const QJsonObject &mensaje : prueba.Recibidos(2304))
                if (mensaje.value(QStringLiteral("id_alerta")).toInt() == id_alerta)
                    return true;
            return false;
        },
        _ESPERA));
    ASSERT_TRUE(Enviado(3204)) << "el servidor no ha respondido al 2304";
    // El temporizador de fin del trabajo guarda los estados de la respuesta.
    QThread::msleep(2500);
    ASSERT_NO_FATAL_FAILURE(Pulsar_en(consola_de_nuevo, _B_HISTORICO));
    ASSERT_FALSE(Esperar_Ventana(_HISTORICO).id.isEmpty());
    QThread::msleep(500);
    Capturar(QStringLiteral("09-historico"));
    ASSERT_NO_FATAL_FAILURE(Terminar());
    const QMap<QString, int> despues = Entregas(id_alerta);
    for (const tipo_destinatario &destinatario : _DESTINATARIOS)
        EXPECT_EQ(despues.value(destinatario.celular), 99) << destinatario.celular.toStdString();
    EXPECT_EQ(despues.value(_TELEFONO_POLICIA), 50) << "móvil sin la aplicación";
}

} // namespace
