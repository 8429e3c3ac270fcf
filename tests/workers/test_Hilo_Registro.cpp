// El trabajador de registro contra los servidores de prueba y un servidor con guion.
// Direcciones 127.0.0.60-62.
#include "Ayudas_Hilos.h"
#include "Hilo_Registro.h"
#include "Qt_en_Pruebas.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace {

// _SERVIDOR hosts the test servers and _GUION the scripted server. No listener is ever started on
// _CAIDA, so a connection to it fails.
const QString _SERVIDOR = QStringLiteral("127.0.0.60");
const QString _CAIDA = QStringLiteral("127.0.0.61");
const QString _GUION = QStringLiteral("127.0.0.62");
constexpr std::int32_t _SIN_TOCAR = 777;

// The fields the worker may fill are preset: id_cliente and id_alerta_maximo_enviado to 777, the
// client name to "sin tocar", and registrado to _REGISTRO_MOVIL__SIN_REGISTRAR. A check can then
// tell whether each one was written.
tipo_datos_hilo_registro Datos()
{
    tipo_datos_hilo_registro datos;
    datos.numero_movil = {QStringLiteral("+34611222333"), QStringLiteral("611222333")};
    datos.pais = QStringLiteral("España");
    datos.ciudad = QStringLiteral("otra ciudad");
    datos.id_cliente = _SIN_TOCAR;
    datos.registrado = _REGISTRO_MOVIL__SIN_REGISTRAR;
    datos.datos_cliente.nombre = QStringLiteral("sin tocar");
    datos.id_alerta_maximo_enviado = _SIN_TOCAR;
    return datos;
}

// datos is taken by value, and the thread works on that copy. The caller's record stays unchanged,
// and the filled copy is returned once Esperar_Fin sees the thread end. If the thread does not
// end, a failure is recorded, but the copy is still returned.
tipo_datos_hilo_registro Ejecutar(tipo_datos_hilo_registro datos)
{
    tipo_hilo_registro hilo(datos);
    hilo.start();
    EXPECT_TRUE(Esperar_Fin(hilo));
    return datos;
}

// The eight client fields are given in order. The e-mail comes before the sector, and the check at
// the end of the response cases depends on that order.
tipo_datos_cliente_mensaje Datos_Guardados()
{
    return {QStringLiteral("B12345678"), QStringLiteral("Farmacia Núñez"), QStringLiteral("C/ Mayor 1"),
            QStringLiteral("Lugo"),      QStringLiteral("Lugo"),           QStringLiteral("España"),
            QStringLiteral("f@x.es"),    QStringLiteral("Farmacia")};
}

class Hilo_Registro : public ::testing::Test {
protected:
    void SetUp() override
    {
        Fijar_Identidad_PC();
        Fijar_Direcciones(_SERVIDOR, _CAIDA);
    }
};

TEST_F(Hilo_Registro, La_Peticion_Lleva_El_Numero_A_Registrar_Y_Los_Datos_Del_PC)
{
    tipo_servidores_en_marcha servidores(_SERVIDOR, Escenario_Base());
    ASSERT_TRUE(servidores.escuchando) << servidores.error.toStdString();
    Ejecutar(Datos());
    const QList<QJsonObject> recibidos = servidores.Mensajes("recibido");
    ASSERT_EQ(recibidos.size(), 1);
    const QJsonObject &peticion = recibidos.first();
    // The server logs the request code 4399, both forms of the number, somos 0, an empty IMEI, and
    // the MAC carried by the PC identity set in SetUp.
    EXPECT_EQ(peticion.value(QStringLiteral("codigo")).toInt(), 4399);
    EXPECT_EQ(peticion.value(QStringLiteral("numero_nacional")).toString(), QStringLiteral("611222333"));
    EXPECT_EQ(peticion.value(QStringLiteral("numero_completo")).toString(), QStringLiteral("+34611222333"));
    EXPECT_EQ(peticion.value(QStringLiteral("somos")).toInt(), 0);
    EXPECT_EQ(peticion.value(QStringLiteral("IMEI")).toString(), QString());
    EXPECT_EQ(peticion.value(QStringLiteral("MAC_red")).toString(), QStringLiteral("00-1A-2B-3C-4D-5E"));
}

