/*
 * Builds the alarm state from plain inputs. Blocking reasons are appended first, armada is set to
 * whether there are none, and then warnings are appended with aviso set, so the list order matches
 * what tipo_estado_alarma promises. Motivos_Nuevos compares against the previous state to pick
 * what to notify, filtering two reasons by their exact text. Nombre_Estado_Alarma and
 * Texto_Estado_Alarma format a state for display.
 */
#include "Estado_Alarma.h"

#include <algorithm>

namespace {

// Motivos_Nuevos matches these two texts exactly, so editing them here changes both the reason and
// its filtering.
constexpr char _MOTIVO_PANTALLA_DE_DATOS[] = "la pantalla de configuración está abierta";
constexpr char _MOTIVO_ULTIMA_ALERTA_SIN_AVISAR[] = "ningún móvil recibió la última alerta";

tipo_motivo_estado Motivo(const char *texto, const char *remedio)
{
    return {QString::fromUtf8(texto), QString::fromUtf8(remedio)};
}

tipo_motivo_estado Aviso(const char *texto, const char *remedio)
{
    return {QString::fromUtf8(texto), QString::fromUtf8(remedio), true};
}

} // namespace

tipo_estado_alarma Evaluar_Estado_Alarma(const tipo_entradas_estado_alarma &e)
{
    tipo_estado_alarma estado;
    QList<tipo_motivo_estado> &motivos = estado.motivos;
    if (!e.datos_completos)
        motivos.append(Motivo("faltan datos del registro o del cliente",
                              "Complételos en «Configuración» y salga con «Guardar y salir»."));
    if (e.pantalla_de_datos_visible)
        motivos.append(Motivo(_MOTIVO_PANTALLA_DE_DATOS,
                              "Mientras está abierta no sale ninguna alerta: termine y salga de ella."));
    // Con la pantalla de datos abierta la tecla está suelta a propósito: ese motivo ya basta.
    if (e.tecla == tipo_tecla_estado::No_Capturada && !e.pantalla_de_datos_visible)
        motivos.append(Motivo("otro programa tiene la tecla de alerta",
                              "Cierre ese programa o elija otra tecla en «Configuración»."));
    // Like the captured-key reason, this one is left out while the data screen is open.
    if (e.tecla == tipo_tecla_estado::Wayland_Sin_Atajo && !e.pantalla_de_datos_visible)
        motivos.append(Motivo("ningún atajo del escritorio lanza la alerta",
                              "La tecla no hace nada hasta que GNOME tenga el atajo: póngalo con "
                              "«orvalis-instalar --atajo-gnome»."));
    if (e.moviles_danados > 0)
        motivos.append(Motivo(
            "hay móviles dañados en la lista",
            "No salen en la lista ni recibirán la alerta: vuelva a añadirlos y avise al servicio técnico."));
    // Zero or a negative count both mean that no phone will receive the alert.
    if (e.moviles_que_reciben <= 0)
        motivos.append(
            Motivo("ningún móvil recibirá la alerta", "Añada un móvil con «Enviamos alerta» en SI."));
    if (!e.base_datos_escribe)
        motivos.append(Motivo("la base de datos no guarda",
                              "Avise al servicio técnico: las alertas pueden no quedar anotadas."));
    const auto &direcciones = e.servidores.direcciones;
    // Counts the server addresses in a given state.
    const auto cuantas = [&](tipo_direccion_estado buscado) {
        return std::count(direcciones.begin(), direcciones.end(), buscado);
    };
    const auto responden = cuantas(tipo_direccion_estado::Responde);
    // The server counts as unreachable only when every address fails; std::ssize gives a signed
    // size to compare with std::count's result.
    if (cuantas(tipo_direccion_estado::No_Responde) == std::ssize(direcciones))
        motivos.append(Motivo("el servidor de alertas no responde",
                              "Compruebe la conexión a Internet; las alertas se reenviarán solas."));
    if (e.servidores.fecha_rechazada)
        motivos.append(Motivo("el servidor de alertas rechaza la fecha y hora de este equipo",
                              "Ponga en hora el reloj del equipo (fecha, hora y zona horaria)."));
    // La red que el sistema da por caída no cuenta si el servicio contesta (una red de tienda
    // sin salida por defecto que sí llega al servicio).
    if (e.red == tipo_red_estado::Desconectada && responden == 0)
        motivos.append(Motivo("el equipo no tiene red", "Compruebe el cable o la wifi."));
    // armada is fixed before any warning is appended, so warnings never disarm the alarm.
    estado.armada = motivos.isEmpty();
    // Los avisos: la alerta llega a los móviles igual.
    if (e.hay_impresora && !e.impresora_lista)
        motivos.append(Aviso("la impresora del cajón no está disponible",
                             "Enciéndala y compruebe su cola de impresión; sin ella el cajón no se abre."));
    // With both addresses unchecked there is one warning. With at least one responding, each
    // failing address gets a warning by name. When all fail, the blocking reason already covers
    // them. One unchecked and one failing gives neither.
    if (cuantas(tipo_direccion_estado::Sin_Comprobar) == std::ssize(direcciones))
        motivos.append(Aviso("aún no se ha comprobado el servidor de alertas",
                             "Se comprueba al arrancar y cada pocos minutos; espere un momento."));
    else if (responden > 0)
        for (std::size_t i = 0; i < direcciones.size(); ++i)
            if (direcciones[i] == tipo_direccion_estado::No_Responde)
                motivos.append(
                    {QStringLiteral("el servidor de alertas %1 no responde").arg(e.servidores.nombres[i]),
                     QStringLiteral("Las alertas llegan por el otro servidor; si sigue así, avise al "
                                    "servicio técnico."),
                     true});
    if (e.moviles_pendientes_de_aceptar > 0)
        motivos.append(Aviso("hay móviles que aún no han aceptado las alertas de este equipo",
                             "No las recibirán hasta que su dueño las acepte en la aplicación del móvil."));
    // A non-empty date means a restore happened and is added as a warning.
    if (!e.copia_restaurada.isEmpty())
        motivos.append({QStringLiteral("base de datos restaurada de la copia del ") + e.copia_restaurada,
                        QStringLiteral("Lo guardado después de esa copia puede faltar: revise los móviles y "
                                       "los datos del cliente, y cierre el mensaje."),
                        true});
    if (e.tecla == tipo_tecla_estado::Wayland_Sin_Comprobar)
        motivos.append(
            Aviso("el atajo de la tecla de alerta no se puede comprobar en este escritorio",
                  "Compruebe que un atajo del escritorio ejecuta «orvalis --alerta» y pruébelo con "
                  "«Probar» en «Configuración»."));
    if (e.ultima_alerta_sin_avisar)
        motivos.append(Aviso(_MOTIVO_ULTIMA_ALERTA_SIN_AVISAR,
                             "Abra el histórico para ver qué pasó con cada móvil y pida ayuda por otro medio "
                             "si la necesita."));
    return estado;
}

