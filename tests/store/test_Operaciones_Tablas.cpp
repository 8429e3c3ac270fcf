// Operaciones por tabla del módulo de base de datos, sobre una base real.
#include "Base_de_Pruebas.h"
#include "Gestion_de_Cifrado_Roreroro.h"

#include "Qt_en_Pruebas.h"

#include <QDateTime>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Fixture for the per-table operations: it adds a helper that builds alert records on top of
// tipo_prueba_con_base, which supplies bd() and the direct SQL access used through base.
class Operaciones : public tipo_prueba_con_base {
protected:
    // Builds an alert with the given key and the name "Tienda", leaving every other field at its
    // default. A key of 0 makes the insertion draw a new key from the table's generator, as
    // GeneradorPuestoAMano shows (generator at 120 gives 121). A non-zero key is written as given.
    tipo_al_alertas Alerta(std::int32_t id)
    {
        tipo_al_alertas alerta;
        alerta.id_alerta = id;
        alerta.nombre = QStringLiteral("Tienda");
        return alerta;
    }
};

// Consulta_Nuevo_Id_Alertas_Enviadas answers the highest alert key plus one, and 1 when the table
// is empty. Trace: empty gives 1, after keys 3 and 7 it gives 8, and after deleting every alert it
// gives 1 again.
TEST_F(Operaciones, NuevoIdDeAlertasEsElMayorMasUno)
{
    EXPECT_EQ(bd().Consulta_Nuevo_Id_Alertas_Enviadas(), 1);
    // The gap between 3 and 7 tells the two rules apart: a rule based on the row count would
    // answer 3 here, not 8.
    for (std::int32_t id : {3, 7}) {
        tipo_al_alertas alerta = Alerta(id);
        ASSERT_TRUE(bd().Insertar_T_AL_Alertas(alerta, true));
    }
    EXPECT_EQ(bd().Consulta_Nuevo_Id_Alertas_Enviadas(), 8);
    // The overload with no key deletes every alert. The value back to 1 shows the result follows
    // the rows present and not a generator that keeps counting.
    ASSERT_TRUE(bd().Eliminar_T_AL_Alertas(true));
    EXPECT_EQ(bd().Consulta_Nuevo_Id_Alertas_Enviadas(), 1);
}

TEST_F(Operaciones, ConfiguracionPorNombre)
{
    tipo_configuraciones entrada;
    entrada.id_configuracion = 0;
    // The name mixes a single quote, double quotes and a backslash. The lookup below must return
    // it unchanged, so the name has to reach the database as data and not as part of the SQL text.
    entrada.concepto = QStringLiteral("d'Artagnan \"y\" \\ otros");
    entrada.valor = QStringLiteral("valor");
    ASSERT_TRUE(bd().Insertar_T_Configuraciones(entrada, true));

    // "tecla" is already in the base before this test runs. "' OR ''='" must match nothing, even
    // though it would match every row if it were pasted into a WHERE clause.
    const struct {
        QString nombre;
        bool encontrada;
    } casos[] = {
        {QStringLiteral("d'Artagnan \"y\" \\ otros"), true},
        {QStringLiteral("no existe"), false},
        {QStringLiteral("' OR ''='"), false},
        {QStringLiteral("tecla"), true},
    };
    for (const auto &caso : casos) {
        const tipo_configuraciones leida = bd().Consulta_T_Configuraciones(caso.nombre);
        // A miss is marked by id_configuracion -1, an empty concepto and an empty valor. A hit
        // must give back the name exactly as it was searched.
        EXPECT_EQ(leida.id_configuracion != -1, caso.encontrada) << caso.nombre.toStdString();
        EXPECT_EQ(leida.concepto, caso.encontrada ? caso.nombre : QString());
        EXPECT_EQ(leida.valor.isEmpty(), !caso.encontrada);
    }
    // Inserting with key 0 wrote the drawn key back into entrada, so that key can be used for the
    // delete. After the delete, the lookup by name must miss.
    ASSERT_TRUE(bd().Eliminar_T_Configuraciones(entrada.id_configuracion, true));
    EXPECT_EQ(bd().Consulta_T_Configuraciones(entrada.concepto).id_configuracion, -1);
}

