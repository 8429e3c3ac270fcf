/*
 * Table-by-table reads and writes for the alerts database, all over one connection (UC_Alertas)
 * and one reusable query (Q_Consulta), so every method shares that connection's single
 * transaction. Abrir must succeed first: it opens the connection, rebinds the query to it, loads
 * the field lengths and refuses a read-only database. Reads go through the generic Por_Clave and
 * Primera_Fila helpers; writes go through Escribir and Borrar_Todo, which report each outcome to
 * the Escritura_Terminada callback via Anotar_Escritura. The file also keeps a cached list of
 * active recipients that every change to the mobiles table invalidates. It reserves blocks of
 * delivery keys so an alert and its deliveries can be stored in one transaction.
 */
#include "Consultas_BD.h"

#include "Gestion_de_Cifrado_Roreroro.h"

#include "Registro_Diagnostico.h"

#include <QDateTime>

#include <algorithm>

// Global alert configuration; Cargar_Logotipos fills its logo slots 1 and 2.
tipo_configuracion_alertas vg_configuracion_alertas;

// Q_Consulta is built on UC_Alertas before the connection is open, which is why Abrir rebinds it
// afterwards.
TF_Consultas_BD::TF_Consultas_BD(const QString &nombre_conexion)
    : UC_Alertas(nombre_conexion), Q_Consulta(UC_Alertas)
{}

TF_Consultas_BD::~TF_Consultas_BD() = default;

bool TF_Consultas_BD::Abrir(const tipo_ajustes_instalacion &ajustes, QString &error)
{
    Cargar_Datos_Tablas_Alerta();
    if (!UC_Alertas.Abrir(ajustes.ubicacion_base_datos(), ajustes.usuario_base_datos,
                          ajustes.contrasena_base_datos, error))
        return false;
    // La consulta se hizo antes de abrir la conexión: se vuelve a atar a ella.
    Q_Consulta.consulta = QSqlQuery(UC_Alertas.Base());
    // Forward-only: every read in this file walks its rows once, in order, so no scrollable result
    // set is needed.
    Q_Consulta.consulta.setForwardOnly(true);

    // On failure the reason is recorded with Anotar_Fallo so Texto_Error_Lectura can build the
    // message from Ultimo_Error.
    QString motivo;
    if (!Cargar_Longitud_Campos_Texto(Q_Consulta, motivo)) {
        UC_Alertas.Anotar_Fallo(motivo);
        error = Texto_Error_Lectura(UC_Alertas);
        qCWarning(log_base_datos, "%s", qPrintable(error));
        return false;
    }
    // Una base de solo lectura no guardaría ninguna alerta: se avisa en vez de arrancar.
    Q_Consulta.sentencia_preparada.clear();
    // The query is run directly below, not through the prepared-statement path, so the cached
    // prepared text was cleared and the next prepared statement is not assumed to still be in
    // place.
    bool solo_lectura = false;
    {
        // The check runs inside a tipo_espera so an unanswering server is bounded by the watchdog;
        // if exec or next fails, solo_lectura stays false and startup goes on.
        tipo_conexion_bd::tipo_espera espera(UC_Alertas);
        solo_lectura = Q_Consulta.consulta.exec(QStringLiteral("SELECT MON$READ_ONLY FROM MON$DATABASE")) &&
                       Q_Consulta.consulta.next() && Q_Consulta.consulta.value(0).toInt() != 0;
    }
    if (solo_lectura) {
        error = QStringLiteral(
                    "La base de datos %1 es de solo lectura: el programa no podría guardar las alertas")
                    .arg(UC_Alertas.Nombre_Fichero());
        qCWarning(log_base_datos, "%s", qPrintable(error));
        return false;
    }
    Q_Consulta.consulta.finish();
    // The stored generation is what Destinatarios_Alerta compares against to decide whether the
    // cached recipients must be reread.
    vg_añadido_a_cadena_para_hash = Añadido_Base();
    return true;
}

