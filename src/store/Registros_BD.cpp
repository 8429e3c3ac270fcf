// La capa genérica de registros: lee, escribe y borra filas de cualquier tabla guiada por su
// descriptor, con la suma de cada fila.

#include "Gestion_de_Bases_de_Datos.h"

#include "Gestion_de_Cadenas_BBDD.h"
#include "Gestion_de_Cifrado_Roreroro.h"
#include "Internos_BD.h"

#include "Registro_Diagnostico.h"

#include <QDate>
#include <QDateTime>
#include <QSqlRecord>
#include <QTime>

#include <optional>
#include <type_traits>

namespace {

// Dates, times and timestamps live in the record as text; reads format and writes parse with these
// same patterns, so a value survives a round trip unchanged.
const QString _FORMATO_FECHA = QStringLiteral("dd/MM/yyyy");
const QString _FORMATO_HORA = QStringLiteral("hh:mm:ss");
const QString _FORMATO_FECHA_HORA = QStringLiteral("dd/MM/yyyy hh:mm:ss");

// Date, timestamp and time columns count as text here because their record members are QString,
// and the CRC string takes them as stored text.
bool Es_Texto(std::uint8_t tipo)
{
    return tipo == _CAMPO_STRING || tipo == _CAMPO_MEMO || tipo == _CAMPO_FECHA ||
           tipo == _CAMPO_FECHA_HORA || tipo == _CAMPO_HORA;
}

bool Es_Objeto(std::uint8_t tipo)
{
    return tipo == _CAMPO_STREAM || tipo == _CAMPO_BITMAP || tipo == _CAMPO_JPEG;
}

// Valor entero del miembro, sea cual sea su ancho.
std::optional<std::int64_t> Entero(const tipo_referencia_campo &campo)
{
    // Only the three integer widths give a value; any other member gives nullopt, so callers skip
    // it.
    if (auto p = std::get_if<std::int16_t *>(&campo))
        return **p;
    if (auto p = std::get_if<std::int32_t *>(&campo))
        return **p;
    if (auto p = std::get_if<std::int64_t *>(&campo))
        return **p;
    return std::nullopt;
}

// The value is narrowed by static_cast to the member's width; a member that is not an integer is
// left untouched.
void Poner_Entero(const tipo_referencia_campo &campo, std::int64_t valor)
{
    if (auto p = std::get_if<std::int16_t *>(&campo))
        **p = static_cast<std::int16_t>(valor);
    else if (auto p = std::get_if<std::int32_t *>(&campo))
        **p = static_cast<std::int32_t>(valor);
    else if (auto p = std::get_if<std::int64_t *>(&campo))
        **p = valor;
}

QString *Texto(const tipo_referencia_campo &campo)
{
    auto p = std::get_if<QString *>(&campo);
    return p ? *p : nullptr;
}

tipo_objeto_binario *Objeto(const tipo_referencia_campo &campo)
{
    auto p = std::get_if<tipo_objeto_binario *>(&campo);
    return p ? *p : nullptr;
}

// El texto que se guarda en una columna de cadena: cortado a su longitud declarada.
QString Texto_Para_Columna(const tipo_campos &campo, const QString &texto)
{
    // A longitud_string of 0 means no length has been loaded from the catalog, so the text is kept
    // whole.
    if (campo.tipo == _CAMPO_STRING && campo.longitud_string > 0)
        return Cortar_a_Caracteres(texto, campo.longitud_string);
    return texto;
}

// Bytes leídos como unidades UTF-16 little-endian; un byte suelto al final va solo.
QString Bytes_como_UTF16(const QByteArray &bytes)
{
    // Example: bytes 41 00 42 give "A" from the first pair, then 42 alone with a high byte of 0,
    // so "AB".
    QString texto;
    for (qsizetype i = 0; i < bytes.size(); i += 2) {
        const auto bajo = static_cast<unsigned char>(bytes[i]);
        const auto alto = i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) : 0;
        texto += QChar(static_cast<char16_t>(bajo | alto << 8));
    }
    return texto;
}

