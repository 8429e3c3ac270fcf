/*
 * Decides the discreet acknowledgment of the last real alert and writes its one-line summary.
 * Recibida holds while at least one phone was notified, the setting is on, fewer than 30 minutes
 * have passed since the first notice, and the console has not been opened since then. Sin_Avisar
 * needs recipients, none notified, all of them final, and no console opening since the last one
 * became final.
 */
#include "Acuse_Alerta.h"

namespace {

QString Hora(const QDateTime &momento)
{
    return momento.toString(QStringLiteral("HH:mm"));
}

QString Moviles(int n)
{
    return n == 1 ? QStringLiteral("1 móvil") : QStringLiteral("%1 móviles").arg(n);
}

// Abrir la consola después de `desde` apaga el acuse: quien la abre ya lo ve todo en ella.
bool Visto(const tipo_entradas_acuse &e, const QDateTime &desde)
{
    return e.consola_abierta.isValid() && e.consola_abierta >= desde;
}

} // namespace

tipo_estado_acuse Evaluar_Acuse(const tipo_entradas_acuse &e)
{
    const tipo_ultima_alerta &a = e.alerta;
    if (!a.hay)
        return {};
    // Once any phone is notified, Sin_Avisar can never apply, even after Recibida has expired.
    if (a.avisados > 0) {
        if (!e.mostrar_recibida || !a.primer_aviso.isValid() || Visto(e, a.primer_aviso) ||
            a.primer_aviso.secsTo(e.ahora) >= _DURACION_ACUSE)
            return {};
        return {
            tipo_acuse::Recibida,
            QStringLiteral("Alerta recibida por %1 a las %2").arg(Moviles(a.avisados), Hora(a.primer_aviso))};
    }
    // Requiring moviles > 0 keeps an alert with no recipients from reporting as unannounced.
    if (a.moviles > 0 && a.finales >= a.moviles && a.todos_finales.isValid() && !Visto(e, a.todos_finales))
        return {tipo_acuse::Sin_Avisar,
                QStringLiteral("Ningún móvil ha recibido la alerta de las %1").arg(Hora(a.momento))};
    return {};
}

QString Texto_Ultima_Alerta(const tipo_ultima_alerta &a)
{
    if (!a.hay)
        return QStringLiteral("Última alerta: ninguna desde el arranque");
    QString texto =
        QStringLiteral("Última alerta: %1, ").arg(a.momento.toString(QStringLiteral("dd/MM/yyyy HH:mm")));
    if (a.avisados > 0)
        texto += QStringLiteral("recibida por %1 de %2").arg(a.avisados).arg(Moviles(a.moviles));
    else if (a.moviles == 0)
        texto += QStringLiteral("sin ningún móvil al que avisar");
    else if (a.finales >= a.moviles)
        texto += QStringLiteral("ningún móvil la ha recibido");
    else
        texto += QStringLiteral("ningún móvil la ha recibido todavía (%1 esperando)")
                     .arg(Moviles(a.moviles - a.finales));
    return texto;
}