void TF_Consultas_BD::Cargar_Logotipos()
{
    // Names are zero-padded to two digits: n=1 gives "LOGO01", n=2 gives "LOGO02"; logo slot 0 is
    // not written here.
    for (int n = 1; n <= 2; ++n) {
        const tipo_imagenes_alertas fila =
            Consulta_T_Imagenes_Alertas(QStringLiteral("LOGO%1").arg(n, 2, 10, QLatin1Char('0')));
        vg_configuracion_alertas.logo[n].Asignar(fila.imagen);
    }
}

void tipo_logotipo::Asignar(tipo_objeto_binario datos)
{
    // New bytes drop the decoded image, so the next Imagen call decodes again.
    bytes = std::move(datos);
    imagen.reset();
}

const QImage &tipo_logotipo::Imagen() const
{
    // Decoding is lazy and cached: only the first call after Asignar decodes, and a null result
    // (no bytes or undecodable bytes) is cached as well.
    if (!imagen) {
        // Los logotipos se guardan en JPEG: con el formato dicho, Qt no carga todos sus
        // complementos de imagen para adivinarlo. Uno guardado en otro formato se adivina.
        imagen = bytes ? QImage::fromData(*bytes, "JPEG") : QImage();
        if (imagen->isNull() && bytes)
            imagen = QImage::fromData(*bytes);
    }
    return *imagen;
}

// ---------------------------------------------------------------- genéricas

template <class R> R TF_Consultas_BD::Por_Clave(std::int32_t clave)
{
    // The key goes in slot 1 of tipo_clave as decimal text; the caller gets registro as
    // Consulta_Valores leaves it, with no indication of whether a row was found.
    R registro;
    tipo_clave claves;
    claves[1] = QString::number(clave);
    Consulta_Valores(Tabla_Registro(registro), claves, registro, Q_Consulta);
    return registro;
}

template <class R>
tipo_lectura TF_Consultas_BD::Primera_Fila(const QString &sql, const QVariantList &valores, R &registro)
{
    // The record's table descriptor and field list drive the read; the returned tipo_lectura tells
    // the caller the outcome.
    return Leer_Primera_Fila(_TABLAS[Tabla_Registro(registro)], Campos_Registro(registro), Q_Consulta, sql,
                             valores);
}

template <class R> R TF_Consultas_BD::Primera_Fila(const QString &sql, const QVariantList &valores)
{
    R registro;
    // This overload discards the tipo_lectura, so the caller cannot tell a missing row from a
    // failed read.
    Primera_Fila(sql, valores, registro);
    return registro;
}

bool TF_Consultas_BD::Anotar_Escritura(bool correcta)
{
    // The result is passed through unchanged so callers can write return Anotar_Escritura(x).
    if (Escritura_Terminada)
        Escritura_Terminada(correcta);
    return correcta;
}

bool TF_Consultas_BD::Escribir(std::int16_t tabla, const tipo_campos_registro &campos, bool hacer_commit)
{
    return Anotar_Escritura(Insertar(_TABLAS[tabla], campos, Q_Consulta, hacer_commit));
}

bool TF_Consultas_BD::Borrar_Todo(std::int16_t tabla, bool hacer_commit)
{
    // The table name comes from _TABLAS, not from caller text. With hacer_commit false the result
    // is true once the DELETE runs, and the deletion stays pending in the shared transaction.
    if (!Ejecutar_Sentencia(Q_Consulta, QLatin1String("DELETE FROM ") + _TABLAS[tabla].nombre_tabla))
        return Anotar_Escritura(false);
    Q_Consulta.consulta.finish();
    return Anotar_Escritura(!hacer_commit || UC_Alertas.Commit());
}

// ---------------------------------------------------------------- Configuraciones

tipo_configuraciones TF_Consultas_BD::Consulta_T_Configuraciones(std::int32_t id_configuracion)
{
    return Por_Clave<tipo_configuraciones>(id_configuracion);
}