// Adding 2^32 changes only the upper 32 bits of the stored crc. The read below must still reject
// the row, so the check compares the whole 64-bit value.
TEST_F(Operaciones, FilaDanadaNoTapaAOtraBuenaDelMismoNombre)
{
    // Una entrada dañada se vuelve a escribir como nueva (la lectura no la encontró); la
    // siguiente lectura por nombre debe dar la nueva y no quedarse en la dañada.
    ASSERT_TRUE(
        base.SQL(QStringLiteral("UPDATE Configuraciones SET crc=crc+4294967296 WHERE denominacion='tecla'")));
    // The damaged row reads as absent: the result carries -1 and no data.
    tipo_configuraciones tecla = bd().Consulta_T_Configuraciones(QStringLiteral("tecla"));
    ASSERT_EQ(tecla.id_configuracion, -1);
    // Key 0 makes this a new row from the generator instead of rewriting the damaged one. Two rows
    // named "tecla" then exist, one bad and one good.
    tecla.id_configuracion = 0;
    tecla.concepto = QStringLiteral("tecla");
    tecla.valor = QStringLiteral("Ctrl+Alt+F9");
    ASSERT_TRUE(bd().Insertar_T_Configuraciones(tecla, true));
    // With two rows of the same name, the lookup has to pass over the row whose check fails and
    // return the valid one.
    EXPECT_EQ(bd().Consulta_T_Configuraciones(QStringLiteral("tecla")).valor, QStringLiteral("Ctrl+Alt+F9"));
}

TEST_F(Operaciones, AnuncioQueTocaMostrar)
{
    // Dates are seconds since the epoch. Each window is set relative to the moment the test runs,
    // so "current", "expired" and "not yet" hold whatever the clock says.
    const qint64 ahora = QDateTime::currentSecsSinceEpoch();
    const struct {
        std::int32_t id;
        std::int16_t tipo;
        qint64 inicio, fin;
    } anuncios[] = {
        {10, 0, ahora - 100, ahora + 100}, // vigente
        {11, 0, ahora - 100, ahora + 100}, // vigente, mayor clave
        {12, 0, ahora - 500, ahora - 10},  // caducado
        {13, 0, ahora + 10, ahora + 500},  // aún no
        {20, 1, ahora - 500, ahora - 10},  // otro tipo: sin fechas
        {21, 1, ahora + 10, ahora + 500},  {5, 2, 0, 0},
    };
    // Every advert goes in with its own key (none is 0), so the keys in the cases below are
    // exactly the ones given in the table.
    for (const auto &a : anuncios) {
        tipo_al_anuncios anuncio;
        anuncio.id_anuncio = a.id;
        anuncio.tipo = a.tipo;
        anuncio.fecha_inicio_UTC = a.inicio;
        anuncio.fecha_fin_UTC = a.fin;
        ASSERT_TRUE(bd().Insertar_T_AL_Anuncios(anuncio, true));
    }
    const struct {
        std::int16_t tipo;
        std::int32_t a_mostrar, ultimo;
    } casos[] = {{0, 11, 13}, {1, 21, 21}, {2, 5, 5}, {3, -1, -1}};
    for (const auto &caso : casos) {
        EXPECT_EQ(bd().Consulta_T_AL_Anuncios_Anuncio(caso.tipo).id_anuncio, caso.a_mostrar) << caso.tipo;
        EXPECT_EQ(bd().Consulta_T_AL_Anuncios_Ultimo_Anuncio(caso.tipo).id_anuncio, caso.ultimo) << caso.tipo;
    }
}

TEST_F(Operaciones, VersionMasNueva)
{
    // The fixture's versions are removed so that only the four rows below compete. On an empty
    // table the query gives -1.
    ASSERT_TRUE(base.SQL(QStringLiteral("DELETE FROM AL_Versiones")));
    EXPECT_EQ(bd().Consulta_T_AL_Versiones_Ultima().id_version, -1);
    const struct {
        std::int32_t id, ejecutable;
        qint64 momento;
    } filas[] = {{1, 11, 500}, {2, 22, 900}, {3, 33, 900}, {4, 44, 100}};
    for (const auto &f : filas) {
        tipo_al_versiones version;
        version.id_version = f.id;
        version.BBDD = 1;
        version.ejecutable = f.ejecutable;
        version.fecha_hora_UTC = f.momento;
        ASSERT_TRUE(bd().Insertar_T_AL_Versiones(version, true));
    }
    // The latest moment wins, and among rows with equal moments the higher key wins. So the result
    // is 3 (900, key 3), not 2 (900) and not 4 (highest key, moment 100).
    const tipo_al_versiones ultima = bd().Consulta_T_AL_Versiones_Ultima();
    EXPECT_EQ(ultima.id_version, 3);
    EXPECT_EQ(ultima.ejecutable, 33);
    // A read by key still returns an older version unchanged.
    EXPECT_EQ(bd().Consulta_T_AL_Versiones(2).ejecutable, 22);
}

