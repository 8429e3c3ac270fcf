// Capa genérica de registros sobre una base real del motor embebido.
#include "Base_de_Pruebas.h"
#include "Gestion_de_Cifrado_Roreroro.h"

#include "Qt_en_Pruebas.h"

#include <QElapsedTimer>
#include <QSqlRecord>

#include <gtest/gtest.h>

namespace {

using Registros = tipo_prueba_con_base;

// A character that takes four bytes in UTF-8 and two UTF-16 units in QString. It tests truncation
// at a boundary that falls inside it.
const QString _CARA = QString::fromUtf8("\xF0\x9F\x98\x80");

// Each text is saved with key 0 and read back by its key. The read must return the stored text and
// the same crc the insertion computed, so the check is made on the text as stored.
TEST_F(Registros, TextosRarosVuelvenComoSeGuardaronYPasanSuComprobacion)
{
    const struct {
        QString texto, guardado;
    } casos[] = {
        {QStringLiteral("O'Neil ''; DROP TABLE AL_Alertas; --"),
         QStringLiteral("O'Neil ''; DROP TABLE AL_Alertas; --")},
        {QStringLiteral("C:\\ruta\\con\\barras"), QStringLiteral("C:\\ruta\\con\\barras")},
        {QStringLiteral("nulo") + QChar(0) + QStringLiteral("dentro"),
         QStringLiteral("nulo") + QChar(0) + QStringLiteral("dentro")},
        {_CARA + QStringLiteral(" Ωμέγα 中文 ñandú €"), _CARA + QStringLiteral(" Ωμέγα 中文 ñandú €")},
        {QString(200, QLatin1Char('x')), QString(150, QLatin1Char('x'))}, // nombre es VARCHAR(150)
        {QString(151, QChar(0x4E2D)), QString(150, QChar(0x4E2D))},       // 150 caracteres de 3 bytes
        {QString(149, QLatin1Char('a')) + _CARA + QStringLiteral("b"),
         QString(149, QLatin1Char('a')) + _CARA},
        {QString(), QString()},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.texto.left(40).toStdString());
        tipo_al_alertas alerta;
        alerta.id_alerta = 0;
        alerta.nombre = caso.texto;
        alerta.direccion = QStringLiteral("Calle 10");
        ASSERT_TRUE(bd().Insertar_T_AL_Alertas(alerta, true));
        ASSERT_GT(alerta.id_alerta, 0);
        const tipo_al_alertas leida = bd().Consulta_T_AL_Alertas(alerta.id_alerta);
        EXPECT_EQ(leida.id_alerta, alerta.id_alerta);
        EXPECT_EQ(leida.nombre, caso.guardado);
        EXPECT_EQ(leida.crc, alerta.crc);
    }
    // Each case added a new row, so the count equals the number of cases.
    EXPECT_EQ(base.Valor(QStringLiteral("SELECT COUNT(*) FROM AL_Alertas")).toInt(), std::size(casos));
}

TEST_F(Registros, LongitudesDeTextoSeLeenEnCaracteres)
{
    const struct {
        std::int16_t tabla;
        int columna;
        int longitud;
    } casos[] = {{_TABLA_CONFIGURACIONES, 2, 60},     {_TABLA_CONFIGURACIONES, 3, 500},
                 {_TABLA_IMAGENES_ALERTAS, 2, 60},    {_TABLA_AL_MOVILES_A_LLAMAR, 2, 100},
                 {_TABLA_AL_MOVILES_A_LLAMAR, 3, 30}, {_TABLA_AL_ALERTAS, 2, 150},
                 {_TABLA_AL_ALERTAS, 3, 250},         {_TABLA_AL_LDALERTAS, 3, 100},
                 {_TABLA_AL_LDALERTAS, 4, 30},        {_TABLA_AL_ANUNCIOS, 7, 500}};
    // Each length read from _TABLAS must be in characters. Columns are numbered from 1, as the
    // hand-built table in TodasLasClasesDeColumna also shows.
    for (const auto &caso : casos)
        EXPECT_EQ(_TABLAS[caso.tabla].campos[caso.columna].longitud_string, caso.longitud)
            << _TABLAS[caso.tabla].nombre_tabla.toStdString() << "."
            << _TABLAS[caso.tabla].campos[caso.columna].nombre.toStdString();
}