tipo_configuraciones TF_Consultas_BD::Consulta_T_Configuraciones(const QString &denominacion)
{
    tipo_configuraciones configuracion;
    Consulta_T_Configuraciones(denominacion, configuracion);
    return configuracion;
}

// This overload returns the read outcome; the one above drops it.
tipo_lectura TF_Consultas_BD::Consulta_T_Configuraciones(const QString &denominacion,
                                                         tipo_configuraciones &configuracion)
{
    return Primera_Fila(QStringLiteral("SELECT * FROM Configuraciones WHERE denominacion=?"), {denominacion},
                        configuracion);
}

bool TF_Consultas_BD::Insertar_T_Configuraciones(tipo_configuraciones &configuracion, bool hacer_commit)
{
    return Escribir(_TABLA_CONFIGURACIONES, Campos_Registro(configuracion), hacer_commit);
}

bool TF_Consultas_BD::Eliminar_T_Configuraciones(std::int32_t id_configuracion, bool hacer_commit)
{
    tipo_clave clave;
    clave[1] = QString::number(id_configuracion);
    return Eliminar(_TABLA_CONFIGURACIONES, clave, Q_Consulta, hacer_commit);
}

// ---------------------------------------------------------------- Imagenes_alertas

tipo_imagenes_alertas TF_Consultas_BD::Consulta_T_Imagenes_Alertas(std::int32_t id_imagen_alertas)
{
    return Por_Clave<tipo_imagenes_alertas>(id_imagen_alertas);
}

tipo_imagenes_alertas TF_Consultas_BD::Consulta_T_Imagenes_Alertas(const QString &nombre)
{
    return Primera_Fila<tipo_imagenes_alertas>(
        QStringLiteral("SELECT * FROM Imagenes_Alertas WHERE nombre=?"), {nombre});
}

bool TF_Consultas_BD::Insertar_T_Imagenes_Alertas(tipo_imagenes_alertas &imagen_alertas, bool hacer_commit)
{
    return Escribir(_TABLA_IMAGENES_ALERTAS, Campos_Registro(imagen_alertas), hacer_commit);
}

// ---------------------------------------------------------------- AL_Moviles_a_Llamar

tipo_al_moviles_a_llamar TF_Consultas_BD::Consulta_T_AL_Moviles_a_Llamar(std::int32_t id_movil_a_llamar)
{
    return Por_Clave<tipo_al_moviles_a_llamar>(id_movil_a_llamar);
}

tipo_al_moviles_a_llamar TF_Consultas_BD::Consulta_T_AL_Moviles_a_Llamar(const QString &numero_movil)
{
    tipo_al_moviles_a_llamar movil_a_llamar;
    Consulta_T_AL_Moviles_a_Llamar(numero_movil, movil_a_llamar);
    return movil_a_llamar;
}

tipo_lectura TF_Consultas_BD::Consulta_T_AL_Moviles_a_Llamar(const QString &numero_movil,
                                                             tipo_al_moviles_a_llamar &movil_a_llamar)
{
    return Primera_Fila(QStringLiteral("SELECT * FROM AL_Moviles_a_Llamar WHERE movil=?"), {numero_movil},
                        movil_a_llamar);
}

bool TF_Consultas_BD::Insertar_T_AL_Moviles_a_Llamar(tipo_al_moviles_a_llamar &movil_a_llamar,
                                                     bool hacer_commit)
{
    // The recipient list is reread at once only when the change was committed; an uncommitted
    // change just marks the cache stale.
    const bool correcto = Escribir(_TABLA_AL_MOVILES_A_LLAMAR, Campos_Registro(movil_a_llamar), hacer_commit);
    Moviles_Cambiados(correcto && hacer_commit);
    return correcto;
}

bool TF_Consultas_BD::Eliminar_T_AL_Moviles_a_Llamar(std::int32_t id_movil_a_llamar, bool hacer_commit)
{
    tipo_clave clave;
    clave[1] = QString::number(id_movil_a_llamar);
    const bool correcto =
        Anotar_Escritura(Eliminar(_TABLA_AL_MOVILES_A_LLAMAR, clave, Q_Consulta, hacer_commit));
    Moviles_Cambiados(correcto && hacer_commit);
    return correcto;
}