TEST_F(Operaciones, GeneradorPuestoAMano)
{
    // Sets the alert generator to 120, so the next insertion with key 0 draws 121.
    ASSERT_TRUE(bd().Actualizar_Generador(_TABLA_AL_ALERTAS, 120, true));
    tipo_al_alertas alerta = Alerta(0);
    ASSERT_TRUE(bd().Insertar_T_AL_Alertas(alerta, true));
    EXPECT_EQ(alerta.id_alerta, 121);
    EXPECT_EQ(bd().Consulta_T_AL_Alertas(121).nombre, QStringLiteral("Tienda"));
    // Table number 0 and _NUMERO_TABLAS + 1 both fall outside the accepted numbers. The call
    // reports failure for each and does not touch any generator.
    EXPECT_FALSE(bd().Actualizar_Generador(0, 5, true));
    EXPECT_FALSE(bd().Actualizar_Generador(_NUMERO_TABLAS + 1, 5, true));
    // Hacia atrás no se mueve: daría claves ya usadas.
    ASSERT_TRUE(bd().Actualizar_Generador(_TABLA_AL_ALERTAS, 50, true));
    // The request to go back to 50 still reports success, yet the value did not drop. The
    // reservation draws 122 from the same generator and uses it up, so the next insertion gets 123
    // and not 122.
    EXPECT_EQ(bd().Reservar_Id_Alerta(), 122);
    tipo_al_alertas siguiente = Alerta(0);
    ASSERT_TRUE(bd().Insertar_T_AL_Alertas(siguiente, true));
    EXPECT_EQ(siguiente.id_alerta, 123);
}

// Una alerta nueva entra como fila nueva: si su clave ya existe (una reservada que otra ya usa,
// un generador que se quedó atrás) la escritura falla y la otra fila queda como estaba.
TEST_F(Operaciones, UnaAlertaNuevaNoPisaOtraConLaMismaClave)
{
    // The first save draws its key from the generator and writes one delivery with it.
    tipo_al_alertas guardada = Alerta(0);
    std::vector<tipo_al_ldalertas> entregas(1);
    entregas[0].id_ldalerta = 0;
    entregas[0].movil = QStringLiteral("600000001");
    ASSERT_TRUE(bd().Insertar_T_AL_Alertas_con_LDAlertas(guardada, entregas));

    // A second alert with the same key but another name and another delivery must be rejected. It
    // must leave its own key unchanged and must not replace the stored row.
    tipo_al_alertas misma_clave = Alerta(guardada.id_alerta);
    misma_clave.nombre = QStringLiteral("Otra tienda");
    std::vector<tipo_al_ldalertas> otras(1);
    otras[0].id_ldalerta = 0;
    otras[0].movil = QStringLiteral("600000002");
    EXPECT_FALSE(bd().Insertar_T_AL_Alertas_con_LDAlertas(misma_clave, otras));
    EXPECT_EQ(misma_clave.id_alerta, guardada.id_alerta);

    // Setting the generator back to 0 makes the next drawn key one that is already used. The plain
    // insertion must then fail as well, instead of overwriting.
    ASSERT_TRUE(base.SQL(QStringLiteral("SET GENERATOR GEN_ID_ALERTA TO 0")));
    tipo_al_alertas del_generador = Alerta(0);
    del_generador.nombre = QStringLiteral("Otra tienda");
    EXPECT_FALSE(bd().Insertar_T_AL_Alertas(del_generador, true));

    EXPECT_EQ(bd().Consulta_T_AL_Alertas(guardada.id_alerta).nombre, QStringLiteral("Tienda"));
    // The counts show that neither failed attempt left an alert or a delivery behind.
    EXPECT_EQ(base.Valor(QStringLiteral("SELECT COUNT(*) FROM AL_Alertas")).toInt(), 1);
    EXPECT_EQ(base.Valor(QStringLiteral("SELECT COUNT(*) FROM AL_LDAlertas")).toInt(), 1);
}