// Valor de una columna clave en el WHERE, como parámetro; sin valor si el texto no sirve
// para la clase de la columna (una clave entera que no es un número no encuentra fila).
std::optional<QVariant> Valor_Clave(const tipo_campos &campo, const QString &texto)
{
    // An integer key must parse after trimming, or no row can match; double keys go through
    // Convertir_Numero_DB, so "1,5" becomes 1.5.
    switch (campo.tipo) {
    case _CAMPO_INTEGER: {
        bool correcto = false;
        const qlonglong numero = texto.trimmed().toLongLong(&correcto);
        if (!correcto)
            return std::nullopt;
        return QVariant(numero);
    }
    case _CAMPO_DOUBLE:
        return QVariant(Convertir_Numero_DB(texto).toDouble());
    case _CAMPO_FECHA:
        return QVariant(QDate::fromString(texto, _FORMATO_FECHA));
    case _CAMPO_FECHA_HORA:
        return QVariant(QDateTime::fromString(texto, _FORMATO_FECHA_HORA));
    case _CAMPO_HORA:
        return QVariant(QTime::fromString(texto, _FORMATO_HORA));
    default:
        return QVariant(texto);
    }
}

// "WHERE c1=? AND c2=?" con sus valores; false si alguna clave no sirve.
bool Condicion_Clave(const tipo_tablas &tabla, const tipo_clave &clave, QString &sql, QVariantList &valores)
{
    // Key columns are the first numero_campos_indice columns, counted from 1 like every column
    // array here; clave uses the same numbering.
    for (int j = 1; j <= tabla.numero_campos_indice; ++j) {
        const auto valor = Valor_Clave(tabla.campos[j], clave[j]);
        if (!valor)
            return false;
        sql += (j == 1 ? QLatin1String(" WHERE ") : QLatin1String(" AND ")) + tabla.campos[j].nombre +
               QLatin1String("=?");
        valores << *valor;
    }
    return true;
}

} // namespace

// Fields are joined with no separator in column order, skipping the crc column so that writing the
// sum does not change it. With columns id 5, crc, name "Ana", the text is "5Ana". Missing members
// add nothing.
QString Cadena_Campos_Para_CRC(const tipo_tablas &tabla, const tipo_campos_registro &campos)
{
    QString cadena;
    for (int j = 1; j <= tabla.numero_campos; ++j) {
        if (j == tabla.campo_crc)
            continue;
        const tipo_campos &campo = tabla.campos[j];
        if (Es_Texto(campo.tipo)) {
            if (const QString *texto = Texto(campos[j]))
                cadena += Texto_Para_Columna(campo, *texto);
        } else if (campo.tipo == _CAMPO_INTEGER) {
            if (const auto valor = Entero(campos[j]))
                cadena += QString::number(*valor);
        } else if (campo.tipo == _CAMPO_DOUBLE) {
            // Fifteen significant digits keep the text of a read-back double equal to the text it
            // had when written.
            if (auto p = std::get_if<double *>(&campos[j]))
                cadena += QString::number(**p, 'g', 15);
        } else if (Es_Objeto(campo.tipo)) {
            const tipo_objeto_binario *objeto = Objeto(campos[j]);
            // A null or empty object adds nothing. Otherwise the first and last 100 bytes are
            // added, so an object of 100 bytes or fewer appears twice.
            if (objeto && *objeto && !(*objeto)->isEmpty()) {
                cadena += Bytes_como_UTF16((*objeto)->left(100));
                cadena += Bytes_como_UTF16((*objeto)->right(100));
            }
        }
    }
    return cadena;
}