bool TF_Consultas_BD::Eliminar_T_AL_Moviles_a_Llamar(bool hacer_commit)
{
    const bool correcto = Borrar_Todo(_TABLA_AL_MOVILES_A_LLAMAR, hacer_commit);
    Moviles_Cambiados(correcto && hacer_commit);
    return correcto;
}

void TF_Consultas_BD::Moviles_Cambiados(bool confirmado)
{
    // Counted on every call, including failed writes, and the cache is always marked stale so the
    // next Destinatarios_Alerta rereads.
    ++cambios_moviles;
    destinatarios_al_dia = false;
    // La lista nueva se lee ya, para que la próxima alerta no tenga que leerla.
    if (confirmado)
        Leer_Destinatarios();
}

const std::vector<tipo_al_moviles_a_llamar> &TF_Consultas_BD::Destinatarios_Alerta()
{
    // Con otra generación de la suma, la comprobación de las filas puede dar otra cosa.
    if (!destinatarios_al_dia || destinatarios_añadido != vg_añadido_a_cadena_para_hash)
        Leer_Destinatarios();
    return destinatarios;
}

void TF_Consultas_BD::Leer_Destinatarios()
{
    // Lo leído sustituye a la lista solo si la lectura y su confirmación salen bien: una lectura
    // fallida deja la última lista comprobada, y la alerta va a ella.
    std::vector<tipo_al_moviles_a_llamar> leidos;
    // Only activated mobiles, in key order; rows that Cargar_Valores_en_Registro rejects are
    // skipped instead of failing the whole read.
    bool correcto = Ejecutar_Sentencia(
        Q_Consulta,
        QStringLiteral("SELECT * FROM AL_Moviles_a_Llamar WHERE activado=1 ORDER BY id_movil_a_llamar"));
    if (correcto)
        while (Q_Consulta.consulta.next()) {
            tipo_al_moviles_a_llamar movil;
            if (Cargar_Valores_en_Registro(_TABLA_AL_MOVILES_A_LLAMAR, movil, Q_Consulta.consulta, QString(),
                                           false))
                leidos.push_back(movil);
        }
    Q_Consulta.consulta.finish();
    // Lo leído vale mientras sea lo confirmado: si la confirmación falla, se vuelve a leer.
    correcto = UC_Alertas.Commit() && correcto;
    destinatarios_al_dia = correcto;
    if (!correcto)
        return;
    destinatarios = std::move(leidos);
    destinatarios_añadido = vg_añadido_a_cadena_para_hash;
}

// ---------------------------------------------------------------- AL_Alertas

tipo_al_alertas TF_Consultas_BD::Consulta_T_AL_Alertas(std::int32_t id_alerta)
{
    return Por_Clave<tipo_al_alertas>(id_alerta);
}

std::int32_t TF_Consultas_BD::Consulta_Nuevo_Id_Alertas_Enviadas()
{
    // Starts at 1: an empty table (MAX gives NULL, read as 0) or a failed query both yield 1; a
    // maximum of 41 yields 42.
    std::int32_t nuevo = 1;
    if (Ejecutar_Sentencia(Q_Consulta,
                           QStringLiteral("SELECT MAX(id_alerta) AS max_id_alerta FROM AL_Alertas")) &&
        Q_Consulta.consulta.next())
        nuevo = Q_Consulta.consulta.value(0).toInt() + 1;
    Q_Consulta.consulta.finish();
    return nuevo;
}

bool TF_Consultas_BD::Insertar_T_AL_Alertas(tipo_al_alertas &alerta, bool hacer_commit)
{
    return Escribir(_TABLA_AL_ALERTAS, Campos_Registro(alerta), hacer_commit);
}

bool TF_Consultas_BD::Eliminar_T_AL_Alertas(bool hacer_commit)
{
    return Borrar_Todo(_TABLA_AL_ALERTAS, hacer_commit);
}