// Una lectura dice si encontró la fila, si no la hay o si falló; tras un fallo el registro
// queda vacío, como sin fila.
TEST_F(Operaciones, LecturaConFilaSinFilaOFallida)
{
    // This overload fills the record passed in and reports the outcome as tipo_lectura: fila,
    // sin_fila or fallida.
    tipo_configuraciones entrada;
    EXPECT_EQ(bd().Consulta_T_Configuraciones(QStringLiteral("tecla"), entrada), tipo_lectura::fila);
    EXPECT_NE(entrada.id_configuracion, -1);
    EXPECT_EQ(bd().Consulta_T_Configuraciones(QStringLiteral("no existe"), entrada), tipo_lectura::sin_fila);
    EXPECT_EQ(entrada.id_configuracion, -1);
    tipo_al_versiones version;
    EXPECT_EQ(bd().Consulta_T_AL_Versiones_Ultima(version), tipo_lectura::fila);
    tipo_al_moviles_a_llamar movil;
    movil.id_movil_a_llamar = 0;
    movil.movil = QStringLiteral("600000001");
    // The insertion adds a row to AL_Moviles_a_Llamar, so the read of that table below has a row
    // to evaluate.
    ASSERT_TRUE(bd().Insertar_T_AL_Moviles_a_Llamar(movil, true));

    // Cada fila que se lee da un error (una columna calculada que divide por cero).
    for (const char *tabla : {"Configuraciones", "AL_Versiones", "AL_Moviles_a_Llamar"})
        ASSERT_TRUE(base.SQL(
            QStringLiteral("ALTER TABLE %1 ADD PRUEBA_FALLO COMPUTED BY (1/0)").arg(QLatin1String(tabla))));
    // A stale value is put in first, to show that a failed read clears the record instead of
    // leaving earlier data in it.
    entrada.valor = QStringLiteral("de antes");
    EXPECT_EQ(bd().Consulta_T_Configuraciones(QStringLiteral("tecla"), entrada), tipo_lectura::fallida);
    EXPECT_EQ(entrada.id_configuracion, -1);
    EXPECT_TRUE(entrada.valor.isEmpty());
    EXPECT_EQ(bd().Consulta_T_AL_Versiones_Ultima(version), tipo_lectura::fallida);
    EXPECT_EQ(bd().Consulta_T_AL_Moviles_a_Llamar(QStringLiteral("600000001"), movil), tipo_lectura::fallida);
    // A number with no row still gives sin_fila, because no row is read and so the failing
    // computed column is never evaluated.
    EXPECT_EQ(bd().Consulta_T_AL_Moviles_a_Llamar(QStringLiteral("600000009"), movil),
              tipo_lectura::sin_fila);
}

