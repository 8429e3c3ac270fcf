/*
 * Registration of this PC with the service. Derivar_Numero builds the client number, and Paises
 * and Ciudades fill the selection lists. Registrar starts a worker thread, built by the factory,
 * on datos_hilo_registro; Terminar_Registro reads the outcome from that same structure and saves
 * it on success. Guardar_Registro writes everything in one transaction and copies it to the
 * process globals only after the commit, so a failure leaves neither the database nor memory half
 * changed.
 */
#include "Logica_Registro.h"

#include "Entradas_Configuracion.h"

#include "Ajustes_Instalacion.h"
#include "Registro_Diagnostico.h"

#include <QRandomGenerator>

#include <vector>

namespace {

std::unique_ptr<QThread> Hilo_Registro(tipo_datos_hilo_registro &datos)
{
    // The thread receives datos_hilo_registro by reference, so its results are read from that
    // structure rather than returned.
    return std::make_unique<tipo_hilo_registro>(datos);
}

std::int32_t Aleatorio_Sistema(std::int32_t desde, std::int32_t hasta)
{
    // A new generator is seeded from the system source on each call.
    QRandomGenerator generador(QRandomGenerator::system()->generate());
    // bounded excludes its upper limit, so hasta + 1 makes hasta reachable: 1000000 to 9999999
    // gives seven digits.
    return static_cast<std::int32_t>(generador.bounded(desde, hasta + 1));
}

QString Texto_Resultado(std::int32_t registrado)
{
    switch (registrado) {
    case _REGISTRO_MOVIL__NUMERO_MOVIL_INCORRECTO:
        return QStringLiteral("Número incorrecto");
    case _REGISTRO_MOVIL__NUMERO_MOVIL_YA_REGISTRADO_Y_OPERATIVO:
        return QStringLiteral(
                   "Número de celular ya registrado. Contacte con nosotros para más información.") +
               QStringLiteral("\nmail: ") + vg_ajustes_instalacion.correo_contacto +
               QStringLiteral("\nWhatsApp:  ") + vg_ajustes_instalacion.telefonos_contacto;
    case _REGISTRO_MOVIL__SIN_REGISTRAR:
        return QStringLiteral("Número de celular sin registrar");
    // Any other code, including values not listed here, falls to the generic text.
    default:
        return QStringLiteral("Error ot");
    }
}

} // namespace

Logica_Registro::Logica_Registro(TF_Consultas_BD &x_bd, tipo_fabrica_hilo x_fabrica,
                                 tipo_aleatorio x_aleatorio)
    : bd(x_bd), fabrica(std::move(x_fabrica)), aleatorio(std::move(x_aleatorio))
{
    if (!fabrica)
        fabrica = Hilo_Registro;
    if (!aleatorio)
        aleatorio = Aleatorio_Sistema;
}

Logica_Registro::~Logica_Registro() = default;

QString Logica_Registro::Derivar_Numero()
{
    numero.clear();
    for (const QChar c : vg_datos_movil.MAC_red.toUpper()) {
        // Hex digits are kept as digits, with A to F mapped to 0 to 5, and separators are dropped:
        // "0A:1B" gives "0011".
        if (c >= u'0' && c <= u'9')
            numero += c;
        else if (c >= u'A' && c <= u'F')
            numero += QChar(u'0' + (c.unicode() - u'A'));
    }
    // Without a usable MAC, the digits of the install date are used; if that date is unknown, two
    // random seven-digit numbers give fourteen digits.
    if (numero.isEmpty()) {
        if (vg_datos_movil.fecha_instalacion_windows != QLatin1String(_FECHA_INSTALACION_DESCONOCIDA)) {
            for (const QChar c : vg_datos_movil.fecha_instalacion_windows)
                if (c >= u'0' && c <= u'9')
                    numero += c;
        } else {
            const std::int32_t primero = aleatorio(1000000, 9999999);
            const std::int32_t segundo = aleatorio(1000000, 9999999);
            numero = QString::number(primero) + QString::number(segundo);
        }
    }
    return numero;
}

QString Logica_Registro::Texto_Fin_Numero() const
{
    // right(6) takes the last six digits, or the whole number when it is shorter.
    return QString::fromUtf8(_TEXTO_CLIENTE_NUMERO) + numero.right(6);
}

QStringList Logica_Registro::Paises() const
{
    QStringList nombres;
    const auto &paises = vg_configuracion_alerta_pc.vector_paises_con_servicio;
    // Index 0 is skipped, so list position i matches paises[i + 1]; Ciudades, Registrar and
    // Guardar_Registro rely on that offset.
    for (qsizetype i = 1; i < paises.size(); ++i)
        nombres << paises[i].nombre;
    return nombres;
}

