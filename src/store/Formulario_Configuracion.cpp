/*
 * Loads the Configuraciones entries and the PC's identity into the process-wide registers, and
 * keeps the generation that goes into every row's check. Cargar_Configuracion reads the generation
 * entry under the base text, then switches vg_añadido_a_cadena_para_hash to the text derived from
 * it; with no generation it calls Inicializar_Primera_Vez, which re-signs the installed rows with
 * a new one inside a single transaction. A counter of failed statements tells a failed read from a
 * missing entry, so a failed read stops the load before anything is written.
 */
#include "Formulario_Configuracion.h"

#include "Consultas_BD.h"
#include "Gestion_de_Cifrado_Roreroro.h"

#include "Gestion_de_Textos.h"
#include "Registro_Diagnostico.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QSqlRecord>

#include <limits>

#include <vector>

tipo_configuracion_alarma_pc vg_configuracion_alerta_pc;
tipo_vg_datos_cliente vg_datos_cliente;
tipo_vg_datos_movil vg_datos_movil;
tipo_vg_datos_enviar_alertas vg_datos_enviar_alertas;

namespace {

// Lo que el servidor dice de un móvil en acepta_alertas: 1 acepta las alertas de este equipo;
// 0 su dueño aún no lo ha dicho; -1 no las acepta; -2 no existe.
constexpr std::int16_t _ACEPTA_ALERTAS = 1;
constexpr std::int16_t _ACEPTACION_PENDIENTE = 0;

std::int32_t Aleatorio_Uniforme()
{
    // bounded takes an exclusive upper bound, so the result lies in 0..2147483646, the range
    // tipo_fuente_aleatoria promises, and the cast never turns negative.
    return static_cast<std::int32_t>(QRandomGenerator::global()->bounded(2147483647U));
}

// Valor numérico de una entrada; `si_no` cuando falta o no es un número del ancho del miembro.
template <class T> T Numero(const QString &valor, T si_no)
{
    bool correcto = false;
    const qlonglong numero = valor.trimmed().toLongLong(&correcto);
    // Range check against T before the cast: "40000" read as std::int16_t gives `si_no` instead of
    // a wrapped value, while " 7 " gives 7 after trimming.
    if (!correcto || numero < std::numeric_limits<T>::min() || numero > std::numeric_limits<T>::max())
        return si_no;
    return static_cast<T>(numero);
}

// Todas las filas de una tabla que pasan su comprobación con el texto mezclado actual.
template <class R> std::vector<R> Filas_Validas(tipo_consulta_bd &consulta, const QString &sql)
{
    std::vector<R> filas;
    if (Ejecutar_Sentencia(consulta, sql))
        while (consulta.consulta.next()) {
            R registro;
            // Rows whose check fails under the current vg_añadido_a_cadena_para_hash are skipped
            // without a report; a statement that does not run also yields an empty list.
            if (Cargar_Valores_en_Registro(Tabla_Registro(registro), registro, consulta.consulta, QString(),
                                           false))
                filas.push_back(registro);
        }
    consulta.consulta.finish();
    return filas;
}

} // namespace

tipo_recuento_moviles Contar_Moviles_a_Llamar(TF_Consultas_BD &bd)
{
    tipo_recuento_moviles recuento;
    tipo_consulta_bd consulta(bd.Conexion());
    if (Ejecutar_Sentencia(consulta, QStringLiteral("SELECT * FROM AL_Moviles_a_Llamar")))
        while (consulta.consulta.next()) {
            tipo_al_moviles_a_llamar movil;
            // filas counts every row fetched, checked or not, so Sin_Verificar can tell an empty
            // list from one where no row passes.
            ++recuento.filas;
            if (Cargar_Valores_en_Registro(_TABLA_AL_MOVILES_A_LLAMAR, movil, consulta.consulta, QString(),
                                           false)) {
                ++recuento.verificadas;
                // Booleans add as 0 or 1. Example: three rows, one failing its check, one
                // activated with acepta_alertas 1 and one activated with 0 give filas 3,
                // verificadas 2, reciben 1, pendientes 1; a row with activado 0 or acepta_alertas
                // -1 counts only as verified.
                recuento.reciben += movil.activado == 1 && movil.acepta_alertas == _ACEPTA_ALERTAS;
                recuento.pendientes += movil.activado == 1 && movil.acepta_alertas == _ACEPTACION_PENDIENTE;
            }
        }
    consulta.consulta.finish();
    return recuento;
}