// Un re-registro vacía el histórico; las alertas que nunca llegaron al servidor pasan, con sus
// entregas, a claves nuevas después de la mayor del servidor, por orden.
TEST_F(Operaciones, VaciarAlertasParaOtraNumeracionConservaLasNoEntregadas)
{
    // One alert per entry: its estado_alerta and how many deliveries it carries.
    struct tipo_fila {
        std::int16_t estado;
        int entregas;
    };
    // Alerts 0 and 2 have estado 1 and are removed with their deliveries. Alerts 1 and 3 have
    // estado -1 and are kept. Only alert 1's two deliveries survive, so 2 delivery rows remain.
    const tipo_fila filas[] = {{1, 2}, {-1, 2}, {1, 1}, {-1, 0}};
    QList<std::int32_t> ids;
    for (const tipo_fila &fila : filas) {
        tipo_al_alertas alerta = Alerta(0);
        alerta.estado_alerta = fila.estado;
        alerta.nombre = QStringLiteral("Tienda %1").arg(ids.size());
        // Each delivery gets the number "60000000" followed by its index and estado -1. So alert 1
        // carries 600000000 and 600000001.
        std::vector<tipo_al_ldalertas> entregas(fila.entregas);
        for (std::size_t i = 0; i < entregas.size(); ++i) {
            entregas[i].id_ldalerta = 0;
            entregas[i].movil = QStringLiteral("60000000%1").arg(i);
            entregas[i].estado_ldalerta = -1;
        }
        ASSERT_TRUE(bd().Insertar_T_AL_Alertas_con_LDAlertas(alerta, entregas));
        ids.append(alerta.id_alerta);
    }
    QList<QPair<std::int32_t, std::int32_t>> movidas;
    // With 120 as the server's highest key, the kept alerts are renumbered 121 and 122 in their
    // original order. Each old/new pair is appended to movidas.
    ASSERT_TRUE(bd().Vaciar_Alertas_para_Nueva_Numeracion(120, movidas));
    ASSERT_TRUE(bd().Conexion().Commit());
    EXPECT_EQ(movidas, (QList<QPair<std::int32_t, std::int32_t>>{{ids[1], 121}, {ids[3], 122}}));
    EXPECT_EQ(base.Valor(QStringLiteral("SELECT COUNT(*) FROM AL_Alertas")).toInt(), 2);
    EXPECT_EQ(bd().Consulta_T_AL_Alertas(121).nombre, QStringLiteral("Tienda 1"));
    EXPECT_EQ(bd().Consulta_T_AL_Alertas(121).estado_alerta, -1);
    EXPECT_EQ(bd().Consulta_T_AL_Alertas(122).nombre, QStringLiteral("Tienda 3"));
    EXPECT_EQ(base.Valor(QStringLiteral("SELECT COUNT(*) FROM AL_LDAlertas")).toInt(), 2);
    // Alert 1's delivery now sits under key 121 with its state unchanged, so deliveries follow
    // their alert to its new key.
    EXPECT_EQ(bd().Consulta_T_AL_LDAlertas(121, QStringLiteral("600000001")).estado_ldalerta, -1);
    // The generator was left at the last key handed out, 122, so the next reservation draws 123.
    EXPECT_EQ(bd().Reservar_Id_Alerta(), 123);
}