bool Cargar_Longitud_Campos_Texto(tipo_consulta_bd &c, QString &error)
{
    // La longitud en caracteres: con UTF8, RDB$FIELD_LENGTH cuenta bytes.
    const QString sql = QStringLiteral(
        "SELECT RDB$RELATION_FIELDS.RDB$FIELD_NAME AS campo,RDB$RELATION_NAME AS tabla,"
        "RDB$CHARACTER_LENGTH AS longitud FROM RDB$RELATION_FIELDS JOIN RDB$FIELDS ON "
        "RDB$RELATION_FIELDS.RDB$FIELD_SOURCE=RDB$FIELDS.RDB$FIELD_NAME WHERE RDB$FIELD_TYPE=37 AND "
        "SUBSTRING(RDB$RELATION_NAME FROM 4 FOR 1)<>'$'");
    c.sentencia_preparada.clear();
    c.Atar_a_Conexion();
    tipo_conexion_bd::tipo_espera espera(c.conexion);
    if (!c.conexion.Iniciar_Transaccion() || !c.consulta.exec(sql)) {
        error = Descripcion_Error(c.consulta.lastError().isValid() ? c.consulta.lastError()
                                                                   : c.conexion.Base().lastError());
        return false;
    }
    // Catalog names come back upper-case and padded with spaces, so they are trimmed and the
    // descriptor names are upper-cased to compare. Catalog rows whose table or column is not in
    // _TABLAS are ignored.
    while (c.consulta.next()) {
        const QString campo = c.consulta.value(0).toString().trimmed();
        const QString nombre_tabla = c.consulta.value(1).toString().trimmed();
        const int longitud = c.consulta.value(2).toInt();
        for (int t = 1; t <= _NUMERO_TABLAS; ++t) {
            tipo_tablas &tabla = _TABLAS[t];
            if (tabla.nombre_tabla.toUpper() != nombre_tabla)
                continue;
            for (int j = 1; j <= tabla.numero_campos; ++j)
                if (tabla.campos[j].nombre.toUpper() == campo)
                    tabla.campos[j].longitud_string = static_cast<std::uint16_t>(longitud);
        }
    }
    // Closes the result set; the transaction it was read in stays open.
    c.consulta.finish();
    return true;
}

// Integer key columns get -1 and other integers 0, so an empty record can be told from a row whose
// key really is 0.
void Valores_a_0(const tipo_tablas &tabla, const tipo_campos_registro &campos)
{
    for (int j = 1; j <= tabla.numero_campos; ++j) {
        const tipo_referencia_campo &campo = campos[j];
        if (QString *texto = Texto(campo))
            texto->clear();
        else if (tipo_objeto_binario *objeto = Objeto(campo))
            objeto->reset();
        else if (auto p = std::get_if<double *>(&campo))
            **p = 0;
        else
            Poner_Entero(campo, j <= tabla.numero_campos_indice ? -1 : 0);
    }
}

bool Cargar_Valores_en_Registro(const tipo_tablas &tabla, const tipo_campos_registro &campos,
                                const QSqlQuery &consulta, const QString &cadena_a_añadir_a_campos,
                                bool renombrando)
{
    // The name is looked up in the result's columns; a name that is missing gives index -1 and an
    // invalid value, which loads as 0 or empty.
    const QSqlRecord columnas = consulta.record();
    std::int64_t crc_leido = 0;
    for (int j = 1; j <= tabla.numero_campos; ++j) {
        const tipo_campos &campo = tabla.campos[j];
        // With renombrando, table 3, column 2 and suffix "B" read the column "T3C2B", as named by
        // Crear_Cadena_Campos_para_Consulta_Renombrando.
        const QString nombre =
            renombrando ? QStringLiteral("T%1C%2").arg(tabla.numero_tabla).arg(j) + cadena_a_añadir_a_campos
                        : campo.nombre;
        const QVariant valor = consulta.value(columnas.indexOf(nombre));
        const tipo_referencia_campo &miembro = campos[j];
        switch (campo.tipo) {
        case _CAMPO_INTEGER:
            Poner_Entero(miembro, valor.toLongLong());
            // The stored sum is kept apart because the check compares it with the sum recomputed
            // from the loaded values.
            if (j == tabla.campo_crc)
                crc_leido = valor.toLongLong();
            break;
        case _CAMPO_DOUBLE:
            if (auto p = std::get_if<double *>(&miembro))
                **p = valor.toDouble();
            break;
        case _CAMPO_FECHA_HORA:
            if (QString *texto = Texto(miembro)) {
                const QDateTime momento = valor.toDateTime();
                *texto = momento.isValid() ? momento.toString(_FORMATO_FECHA_HORA) : QString();
            }
            break;
        case _CAMPO_FECHA:
            if (QString *texto = Texto(miembro))
                *texto = valor.isNull() ? QString() : valor.toDate().toString(_FORMATO_FECHA);
            break;
        case _CAMPO_HORA:
            if (QString *texto = Texto(miembro))
                *texto = valor.isNull() ? QString() : valor.toTime().toString(_FORMATO_HORA);
            break;
        case _CAMPO_STRING:
        case _CAMPO_MEMO:
            if (QString *texto = Texto(miembro))
                *texto = valor.toString();
            break;
        case _CAMPO_STREAM:
        case _CAMPO_BITMAP:
        case _CAMPO_JPEG:
            if (tipo_objeto_binario *objeto = Objeto(miembro)) {
                const QByteArray bytes = valor.toByteArray();
                // Empty bytes reset the object to null, matching Fila_SQL, which writes a null
                // object as NULL, and the CRC, which skips empty objects.
                if (bytes.isEmpty())
                    objeto->reset();
                else
                    *objeto = bytes;
            }
            break;
        default:
            break;
        }
    }
    // A table with campo_crc 0 is never checked. On a mismatch the whole record is cleared, so no
    // partly trusted values are left.
    if (tabla.campo_crc > 0 && Hash_Murmur2(Cadena_Campos_Para_CRC(tabla, campos),
                                            vg_añadido_a_cadena_para_hash, _SEMILLA_HASH) != crc_leido) {
        Valores_a_0(tabla, campos);
        return false;
    }
    return true;
}