QStringList Logica_Registro::Ciudades(int pais) const
{
    QStringList nombres{QString::fromLatin1(_OTRA_CIUDAD)};
    const auto &paises = vg_configuracion_alerta_pc.vector_paises_con_servicio;
    // An out-of-range country, such as -1 when nothing is selected, yields only the other-city
    // entry.
    if (pais < 0 || pais + 1 >= paises.size())
        return nombres;
    const QString &nombre_pais = paises[pais + 1].nombre;
    const auto &ciudades = vg_configuracion_alerta_pc.vector_ciudades_con_servicio;
    // Cities are matched to the country by name; index 0 is skipped here too.
    for (qsizetype i = 1; i < ciudades.size(); ++i)
        if (ciudades[i].pais == nombre_pais)
            nombres << ciudades[i].nombre;
    return nombres;
}

void Logica_Registro::Registrar(int pais, const QString &ciudad)
{
    const auto &paises = vg_configuracion_alerta_pc.vector_paises_con_servicio;
    // Kept for Guardar_Registro, which looks up the country's phone settings from it after the
    // thread ends.
    pais_elegido = pais;
    // Uses the number from the last Derivar_Numero call as both the national and the complete
    // number.
    datos_hilo_registro.numero_movil.numero_nacional = numero;
    datos_hilo_registro.numero_movil.numero_completo = numero;
    datos_hilo_registro.pais = pais >= 0 && pais + 1 < paises.size() ? paises[pais + 1].nombre : QString();
    datos_hilo_registro.ciudad = ciudad.isEmpty() ? QString::fromLatin1(_OTRA_CIUDAD) : ciudad;
    hilo = fabrica(datos_hilo_registro);
    hilo->start();
}

tipo_resultado_registro Logica_Registro::Terminar_Registro()
{
    // The thread object is released before the results in datos_hilo_registro are read.
    hilo.reset();
    tipo_resultado_registro resultado;
    // Any outcome other than registered returns only the text, with exito false and nothing saved.
    if (datos_hilo_registro.registrado != _REGISTRO_MOVIL__REGISTRADO) {
        resultado.texto_info = Texto_Resultado(datos_hilo_registro.registrado);
        return resultado;
    }
    resultado.exito = Guardar_Registro(resultado.alertas_renumeradas);
    if (!resultado.exito)
        resultado.texto_info =
            QStringLiteral("No se han podido guardar los datos del registro. Pulse \"registrar\" para volver "
                           "a intentarlo.");
    return resultado;
}