// Los destinatarios que guarda el módulo en memoria siguen a la tabla tras cada cambio hecho
// con sus operaciones, confirmado o deshecho, y a la generación de la suma. Una lectura que
// falla no vacía la lista: la alerta va a la última leída bien.
TEST_F(Operaciones, LosDestinatariosSiguenCadaCambioDeLaLista)
{
    // Joins the numbers from Destinatarios_Alerta with spaces, in the order the module returns
    // them. An empty list gives an empty string.
    const auto numeros = [this] {
        QStringList lista;
        for (const tipo_al_moviles_a_llamar &movil : bd().Destinatarios_Alerta())
            lista << movil.movil;
        return lista.join(QLatin1Char(' '));
    };
    // Builds a new row (key 0) for the given number and activation flag, with an owner name made
    // from the number.
    const auto movil = [](const QString &numero, std::int32_t activado) {
        tipo_al_moviles_a_llamar fila;
        fila.id_movil_a_llamar = 0;
        fila.propietario = QStringLiteral("Dueño de ") + numero;
        fila.movil = numero;
        fila.activado = activado;
        return fila;
    };
    EXPECT_EQ(numeros(), QString());
    // Of these three, b starts deactivated, so it is missing from the list until a later step
    // activates it.
    tipo_al_moviles_a_llamar a = movil(QStringLiteral("600000001"), 1);
    tipo_al_moviles_a_llamar b = movil(QStringLiteral("600000002"), 0);
    tipo_al_moviles_a_llamar c = movil(QStringLiteral("600000003"), 1);
    const struct {
        const char *nombre;
        std::function<bool()> cambio;
        const char *esperados;
    } pasos[] = {
        {"uno nuevo", [&] { return bd().Insertar_T_AL_Moviles_a_Llamar(a, true); }, "600000001"},
        {"uno con NO", [&] { return bd().Insertar_T_AL_Moviles_a_Llamar(b, true); }, "600000001"},
        {"pasa a SÍ",
         [&] {
             // b already holds its key from the previous step, so this rewrites the same row with
             // activado set to 1.
             b.activado = 1;
             return bd().Insertar_T_AL_Moviles_a_Llamar(b, true);
         },
         "600000001 600000002"},
        {"uno sin confirmar que se deshace",
         [&] {
             // false means the write is not committed, and the rollback then discards it. The list
             // must stay as it was.
             const bool escrito = bd().Insertar_T_AL_Moviles_a_Llamar(c, false);
             bd().Conexion().Rollback();
             // The discarded insertion had still written a key into c. Putting it back to 0 makes
             // the next step insert a new row instead of updating a key that does not exist.
             c.id_movil_a_llamar = 0;
             return escrito;
         },
         "600000001 600000002"},
        {"uno sin confirmar que se confirma después",
         [&] { return bd().Insertar_T_AL_Moviles_a_Llamar(c, false) && bd().Conexion().Commit(); },
         "600000001 600000002 600000003"},
        {"otro número",
         [&] {
             // a keeps its key, so this updates the row in place. The new number takes the old
             // one's place at the front of the list.
             a.movil = QStringLiteral("600000009");
             return bd().Insertar_T_AL_Moviles_a_Llamar(a, true);
         },
         "600000009 600000002 600000003"},
        {"uno borrado", [&] { return bd().Eliminar_T_AL_Moviles_a_Llamar(b.id_movil_a_llamar, true); },
         "600000009 600000003"},
        {"una lectura que falla tras una buena: queda la lista de antes",
         [&] {
             // Un cambio sin confirmar obliga a leer; la conexión cerrada hace fallar la lectura.
             tipo_al_moviles_a_llamar d = movil(QStringLiteral("600000004"), 1);
             // The write is left uncommitted and the connection is then closed, so the next
             // reading of the list fails. The list must stay at the last good reading.
             const bool escrito = bd().Insertar_T_AL_Moviles_a_Llamar(d, false);
             bd().Conexion().Cerrar();
             return escrito;
         },
         "600000009 600000003"},
        {"la conexión vuelve: se lee lo confirmado",
         [&] {
             QString error;
             // After reconnecting, d's uncommitted row is gone, so only the committed rows come
             // back.
             return bd().Conexion().Abrir(base.ajustes.ubicacion_base_datos(),
                                          base.ajustes.usuario_base_datos, base.ajustes.contrasena_base_datos,
                                          error);
         },
         "600000009 600000003"},
        {"otra generación de la suma: ninguno pasa su comprobación",
         [&] {
             // The added text is part of the input to the row checks. While it differs, no stored
             // row passes its check, and the list comes back empty.
             vg_añadido_a_cadena_para_hash += "otra";
             return true;
         },
         ""},
        {"la generación de antes",
         [&] {
             // chop(4) removes exactly the four characters of "otra" added in the previous step,
             // which restores the earlier text.
             vg_añadido_a_cadena_para_hash.chop(4);
             return true;
         },
         "600000009 600000003"},
        {"todos borrados", [&] { return bd().Eliminar_T_AL_Moviles_a_Llamar(true); }, ""},
    };
    // The steps run in order and share a, b and c by reference, so each step relies on the keys
    // left by the ones before it. ASSERT stops at the first change that fails.
    for (const auto &paso : pasos) {
        SCOPED_TRACE(paso.nombre);
        ASSERT_TRUE(paso.cambio());
        EXPECT_EQ(numeros(), QString::fromLatin1(paso.esperados));
    }
}