// ---------------------------------------------------------------- AL_LDAlertas

tipo_al_ldalertas TF_Consultas_BD::Consulta_T_AL_LDAlertas(std::int32_t id_alerta,
                                                           const QString &numero_movil)
{
    return Primera_Fila<tipo_al_ldalertas>(
        QStringLiteral("SELECT * FROM AL_LDAlertas WHERE id_alerta=? AND movil=?"),
        {id_alerta, numero_movil});
}

bool TF_Consultas_BD::Insertar_T_AL_LDAlertas(tipo_al_ldalertas &ldalerta, bool hacer_commit)
{
    return Escribir(_TABLA_AL_LDALERTAS, Campos_Registro(ldalerta), hacer_commit);
}

bool TF_Consultas_BD::Eliminar_T_AL_LDAlertas(bool hacer_commit)
{
    return Borrar_Todo(_TABLA_AL_LDALERTAS, hacer_commit);
}

bool TF_Consultas_BD::Insertar_T_AL_Alertas_con_LDAlertas(tipo_al_alertas &alerta,
                                                          std::vector<tipo_al_ldalertas> &ldalertas)
{
    // Lo que hubiera pendiente en la transacción se confirma antes, para no deshacerlo aquí.
    if (!UC_Alertas.Commit())
        return Anotar_Escritura(false);
    // The caller's alert id is kept to restore it if the save fails.
    const std::int32_t clave = alerta.id_alerta;
    // Counts deliveries still without a key. With ldalerta_siguiente 10 and ldalerta_ultima 14
    // there are five reserved keys: three keyless deliveries get 10, 11 and 12 and siguiente
    // becomes 13, while six would get none and take the general path.
    const auto sin_clave = [&ldalertas] {
        return std::count_if(ldalertas.cbegin(), ldalertas.cend(),
                             [](const tipo_al_ldalertas &ldalerta) { return ldalerta.id_ldalerta == 0; });
    };
    // Las claves nuevas de las entregas salen de las reservadas, que no vuelven a darse se guarde
    // o no la alerta.
    if (sin_clave() <= ldalerta_ultima - ldalerta_siguiente + 1)
        for (auto &ldalerta : ldalertas)
            if (ldalerta.id_ldalerta == 0)
                ldalerta.id_ldalerta = static_cast<std::int32_t>(ldalerta_siguiente++);
    for (auto &ldalerta : ldalertas)
        ldalerta.id_alerta = alerta.id_alerta;

    // Con todas las claves ya puestas, la alerta y sus entregas van en una transacción con
    // sentencias que siguen preparadas de la alerta anterior y sin tocar ningún generador.
    bool todas_puestas = alerta.id_alerta != 0;
    // The alert row goes first, then its deliveries; the fast path is taken only if the alert and
    // every delivery already have a nonzero key.
    std::vector<tipo_fila_nueva> filas_nuevas{{&_TABLAS[_TABLA_AL_ALERTAS], Campos_Registro(alerta)}};
    for (auto &ldalerta : ldalertas) {
        todas_puestas = todas_puestas && ldalerta.id_ldalerta != 0;
        filas_nuevas.push_back({&_TABLAS[_TABLA_AL_LDALERTAS], Campos_Registro(ldalerta)});
    }
    if (todas_puestas && Insertar_Filas_Confirmadas(UC_Alertas, filas_nuevas))
        return Anotar_Escritura(true);

    // Si no, por el camino general, que reintenta los errores pasajeros.
    bool correcto = Insertar(_TABLAS[_TABLA_AL_ALERTAS], Campos_Registro(alerta), Q_Consulta, false, nullptr,
                             tipo_escritura::fila_nueva);
    // Counted again after the reserved keys were handed out, so this covers only deliveries still
    // without a key.
    const std::int64_t nuevas = sin_clave();
    std::optional<std::int64_t> ultima = 0;
    if (correcto && nuevas > 0)
        ultima = Consulta_Id_Tabla(_TABLA_AL_LDALERTAS, nuevas, Q_Consulta, false);
    // An empty result from the key request fails the save; with no keyless deliveries, ultima
    // stays 0 and siguiente is never used.
    correcto = correcto && ultima.has_value();
    std::int64_t siguiente = ultima.value_or(0) - nuevas + 1;
    std::vector<tipo_campos_registro> filas;
    for (auto &ldalerta : ldalertas) {
        ldalerta.id_alerta = alerta.id_alerta;
        if (ldalerta.id_ldalerta == 0)
            ldalerta.id_ldalerta = static_cast<std::int32_t>(siguiente++);
        filas.push_back(Campos_Registro(ldalerta));
    }
    // Todas las entregas en una sola sentencia.
    correcto = correcto && Insertar_Filas(_TABLAS[_TABLA_AL_LDALERTAS], filas, Q_Consulta);
    // The alert and all deliveries are confirmed together or rolled back together.
    if (correcto && UC_Alertas.Commit())
        return Anotar_Escritura(true);
    UC_Alertas.Rollback();
    // The alert id is restored and every delivery key is reset to 0, including keys that came from
    // the reserved range or from the caller.
    alerta.id_alerta = clave;
    for (auto &ldalerta : ldalertas)
        ldalerta.id_ldalerta = 0;
    qCWarning(log_base_datos, "No se pudo guardar la alerta con sus entregas; no queda nada de ella");
    return Anotar_Escritura(false);
}

