// Las dos direcciones del servicio: la primera falla de cada manera que puede fallar un
// servidor y la segunda está sana; cada una es un proceso orvalis-servidores con su escenario.
// Una tabla por clase de conversación. Direcciones 127.0.0.230 (la que falla) y .231 (la sana).
#include "Ayudas_Hilos.h"
#include "Base_de_Pruebas.h"
#include "Hilo_Actualizaciones_Alerta.h"
#include "Hilo_Conexion_Alerta.h"
#include "Hilo_Registro.h"
#include "Qt_en_Pruebas.h"
#include "Servidores_en_Proceso.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

const QString _FALLA = QStringLiteral("127.0.0.230");
const QString _SANA = QStringLiteral("127.0.0.231");

QJsonObject Cliente()
{
    return {{QStringLiteral("numero_nacional"), _IDENTIDAD_PC.numero_nacional},
            {QStringLiteral("numero_completo"), _IDENTIDAD_PC.numero_completo},
            {QStringLiteral("id_cliente"), _IDENTIDAD_PC.id_cliente}};
}

// Cada manera de fallar de la primera dirección. `antes_de_enviar`: falla sin que le llegue la
// petición, de modo que cualquier conversación puede repetirse en la otra.
// `lento`: la conversación que no pasa a la otra dirección lo espera entero (hasta 10 s sin
// respuesta, o un byte por segundo); esas no se prueban con él.
struct tipo_fallo_direccion {
    const char *nombre;
    QJsonObject fallo;
    bool antes_de_enviar = false;
    bool lento = false;
};

const tipo_fallo_direccion _FALLOS[] = {
    {"rechaza la conexión", {{QStringLiteral("fallo"), QStringLiteral("rechazo")}}, true},
    {"descarta cada paquete", {{QStringLiteral("fallo"), QStringLiteral("descarte")}}, true},
    {"acepta y no contesta", {{QStringLiteral("fallo"), QStringLiteral("sin_respuesta")}}, false, true},
    {"contesta bytes que no son una trama",
     {{QStringLiteral("fallo"), QStringLiteral("bytes_aleatorios")}, {QStringLiteral("bytes"), 200}}},
    {"contesta un byte por segundo",
     {{QStringLiteral("fallo"), QStringLiteral("un_byte_por_segundo")}},
     false,
     true},
    {"cierra a media trama", {{QStringLiteral("fallo"), QStringLiteral("corte_a_media_trama")}}},
    {"contesta con otra identidad", {{QStringLiteral("fallo"), QStringLiteral("identidad_erronea")}}},
    {"contesta con otra versión",
     {{QStringLiteral("fallo"), QStringLiteral("version_erronea")}, {QStringLiteral("version"), 7}}},
};

tipo_alertas_pendientes Pendiente(std::int32_t id_alerta)
{
    tipo_alertas_pendientes pendiente;
    pendiente.alerta.id_alerta = id_alerta;
    pendiente.alerta.fecha_hora_cliente_UTC_alerta = 1700000000;
    pendiente.alerta.fecha_hora_cliente_LOCAL_alerta = 1700003600;
    pendiente.numero_de_numeros = 1;
    pendiente.numeros[0] = QStringLiteral("600111222");
    return pendiente;
}

// Una conversación: la ejecuta y dice si ha tomado una respuesta.
struct tipo_conversacion_prueba {
    const char *nombre;
    int codigo; // la petición que debe llegar a la dirección sana
    // Solo se pasa a la otra dirección si no se ha enviado nada (registro, actualización).
    bool solo_sin_enviar;
    // Con la alerta no se espera a un servidor lento: la respuesta sana llega antes de 2 s.
    bool rapida;
    std::function<bool()> ejecutar;
};