TEST_F(Registros, FilaConCrcAlteradoSeLeeComoAusente)
{
    tipo_al_moviles_a_llamar movil;
    movil.id_movil_a_llamar = 0;
    movil.propietario = QStringLiteral("Ana");
    movil.movil = QStringLiteral("600111222");
    movil.acepta_alertas = 1;
    movil.activado = 1;
    // The first save writes the key back into movil, so the later writes in the loop rewrite this
    // same row.
    ASSERT_TRUE(bd().Insertar_T_AL_Moviles_a_Llamar(movil, true));

    const struct {
        const char *nombre;
        QString cambio;
    } casos[] = {
        {"crc", QStringLiteral("UPDATE AL_Moviles_a_Llamar SET crc=crc+4294967296")},
        {"crc en su mitad baja", QStringLiteral("UPDATE AL_Moviles_a_Llamar SET crc=crc+1")},
        {"otra columna", QStringLiteral("UPDATE AL_Moviles_a_Llamar SET activado=0")},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // The rewrite recomputes the crc, which undoes the previous case's damage, and the check
        // below confirms the row reads well before it is altered again.
        ASSERT_TRUE(bd().Insertar_T_AL_Moviles_a_Llamar(movil, true));
        ASSERT_EQ(bd().Consulta_T_AL_Moviles_a_Llamar(movil.id_movil_a_llamar).id_movil_a_llamar,
                  movil.id_movil_a_llamar);
        ASSERT_TRUE(base.SQL(caso.cambio));
        // A damaged row must read as missing both by key and by number. The returned record
        // carries -1 and default values, with no data from the row.
        for (const tipo_al_moviles_a_llamar &leido :
             {bd().Consulta_T_AL_Moviles_a_Llamar(movil.id_movil_a_llamar),
              bd().Consulta_T_AL_Moviles_a_Llamar(movil.movil)}) {
            EXPECT_EQ(leido.id_movil_a_llamar, -1);
            EXPECT_TRUE(leido.propietario.isEmpty());
            EXPECT_TRUE(leido.movil.isEmpty());
            EXPECT_EQ(leido.acepta_alertas, 0);
            EXPECT_EQ(leido.activado, 0);
            EXPECT_EQ(leido.crc, 0);
        }
    }
}

TEST_F(Registros, FilaDeOtraGeneracionSeLeeComoAusente)
{
    tipo_configuraciones entrada;
    entrada.id_configuracion = 0;
    entrada.concepto = QStringLiteral("prueba");
    entrada.valor = QStringLiteral("uno");
    ASSERT_TRUE(bd().Insertar_T_Configuraciones(entrada, true));
    // The global is saved and put back, because every later read depends on it. Under another
    // generation's text the row fails its check and reads as missing.
    const QByteArray actual = vg_añadido_a_cadena_para_hash;
    vg_añadido_a_cadena_para_hash = Añadido_de_Generacion(QStringLiteral("5555"));
    EXPECT_EQ(bd().Consulta_T_Configuraciones(QStringLiteral("prueba")).id_configuracion, -1);
    vg_añadido_a_cadena_para_hash = actual;
    EXPECT_EQ(bd().Consulta_T_Configuraciones(QStringLiteral("prueba")).valor, QStringLiteral("uno"));
}

TEST_F(Registros, ClaveCeroSacaDelGeneradorYLaSegundaEscrituraActualiza)
{
    // GEN_ID with an increment of 0 reads the generator without moving it, so the insertion below
    // must draw that value plus one.
    const qlonglong siguiente =
        base.Valor(QStringLiteral("SELECT GEN_ID(GEN_ID_CONFIGURACION,0) FROM RDB$DATABASE")).toLongLong() +
        1;
    tipo_configuraciones entrada;
    entrada.id_configuracion = 0;
    entrada.concepto = QStringLiteral("nueva");
    entrada.valor = QStringLiteral("1");
    ASSERT_TRUE(bd().Insertar_T_Configuraciones(entrada, true));
    EXPECT_EQ(entrada.id_configuracion, siguiente);
    entrada.valor = QStringLiteral("2");
    // entrada now carries its drawn key, so the second write updates the same row instead of
    // adding another. The count of 1 confirms this.
    ASSERT_TRUE(bd().Insertar_T_Configuraciones(entrada, true));
    EXPECT_EQ(entrada.id_configuracion, siguiente);
    EXPECT_EQ(
        base.Valor(QStringLiteral("SELECT COUNT(*) FROM Configuraciones WHERE denominacion='nueva'")).toInt(),
        1);
    EXPECT_EQ(bd().Consulta_T_Configuraciones(entrada.id_configuracion).valor, QStringLiteral("2"));
}