bool TF_Consultas_BD::Volver_a_Guardar_T_AL_Alertas_con_LDAlertas(tipo_al_alertas &alerta,
                                                                  std::vector<tipo_al_ldalertas> &ldalertas)
{
    // Sin comprobar la suma de la fila: la que está se vuelve a escribir entera.
    if (!Ejecutar_Sentencia(Q_Consulta,
                            QStringLiteral("SELECT COUNT(*) FROM AL_Alertas WHERE id_alerta=? AND "
                                           "fecha_hora_c_U_alerta=?"),
                            {alerta.id_alerta, qlonglong(alerta.fecha_hora_cliente_UTC_alerta)}))
        return Anotar_Escritura(false);
    // A row with the same id and client timestamp means the alert already exists: only the alert
    // row is rewritten and committed, and the deliveries are left as they are.
    const bool ya_esta = Q_Consulta.consulta.next() && Q_Consulta.consulta.value(0).toInt() > 0;
    Q_Consulta.consulta.finish();
    if (ya_esta)
        return Insertar_T_AL_Alertas(alerta, true);
    return Insertar_T_AL_Alertas_con_LDAlertas(alerta, ldalertas);
}

void TF_Consultas_BD::Preparar_Alerta(std::int32_t entregas)
{
    tipo_al_alertas alerta;
    tipo_al_ldalertas ldalerta;
    // Prepares the insert statements for both tables using empty records, reserves keys for the
    // expected deliveries and refreshes the recipients, so the next alert finds this work done.
    Preparar_Filas_Nuevas(UC_Alertas, {{&_TABLAS[_TABLA_AL_ALERTAS], Campos_Registro(alerta)},
                                       {&_TABLAS[_TABLA_AL_LDALERTAS], Campos_Registro(ldalerta)}});
    Reservar_Ids_LDAlertas(entregas);
    Destinatarios_Alerta();
}

std::optional<std::int32_t> TF_Consultas_BD::Reservar_Id_Alerta()
{
    // Reserves a single alert key; the 64-bit result is narrowed to 32 bits.
    const std::optional<std::int64_t> id = Consulta_Id_Tabla(_TABLA_AL_ALERTAS, 1, Q_Consulta, true);
    if (!id)
        return std::nullopt;
    return static_cast<std::int32_t>(*id);
}