TF_Configuracion::TF_Configuracion(tipo_fuente_identidad fuente_identidad,
                                   tipo_fuente_aleatoria fuente_aleatoria)
    : identidad(std::move(fuente_identidad)), aleatorio(std::move(fuente_aleatoria))
{
    if (!identidad)
        identidad = [] { return Leer_Identidad_Plataforma(); };
    if (!aleatorio)
        aleatorio = Aleatorio_Uniforme;
}

bool TF_Configuracion::Cargar_Configuracion(TF_Consultas_BD &bd, QString &error)
{
    const tipo_conexion_bd &conexion = bd.Conexion();
    // Snapshot of the connection's failed-statement counter; lectura_fallida reports any statement
    // that failed since then, which separates a read error from an entry that simply comes back
    // empty.
    std::uint64_t fallos_antes = conexion.Sentencias_Fallidas();
    const auto lectura_fallida = [&] {
        if (conexion.Sentencias_Fallidas() == fallos_antes)
            return false;
        error = Texto_Error_Lectura(conexion);
        qCCritical(log_base_datos, "%s", qPrintable(error));
        return true;
    };

    // 1. Identidad del PC.
    const tipo_identidad_plataforma plataforma = identidad();
    vg_datos_movil.numero_de_movil = tipo_numero_de_movil{};
    vg_datos_movil.modelo_de_movil = Limpiar_Texto(plataforma.nombre_procesador);
    vg_datos_movil.sistema_operativo = Limpiar_Texto(plataforma.sistema_operativo);
    vg_datos_movil.MAC_red = Limpiar_Texto(plataforma.direccion_mac);
    vg_datos_movil.fecha_instalacion_windows =
        plataforma.fecha_instalacion.isValid()
            ? plataforma.fecha_instalacion.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"))
            : QString::fromLatin1(_FECHA_INSTALACION_DESCONOCIDA);

    // 2. Generación de la suma de las filas.
    vg_añadido_a_cadena_para_hash = Añadido_Base();
    // Read while the base text is in effect, because Inicializar_Primera_Vez signs this entry with
    // the base text; every other row is checked with the text derived from it.
    const QString generacion =
        bd.Consulta_T_Configuraciones(QString::fromLatin1(_CONCEPTO_CONFIGURACION__GENERACION)).valor;
    // Returning here, before Inicializar_Primera_Vez, keeps a failed read from being taken as a
    // first start that would re-sign the rows.
    if (lectura_fallida())
        return false;
    if (!generacion.isEmpty()) {
        vg_añadido_a_cadena_para_hash = Añadido_de_Generacion(generacion);
    } else {
        // Si no se puede completar, se deshace entera y se sigue con el texto base.
        Inicializar_Primera_Vez(bd);
        // Failures inside Inicializar_Primera_Vez are rolled back there and must not stop the
        // load, so the snapshot moves past them.
        fallos_antes = conexion.Sentencias_Fallidas();
    }

    // 3. Entradas.
    const auto valor = [&bd](const char *concepto) {
        return bd.Consulta_T_Configuraciones(QString::fromLatin1(concepto)).valor;
    };
    vg_datos_movil.numero_de_movil.numero_completo = valor(_CONCEPTO_CONFIGURACION__NUMERO_DE_MOVIL_COMPLETO);
    vg_datos_movil.numero_de_movil.numero_nacional = valor(_CONCEPTO_CONFIGURACION__NUMERO_DE_MOVIL_NACIONAL);
    vg_datos_movil.codigo_internacional =
        Numero<std::int16_t>(valor(_CONCEPTO_CONFIGURACION__PAIS_CODIGO_INTERNACIONAL), -1);
    vg_datos_movil.cifras_de_moviles =
        Numero<std::int16_t>(valor(_CONCEPTO_CONFIGURACION__PAIS_CIFRAS_DE_MOVILES), -1);
    vg_datos_movil.inicio1_moviles =
        Numero<std::int16_t>(valor(_CONCEPTO_CONFIGURACION__PAIS_INICIO1_MOVILES), -1);
    vg_datos_movil.inicio2_moviles =
        Numero<std::int16_t>(valor(_CONCEPTO_CONFIGURACION__PAIS_INICIO2_MOVILES), -1);
    vg_datos_cliente.id_cliente = Numero<std::int32_t>(valor(_CONCEPTO_CONFIGURACION__ID_CLIENTE), 0);
    vg_datos_cliente.documento_identificacion = valor(_CONCEPTO_CONFIGURACION__DOCUMENTO_IDENTIFICACION);
    vg_datos_cliente.nombre = valor(_CONCEPTO_CONFIGURACION__NOMBRE);
    vg_datos_cliente.direccion = valor(_CONCEPTO_CONFIGURACION__DIRECCION);
    vg_datos_cliente.ciudad = valor(_CONCEPTO_CONFIGURACION__CIUDAD);
    vg_datos_cliente.departamento = valor(_CONCEPTO_CONFIGURACION__DEPARTAMENTO);
    vg_datos_cliente.pais = valor(_CONCEPTO_CONFIGURACION__PAIS);
    vg_datos_cliente.sector = valor(_CONCEPTO_CONFIGURACION__SECTOR);
    vg_datos_cliente.email = valor(_CONCEPTO_CONFIGURACION__EMAIL);
    vg_datos_cliente.ciudad_con_servicio_profesional =
        valor(_CONCEPTO_CONFIGURACION__CIUDAD_CON_SERVICIO_PROFESIONAL);

    // 4 a 7.
    vg_datos_enviar_alertas.longitud_numero_movil_en_pais =
        vg_datos_cliente.pais.toUpper() == QLatin1String("RORERORO") ? 10 : 9;
    vg_datos_enviar_alertas.proximo_id_alerta = bd.Consulta_Nuevo_Id_Alertas_Enviadas();
    const tipo_al_versiones ultima = bd.Consulta_T_AL_Versiones_Ultima();
    vg_configuracion_alerta_pc.id_update_programa = ultima.id_version == -1 ? 0 : ultima.ejecutable;
    vg_configuracion_alerta_pc.tecla_alerta = valor(_CONCEPTO_CONFIGURACION__TECLA_ALERTA);
    vg_configuracion_alerta_pc.reiniciar_alerta = false;
    vg_configuracion_alerta_pc.formato_fecha_hora = QStringLiteral("ddddd tt");
    vg_configuracion_alerta_pc.formato_fecha_hora_corta = QStringLiteral("ddddd t");
    vg_configuracion_alerta_pc.nombre_impresora_POS = valor(_CONCEPTO_CONFIGURACION__NOMBRE_IMPRESORA_POS);
    // Only the exact text "N" turns the acknowledgement off: "n", "No" or a missing entry leave it
    // on.
    vg_configuracion_alerta_pc.mostrar_acuse_alerta =
        valor(_CONCEPTO_CONFIGURACION__MOSTRAR_ACUSE_ALERTA) != QLatin1String("N");

    // 8. Contraseña. Una entrada ausente o dañada cuenta como "sin contraseña": si no, la
    // pantalla de entrada pediría una contraseña que ninguna entrada cumple.
    const tipo_configuraciones contraseña =
        bd.Consulta_T_Configuraciones(QString::fromUtf8(_CONCEPTO_CONFIGURACION__CONTRASEÑA));
    // The hash of empty text marks "no password": hay_contraseña_alerta is true only when the
    // stored value differs from it, so an entry holding exactly that hash also counts as no
    // password.
    const QString sin_contraseña = Texto_Hash_Contraseña(QString());
    if (contraseña.id_configuracion == -1) {
        qCWarning(log_base_datos,
                  "La entrada de la contraseña falta o está dañada: se arranca sin contraseña");
        vg_datos_enviar_alertas.contraseña_alerta = sin_contraseña;
    } else {
        vg_datos_enviar_alertas.contraseña_alerta = contraseña.valor;
    }
    vg_datos_enviar_alertas.hay_contraseña_alerta =
        vg_datos_enviar_alertas.contraseña_alerta != sin_contraseña;

    // Celulares que ya no se pueden comprobar (la suma se firmó con otra generación): ninguna
    // alerta llegaría a nadie, y hay que decirlo.
    const tipo_recuento_moviles moviles = Contar_Moviles_a_Llamar(bd);
    vg_datos_enviar_alertas.destinatarios_sin_verificar = moviles.Sin_Verificar();
    if (moviles.Sin_Verificar())
        qCCritical(log_base_datos,
                   "Ninguna de las %d filas de celulares pasa su comprobación: las alertas no llegarán a "
                   "ningún celular",
                   moviles.filas);

    // 9. Contador de arranques.
    tipo_configuraciones conexiones =
        bd.Consulta_T_Configuraciones(QString::fromLatin1(_CONCEPTO_CONFIGURACION__NUMERO_DE_CONEXIONES));
    // Covers every read since the last snapshot, including the entries and the count of mobiles,
    // so any of them failing returns false before the counter is written.
    if (lectura_fallida())
        return false;
    // A missing counter entry is created with id 0 and its concept name, as
    // Inicializar_Primera_Vez does for the generation entry.
    if (conexiones.id_configuracion == -1) {
        conexiones.id_configuracion = 0;
        conexiones.concepto = QString::fromLatin1(_CONCEPTO_CONFIGURACION__NUMERO_DE_CONEXIONES);
    }
    // An unreadable value restarts the count: "41" becomes "42", "abc" becomes "1".
    conexiones.valor = QString::number(Numero<std::int32_t>(conexiones.valor, 0) + 1);
    bd.Insertar_T_Configuraciones(conexiones, true);
    return true;
}

