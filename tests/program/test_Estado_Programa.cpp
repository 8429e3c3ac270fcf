// El estado de la alarma con el programa instalado bajo un servidor X virtual: cada motivo de
// "no armada" provocado de verdad (la tecla capturada antes por otro cliente X, ningún móvil
// que reciba la alerta, una fila de móvil dañada, la cola de CUPS detenida, el servidor de
// alertas caído), comprobado en la línea del registro de diagnóstico (el texto de la
// sugerencia del icono de la bandeja) y en `orvalis --estado` con su código de salida, y la
// vuelta a "armada" cuando la causa desaparece. También lo que contesta `orvalis --alerta`.
#include "Programa_en_Prueba.h"
#include "Qt_en_Pruebas.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <X11/keysym.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <csignal>
#include <cstdlib>

namespace {

const QString _DIRECCION = QStringLiteral("127.0.0.174");
const QString _DIRECCION_IMPRESORA = QStringLiteral("127.0.0.175");
constexpr int _ESPERA = 30000;

const QByteArray _ESCENARIO = R"({
  "cliente": {"numero_nacional": "700123456", "numero_completo": "+34700123456", "id_cliente": 42},
  "alertas": {
    "moviles": {
      "600111222": {"acepta": 1, "entregas": [{"estado": 2, "segundos": 0}, {"estado": 99, "segundos": 1}]},
      "600333444": {"acepta": 1, "entregas": [{"estado": 2, "segundos": 0}, {"estado": 99, "segundos": 1}]}
    }
  }
})";

const QString _ARMADA = QStringLiteral("Alarma armada");
const QString _TECLA_DE_OTRO = QStringLiteral("otro programa tiene la tecla de alerta");
const QString _SIN_MOVILES = QStringLiteral("ningún móvil recibirá la alerta");
const QString _MOVILES_DANADOS = QStringLiteral("hay móviles dañados en la lista");
const QString _IMPRESORA = QStringLiteral("la impresora del cajón no está disponible");
const QString _SERVIDOR = QStringLiteral("el servidor de alertas no responde");

// Otro cliente X que captura Shift+Ctrl+F12 en la ventana raíz antes que el programa.
class tipo_captura_ajena {
public:
    tipo_captura_ajena() : conexion(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(conexion))
            return;
        raiz = xcb_setup_roots_iterator(xcb_get_setup(conexion)).data->root;
        xcb_key_symbols_t *simbolos = xcb_key_symbols_alloc(conexion);
        xcb_keycode_t *codigos = xcb_key_symbols_get_keycode(simbolos, XK_F12);
        if (codigos && *codigos != XCB_NO_SYMBOL)
            codigo = *codigos;
        std::free(codigos);
        xcb_key_symbols_free(simbolos);
        const xcb_void_cookie_t peticion =
            xcb_grab_key_checked(conexion, 0, raiz, XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL, codigo,
                                 XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        xcb_generic_error_t *error = xcb_request_check(conexion, peticion);
        capturada = codigo != 0 && error == nullptr;
        std::free(error);
    }
    ~tipo_captura_ajena() { xcb_disconnect(conexion); }

    bool Capturada() const { return capturada; }
    void Soltar()
    {
        xcb_ungrab_key(conexion, codigo, raiz, XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL);
        xcb_flush(conexion);
        capturada = false;
    }

private:
    xcb_connection_t *conexion;
    xcb_window_t raiz = 0;
    xcb_keycode_t codigo = 0;
    bool capturada = false;
};