bool TF_Consultas_BD::Reservar_Ids_LDAlertas(std::int32_t numero)
{
    // With siguiente 10 and ultima 14, five keys remain, so numero 5 needs no query; numero 8 asks
    // for a block of 8, and a returned 57 sets siguiente to 50 and ultima to 57.
    if (ldalerta_ultima - ldalerta_siguiente + 1 >= numero)
        return true;
    // Las que quedaban sueltas se dejan: un hueco en la numeración no hace daño.
    const std::optional<std::int64_t> ultima =
        Consulta_Id_Tabla(_TABLA_AL_LDALERTAS, numero, Q_Consulta, true);
    if (!ultima)
        return false;
    ldalerta_siguiente = *ultima - numero + 1;
    ldalerta_ultima = *ultima;
    return true;
}

bool TF_Consultas_BD::Vaciar_Alertas_para_Nueva_Numeracion(std::int32_t id_alerta_maximo,
                                                           QList<QPair<std::int32_t, std::int32_t>> &movidas)
{
    // Each entry pairs an undelivered alert's old id with the id it gets after renumbering.
    movidas.clear();
    // Las que no llegaron al servidor, con sus entregas, se leen antes de borrar nada.
    struct tipo_no_entregada {
        tipo_al_alertas alerta;
        std::vector<tipo_al_ldalertas> ldalertas;
    };
    std::vector<tipo_no_entregada> no_entregadas;
    // Estado -1: no entregada al servidor.
    if (!Ejecutar_Sentencia(
            Q_Consulta, QStringLiteral("SELECT * FROM AL_Alertas WHERE estado_alerta=-1 ORDER BY id_alerta")))
        return false;
    // Rows that fail to load are skipped, so they are not carried over and are lost by the
    // deletion below.
    while (Q_Consulta.consulta.next()) {
        tipo_no_entregada no_entregada;
        if (Cargar_Valores_en_Registro(_TABLA_AL_ALERTAS, no_entregada.alerta, Q_Consulta.consulta, QString(),
                                       false))
            no_entregadas.push_back(no_entregada);
    }
    Q_Consulta.consulta.finish();
    // All deliveries of each undelivered alert are read now, because both tables are emptied next.
    for (tipo_no_entregada &no_entregada : no_entregadas) {
        if (!Ejecutar_Sentencia(
                Q_Consulta,
                QStringLiteral("SELECT * FROM AL_LDAlertas WHERE id_alerta=? ORDER BY id_ldalerta"),
                {no_entregada.alerta.id_alerta}))
            return false;
        while (Q_Consulta.consulta.next()) {
            tipo_al_ldalertas ldalerta;
            if (Cargar_Valores_en_Registro(_TABLA_AL_LDALERTAS, ldalerta, Q_Consulta.consulta, QString(),
                                           false))
                no_entregada.ldalertas.push_back(ldalerta);
        }
        Q_Consulta.consulta.finish();
    }
    // Everything here runs with hacer_commit false, so nothing is confirmed in this method; on any
    // false return the caller must roll back or commit the shared transaction.
    if (!Eliminar_T_AL_Alertas(false) || !Eliminar_T_AL_LDAlertas(false) ||
        !Actualizar_Generador(_TABLA_AL_ALERTAS, id_alerta_maximo, false))
        return false;
    for (tipo_no_entregada &no_entregada : no_entregadas) {
        const std::int32_t vieja = no_entregada.alerta.id_alerta;
        // The id is cleared before inserting, and the value found in alerta.id_alerta after
        // Insertar is what goes into movidas.
        no_entregada.alerta.id_alerta = 0;
        if (!Insertar_T_AL_Alertas(no_entregada.alerta, false))
            return false;
        for (tipo_al_ldalertas &ldalerta : no_entregada.ldalertas) {
            // Deliveries are relinked to the alert's new id but keep their own id_ldalerta.
            ldalerta.id_alerta = no_entregada.alerta.id_alerta;
            if (!Insertar_T_AL_LDAlertas(ldalerta, false))
                return false;
        }
        movidas.append({vieja, no_entregada.alerta.id_alerta});
    }
    return true;
}

// ---------------------------------------------------------------- AL_Versiones