// Lo que cada respuesta del servidor deja en el registro de intercambio.
TEST_F(Hilo_Registro, Cada_Respuesta_Deja_Su_Resultado)
{
    // Each case edits the base scenario before the server starts. Registration types 1 and 99 are
    // taken, and type 99 also brings the stored client data and maximum alert id 31. Types 10
    // (with permisos) and 5 leave registrado at 0 but still write id 42. A rejection writes its
    // reason -1 and nothing else. A version-1 reply or a cut frame writes nothing.
    struct tipo_caso {
        const char *nombre;
        std::function<void(tipo_escenario &)> preparar;
        std::int32_t registrado;
        std::int32_t id_cliente;
        QString nombre_cliente;
        std::int32_t id_alerta_maximo;
    };
    const tipo_caso casos[] = {
        {"primer registro", [](tipo_escenario &e) { e.registro.respuesta.tipo_de_registro = 1; }, 1, 42,
         QStringLiteral("sin tocar"), _SIN_TOCAR},
        {"re-registro con cambio de móvil",
         [](tipo_escenario &e) {
             e.registro.respuesta.tipo_de_registro = 99;
             e.registro.respuesta.datos_cliente = Datos_Guardados();
             e.registro.respuesta.id_alerta_maximo_enviado = 31;
         },
         1, 42, QStringLiteral("Farmacia Núñez"), 31},
        {"re-registro con permisos: no se toma",
         [](tipo_escenario &e) {
             e.registro.respuesta.tipo_de_registro = 10;
             e.registro.respuesta.numero_permisos = 2;
             e.registro.respuesta.permisos = {tipo_permiso_movil{}, tipo_permiso_movil{}};
             e.registro.respuesta.datos_cliente = Datos_Guardados();
         },
         0, 42, QStringLiteral("sin tocar"), _SIN_TOCAR},
        {"clase desconocida", [](tipo_escenario &e) { e.registro.respuesta.tipo_de_registro = 5; }, 0, 42,
         QStringLiteral("sin tocar"), _SIN_TOCAR},
        {"rechazo: ya registrado",
         [](tipo_escenario &e) {
             e.registro.rechazar = true;
             e.registro.motivo = -1;
         },
         -1, _SIN_TOCAR, QStringLiteral("sin tocar"), _SIN_TOCAR},
        {"3499 de versión 1",
         [](tipo_escenario &e) {
             e.registro.respuesta.tipo_de_registro = 1;
             e.fallos = {{QStringLiteral("registro"), 0, tipo_clase_fallo::version_erronea, 0, 1}};
         },
         0, _SIN_TOCAR, QStringLiteral("sin tocar"), _SIN_TOCAR},
        {"sin respuesta",
         [](tipo_escenario &e) {
             e.fallos = {{QStringLiteral("registro"), 0, tipo_clase_fallo::corte_a_media_trama}};
         },
         0, _SIN_TOCAR, QStringLiteral("sin tocar"), _SIN_TOCAR},
    };
    for (const tipo_caso &caso : casos) {
        tipo_escenario escenario = Escenario_Base();
        caso.preparar(escenario);
        tipo_servidores_en_marcha servidores(_SERVIDOR, escenario);
        const tipo_datos_hilo_registro r = Ejecutar(Datos());
        EXPECT_TRUE(r.ha_conectado) << caso.nombre;
        EXPECT_EQ(r.registrado, caso.registrado) << caso.nombre;
        EXPECT_EQ(r.id_cliente, caso.id_cliente) << caso.nombre;
        EXPECT_EQ(r.datos_cliente.nombre, caso.nombre_cliente) << caso.nombre;
        EXPECT_EQ(r.id_alerta_maximo_enviado, caso.id_alerta_maximo) << caso.nombre;
        if (caso.nombre_cliente != QStringLiteral("sin tocar")) {
            EXPECT_EQ(r.datos_cliente.email, QStringLiteral("f@x.es")) << "el correo va antes que el sector";
            EXPECT_EQ(r.datos_cliente.sector, QStringLiteral("Farmacia"));
        }
    }
}