class Estado_Programa : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(prueba.Instalar());
        ASSERT_TRUE(prueba.Registrar_con_Datos());
        ASSERT_TRUE(prueba.Preparar_Base([this](TF_Consultas_BD &bd) {
            return tipo_programa_prueba::Insertar_Movil(bd, QStringLiteral("600111222"), 1) &&
                   (!impresora.Disponible() ||
                    tipo_programa_prueba::Escribir_Configuracion(
                        bd, QString::fromLatin1(_CONCEPTO_CONFIGURACION__NOMBRE_IMPRESORA_POS),
                        impresora.cola));
        }));
        ASSERT_TRUE(prueba.Arrancar_Servidores(_ESCENARIO));
    }

    static bool Ejecutar_SQL(TF_Consultas_BD &bd, const QString &sql)
    {
        tipo_consulta_bd consulta(bd.Conexion());
        const bool hecha = Ejecutar_Sentencia(consulta, sql, {});
        consulta.consulta.finish();
        return hecha && bd.Conexion().Commit();
    }

    void Arrancar()
    {
        registro.clear();
        ASSERT_TRUE(prueba.Arrancar({}, QProcess::SeparateChannels));
        ASSERT_TRUE(prueba.Esperar_Canal());
    }

    void Terminar()
    {
        ::kill(pid_t(prueba.programa.processId()), SIGTERM);
        ASSERT_TRUE(prueba.programa.waitForFinished(_ESPERA));
    }

    // La salida de errores del programa (su registro de diagnóstico) hasta ahora.
    const QString &Registro()
    {
        QCoreApplication::processEvents();
        registro += QString::fromUtf8(prueba.programa.readAllStandardError());
        return registro;
    }

    // Espera a que `orvalis --estado` salga con `codigo` y nombre `motivo` (o, con 0, diga
    // "Alarma armada"); cada consulta vuelve a evaluar el estado en el programa.
    void Esperar_Estado(int codigo, const QString &motivo, int espera = _ESPERA)
    {
        std::pair<int, QString> ultimo;
        const bool llegado = tipo_programa_prueba::Esperar(
            [&] {
                ultimo = prueba.Ejecutar_Otra({QStringLiteral("--estado")});
                return ultimo.first == codigo && ultimo.second.contains(motivo.isEmpty() ? _ARMADA : motivo);
            },
            espera);
        ASSERT_TRUE(llegado) << "esperado " << codigo << " " << motivo.toStdString()
                             << "; último: " << ultimo.first << " " << ultimo.second.toStdString();
        // Cada cambio deja su línea crítica, con el texto de la sugerencia del icono.
        const QString linea = codigo == 0 ? QStringLiteral("Estado de la alarma: Alarma armada")
                                          : QStringLiteral("Estado de la alarma: Alarma no armada");
        EXPECT_TRUE(tipo_programa_prueba::Esperar(
            [&] {
                const QString &texto = Registro();
                const qsizetype ultima = texto.lastIndexOf(QStringLiteral("Estado de la alarma: "));
                const QString linea_ultima = texto.mid(ultima, texto.indexOf(u'\n', ultima) - ultima);
                return ultima >= 0 && linea_ultima.startsWith(linea) &&
                       (motivo.isEmpty() || linea_ultima.contains(motivo));
            },
            5000))
            << "sin la línea del estado en el registro:\n"
            << registro.toStdString();
    }

    tipo_impresora_prueba impresora{_DIRECCION_IMPRESORA};
    tipo_programa_prueba prueba{_DIRECCION};
    QString registro;
};

TEST_F(Estado_Programa, SinCopiaEnMarchaSaleConDos)
{
    const auto [codigo, salida] = prueba.Ejecutar_Otra({QStringLiteral("--estado")});
    EXPECT_EQ(codigo, 2);
    EXPECT_TRUE(salida.contains(QStringLiteral("no está en marcha"))) << salida.toStdString();
}

TEST_F(Estado_Programa, LaTeclaCapturadaPorOtroClienteX)
{
    tipo_captura_ajena otro;
    ASSERT_TRUE(otro.Capturada());
    ASSERT_NO_FATAL_FAILURE(Arrancar());
    ASSERT_NO_FATAL_FAILURE(Esperar_Estado(1, _TECLA_DE_OTRO));
    otro.Soltar();
    ASSERT_NO_FATAL_FAILURE(Esperar_Estado(0, {}));
    // La tecla vuelve a ser del programa: lanza la alerta.
    ASSERT_TRUE(tipo_programa_prueba::Pulsar(QStringLiteral("shift+ctrl+F12")));
    EXPECT_TRUE(tipo_programa_prueba::Esperar([this] { return !prueba.Recibidos(2301).isEmpty(); }, _ESPERA));
    ASSERT_NO_FATAL_FAILURE(Terminar());
}

TEST_F(Estado_Programa, NingunMovilQueRecibaLaAlerta)
{
    ASSERT_TRUE(prueba.Preparar_Base([](TF_Consultas_BD &bd) {
        return Ejecutar_SQL(bd, QStringLiteral("DELETE FROM AL_Moviles_a_Llamar")) &&
               tipo_programa_prueba::Insertar_Movil(bd, QStringLiteral("600111222"), 0);
    }));
    ASSERT_NO_FATAL_FAILURE(Arrancar());
    ASSERT_NO_FATAL_FAILURE(Esperar_Estado(1, _SIN_MOVILES));
    // Sin pantalla (una sesión remota, un programa de vigilancia) la orden contesta igual.
    QProcess sin_pantalla;
    QProcessEnvironment entorno = prueba.Entorno();
    entorno.remove(QStringLiteral("DISPLAY"));
    entorno.remove(QStringLiteral("QT_QPA_PLATFORM"));
    sin_pantalla.setProcessEnvironment(entorno);
    sin_pantalla.start(prueba.Programa(), {QStringLiteral("--estado")});
    ASSERT_TRUE(sin_pantalla.waitForFinished(_ESPERA));
    EXPECT_EQ(sin_pantalla.exitCode(), 1);
    EXPECT_EQ(QString::fromUtf8(sin_pantalla.readAllStandardOutput()),
              QStringLiteral("Alarma no armada\n- ") + _SIN_MOVILES +
                  QStringLiteral("\nÚltima alerta: ninguna desde el arranque\n"));
    ASSERT_NO_FATAL_FAILURE(Terminar());
    ASSERT_TRUE(prueba.Preparar_Base([](TF_Consultas_BD &bd) {
        return Ejecutar_SQL(bd, QStringLiteral("DELETE FROM AL_Moviles_a_Llamar")) &&
               tipo_programa_prueba::Insertar_Movil(bd, QStringLiteral("600111222"), 1);
    }));
    ASSERT_NO_FATAL_FAILURE(Arrancar());
    ASSERT_NO_FATAL_FAILURE(Esperar_Estado(0, {}));
    ASSERT_NO_FATAL_FAILURE(Terminar());
}