// Each column becomes "TABLE<suffix>.col AS T<n>C<j><suffix>", so two joined tables, or one joined
// twice, keep distinct column names.
QString Crear_Cadena_Campos_para_Consulta_Renombrando(std::int16_t numero_tabla,
                                                      const QString &cadena_a_añadir_a_tabla,
                                                      const QString &cadena_a_añadir_a_campos)
{
    const tipo_tablas &tabla = _TABLAS[numero_tabla];
    QStringList piezas;
    for (int j = 1; j <= tabla.numero_campos; ++j)
        piezas << tabla.nombre_tabla + cadena_a_añadir_a_tabla + QLatin1Char('.') + tabla.campos[j].nombre +
                      QStringLiteral(" AS T%1C%2").arg(numero_tabla).arg(j) + cadena_a_añadir_a_campos;
    return piezas.join(QLatin1Char(','));
}

tipo_lectura Leer_Primera_Fila(const tipo_tablas &tabla, const tipo_campos_registro &campos,
                               tipo_consulta_bd &c, const QString &sql, const QVariantList &valores)
{
    bool ejecutada = Ejecutar_Sentencia(c, sql, valores);
    bool valida = false;
    if (ejecutada) {
        tipo_conexion_bd::tipo_espera espera(c.conexion);
        // Rows that fail the check are skipped and reading goes on, so a damaged row does not hide
        // a later good one.
        while (!valida && c.consulta.next())
            valida = Cargar_Valores_en_Registro(tabla, campos, c.consulta, QString(), false);
    }
    // Un error al traer las filas también acaba el bucle: no es que no haya fila.
    if (ejecutada && !valida && c.consulta.lastError().isValid()) {
        // The read is reported as failed, because the row may exist even though none was loaded.
        const QString error = Descripcion_Error(c.consulta.lastError());
        qCWarning(log_base_datos, "La lectura ha fallado al traer las filas: %s (%s)", qPrintable(sql),
                  qPrintable(error));
        c.conexion.Anotar_Fallo(error);
        c.conexion.Comprobar_Perdida();
        ejecutada = false;
    }
    // With no valid row at all, the record still has to be cleared here;
    // Cargar_Valores_en_Registro only clears it after a failed check.
    if (!valida)
        Valores_a_0(tabla, campos);
    // Releases the cursor whatever the outcome, so the query can be reused for the next statement.
    c.consulta.finish();
    if (!ejecutada)
        return tipo_lectura::fallida;
    return valida ? tipo_lectura::fila : tipo_lectura::sin_fila;
}