TEST_F(Registros, ImagenesVuelvenByteAByteYSinImagenQuedaNull)
{
    // The LOGO01 image already in the base is used as a real binary value, and a missing image
    // falls back to an empty array.
    QByteArray jpeg =
        bd().Consulta_T_Imagenes_Alertas(QStringLiteral("LOGO01")).imagen.value_or(QByteArray());
    ASSERT_TRUE(jpeg.startsWith("\xFF\xD8"));
    const struct {
        const char *nombre;
        tipo_objeto_binario imagen;
    } casos[] = {
        {"jpeg", jpeg},
        {"sin imagen", std::nullopt},
        {"un byte", QByteArray("\x01", 1)},
        {"bytes que no son texto", QByteArray::fromHex("00d800dcffff0000fffe")},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.nombre);
        tipo_al_anuncios anuncio;
        anuncio.id_anuncio = 0;
        anuncio.tipo = 1;
        anuncio.http = QStringLiteral("https://orvalis.es/a?b='c'");
        anuncio.imagen = caso.imagen;
        anuncio.activo = _ANUNCIO_ACTIVO__SI;
        ASSERT_TRUE(bd().Insertar_T_AL_Anuncios(anuncio, true));
        const tipo_al_anuncios leido = bd().Consulta_T_AL_Anuncios(anuncio.id_anuncio);
        EXPECT_EQ(leido.id_anuncio, anuncio.id_anuncio);
        // The binary value must come back byte for byte, and no image must come back as no value.
        EXPECT_EQ(leido.imagen, caso.imagen);
        EXPECT_EQ(leido.http, anuncio.http);
        // activo is written as _ANUNCIO_ACTIVO__SI but must read back as _ANUNCIO_ACTIVO__NO.
        EXPECT_EQ(leido.activo, _ANUNCIO_ACTIVO__NO);
        // No image must be stored as SQL NULL in the column, not as an empty value.
        EXPECT_EQ(base.Valor(QStringLiteral("SELECT imagen IS NULL FROM AL_Anuncios WHERE id_anuncio=?"),
                             {anuncio.id_anuncio})
                      .toBool(),
                  !caso.imagen.has_value());
    }
}

TEST_F(Registros, MomentosDeLaAlertaQuedanEnSusColumnasPorPosicion)
{
    tipo_al_alertas alerta;
    alerta.id_alerta = 0;
    alerta.fecha_hora_cliente_UTC_alerta = 1000;
    alerta.fecha_hora_cliente_LOCAL_alerta = 2000;
    alerta.fecha_hora_cliente_alerta_entregada_a_Servidor_UTC = 3000;
    alerta.fecha_hora_servidor_UTC_alerta = 4000;
    alerta.estado_alerta = -1;
    alerta.resultado_alerta = 7;
    ASSERT_TRUE(bd().Insertar_T_AL_Alertas(alerta, true));
    // The two middle moments are read straight from their columns. The record's fields are written
    // in column order, so the value 3000 lands in fecha_hora_s_U_alerta and 4000 in
    // fecha_hora_c_U_alerta_e, whatever the column names suggest.
    const QVariantList clave{alerta.id_alerta};
    EXPECT_EQ(
        base.Valor(QStringLiteral("SELECT fecha_hora_s_U_alerta FROM AL_Alertas WHERE id_alerta=?"), clave)
            .toLongLong(),
        3000);
    EXPECT_EQ(
        base.Valor(QStringLiteral("SELECT fecha_hora_c_U_alerta_e FROM AL_Alertas WHERE id_alerta=?"), clave)
            .toLongLong(),
        4000);
    // Reading through the module maps each column back to its field, so the record returns the
    // values as they were given.
    const tipo_al_alertas leida = bd().Consulta_T_AL_Alertas(alerta.id_alerta);
    EXPECT_EQ(leida.fecha_hora_cliente_alerta_entregada_a_Servidor_UTC, 3000);
    EXPECT_EQ(leida.fecha_hora_servidor_UTC_alerta, 4000);
    EXPECT_EQ(leida.estado_alerta, -1);
    EXPECT_EQ(leida.resultado_alerta, 7);
}