TEST_F(Estado_Programa, UnaFilaDeMovilDanada)
{
    // Cambiada sin volver a firmarla: no supera su comprobación.
    ASSERT_TRUE(prueba.Preparar_Base([](TF_Consultas_BD &bd) {
        return tipo_programa_prueba::Insertar_Movil(bd, QStringLiteral("600333444"), 1) &&
               Ejecutar_SQL(bd, QStringLiteral("UPDATE AL_Moviles_a_Llamar SET propietario = 'Otra persona' "
                                               "WHERE movil = '600333444'"));
    }));
    ASSERT_NO_FATAL_FAILURE(Arrancar());
    ASSERT_NO_FATAL_FAILURE(Esperar_Estado(1, _MOVILES_DANADOS));
    ASSERT_NO_FATAL_FAILURE(Terminar());
    ASSERT_TRUE(prueba.Preparar_Base([](TF_Consultas_BD &bd) {
        return Ejecutar_SQL(bd, QStringLiteral("DELETE FROM AL_Moviles_a_Llamar WHERE movil = '600333444'"));
    }));
    ASSERT_NO_FATAL_FAILURE(Arrancar());
    ASSERT_NO_FATAL_FAILURE(Esperar_Estado(0, {}));
    ASSERT_NO_FATAL_FAILURE(Terminar());
}

TEST_F(Estado_Programa, LaColaDeCupsDetenida)
{
    if (!impresora.Disponible())
        GTEST_SKIP() << "cupsd no está en marcha: no hay cola que detener";
    ASSERT_NO_FATAL_FAILURE(Arrancar());
    ASSERT_NO_FATAL_FAILURE(Esperar_Estado(0, {}));
    const auto orden = [](const char *programa, const QString &cola) {
        QProcess proceso;
        proceso.start(QString::fromLatin1(programa), {cola});
        return proceso.waitForFinished(20000) && proceso.exitCode() == 0;
    };
    ASSERT_TRUE(orden("cupsdisable", impresora.cola));
    // Sin cajón la alerta llega igual: armada, con el aviso.
    ASSERT_NO_FATAL_FAILURE(Esperar_Estado(0, QStringLiteral("- aviso: ") + _IMPRESORA));
    ASSERT_TRUE(orden("cupsenable", impresora.cola));
    ASSERT_NO_FATAL_FAILURE(Esperar_Estado(0, {}));
    ASSERT_NO_FATAL_FAILURE(Terminar());
}

TEST_F(Estado_Programa, ElServidorDeAlertasCaidoYLasRespuestasDeAlerta)
{
    ASSERT_NO_FATAL_FAILURE(Arrancar());
    ASSERT_NO_FATAL_FAILURE(Esperar_Estado(0, {}));
    // La pregunta por los móviles del arranque ya ha llegado: si cayera con el servidor, su
    // repetición al volver este daría la alarma por armada antes que el reenvío de la alerta.
    ASSERT_TRUE(tipo_programa_prueba::Esperar([this] { return !prueba.Recibidos(2302).isEmpty(); }, 30000));
    prueba.servidores.kill();
    ASSERT_TRUE(prueba.servidores.waitForFinished(5000));
    const auto [codigo, salida] = prueba.Ejecutar_Otra({QStringLiteral("--alerta")});
    EXPECT_EQ(codigo, 0) << salida.toStdString();
    EXPECT_TRUE(salida.contains(QStringLiteral("Alerta lanzada.\n"))) << salida.toStdString();
    ASSERT_NO_FATAL_FAILURE(Esperar_Estado(1, _SERVIDOR));
    // Dentro del minuto la orden dice que no ha salido ninguna alerta, y por qué.
    const auto [codigo2, salida2] = prueba.Ejecutar_Otra({QStringLiteral("--alerta")});
    EXPECT_EQ(codigo2, 4);
    EXPECT_TRUE(
        salida2.contains(QStringLiteral("Alerta no lanzada: ya se lanzó una hace menos de un minuto")))
        << salida2.toStdString();
    // El servidor vuelve: el reenvío de la alerta llega a él (5 s después del fallo, o en el
    // siguiente intento, un minuto más tarde).
    ASSERT_TRUE(prueba.Arrancar_Servidores(_ESCENARIO));
    EXPECT_TRUE(tipo_programa_prueba::Esperar([this] { return !prueba.Recibidos(2303).isEmpty(); }, 90000));
    ASSERT_NO_FATAL_FAILURE(Esperar_Estado(0, {}));
    ASSERT_NO_FATAL_FAILURE(Terminar());
}

} // namespace