TEST_F(Operaciones, MovilesYEntregas)
{
    std::vector<tipo_al_moviles_a_llamar> moviles(3);
    for (int i = 0; i < 3; ++i) {
        moviles[i].id_movil_a_llamar = 0;
        moviles[i].propietario = QStringLiteral("Dueño %1").arg(i);
        moviles[i].movil = QStringLiteral("60000000%1").arg(i);
        moviles[i].activado = 1;
        ASSERT_TRUE(bd().Insertar_T_AL_Moviles_a_Llamar(moviles[i], true));
    }
    // A lookup by number returns the same key that the insertion wrote back into the record.
    EXPECT_EQ(bd().Consulta_T_AL_Moviles_a_Llamar(QStringLiteral("600000001")).id_movil_a_llamar,
              moviles[1].id_movil_a_llamar);
    ASSERT_TRUE(bd().Eliminar_T_AL_Moviles_a_Llamar(moviles[1].id_movil_a_llamar, true));
    // The deleted key now reads as -1, while its neighbour is left untouched.
    EXPECT_EQ(bd().Consulta_T_AL_Moviles_a_Llamar(moviles[1].id_movil_a_llamar).id_movil_a_llamar, -1);
    EXPECT_EQ(bd().Consulta_T_AL_Moviles_a_Llamar(moviles[2].id_movil_a_llamar).propietario,
              QStringLiteral("Dueño 2"));
    // The overload with no key deletes every number.
    ASSERT_TRUE(bd().Eliminar_T_AL_Moviles_a_Llamar(true));
    EXPECT_EQ(base.Valor(QStringLiteral("SELECT COUNT(*) FROM AL_Moviles_a_Llamar")).toInt(), 0);

    tipo_al_alertas alerta = Alerta(0);
    std::vector<tipo_al_ldalertas> entregas(2);
    entregas[0].id_ldalerta = entregas[1].id_ldalerta = 0;
    entregas[0].movil = QStringLiteral("600000001");
    entregas[1].movil = QStringLiteral("600000002");
    entregas[1].estado_ldalerta = -1;
    ASSERT_TRUE(bd().Insertar_T_AL_Alertas_con_LDAlertas(alerta, entregas));
    const tipo_al_ldalertas leida =
        bd().Consulta_T_AL_LDAlertas(alerta.id_alerta, QStringLiteral("600000002"));
    // The insertion wrote the new delivery keys back into the vector, so the key read matches
    // entregas[1].
    EXPECT_EQ(leida.id_ldalerta, entregas[1].id_ldalerta);
    EXPECT_EQ(leida.estado_ldalerta, -1);
    // The same number under a different alert key finds nothing, so the lookup needs both the
    // alert and the number to match.
    EXPECT_EQ(bd().Consulta_T_AL_LDAlertas(alerta.id_alerta + 1, QStringLiteral("600000002")).id_ldalerta,
              -1);
    ASSERT_TRUE(bd().Eliminar_T_AL_LDAlertas(true));
    EXPECT_EQ(base.Valor(QStringLiteral("SELECT COUNT(*) FROM AL_LDAlertas")).toInt(), 0);
}

TEST_F(Operaciones, AlertaConEntregasQuedaEnteraONada)
{
    // La tercera entrega la rechaza la base siempre: ni la alerta ni las otras entregas quedan.
    ASSERT_TRUE(base.SQL(
        QStringLiteral("ALTER TABLE AL_LDAlertas ADD CONSTRAINT CK_PRUEBA CHECK (movil<>'rechazado')")));
    tipo_al_alertas alerta = Alerta(0);
    std::vector<tipo_al_ldalertas> entregas(3);
    for (auto &e : entregas)
        e.id_ldalerta = 0;
    entregas[0].movil = QStringLiteral("600000001");
    entregas[1].movil = QStringLiteral("600000002");
    entregas[2].movil = QStringLiteral("rechazado");
    EXPECT_FALSE(bd().Insertar_T_AL_Alertas_con_LDAlertas(alerta, entregas));
    // After the failure the records keep their key 0, so they hold no key belonging to a row that
    // was undone.
    EXPECT_EQ(alerta.id_alerta, 0);
    for (const auto &e : entregas)
        EXPECT_EQ(e.id_ldalerta, 0);
    EXPECT_EQ(base.Valor(QStringLiteral("SELECT COUNT(*) FROM AL_Alertas")).toInt(), 0);
    EXPECT_EQ(base.Valor(QStringLiteral("SELECT COUNT(*) FROM AL_LDAlertas")).toInt(), 0);

    // Because the keys stayed at 0, the same records can be sent again and go in as new rows, this
    // time all three.
    entregas[2].movil = QStringLiteral("600000003");
    ASSERT_TRUE(bd().Insertar_T_AL_Alertas_con_LDAlertas(alerta, entregas));
    EXPECT_EQ(
        base.Valor(QStringLiteral("SELECT COUNT(*) FROM AL_LDAlertas WHERE id_alerta=?"), {alerta.id_alerta})
            .toInt(),
        3);
}

