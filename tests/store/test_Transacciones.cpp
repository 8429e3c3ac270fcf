// Transacciones de la capa de registros sobre una base real: una confirmación que el motor
// rechaza, sentencias repetidas tras confirmar y un arranque sobre una página dañada.
#include "Base_de_Pruebas.h"

#include "Qt_en_Pruebas.h"

#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// El motor rechaza confirmar toda transacción que deje la entrada "RECHAZAR" en la tabla.
class Transacciones : public tipo_prueba_con_base {
protected:
    void SetUp() override
    {
        tipo_prueba_con_base::SetUp();
        ASSERT_TRUE(base.SQL(QStringLiteral("CREATE EXCEPTION E_RECHAZO 'confirmación rechazada'")));
        ASSERT_TRUE(base.SQL(
            QStringLiteral("CREATE TRIGGER T_RECHAZO ON TRANSACTION COMMIT AS BEGIN "
                           "IF (EXISTS(SELECT 1 FROM Configuraciones WHERE denominacion='RECHAZAR')) THEN "
                           "EXCEPTION E_RECHAZO; END")));
    }

    static tipo_configuraciones Entrada(const QString &concepto, const QString &valor)
    {
        tipo_configuraciones entrada;
        entrada.id_configuracion = 0;
        entrada.concepto = concepto;
        entrada.valor = valor;
        return entrada;
    }

    // El valor guardado de una entrada, visto desde otra conexión.
    QVariant Guardado(const QString &concepto)
    {
        return base.Valor_Otra_Conexion(
            QStringLiteral("SELECT valor FROM Configuraciones WHERE denominacion=?"), {concepto});
    }
};

TEST_F(Transacciones, UnaConfirmacionRechazadaTerminaLaTransaccionYLoSiguienteSeGuarda)
{
    tipo_configuraciones tecla = bd().Consulta_T_Configuraciones(QStringLiteral("tecla"));
    ASSERT_NE(tecla.id_configuracion, -1);

    // La tecla cambia en la misma transacción que la marca: el motor no deja confirmar.
    tecla.valor = QStringLiteral("Ctrl+F1");
    ASSERT_TRUE(bd().Insertar_T_Configuraciones(tecla, false));
    tipo_configuraciones marca = Entrada(QStringLiteral("RECHAZAR"), QStringLiteral("1"));
    EXPECT_FALSE(bd().Insertar_T_Configuraciones(marca, true));
    EXPECT_FALSE(bd().Conexion().Transaccion_Activa());
    EXPECT_EQ(Guardado(QStringLiteral("RECHAZAR")), QVariant());
    EXPECT_EQ(Guardado(QStringLiteral("tecla")).toString(), QStringLiteral("Shift+Ctrl+F12"));

    // La misma sentencia de escritura, otra entrada: queda de verdad en el fichero.
    tipo_configuraciones otra = Entrada(QStringLiteral("despues"), QStringLiteral("2"));
    EXPECT_TRUE(bd().Insertar_T_Configuraciones(otra, true));
    EXPECT_EQ(Guardado(QStringLiteral("despues")).toString(), QStringLiteral("2"));

    // La fila que tocó la transacción rechazada no está bloqueada.
    QElapsedTimer reloj;
    reloj.start();
    tecla.valor = QStringLiteral("Ctrl+F2");
    EXPECT_TRUE(bd().Insertar_T_Configuraciones(tecla, true));
    EXPECT_LT(reloj.elapsed(), _LIMITE_REINTENTOS_BD_MS);
    EXPECT_EQ(Guardado(QStringLiteral("tecla")).toString(), QStringLiteral("Ctrl+F2"));
    EXPECT_EQ(bd().Consulta_T_Configuraciones(QStringLiteral("tecla")).valor, QStringLiteral("Ctrl+F2"));
}

