// Las sentencias: su ejecución con reintentos de los errores pasajeros y el motivo de un fallo.

#include "Sentencias_BD.h"

#include "Internos_BD.h"

#include "Registro_Diagnostico.h"

#include <QThread>

#include <algorithm>

// Sleeps first and only then compares the time elapsed since `desde`, so the wait just done counts
// toward the limit. With 100 ms waits and a 5000 ms limit, the call that brings the total to 5000
// ms or more returns true. The clock also runs while the statements execute, so fewer than 50
// retries fit.
bool Gestionar_Error_BD(int espera, const QElapsedTimer &desde)
{
    QThread::msleep(static_cast<unsigned long>(espera));
    return desde.elapsed() >= _LIMITE_REINTENTOS_BD_MS;
}

// The engine messages are looked up once, on the first call, through the static initializer. Each
// line of the error's database text is trimmed and must equal one of them exactly; one matching
// line is enough.
bool Error_Transitorio_BD(const QSqlError &error)
{
    // SQLCODE -913: bloqueo mutuo o conflicto con una actualización concurrente.
    if (error.nativeErrorCode() == QLatin1String("-913"))
        return true;
    // Los demás pasajeros comparten SQLCODE con errores permanentes: se reconocen por el texto
    // que el propio motor da a cada código de error.
    static const QStringList textos_transitorios = [] {
        QStringList textos;
        for (const ISC_STATUS codigo :
             {isc_lock_conflict, isc_deadlock, isc_update_conflict, isc_lock_timeout}) {
            // A one-code status vector ended by isc_arg_end. fb_interpret advances the pointer it
            // receives, so it is given the copy `p`. A code with no text (a result of 0) adds
            // nothing, and its errors are then taken as permanent.
            const ISC_STATUS vector[] = {isc_arg_gds, codigo, isc_arg_end};
            const ISC_STATUS *p = vector;
            char texto[512];
            if (fb_interpret(texto, sizeof texto, &p) > 0)
                textos << QString::fromUtf8(texto).trimmed();
        }
        return textos;
    }();
    const QStringList lineas = error.databaseText().split(QLatin1Char('\n'));
    return std::any_of(lineas.cbegin(), lineas.cend(),
                       [](const QString &linea) { return textos_transitorios.contains(linea.trimmed()); });
}

// Each attempt recovers the connection, binds the query to it, starts a transaction, and runs
// prepare, bind and exec.
bool Ejecutar_Sentencia(tipo_consulta_bd &c, const QString &sql, const QVariantList &valores)
{
    QElapsedTimer desde;
    desde.start();
    for (;;) {
        QSqlError fallo;
        if (!c.conexion.Recuperar()) {
            fallo = QSqlError(
                QStringLiteral("sin conexión con la base de datos"),
                QStringLiteral("sin conexión con la base de datos %1").arg(c.conexion.Nombre_Fichero()),
                QSqlError::ConnectionError);
        } else if (c.Atar_a_Conexion(); !c.conexion.Iniciar_Transaccion()) {
            fallo = c.conexion.Base().lastError();
        } else {
            tipo_conexion_bd::tipo_espera espera(c.conexion);
            // Prepares again only if the text or the transaction number changed. For example, the
            // same SQL run again in transaction 7 reuses the prepared query, but in transaction 8
            // it is prepared again.
            if ((c.sentencia_preparada != sql ||
                 c.transaccion_preparada != c.conexion.Numero_Transaccion()) &&
                !c.consulta.prepare(sql)) {
                fallo = c.consulta.lastError();
            } else {
                c.sentencia_preparada = sql;
                c.transaccion_preparada = c.conexion.Numero_Transaccion();
                // Values are bound by position, from 0 to size−1; an empty list binds nothing.
                for (int i = 0; i < valores.size(); ++i)
                    c.consulta.bindValue(i, valores[i]);
                if (c.consulta.exec())
                    return true;
                fallo = c.consulta.lastError();
            }
        }
        // Forgets the preparation, so the next attempt prepares again even in the same
        // transaction.
        c.sentencia_preparada.clear();
        c.conexion.Comprobar_Perdida();
        const bool transitorio = Error_Transitorio_BD(fallo);
        // The short circuit means a permanent error returns without sleeping, while a transient
        // one sleeps 100 ms before the limit is checked.
        if (!transitorio || Gestionar_Error_BD(_ESPERA_REINTENTO_BD_MS, desde)) {
            const QString error = Descripcion_Error(fallo);
            // La sentencia lleva los valores como parámetros: no aparecen en el registro.
            if (transitorio)
                qCWarning(log_base_datos, "Se abandona la sentencia tras %lld ms de reintentos: %s (%s)",
                          static_cast<long long>(desde.elapsed()), qPrintable(sql), qPrintable(error));
            else
                qCWarning(log_base_datos, "La sentencia ha fallado y no se reintenta: %s (%s)",
                          qPrintable(sql), qPrintable(error));
            // Releases the query's pending state before the failure is noted on the connection.
            c.consulta.finish();
            c.conexion.Anotar_Fallo(error);
            return false;
        }
    }
}
