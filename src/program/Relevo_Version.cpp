#include "Relevo_Version.h"

#include "Gestion_de_Aplicacion.h"
#include "Logica_Primero_MainForm.h"
#include "NXA_Alerta_PC.h"
#include "Notificacion_Escritorio.h"
#include "Registro_Diagnostico.h"
#include "Senales_Sesion.h"
#include "Servicio_Systemd.h"
#include "Sustitucion_Programa.h"
#include "Version_Programa.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

namespace {

// Lo que se espera la respuesta de la copia nueva a cada pregunta, y a que muera al matarla.
constexpr int _ESPERA_RESPUESTA_VERSION_NUEVA = 2000; // ms
constexpr int _ESPERA_FIN_VERSION_NUEVA = 5000;       // ms
// Lo que se espera a que el escritorio tome la notificación antes de terminar.
constexpr int _ESPERA_NOTIFICACION = 2000; // ms

std::int64_t Plazo_Version_Nueva()
{
    bool numero = false;
    const int plazo = qEnvironmentVariableIntValue("ORVALIS_PLAZO_VERSION_NUEVA_MS", &numero);
    return numero && plazo > 0 ? plazo : _PLAZO_VERSION_NUEVA;
}

// La copia nueva contesta por su canal: su bucle de mensajes corre (y ya ha tomado el servicio,
// que avisa antes de entrar en él). Se le pregunta el estado de la alarma, que no cambia nada.
bool Version_Nueva_Contesta()
{
    const tipo_handle_ventana ventana = Handle_de_Ventana(QString::fromLatin1(_NOMBRE_APLICACION));
    tipo_respuesta_mensaje respuesta;
    return !ventana.es_nula() &&
           Enviar_Mensaje_y_Esperar_Respuesta(ventana, _CM_CONSULTAR_ESTADO, 0, 0,
                                              _ESPERA_RESPUESTA_VERSION_NUEVA, respuesta);
}

QString Motivo(tipo_fin_espera_version fin, std::int64_t plazo)
{
    return fin == tipo_fin_espera_version::Terminada
               ? QStringLiteral("terminó al arrancar")
               : QStringLiteral("no contesta en %1 s").arg(double(plazo) / 1000.0);
}

// La versión nueva no ha arrancado: el programa anterior vuelve a su sitio antes de matar la
// nueva (como servicio, su muerte puede hacer que systemd vuelva a arrancar el programa en el
// acto), y se dice.
int Volver_a_Version_Anterior(const QString &ruta_programa, const QString &ruta_apartada, qint64 proceso,
                              const QString &motivo)
{
    const QString version_anterior = Version_Programa(ruta_apartada, true, true, true);
    const tipo_resultado_vuelta vuelta = Devolver_Programa_Anterior(ruta_programa, ruta_apartada);
    if (!Matar_Proceso(proceso, _ESPERA_FIN_VERSION_NUEVA))
        qCWarning(log_consola, "la versión nueva (proceso %lld) no termina", proceso);
    if (!vuelta.error.isEmpty())
        qCCritical(log_consola, "%s", qPrintable(vuelta.error));
    const QString texto =
        vuelta.correcta
            ? QStringLiteral("La versión nueva %1 del programa no ha arrancado (%2); vuelve la versión %3.")
                  .arg(vuelta.version_fallida, motivo, version_anterior)
            : QStringLiteral("La versión nueva %1 del programa no ha arrancado (%2) y no se ha podido volver "
                             "a la anterior. Avise al servicio técnico.")
                  .arg(vuelta.version_fallida, motivo);
    qCCritical(log_consola, "%s", qPrintable(texto));
    Notificar_Escritorio(QStringLiteral("Orvalis: la actualización no ha arrancado"), texto,
                         _ESPERA_NOTIFICACION);
    // Como servicio, el reinicio de systemd ejecuta el programa que está en su sitio.
    if (!vuelta.correcta || Bajo_Servicio_Systemd())
        return _SALIDA_VERSION_NUEVA_FALLIDA;
    const QFileInfo programa(ruta_programa);
    if (!Ejecutar_Aplicacion(programa.absolutePath() + QLatin1Char('/'), programa.fileName(), QString(),
                             true))
        return _SALIDA_VERSION_NUEVA_FALLIDA;
    return 0;
}

} // namespace

tipo_fin_espera_version Esperar_Version_Nueva(const tipo_vigilancia_version &vigilancia, std::int64_t plazo,
                                              int pausa)
{
    const std::int64_t inicio = vigilancia.Ahora();
    for (;;) {
        if (vigilancia.Fin_Sesion())
            return tipo_fin_espera_version::Fin_Sesion;
        if (vigilancia.Contesta())
            return tipo_fin_espera_version::Contesta;
        // Si terminó, ya no va a contestar; se mira después de preguntar, por si contestó antes.
        if (!vigilancia.En_Marcha())
            return tipo_fin_espera_version::Terminada;
        if (vigilancia.Ahora() - inicio >= plazo)
            return tipo_fin_espera_version::Sin_Respuesta;
        vigilancia.Dormir(pausa);
    }
}

int Relevar_Version_Nueva(const QString &ruta_programa, const QString &ruta_apartada)
{
    const QFileInfo programa(ruta_programa);
    Preparar_Relevo_Servicio();
    qint64 proceso = 0;
    if (!Ejecutar_Aplicacion(programa.absolutePath() + QLatin1Char('/'), programa.fileName(), QString(), true,
                             &proceso))
        return Volver_a_Version_Anterior(ruta_programa, ruta_apartada, 0,
                                         QStringLiteral("no se ha podido ejecutar"));
    qCInfo(log_consola, "versión nueva arrancada (proceso %lld); se espera a que conteste", proceso);
    QElapsedTimer reloj;
    reloj.start();
    const std::int64_t plazo = Plazo_Version_Nueva();
    const tipo_fin_espera_version fin =
        Esperar_Version_Nueva({Version_Nueva_Contesta, [proceso] { return Proceso_en_Marcha(proceso); },
                               Fin_Sesion_Pedida, [&reloj] { return std::int64_t(reloj.elapsed()); },
                               [](int pausa) { QThread::msleep(static_cast<unsigned long>(pausa)); }},
                              plazo);
    switch (fin) {
    case tipo_fin_espera_version::Contesta:
        qCInfo(log_consola, "la versión nueva está en marcha tras %lld ms",
               static_cast<long long>(reloj.elapsed()));
        return 0;
    case tipo_fin_espera_version::Fin_Sesion:
        // La nueva recibe también el fin de la sesión; lo que quede, arranca en el próximo inicio.
        qCWarning(log_consola, "la sesión termina mientras arranca la versión nueva");
        return 0;
    case tipo_fin_espera_version::Terminada:
    case tipo_fin_espera_version::Sin_Respuesta:
        break;
    }
    return Volver_a_Version_Anterior(ruta_programa, ruta_apartada, proceso, Motivo(fin, plazo));
}