class Dos_Direcciones : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        sana = new tipo_servidores_en_proceso(_SANA, Escenario_Proceso(Cliente()));
    }
    static void TearDownTestSuite()
    {
        delete sana;
        sana = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(sana->escuchando);
        QString error;
        ASSERT_TRUE(base.Instalar(error)) << error.toStdString();
        ASSERT_TRUE(base.Arrancar(error)) << error.toStdString();
        Fijar_Identidad_PC();
        Fijar_Direcciones(_FALLA, _SANA);
    }
    void TearDown() override { Olvidar_Direcciones_Preferidas(); }

    bool Alerta(std::int16_t tipo)
    {
        tipo_datos_conexion_alerta datos;
        datos.tipo_de_solicitud = tipo;
        datos.id_alerta_en_PC = 7;
        datos.numero_de_numeros = 1;
        datos.numeros[0].numero = QStringLiteral("600111222");
        if (tipo == _TIPO_DE_SOLICITUD__ALERTAS_ANTIGUAS_NO_ENTREGADAS ||
            tipo == _TIPO_DE_SOLICITUD__ESTADO_DE_ALERTAS_ENTREGADAS)
            datos.alertas_pendientes = {Pendiente(7)};
        const auto r = Ejecutar_Hilo<tipo_hilo_conexion_alerta>(datos);
        // La segunda dirección respondió; la primera falló.
        return r.datos.entregada_a_servidor &&
               r.datos.estado_direcciones[1] == tipo_estado_direccion::valida &&
               r.datos.estado_direcciones[0] == tipo_estado_direccion::fallida;
    }

    bool Actualizacion(std::int16_t tipo)
    {
        tipo_datos_actualizaciones_alerta datos;
        datos.tipo_de_solicitud = tipo;
        const auto r = Ejecutar_Hilo<tipo_hilo_Actualizaciones_Alerta>(datos, *base.bd);
        return r.datos.entregada_a_servidor && !r.datos.rechazado;
    }

    bool Registro()
    {
        tipo_datos_hilo_registro datos;
        datos.numero_movil = {_IDENTIDAD_PC.numero_completo, _IDENTIDAD_PC.numero_nacional};
        tipo_hilo_registro hilo(datos);
        hilo.start();
        EXPECT_TRUE(Esperar_Fin(hilo));
        return datos.registrado == _REGISTRO_MOVIL__REGISTRADO;
    }

    std::vector<tipo_conversacion_prueba> Conversaciones()
    {
        return {
            {"alerta real", 2301, false, true, [this] { return Alerta(_TIPO_DE_SOLICITUD__ALERTA_REAL); }},
            {"alerta de prueba", 2301, false, true,
             [this] { return Alerta(_TIPO_DE_SOLICITUD__ALERTA_DE_PRUEBA); }},
            {"aceptación", 2302, false, false,
             [this] { return Alerta(_TIPO_DE_SOLICITUD__CONFIRMACION_DE_ACEPTACION_DE_ALERTAS); }},
            {"alertas antiguas", 2303, false, true,
             [this] { return Alerta(_TIPO_DE_SOLICITUD__ALERTAS_ANTIGUAS_NO_ENTREGADAS); }},
            {"estado de entrega", 2304, false, false,
             [this] { return Alerta(_TIPO_DE_SOLICITUD__ESTADO_DE_ALERTAS_ENTREGADAS); }},
            {"sectores", 2104, false, false, [this] { return Actualizacion(_TIPO_DE_SOLICITUD__SECTORES); }},
            {"países y ciudades", 2105, false, false,
             [this] { return Actualizacion(_TIPO_DE_SOLICITUD__PAISES); }},
            {"registro", 4399, true, false, [this] { return Registro(); }},
            {"actualización", 2101, true, false,
             [this] { return Actualizacion(_TIPO_DE_SOLICITUD__ACTUALIZACION_ALERTA); }},
        };
    }

    static tipo_servidores_en_proceso *sana;
    tipo_base_prueba base;
};

tipo_servidores_en_proceso *Dos_Direcciones::sana = nullptr;