TEST_F(Transacciones, UnaAlertaConfirmadaSinExitoNoDejaNadaYLaSiguienteQueda)
{
    tipo_al_alertas alerta;
    alerta.id_alerta = 0;
    alerta.nombre = QStringLiteral("Tienda");
    std::vector<tipo_al_ldalertas> entregas(2);
    entregas[0].id_ldalerta = entregas[1].id_ldalerta = 0;
    entregas[0].movil = QStringLiteral("600000001");
    entregas[1].movil = QStringLiteral("600000002");
    // Lo pendiente de antes (la marca) entra en la confirmación que hace la alerta al empezar.
    tipo_configuraciones marca = Entrada(QStringLiteral("RECHAZAR"), QStringLiteral("1"));
    ASSERT_TRUE(bd().Insertar_T_Configuraciones(marca, false));
    EXPECT_FALSE(bd().Insertar_T_AL_Alertas_con_LDAlertas(alerta, entregas));
    EXPECT_TRUE(bd().Insertar_T_AL_Alertas_con_LDAlertas(alerta, entregas));
    EXPECT_EQ(base.Valor_Otra_Conexion(QStringLiteral("SELECT COUNT(*) FROM AL_LDAlertas WHERE id_alerta=?"),
                                       {alerta.id_alerta})
                  .toInt(),
              2);
    EXPECT_EQ(Guardado(QStringLiteral("RECHAZAR")), QVariant());
}

// Diez escrituras de la misma sentencia, cada una confirmada, cuestan lo que diez escrituras:
// ninguna pasa por un reintento (100 ms cada uno).
TEST_F(Transacciones, LaMismaSentenciaTrasConfirmarNoEsperaUnReintento)
{
    tipo_configuraciones entrada = Entrada(QStringLiteral("repetida"), QStringLiteral("0"));
    ASSERT_TRUE(bd().Insertar_T_Configuraciones(entrada, true));
    const std::uint64_t fallos = bd().Conexion().Sentencias_Fallidas();
    QElapsedTimer reloj;
    reloj.start();
    for (int i = 1; i <= 10; ++i) {
        entrada.valor = QString::number(i);
        ASSERT_TRUE(bd().Insertar_T_Configuraciones(entrada, true));
    }
    EXPECT_LT(reloj.elapsed(), 10 * _ESPERA_REINTENTO_BD_MS);
    EXPECT_EQ(bd().Conexion().Sentencias_Fallidas(), fallos);
    EXPECT_EQ(Guardado(QStringLiteral("repetida")).toString(), QStringLiteral("10"));
}

// Una página dañada del fichero: el arranque para enseguida con el fichero y el motivo del
// motor, en vez de tomar cada lectura fallida por una entrada que falta.
TEST(Arranque_Danado, UnaPaginaDanadaParaElArranqueConUnMensajeClaro)
{
    tipo_base_prueba base;
    QString error;
    ASSERT_TRUE(base.Instalar(error)) << error.toStdString();
    ASSERT_TRUE(base.Arrancar(error)) << error.toStdString();
    const qint64 pagina =
        base.Valor(QStringLiteral("SELECT RDB$PAGE_NUMBER FROM RDB$PAGES JOIN RDB$RELATIONS ON "
                                  "RDB$PAGES.RDB$RELATION_ID=RDB$RELATIONS.RDB$RELATION_ID WHERE "
                                  "RDB$RELATION_NAME='CONFIGURACIONES' AND RDB$PAGE_TYPE=4"))
            .toLongLong();
    const qint64 tamano = base.Valor(QStringLiteral("SELECT MON$PAGE_SIZE FROM MON$DATABASE")).toLongLong();
    ASSERT_GT(pagina, 0);
    ASSERT_GT(tamano, 0);
    base.Parar();
    {
        // La página de punteros de la tabla pasa a decir que es de otra clase.
        QFile fichero(base.Fichero());
        ASSERT_TRUE(fichero.open(QIODevice::ReadWrite));
        ASSERT_TRUE(fichero.seek(pagina * tamano));
        ASSERT_EQ(fichero.write("\x07", 1), 1);
    }
    const int generaciones = base.generaciones_sacadas;
    QElapsedTimer reloj;
    reloj.start();
    EXPECT_FALSE(base.Arrancar(error));
    EXPECT_LT(reloj.elapsed(), _LIMITE_REINTENTOS_BD_MS);
    EXPECT_TRUE(error.startsWith(QStringLiteral("No se puede leer la base de datos ") + base.Fichero() +
                                 QStringLiteral(": ")))
        << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("wrong page type"))) << error.toStdString();
    EXPECT_EQ(base.generaciones_sacadas, generaciones) << "no se firma ninguna generación nueva";
    base.Parar();
}

} // namespace