tipo_al_versiones TF_Consultas_BD::Consulta_T_AL_Versiones(std::int32_t id_version)
{
    return Por_Clave<tipo_al_versiones>(id_version);
}

tipo_al_versiones TF_Consultas_BD::Consulta_T_AL_Versiones_Ultima()
{
    tipo_al_versiones al_version;
    Consulta_T_AL_Versiones_Ultima(al_version);
    return al_version;
}

tipo_lectura TF_Consultas_BD::Consulta_T_AL_Versiones_Ultima(tipo_al_versiones &al_version)
{
    // The newest version by date, with the higher id breaking ties between equal dates.
    return Primera_Fila(
        QStringLiteral("SELECT FIRST 1 * FROM AL_Versiones ORDER BY fecha_hora_U DESC,id_version DESC"), {},
        al_version);
}

bool TF_Consultas_BD::Insertar_T_AL_Versiones(tipo_al_versiones &al_version, bool hacer_commit)
{
    return Escribir(_TABLA_AL_VERSIONES, Campos_Registro(al_version), hacer_commit);
}

// ---------------------------------------------------------------- AL_Anuncios

tipo_al_anuncios TF_Consultas_BD::Consulta_T_AL_Anuncios(std::int32_t id_anuncio)
{
    return Por_Clave<tipo_al_anuncios>(id_anuncio);
}

tipo_al_anuncios TF_Consultas_BD::Consulta_T_AL_Anuncios_Ultimo_Anuncio(std::int16_t tipo)
{
    return Primera_Fila<tipo_al_anuncios>(
        QStringLiteral("SELECT FIRST 1 * FROM AL_Anuncios WHERE tipo=? ORDER BY id_anuncio DESC"), {tipo});
}

tipo_al_anuncios TF_Consultas_BD::Consulta_T_AL_Anuncios_Anuncio(std::int16_t tipo)
{
    QString sql = QStringLiteral("SELECT * FROM AL_Anuncios WHERE tipo=?");
    QVariantList valores{tipo};
    // Solo los anuncios corrientes (tipo 0) se limitan a su periodo de validez.
    if (tipo == 0) {
        const qlonglong ahora = QDateTime::currentSecsSinceEpoch();
        sql += QStringLiteral(" AND fecha_inicio_U<=? AND fecha_fin_U>=?");
        valores << ahora << ahora;
    }
    sql += QStringLiteral(" ORDER BY id_anuncio DESC");
    return Primera_Fila<tipo_al_anuncios>(sql, valores);
}

bool TF_Consultas_BD::Insertar_T_AL_Anuncios(tipo_al_anuncios &anuncio, bool hacer_commit)
{
    return Escribir(_TABLA_AL_ANUNCIOS, Campos_Registro(anuncio), hacer_commit);
}

// ---------------------------------------------------------------- generadores

bool TF_Consultas_BD::Actualizar_Generador(std::int16_t id_tabla, std::int64_t nuevo_valor, bool hacer_commit)
{
    // The table id must be within 1.._NUMERO_TABLAS and that table must have a generator,
    // otherwise nothing is touched.
    if (id_tabla < 1 || id_tabla > _NUMERO_TABLAS || _TABLAS[id_tabla].generador.isEmpty())
        return false;
    // The value Consulta_Id_Tabla returns for a count of 0 is what the new value is compared
    // against.
    const std::optional<std::int64_t> actual = Consulta_Id_Tabla(id_tabla, 0, Q_Consulta, false);
    if (!actual)
        return false;
    // SET GENERATOR no admite parámetros: el valor es un entero y se escribe en decimal.
    if (*actual < nuevo_valor) {
        if (!Ejecutar_Sentencia(Q_Consulta, QLatin1String("SET GENERATOR ") + _TABLAS[id_tabla].generador +
                                                QLatin1String(" TO ") + QString::number(nuevo_valor)))
            return false;
        Q_Consulta.consulta.finish();
    }
    // Commits only when asked; otherwise the change stays in the shared transaction.
    return !hacer_commit || UC_Alertas.Commit();
}