// Las conversaciones de alertas y de listas pasan a la otra dirección ante cualquier fallo; el
// registro y la actualización solo si no se ha enviado nada (una repetición podría volver como
// "ya registrado" o instalar dos veces). La alerta y el lote de antiguas llegan en menos de 2 s.
TEST_F(Dos_Direcciones, Un_Servidor_Que_Falla_No_Impide_Llegar_Al_Otro)
{
    for (const tipo_fallo_direccion &fallo : _FALLOS) {
        tipo_servidores_en_proceso falla(_FALLA, Escenario_Proceso(Cliente(), fallo.fallo));
        ASSERT_TRUE(falla.escuchando) << fallo.nombre;
        for (const tipo_conversacion_prueba &conversacion : Conversaciones()) {
            SCOPED_TRACE(std::string(conversacion.nombre) + ", la primera " + fallo.nombre);
            if (conversacion.solo_sin_enviar && fallo.lento)
                continue;
            Olvidar_Direcciones_Preferidas();
            const qsizetype antes = sana->Codigos_Recibidos().count(conversacion.codigo);
            QElapsedTimer reloj;
            reloj.start();
            const bool tomada = conversacion.ejecutar();
            const qint64 milisegundos = reloj.elapsed();
            const qsizetype llegadas = sana->Codigos_Recibidos().count(conversacion.codigo) - antes;
            if (conversacion.solo_sin_enviar && !fallo.antes_de_enviar) {
                EXPECT_EQ(llegadas, 0) << "lo enviado a una dirección no se repite en la otra";
                continue;
            }
            EXPECT_TRUE(tomada);
            EXPECT_EQ(llegadas, 1);
            if (conversacion.rapida) {
                EXPECT_LT(milisegundos, 2500) << "la alerta no espera a un servidor lento";
            }
        }
    }
}

// Con las dos sanas y la segunda como la última que respondió, se empieza por ella; la primera
// no recibe nada.
TEST_F(Dos_Direcciones, Se_Empieza_Por_La_Direccion_Que_Respondio_La_Ultima_Vez)
{
    tipo_servidores_en_proceso primera(_FALLA, Escenario_Proceso(Cliente()));
    ASSERT_TRUE(primera.escuchando);
    Fijar_Direccion_Preferida(_PUERTO_EXTERNO__SERVIDOR_ALERTAS, _SANA);
    const qsizetype antes = sana->Codigos_Recibidos().size();
    tipo_datos_conexion_alerta datos;
    datos.tipo_de_solicitud = _TIPO_DE_SOLICITUD__ALERTA_REAL;
    const auto r = Ejecutar_Hilo<tipo_hilo_conexion_alerta>(datos);
    EXPECT_TRUE(r.datos.entregada_a_servidor);
    EXPECT_EQ(r.datos.estado_direcciones[0], tipo_estado_direccion::sin_probar);
    EXPECT_TRUE(primera.Codigos_Recibidos().isEmpty());
    EXPECT_EQ(sana->Codigos_Recibidos().size(), antes + 1);
    EXPECT_EQ(Direccion_Preferida(_PUERTO_EXTERNO__SERVIDOR_ALERTAS), _SANA);
}

// La primera acepta y calla: pasado el adelanto la misma alerta va también a la segunda, y la
// primera respuesta válida gana. Los dos servidores han recibido la alerta: el servicio debe
// tratar el mismo id_alerta de un PC como una sola alerta.
TEST_F(Dos_Direcciones, Una_Alerta_Sin_Respuesta_Va_Tambien_A_La_Otra_Direccion)
{
    tipo_servidores_en_proceso falla(
        _FALLA, Escenario_Proceso(Cliente(), {{QStringLiteral("fallo"), QStringLiteral("sin_respuesta")}}));
    ASSERT_TRUE(falla.escuchando);
    tipo_datos_conexion_alerta datos;
    datos.tipo_de_solicitud = _TIPO_DE_SOLICITUD__ALERTA_REAL;
    datos.id_alerta_en_PC = 11;
    const auto r = Ejecutar_Hilo<tipo_hilo_conexion_alerta>(datos);
    EXPECT_TRUE(r.datos.entregada_a_servidor);
    EXPECT_GT(r.datos.fecha_hora_servidor_UTC_recepcion_alerta, 0);
    EXPECT_EQ(falla.Codigos_Recibidos(), QList<int>{2301});
    EXPECT_EQ(r.datos.estado_direcciones[1], tipo_estado_direccion::valida);
    EXPECT_EQ(r.datos.estado_direcciones[0], tipo_estado_direccion::fallida)
        << "la primera no ha respondido a tiempo";
    EXPECT_EQ(r.lineas.count(QStringLiteral("Envío correcto")), 2)
        << r.lineas.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(r.colores.front(), tipo_color_led::Verde_Lima);
    EXPECT_EQ(r.colores.back(), tipo_color_led::Rojo);
}

} // namespace