TEST_F(Registros, ConsultaConJoinLeeLasDosTablasRenombradas)
{
    tipo_al_alertas alerta;
    alerta.id_alerta = 0;
    alerta.nombre = QStringLiteral("Tienda");
    std::vector<tipo_al_ldalertas> entregas(2);
    entregas[0].id_ldalerta = entregas[1].id_ldalerta = 0;
    entregas[0].movil = QStringLiteral("600000001");
    entregas[1].movil = QStringLiteral("600000002");
    ASSERT_TRUE(bd().Insertar_T_AL_Alertas_con_LDAlertas(alerta, entregas));

    tipo_consulta_bd consulta(bd().Conexion());
    // The alert's columns get the prefix "A" so they do not clash with the delivery columns of the
    // same name, such as id_alerta. Each loading below has to pass the same prefix that was used
    // to build its part of the SELECT.
    const QString sql =
        QStringLiteral("SELECT ") +
        Crear_Cadena_Campos_para_Consulta_Renombrando(_TABLA_AL_ALERTAS, QString(), QStringLiteral("A")) +
        QLatin1Char(',') +
        Crear_Cadena_Campos_para_Consulta_Renombrando(_TABLA_AL_LDALERTAS, QString(), QString()) +
        QStringLiteral(" FROM AL_Alertas JOIN AL_LDAlertas ON AL_Alertas.id_alerta=AL_LDAlertas.id_alerta "
                       "ORDER BY AL_LDAlertas.id_ldalerta");
    ASSERT_TRUE(Ejecutar_Sentencia(consulta, sql));
    QStringList moviles;
    while (consulta.consulta.next()) {
        tipo_al_alertas a;
        tipo_al_ldalertas l;
        EXPECT_TRUE(
            Cargar_Valores_en_Registro(_TABLA_AL_ALERTAS, a, consulta.consulta, QStringLiteral("A"), true));
        EXPECT_TRUE(Cargar_Valores_en_Registro(_TABLA_AL_LDALERTAS, l, consulta.consulta, QString(), true));
        EXPECT_EQ(a.nombre, QStringLiteral("Tienda"));
        EXPECT_EQ(l.id_alerta, a.id_alerta);
        moviles << l.movil;
    }
    // finish releases the open result set on the module's connection before the test ends.
    consulta.consulta.finish();
    EXPECT_EQ(moviles, QStringList({QStringLiteral("600000001"), QStringLiteral("600000002")}));
}

// Una tabla con todas las clases de columna que sabe tratar la capa.
struct tipo_todas {
    // The fields follow the column order of the Todas table, with crc last so that it is the
    // table's check column.
    std::int32_t id = -1;
    double real = 0;
    QString memo, fecha, fecha_hora, hora;
    tipo_objeto_binario flujo, mapa;
    std::int16_t corto = 0;
    std::int64_t crc = 0;
};