tipo_lectura Consulta_Valores(const tipo_tablas &tabla, const tipo_clave &clave,
                              const tipo_campos_registro &campos, tipo_consulta_bd &c)
{
    QString sql = QLatin1String("SELECT * FROM ") + tabla.nombre_tabla;
    QVariantList valores;
    // A key that cannot fit its column, such as "abc" for an integer key, cannot match any row, so
    // nothing is run and sin_fila is returned.
    if (!Condicion_Clave(tabla, clave, sql, valores)) {
        Valores_a_0(tabla, campos);
        return tipo_lectura::sin_fila;
    }
    return Leer_Primera_Fila(tabla, campos, c, sql, valores);
}
tipo_fila_sql Fila_SQL(const tipo_tablas &tabla, const tipo_campos_registro &campos)
{
    // The sum is stored in the record before the values are taken, so the written crc column holds
    // it and the caller's record keeps it.
    if (tabla.campo_crc > 0)
        Poner_Entero(campos[tabla.campo_crc], Hash_Murmur2(Cadena_Campos_Para_CRC(tabla, campos),
                                                           vg_añadido_a_cadena_para_hash, _SEMILLA_HASH));
    tipo_fila_sql fila;
    for (int j = 1; j <= tabla.numero_campos; ++j) {
        const tipo_campos &campo = tabla.campos[j];
        const tipo_referencia_campo &miembro = campos[j];
        fila.nombres << campo.nombre;
        if (j <= tabla.numero_campos_indice)
            fila.claves << campo.nombre;
        QVariant valor;
        if (const QString *texto = Texto(miembro)) {
            switch (campo.tipo) {
            case _CAMPO_STRING:
                // String columns always get a parameter, even when empty, so "" is stored rather
                // than NULL; date, time and other text columns turn empty text into NULL.
                valor = Texto_Para_Columna(campo, *texto);
                break;
            case _CAMPO_FECHA:
                if (!texto->isEmpty())
                    valor = QDate::fromString(*texto, _FORMATO_FECHA);
                break;
            case _CAMPO_FECHA_HORA:
                if (!texto->isEmpty())
                    valor = QDateTime::fromString(*texto, _FORMATO_FECHA_HORA);
                break;
            case _CAMPO_HORA:
                if (!texto->isEmpty())
                    valor = QTime::fromString(*texto, _FORMATO_HORA);
                break;
            default:
                if (!texto->isEmpty())
                    valor = *texto;
            }
        } else if (const tipo_objeto_binario *objeto = Objeto(miembro)) {
            if (*objeto)
                valor = **objeto;
        } else if (auto p = std::get_if<double *>(&miembro)) {
            valor = **p;
        } else if (const auto entero = Entero(miembro)) {
            valor = QVariant(static_cast<qlonglong>(*entero));
        }
        // Only values with a "?" mark enter valores, so valores can be shorter than nombres;
        // Insertar_Filas relies on that order.
        if (valor.isValid()) {
            fila.marcas << QStringLiteral("?");
            fila.valores << valor;
        } else {
            fila.marcas << QStringLiteral("NULL");
        }
    }
    return fila;
}

QString Sentencia_Escritura(const tipo_tablas &tabla, const tipo_fila_sql &fila, tipo_escritura escritura)
{
    // Example: columns A,B with marks ?,NULL and key A give "UPDATE OR INSERT INTO T (A,B) VALUES
    // (?,NULL) MATCHING (A)".
    const QString columnas_y_valores = tabla.nombre_tabla + QLatin1String(" (") +
                                       fila.nombres.join(QLatin1Char(',')) + QLatin1String(") VALUES (") +
                                       fila.marcas.join(QLatin1Char(',')) + QLatin1Char(')');
    if (escritura == tipo_escritura::fila_nueva)
        return QLatin1String("INSERT INTO ") + columnas_y_valores;
    return QLatin1String("UPDATE OR INSERT INTO ") + columnas_y_valores + QLatin1String(" MATCHING (") +
           fila.claves.join(QLatin1Char(',')) + QLatin1Char(')');
}

bool Insertar(const tipo_tablas &tabla, const tipo_campos_registro &campos, tipo_consulta_bd &c,
              bool hacer_commit, QString *cadena_SQL, tipo_escritura escritura)
{
    const tipo_referencia_campo &clave = campos[1];
    // The generator is only used when the table has one, its first column is an integer, and that
    // column holds 0.
    if (!tabla.generador.isEmpty() && tabla.campos[1].tipo == _CAMPO_INTEGER && Entero(clave) == 0) {
        // The new id is drawn without committing, so it shares the caller's commit with the row.
        const auto nueva = Consulta_Id_Tabla(tabla, 1, c, false);
        if (!nueva)
            return false;
        Poner_Entero(clave, *nueva);
        // A fresh generator value cannot exist yet, so a plain INSERT is used.
        escritura = tipo_escritura::fila_nueva;
    }
    // The row is built after the key is set, so the sum covers the new key.
    const tipo_fila_sql fila = Fila_SQL(tabla, campos);
    const QString sql = Sentencia_Escritura(tabla, fila, escritura);
    if (cadena_SQL)
        *cadena_SQL = sql;
    if (!Ejecutar_Sentencia(c, sql, fila.valores))
        return false;
    c.consulta.finish();
    // With hacer_commit false the write stays in the open transaction and true is returned once
    // the statement runs.
    return !hacer_commit || c.conexion.Commit();
}