// Primera vez (sin generación): se saca una generación nueva y se vuelven a firmar con ella
// las imágenes y versiones firmadas con el texto base y todas las configuraciones. Todo va
// en una sola transacción: si algo falla no cambia nada y el siguiente arranque lo repite.
void TF_Configuracion::Inicializar_Primera_Vez(TF_Consultas_BD &bd)
{
    tipo_conexion_bd &conexion = bd.Conexion();
    tipo_consulta_bd Q_Consulta(conexion);
    // The new generation is the decimal text of one value from aleatorio; both texts are derived
    // once and switched between below.
    const QString N = QString::number(aleatorio());
    const QByteArray base = Añadido_Base();
    const QByteArray nueva = Añadido_de_Generacion(N);
    qCInfo(log_base_datos, "Primer arranque de la instalación: se firma una generación nueva");

    // Lo pendiente de antes no entra en esta transacción.
    bool correcto = conexion.Commit();

    // Rows are read under the base text, so only images and versions that still pass their check
    // with it are re-signed; any that fail keep their old check.
    vg_añadido_a_cadena_para_hash = base;
    auto imagenes =
        Filas_Validas<tipo_imagenes_alertas>(Q_Consulta, QStringLiteral("SELECT * FROM Imagenes_Alertas"));
    auto versiones =
        Filas_Validas<tipo_al_versiones>(Q_Consulta, QStringLiteral("SELECT * FROM Al_Versiones"));
    std::vector<tipo_configuraciones> configuraciones;
    // Configuration rows are read raw, without a check, so every one is re-signed; if this
    // statement fails the whole transaction is abandoned.
    if (Ejecutar_Sentencia(Q_Consulta, QStringLiteral("SELECT * FROM Configuraciones")))
        while (Q_Consulta.consulta.next()) {
            tipo_configuraciones fila;
            fila.id_configuracion = Q_Consulta.consulta.value(QStringLiteral("id_configuracion")).toInt();
            fila.concepto = Q_Consulta.consulta.value(QStringLiteral("denominacion")).toString();
            fila.valor = Q_Consulta.consulta.value(QStringLiteral("valor")).toString();
            configuraciones.push_back(fila);
        }
    else
        correcto = false;
    Q_Consulta.consulta.finish();

    vg_añadido_a_cadena_para_hash = nueva;
    for (auto &imagen : imagenes)
        correcto = correcto && bd.Insertar_T_Imagenes_Alertas(imagen, false);
    for (auto &version : versiones) {
        // Every re-signed version row gets ejecutable 3 and the current time in seconds since the
        // epoch; the && chain stops all writes after the first failure.
        version.ejecutable = 3;
        version.fecha_hora_UTC = QDateTime::currentSecsSinceEpoch();
        correcto = correcto && bd.Insertar_T_AL_Versiones(version, false);
    }
    for (auto &configuracion : configuraciones)
        correcto = correcto && bd.Insertar_T_Configuraciones(configuracion, false);

    // La entrada de la generación se comprueba con el texto base.
    vg_añadido_a_cadena_para_hash = base;
    // Cargar_Configuracion reads this entry under the base text before it knows the generation,
    // which is why it is written with that text.
    tipo_configuraciones entrada;
    entrada.id_configuracion = 0;
    entrada.concepto = QString::fromLatin1(_CONCEPTO_CONFIGURACION__GENERACION);
    entrada.valor = N;
    correcto = correcto && bd.Insertar_T_Configuraciones(entrada, false) && conexion.Commit();

    if (correcto) {
        vg_añadido_a_cadena_para_hash = nueva;
        return;
    }
    // After the rollback vg_añadido_a_cadena_para_hash is still the base text, matching the
    // unchanged rows, and with no generation entry the next start tries again.
    conexion.Rollback();
    qCWarning(log_base_datos, "No se pudo firmar la generación nueva; las filas siguen como estaban");
}