TEST_F(Registros, TodasLasClasesDeColumnaVuelvenYPasanSuComprobacion)
{
    // A table with one column of each kind the layer handles, plus a generator for its key.
    ASSERT_TRUE(base.SQL(QStringLiteral("CREATE TABLE Todas (id INTEGER NOT NULL PRIMARY KEY, real_ DOUBLE "
                                        "PRECISION, memo BLOB SUB_TYPE TEXT, "
                                        "fecha DATE, fecha_hora TIMESTAMP, hora TIME, flujo BLOB SUB_TYPE 0, "
                                        "mapa BLOB SUB_TYPE 0, corto SMALLINT, crc BIGINT)")));
    ASSERT_TRUE(base.SQL(QStringLiteral("CREATE GENERATOR GEN_TODAS")));
    tipo_tablas tabla;
    // numero_campos_indice 1 makes id the only key column.
    tabla.numero_tabla = 9;
    tabla.nombre_tabla = QStringLiteral("Todas");
    tabla.numero_campos_indice = 1;
    tabla.generador = QStringLiteral("GEN_TODAS");
    Añadir_Campo(tabla, QStringLiteral("id"), _CAMPO_INTEGER, 4);
    Añadir_Campo(tabla, QStringLiteral("real_"), _CAMPO_DOUBLE, 8);
    Añadir_Campo(tabla, QStringLiteral("memo"), _CAMPO_MEMO, 4);
    Añadir_Campo(tabla, QStringLiteral("fecha"), _CAMPO_FECHA, 4);
    Añadir_Campo(tabla, QStringLiteral("fecha_hora"), _CAMPO_FECHA_HORA, 4);
    Añadir_Campo(tabla, QStringLiteral("hora"), _CAMPO_HORA, 4);
    Añadir_Campo(tabla, QStringLiteral("flujo"), _CAMPO_STREAM, 4);
    Añadir_Campo(tabla, QStringLiteral("mapa"), _CAMPO_BITMAP, 4);
    Añadir_Campo(tabla, QStringLiteral("corto"), _CAMPO_INTEGER, 2);
    Añadir_Campo(tabla, QStringLiteral("crc"), _CAMPO_INTEGER, 8);
    // Añadir_Campo counts the columns as they are added. The tenth column, crc, ends up as
    // campo_crc.
    ASSERT_EQ(tabla.numero_campos, 10);
    ASSERT_EQ(tabla.campo_crc, 10);

    const auto campos = [](tipo_todas &r) {
        // Slot 0 is left empty so that each pointer lines up with its column number, which counts
        // from 1.
        return tipo_campos_registro{{{},
                                     &r.id,
                                     &r.real,
                                     &r.memo,
                                     &r.fecha,
                                     &r.fecha_hora,
                                     &r.hora,
                                     &r.flujo,
                                     &r.mapa,
                                     &r.corto,
                                     &r.crc}};
    };
    // The first case fills every kind of column. The second leaves texts empty and binaries
    // absent, which must also come back as they were.
    const tipo_todas casos[] = {
        {0, -2.5, QStringLiteral("memo con 'comillas'\n") + _CARA, QStringLiteral("05/03/2024"),
         QStringLiteral("05/03/2024 10:00:00"), QStringLiteral("23:59:58"), QByteArray(300, 'z') + "fin",
         QByteArray("BM\x00\x01", 4), -3, 0},
        {0, 0, QString(), QString(), QString(), QString(), std::nullopt, std::nullopt, 0, 0},
    };
    // caso is taken by value because the insertion writes the drawn key into it. escrito keeps the
    // values from before the insertion, for comparison.
    for (tipo_todas caso : casos) {
        tipo_consulta_bd consulta(bd().Conexion());
        const tipo_todas escrito = caso;
        ASSERT_TRUE(Insertar(tabla, campos(caso), consulta, true));
        ASSERT_GT(caso.id, 0);
        tipo_todas leido;
        tipo_clave clave;
        // The key is given as text for column 1, the id.
        clave[1] = QString::number(caso.id);
        ASSERT_EQ(Consulta_Valores(tabla, clave, campos(leido), consulta), tipo_lectura::fila);
        EXPECT_EQ(leido.id, caso.id);
        EXPECT_EQ(leido.real, escrito.real);
        EXPECT_EQ(leido.memo, escrito.memo);
        EXPECT_EQ(leido.fecha, escrito.fecha);
        EXPECT_EQ(leido.fecha_hora, escrito.fecha_hora);
        EXPECT_EQ(leido.hora, escrito.hora);
        EXPECT_EQ(leido.flujo, escrito.flujo);
        EXPECT_EQ(leido.mapa, escrito.mapa);
        EXPECT_EQ(leido.corto, escrito.corto);

        ASSERT_TRUE(Eliminar(tabla, clave, consulta, true));
        // After the delete, the read reports sin_fila and resets leido.id to -1.
        EXPECT_EQ(Consulta_Valores(tabla, clave, campos(leido), consulta), tipo_lectura::sin_fila);
        EXPECT_EQ(leido.id, -1);
    }
}

TEST_F(Registros, ClaveEnteraQueNoEsUnNumeroNoEncuentraFila)
{
    tipo_configuraciones leida;
    tipo_clave clave;
    // The text is not an integer, so the lookup must treat it as a value that matches no key
    // instead of a condition that matches every row.
    clave[1] = QStringLiteral("1 OR 1=1");
    tipo_consulta_bd consulta(bd().Conexion());
    EXPECT_EQ(Consulta_Valores(_TABLA_CONFIGURACIONES, clave, leida, consulta), tipo_lectura::sin_fila);
    EXPECT_EQ(leida.id_configuracion, -1);
    // The table still has rows, so the miss above is not because the table is empty.
    EXPECT_GT(base.Valor(QStringLiteral("SELECT COUNT(*) FROM Configuraciones")).toInt(), 0);
}

} // namespace