bool Logica_Registro::Guardar_Registro(bool &alertas_renumeradas)
{
    alertas_renumeradas = false;
    const tipo_datos_hilo_registro &r = datos_hilo_registro;
    const auto &paises = vg_configuracion_alerta_pc.vector_paises_con_servicio;
    const tipo_paises_con_servicio pais = pais_elegido >= 0 && pais_elegido + 1 < paises.size()
                                              ? paises[pais_elegido + 1]
                                              : tipo_paises_con_servicio{};
    // The client's country from the server wins; an empty one falls back to the name of the chosen
    // country.
    const QString pais_cliente = r.datos_cliente.pais.isEmpty() ? pais.nombre : r.datos_cliente.pais;

    // If this first commit fails, correcto starts false and no entry is written.
    tipo_conexion_bd &conexion = bd.Conexion();
    // Lo pendiente de antes no entra en esta transacción.
    bool correcto = conexion.Commit();
    const auto escribir = [&](const char *concepto, const QString &valor) {
        // Once correcto is false, && skips every later write and leaves the rollback to undo the
        // earlier ones.
        correcto = correcto && Escribir_Entrada(bd, concepto, valor, false);
    };

    escribir(_CONCEPTO_CONFIGURACION__CIUDAD_CON_SERVICIO_PROFESIONAL, r.ciudad);
    // El teléfono del servicio profesional de la ciudad pasa a la lista de móviles a avisar
    // (si ya estaba, se actualiza su fila en vez de repetirlo).
    const auto &ciudades = vg_configuracion_alerta_pc.vector_ciudades_con_servicio;
    // Only the city matching both country and name is added, and the loop stops at the first
    // failure.
    for (qsizetype i = 1; i < ciudades.size() && correcto; ++i) {
        if (ciudades[i].pais != r.pais || ciudades[i].nombre != r.ciudad)
            continue;
        tipo_al_moviles_a_llamar movil;
        const tipo_lectura lectura = bd.Consulta_T_AL_Moviles_a_Llamar(ciudades[i].numero, movil);
        if (lectura == tipo_lectura::fallida) {
            correcto = false;
            break;
        }
        // With no existing row, id 0 makes a new entry; a found row keeps its id and is updated.
        if (lectura == tipo_lectura::sin_fila)
            movil.id_movil_a_llamar = 0;
        movil.propietario = ciudades[i].texto;
        movil.movil = ciudades[i].numero;
        // The service number is stored as active but not accepting alerts.
        movil.acepta_alertas = 0;
        movil.activado = 1;
        correcto = bd.Insertar_T_AL_Moviles_a_Llamar(movil, false);
    }
    escribir(_CONCEPTO_CONFIGURACION__PAIS_CODIGO_INTERNACIONAL, QString::number(pais.codigo_internacional));
    escribir(_CONCEPTO_CONFIGURACION__PAIS_CIFRAS_DE_MOVILES, QString::number(pais.cifras_de_moviles));
    escribir(_CONCEPTO_CONFIGURACION__PAIS_INICIO1_MOVILES, QString::number(pais.inicio1_moviles));
    escribir(_CONCEPTO_CONFIGURACION__PAIS_INICIO2_MOVILES, QString::number(pais.inicio2_moviles));
    escribir(_CONCEPTO_CONFIGURACION__NUMERO_DE_MOVIL_COMPLETO, r.numero_movil.numero_completo);
    escribir(_CONCEPTO_CONFIGURACION__NUMERO_DE_MOVIL_NACIONAL, r.numero_movil.numero_nacional);
    escribir(_CONCEPTO_CONFIGURACION__ID_CLIENTE, QString::number(r.id_cliente));
    escribir(_CONCEPTO_CONFIGURACION__DOCUMENTO_IDENTIFICACION, r.datos_cliente.documento_identificacion);
    escribir(_CONCEPTO_CONFIGURACION__NOMBRE, r.datos_cliente.nombre);
    escribir(_CONCEPTO_CONFIGURACION__DIRECCION, r.datos_cliente.direccion);
    escribir(_CONCEPTO_CONFIGURACION__CIUDAD, r.datos_cliente.ciudad);
    escribir(_CONCEPTO_CONFIGURACION__DEPARTAMENTO, r.datos_cliente.departamento);
    escribir(_CONCEPTO_CONFIGURACION__PAIS, pais_cliente);
    escribir(_CONCEPTO_CONFIGURACION__EMAIL, r.datos_cliente.email);
    escribir(_CONCEPTO_CONFIGURACION__SECTOR, r.datos_cliente.sector);
    // Re-registro: el histórico se vacía y la numeración de alertas sigue la del servidor; las
    // alertas que nunca le llegaron pasan a esa numeración.
    const bool reregistro = r.id_alerta_maximo_enviado > 0;
    // Pairs of old and new alert ids, filled by Vaciar_Alertas_para_Nueva_Numeracion and logged
    // only after the commit.
    QList<QPair<std::int32_t, std::int32_t>> movidas;
    if (reregistro)
        correcto = correcto && bd.Vaciar_Alertas_para_Nueva_Numeracion(r.id_alerta_maximo_enviado, movidas);
    // The final Commit is only attempted when every step succeeded.
    if (!correcto || !conexion.Commit()) {
        conexion.Rollback();
        qCWarning(log_base_datos, "No se pudo guardar el registro del PC; no queda nada de él");
        return false;
    }
    for (const auto &[vieja, nueva] : movidas)
        qCWarning(log_base_datos,
                  "Re-registro: la alerta %d, que no llegó al servidor, pasa a ser la %d y se le volverá a "
                  "enviar",
                  vieja, nueva);
    // Set only after a successful commit, so a failed save never reports renumbered alerts.
    alertas_renumeradas = reregistro;

    // Confirmado: la memoria del proceso toma lo guardado.
    vg_datos_cliente.ciudad_con_servicio_profesional = r.ciudad;
    vg_datos_movil.codigo_internacional = pais.codigo_internacional;
    vg_datos_movil.cifras_de_moviles = pais.cifras_de_moviles;
    vg_datos_movil.inicio1_moviles = pais.inicio1_moviles;
    vg_datos_movil.inicio2_moviles = pais.inicio2_moviles;
    vg_datos_movil.numero_de_movil = r.numero_movil;
    vg_datos_cliente.id_cliente = r.id_cliente;
    vg_datos_cliente.documento_identificacion = r.datos_cliente.documento_identificacion;
    vg_datos_cliente.nombre = r.datos_cliente.nombre;
    vg_datos_cliente.direccion = r.datos_cliente.direccion;
    vg_datos_cliente.ciudad = r.datos_cliente.ciudad;
    vg_datos_cliente.departamento = r.datos_cliente.departamento;
    vg_datos_cliente.pais = pais_cliente;
    vg_datos_cliente.email = r.datos_cliente.email;
    vg_datos_cliente.sector = r.datos_cliente.sector;
    // Alert numbering continues after the server's highest id: a maximum of 120 makes the next id
    // 121.
    if (reregistro)
        vg_datos_enviar_alertas.proximo_id_alerta = r.id_alerta_maximo_enviado + 1;
    return true;
}