TEST_F(Hilo_Registro, Los_Numeros_Son_Los_Que_Devuelve_El_Servidor)
{
    // The scripted server returns the number in other formats and with id 77 in its header. The
    // worker stores the server's forms in both outcomes. The id is taken only when the mobile is
    // registered, and registrado gets 1 or the reason -2.
    Fijar_Direcciones(_CAIDA, _GUION);
    for (const bool registrado : {true, false}) {
        tipo_servidor_guion servidor(
            _GUION, _PUERTO_EXTERNO__SERVIDOR_REGISTRO_DE_MOVILES, [&](QTcpSocket &socket) {
                Contestar(socket, [&](tipo_memory_stream &m) {
                    const tipo_identidad_cabecera numero{QStringLiteral("611 222 333"),
                                                         QStringLiteral("0034611222333"), 77};
                    if (registrado) {
                        tipo_movil_registrado respuesta;
                        respuesta.tipo_de_registro = 1;
                        Construir_Movil_Registrado(
                            m,
                            {_MENSAJE_DE_SERVIDOR_REGISTRO_MOVILES_A_CLIENTE_MOVIL__MOVIL_REGISTRADO, 2,
                             numero},
                            respuesta);
                    } else {
                        Construir_Movil_No_Registrado(
                            m,
                            {_MENSAJE_DE_SERVIDOR_REGISTRO_MOVILES_A_CLIENTE_MOVIL__MOVIL_NO_REGISTRADO, 1,
                             numero},
                            -2);
                    }
                });
            });
        ASSERT_TRUE(servidor.listo);
        const tipo_datos_hilo_registro r = Ejecutar(Datos());
        EXPECT_EQ(r.numero_movil.numero_nacional, QStringLiteral("611 222 333"));
        EXPECT_EQ(r.numero_movil.numero_completo, QStringLiteral("0034611222333"));
        EXPECT_EQ(r.registrado, registrado ? 1 : -2);
        EXPECT_EQ(r.id_cliente, registrado ? 77 : _SIN_TOCAR);
    }
}

TEST_F(Hilo_Registro, Sin_Servidor_El_Resultado_Queda_Como_Estaba)
{
    // With no listener on either address, the preset -2 and the sent number stay as they were.
    Fijar_Direcciones(_CAIDA, _GUION);
    tipo_datos_hilo_registro datos = Datos();
    datos.registrado = -2;
    const tipo_datos_hilo_registro r = Ejecutar(datos);
    EXPECT_FALSE(r.ha_conectado);
    EXPECT_EQ(r.registrado, -2);
    EXPECT_EQ(r.numero_movil.numero_nacional, QStringLiteral("611222333"));
}

TEST_F(Hilo_Registro, Pedir_Terminar_Mientras_Espera_La_Respuesta_Acaba_En_Un_Segundo)
{
    // The thread is built directly on datos so that the record can be read after Terminate. The
    // test waits until the server has logged the request, then requires the thread to end in under
    // 1.3 s with registrado unchanged.
    tipo_escenario escenario = Escenario_Base();
    escenario.fallos = {{QStringLiteral("registro"), 0, tipo_clase_fallo::sin_respuesta}};
    tipo_servidores_en_marcha servidores(_SERVIDOR, escenario);
    tipo_datos_hilo_registro datos = Datos();
    tipo_hilo_registro hilo(datos);
    hilo.start();
    QElapsedTimer espera;
    espera.start();
    while (servidores.Mensajes("recibido").isEmpty() && espera.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_FALSE(servidores.Mensajes("recibido").isEmpty());
    QElapsedTimer reloj;
    reloj.start();
    hilo.Terminate();
    ASSERT_TRUE(hilo.wait(3000));
    EXPECT_LT(reloj.elapsed(), 1300);
    EXPECT_EQ(datos.registrado, _REGISTRO_MOVIL__SIN_REGISTRAR);
}

} // namespace
