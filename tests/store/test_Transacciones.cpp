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

namespace {

// Avisos de la base de datos escritos mientras vive: un camino que falla y se cambia por otro
// deja uno.
class tipo_avisos_base_datos {
public:
    tipo_avisos_base_datos() { anterior = qInstallMessageHandler(Anotar); }
    ~tipo_avisos_base_datos() { qInstallMessageHandler(anterior); }
    tipo_avisos_base_datos(const tipo_avisos_base_datos &) = delete;
    tipo_avisos_base_datos &operator=(const tipo_avisos_base_datos &) = delete;
    static inline QStringList avisos;

private:
    static void Anotar(QtMsgType tipo, const QMessageLogContext &contexto, const QString &texto)
    {
        if ((tipo == QtWarningMsg || tipo == QtCriticalMsg) &&
            qstrcmp(contexto.category, "orvalis.base_datos") == 0)
            avisos << texto;
    }
    QtMessageHandler anterior = nullptr;
};

// Una alerta con claves reservadas y dos entregas, con un nombre dado.
struct tipo_alerta_prueba {
    tipo_al_alertas alerta;
    std::vector<tipo_al_ldalertas> entregas;
};

tipo_alerta_prueba Alerta_Reservada(TF_Consultas_BD &bd, const QString &nombre)
{
    tipo_alerta_prueba prueba;
    prueba.alerta.id_alerta = bd.Reservar_Id_Alerta().value_or(0);
    prueba.alerta.nombre = nombre;
    EXPECT_TRUE(bd.Reservar_Ids_LDAlertas(10));
    prueba.entregas.resize(2);
    prueba.entregas[0].id_ldalerta = prueba.entregas[1].id_ldalerta = 0;
    prueba.entregas[0].movil = QStringLiteral("600000001");
    prueba.entregas[1].movil = QStringLiteral("600000002");
    return prueba;
}

// La alerta con claves reservadas va en sentencias que siguen preparadas de una alerta a otra,
// en la transacción que la consola deja empezada tras cada alerta: tras otras confirmaciones y
// tras volver a abrir la conexión se guarda sin ningún fallo ni reintento, y su confirmación no
// mueve el generador de las entregas. Cerrar la conexión con esa transacción empezada no deja
// la conexión del motor abierta.
TEST_F(Transacciones, LasAlertasSeGuardanTrasOtrasConfirmacionesYTrasReabrirLaConexion)
{
    const QString conexiones = QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$SYSTEM_FLAG=0");
    const std::uint64_t fallos = bd().Conexion().Sentencias_Fallidas();
    tipo_avisos_base_datos::avisos.clear();
    const tipo_avisos_base_datos avisos;
    const QString generador = QStringLiteral("SELECT GEN_ID(GEN_ID_LDALERTA, 0) FROM RDB$DATABASE");
    std::vector<std::int32_t> guardadas;
    for (int i = 0; i < 4; ++i) {
        tipo_alerta_prueba prueba = Alerta_Reservada(bd(), QStringLiteral("Tienda %1").arg(i));
        ASSERT_NE(prueba.alerta.id_alerta, 0);
        if (i > 0)
            bd().Preparar_Alerta(2);
        if (i == 3) {
            // La última, con la conexión vuelta a abrir: sus sentencias se preparan de nuevo.
            QString error;
            const int abiertas = base.Valor_Otra_Conexion(conexiones).toInt();
            bd().Conexion().Cerrar();
            EXPECT_EQ(base.Valor_Otra_Conexion(conexiones).toInt(), abiertas - 1);
            ASSERT_TRUE(bd().Conexion().Abrir(base.ajustes.ubicacion_base_datos(),
                                              base.ajustes.usuario_base_datos,
                                              base.ajustes.contrasena_base_datos, error))
                << error.toStdString();
        }
        const QVariant generador_entregas = base.Valor_Otra_Conexion(generador);
        ASSERT_TRUE(bd().Insertar_T_AL_Alertas_con_LDAlertas(prueba.alerta, prueba.entregas));
        EXPECT_EQ(base.Valor_Otra_Conexion(generador), generador_entregas);
        guardadas.push_back(prueba.alerta.id_alerta);
        // Otra escritura confirmada entre dos alertas.
        tipo_configuraciones entrada = Entrada(QStringLiteral("entre"), QString::number(i));
        if (i < 3) {
            ASSERT_TRUE(bd().Insertar_T_Configuraciones(entrada, true));
        }
    }
    EXPECT_EQ(tipo_avisos_base_datos::avisos, QStringList());
    EXPECT_EQ(bd().Conexion().Sentencias_Fallidas(), fallos);
    for (std::size_t i = 0; i < guardadas.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(base.Valor_Otra_Conexion(QStringLiteral("SELECT nombre FROM AL_Alertas WHERE id_alerta=?"),
                                           {guardadas[i]}),
                  QVariant(QStringLiteral("Tienda %1").arg(i)));
        EXPECT_EQ(
            base.Valor_Otra_Conexion(QStringLiteral("SELECT COUNT(*) FROM AL_LDAlertas WHERE id_alerta=?"),
                                     {guardadas[i]})
                .toInt(),
            2);
    }
    // Las filas pasan su comprobación, como las escribe la capa de Qt.
    QString error;
    ASSERT_TRUE(base.Arrancar(error)) << error.toStdString();
    EXPECT_EQ(bd().Consulta_T_AL_Alertas(guardadas[0]).nombre, QStringLiteral("Tienda 0"));
    EXPECT_EQ(bd().Consulta_T_AL_LDAlertas(guardadas[3], QStringLiteral("600000002")).movil,
              QStringLiteral("600000002"));
}

// El motor no deja confirmar la alerta: no queda nada de ella, su clave no queda bloqueada y la
// siguiente se guarda enseguida.
TEST_F(Transacciones, UnaAlertaQueNoSeDejaConfirmarNoDejaNadaNiBloqueos)
{
    ASSERT_TRUE(base.SQL(QStringLiteral("CREATE EXCEPTION E_RECHAZO_ALERTA 'alerta rechazada'")));
    ASSERT_TRUE(base.SQL(QStringLiteral("CREATE TRIGGER T_RECHAZO_ALERTA ON TRANSACTION COMMIT AS BEGIN "
                                        "IF (EXISTS(SELECT 1 FROM AL_Alertas WHERE nombre='RECHAZAR')) THEN "
                                        "EXCEPTION E_RECHAZO_ALERTA; END")));
    // Una primera alerta deja preparadas las sentencias.
    tipo_alerta_prueba primera = Alerta_Reservada(bd(), QStringLiteral("Tienda"));
    ASSERT_TRUE(bd().Insertar_T_AL_Alertas_con_LDAlertas(primera.alerta, primera.entregas));

    tipo_alerta_prueba rechazada = Alerta_Reservada(bd(), QStringLiteral("RECHAZAR"));
    const std::int32_t clave = rechazada.alerta.id_alerta;
    EXPECT_FALSE(bd().Insertar_T_AL_Alertas_con_LDAlertas(rechazada.alerta, rechazada.entregas));
    EXPECT_EQ(rechazada.alerta.id_alerta, clave);
    EXPECT_EQ(
        base.Valor_Otra_Conexion(QStringLiteral("SELECT COUNT(*) FROM AL_Alertas WHERE id_alerta=?"), {clave})
            .toInt(),
        0);
    EXPECT_EQ(base.Valor_Otra_Conexion(QStringLiteral("SELECT COUNT(*) FROM AL_LDAlertas")).toInt(), 2);

    QElapsedTimer reloj;
    reloj.start();
    rechazada.alerta.nombre = QStringLiteral("Tienda otra vez");
    EXPECT_TRUE(bd().Insertar_T_AL_Alertas_con_LDAlertas(rechazada.alerta, rechazada.entregas));
    EXPECT_LT(reloj.elapsed(), _LIMITE_REINTENTOS_BD_MS);
    EXPECT_EQ(bd().Consulta_T_AL_Alertas(clave).nombre, QStringLiteral("Tienda otra vez"));
    EXPECT_EQ(base.Valor_Otra_Conexion(QStringLiteral("SELECT COUNT(*) FROM AL_LDAlertas")).toInt(), 4);
}

} // namespace