// A null antes counts every reason as new. Matching compares text, remedy and aviso together, so a
// changed remedy counts as new.
QList<tipo_motivo_estado> Motivos_Nuevos(const tipo_estado_alarma *antes, const tipo_estado_alarma &ahora)
{
    QList<tipo_motivo_estado> nuevos;
    for (const tipo_motivo_estado &motivo : ahora.motivos)
        if (motivo.texto != QString::fromUtf8(_MOTIVO_PANTALLA_DE_DATOS) &&
            motivo.texto != QString::fromUtf8(_MOTIVO_ULTIMA_ALERTA_SIN_AVISAR) &&
            !(antes && antes->motivos.contains(motivo)))
            nuevos.append(motivo);
    return nuevos;
}

QString Nombre_Estado_Alarma(const tipo_estado_alarma &estado)
{
    // Any blocking reason gives "no armada"; an armed state with any reason left, which can only
    // be warnings, is "armada con avisos".
    if (!estado.armada)
        return QStringLiteral("no armada");
    return estado.Con_Avisos() ? QStringLiteral("armada con avisos") : QStringLiteral("armada");
}

QString Texto_Estado_Alarma(const tipo_estado_alarma &estado)
{
    QString texto = QStringLiteral("Alarma ") + Nombre_Estado_Alarma(estado);
    // Each reason goes on its own line, with warnings marked.
    for (const tipo_motivo_estado &motivo : estado.motivos)
        texto += (motivo.aviso ? QStringLiteral("\n- aviso: ") : QStringLiteral("\n- ")) + motivo.texto;
    return texto;
}