// Un error permanente (restricción, tabla que no está) se da por fallido en el acto; uno
// pasajero (conflicto con otra escritura) se reintenta hasta el límite.
TEST_F(Operaciones, SoloSeReintentanLosErroresPasajerosYHastaElLimite)
{
    // The stored "tecla" row is kept to check, at the end, that no case changed it.
    tipo_configuraciones guardada = bd().Consulta_T_Configuraciones(QStringLiteral("tecla"));
    ASSERT_NE(guardada.id_configuracion, -1);
    ASSERT_TRUE(base.SQL(
        QStringLiteral("ALTER TABLE Configuraciones ADD CONSTRAINT CK_PRUEBA CHECK (valor<>'prohibido')")));
    // Without AL_Anuncios, a read of it fails with an error instead of finding no row. The case
    // sees that as -1, so it yields false.
    ASSERT_TRUE(base.SQL(QStringLiteral("DROP TABLE AL_Anuncios")));
    // A second connection on the same base, used to change a row outside this module's
    // transaction.
    tipo_conexion_bd otra(QStringLiteral("operaciones-otra"));
    QString error;
    ASSERT_TRUE(otra.Abrir(base.ajustes.ubicacion_base_datos(), base.ajustes.usuario_base_datos,
                           base.ajustes.contrasena_base_datos, error))
        << error.toStdString();

    const struct {
        const char *nombre;
        std::function<bool()> operacion; // true si la operación dice que salió bien
        bool reintentada;
    } casos[] = {
        {"escritura rechazada",
         [&] {
             tipo_configuraciones cambio = guardada;
             cambio.valor = QStringLiteral("prohibido");
             return bd().Insertar_T_Configuraciones(cambio, true);
         },
         false},
        {"lectura de una tabla que no está", [&] { return bd().Consulta_T_AL_Anuncios(1).id_anuncio != -1; },
         false},
        {"fila cambiada por otra conexión después de empezar la transacción",
         [&] {
             // The transaction starts here, before the other connection commits its change to the
             // same row. The later write from this transaction then runs into that newer version.
             // valor=valor keeps the value but still counts as a change to the row.
             bd().Conexion().Iniciar_Transaccion();
             tipo_consulta_bd consulta(otra);
             EXPECT_TRUE(
                 Ejecutar_Sentencia(
                     consulta,
                     QStringLiteral("UPDATE Configuraciones SET valor=valor WHERE denominacion='tecla'")) &&
                 otra.Commit());
             tipo_configuraciones cambio = guardada;
             cambio.valor = QStringLiteral("Ctrl+F10");
             const bool guardado = bd().Insertar_T_Configuraciones(cambio, true);
             // The rollback ends the transaction opened above, so the next case and the final
             // checks start outside it.
             bd().Conexion().Rollback();
             return guardado;
         },
         true},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // The failure counter is read before each case. Even a retried operation must add exactly
        // one, so the retries themselves are not counted.
        const std::uint64_t fallos = bd().Conexion().Sentencias_Fallidas();
        QElapsedTimer reloj;
        reloj.start();
        EXPECT_FALSE(caso.operacion());
        if (caso.reintentada) {
            // A retried case must use up at least the whole retry limit and give up within 10 s
            // after it. A case that is not retried must fail before the limit.
            EXPECT_GE(reloj.elapsed(), _LIMITE_REINTENTOS_BD_MS);
            EXPECT_LT(reloj.elapsed(), _LIMITE_REINTENTOS_BD_MS + 10000);
        } else {
            EXPECT_LT(reloj.elapsed(), _LIMITE_REINTENTOS_BD_MS);
        }
        EXPECT_EQ(bd().Conexion().Sentencias_Fallidas(), fallos + 1);
        EXPECT_FALSE(bd().Conexion().Ultimo_Error().isEmpty());
    }
    // Lo guardado sigue intacto y la conexión sigue sirviendo.
    EXPECT_EQ(bd().Consulta_T_Configuraciones(QStringLiteral("tecla")).valor, guardada.valor);
    tipo_configuraciones otra_tecla = guardada;
    otra_tecla.valor = QStringLiteral("Ctrl+F11");
    // After the failures, a write with a new value on the same connection must still succeed.
    EXPECT_TRUE(bd().Insertar_T_Configuraciones(otra_tecla, true));
}

} // namespace