bool Insertar_Filas(const tipo_tablas &tabla, const std::vector<tipo_campos_registro> &filas,
                    tipo_consulta_bd &c)
{
    // No rows means nothing is sent and the call succeeds.
    if (filas.empty())
        return true;
    // Cada valor entra como parámetro del bloque, del tipo de su columna, y la escritura de la
    // fila lo nombra entre comillas (":F1C2" lo tomaría Qt por un parámetro con nombre).
    QStringList parametros, escrituras;
    QVariantList valores;
    for (std::size_t f = 0; f < filas.size(); ++f) {
        tipo_fila_sql fila = Fila_SQL(tabla, filas[f]);
        // v walks fila.valores, which only holds the "?" values, while j walks every column.
        int v = 0;
        for (int j = 0; j < fila.marcas.size(); ++j) {
            if (fila.marcas[j] != QLatin1String("?"))
                continue;
            // One-based row and column numbers: the second row's third column becomes F2C3, typed
            // from that table column.
            const QString nombre = QStringLiteral("F%1C%2").arg(f + 1).arg(j + 1);
            parametros << nombre + QLatin1String(" TYPE OF COLUMN ") + tabla.nombre_tabla + QLatin1Char('.') +
                              fila.nombres[j] + QLatin1String("=?");
            // NULL marks stay literal in the row statement; only "?" marks become block
            // parameters.
            fila.marcas[j] = QLatin1String(":\"") + nombre + QLatin1Char('"');
            valores << fila.valores[v++];
        }
        escrituras << Sentencia_Escritura(tabla, fila, tipo_escritura::fila_nueva) + QLatin1Char(';');
    }
    const QString sql = QLatin1String("EXECUTE BLOCK (") + parametros.join(QLatin1Char(',')) +
                        QLatin1String(") AS BEGIN ") + escrituras.join(QLatin1Char(' ')) +
                        QLatin1String(" END");
    if (!Ejecutar_Sentencia(c, sql, valores))
        return false;
    c.consulta.finish();
    return true;
}

bool Eliminar(const tipo_tablas &tabla, const tipo_clave &clave, tipo_consulta_bd &c, bool hacer_commit)
{
    // A key that cannot fit its column returns false before anything runs.
    QString sql = QLatin1String("DELETE FROM ") + tabla.nombre_tabla;
    QVariantList valores;
    if (!Condicion_Clave(tabla, clave, sql, valores))
        return false;
    if (!Ejecutar_Sentencia(c, sql, valores))
        return false;
    c.consulta.finish();
    return !hacer_commit || c.conexion.Commit();
}

std::optional<std::int64_t> Consulta_Id_Tabla(const tipo_tablas &tabla, std::int64_t numero_de_ids,
                                              tipo_consulta_bd &c, bool hacer_commit)
{
    // GEN_ID no deja deducir el tipo de un parámetro: el entero va en decimal.
    const QString sql = QLatin1String("SELECT GEN_ID(") + tabla.generador + QLatin1Char(',') +
                        QString::number(numero_de_ids) + QLatin1String(") AS id FROM RDB$DATABASE");
    if (!Ejecutar_Sentencia(c, sql))
        return std::nullopt;
    std::int64_t id = 0;
    if (c.consulta.next() && tabla.campos[1].tipo == _CAMPO_INTEGER)
        id = tabla.campos[1].tamaño == 8 ? c.consulta.value(0).toLongLong() : c.consulta.value(0).toInt();
    c.consulta.finish();
    // A failed commit gives no value, even though the generator has already moved.
    if (hacer_commit && !c.conexion.Commit())
        return std::nullopt;
    return id;
}
