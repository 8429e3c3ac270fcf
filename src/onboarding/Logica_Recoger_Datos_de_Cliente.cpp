/*
 * Logic for the client data and settings screen. It builds the sector and printer lists from the
 * received configuration, turns captured keys into shortcut text, and drives the global alert key
 * through the injected teclas functions. While the screen is shown, the alert key is released and
 * a test key may be registered and removed. Salir then writes each field to the configuration
 * table, updates the in-memory globals only for writes that succeeded, and registers the alert key
 * again once the client data are complete.
 */
#include "Logica_Recoger_Datos_de_Cliente.h"

#include "Entradas_Configuracion.h"
#include "Logica_Entrada.h"
#include "NXA_Alerta_PC.h"

#include "Gestion_de_Cifrado_Roreroro.h"
#include "Gestion_de_Impresoras.h"
#include "Gestion_de_Teclado.h"

Logica_Recoger_Datos_de_Cliente::Logica_Recoger_Datos_de_Cliente(TF_Consultas_BD &x_bd,
                                                                 tipo_acceso_teclas_globales x_teclas,
                                                                 tipo_fuente_impresoras x_impresoras)
    : bd(x_bd), teclas(std::move(x_teclas)), impresoras(std::move(x_impresoras))
{
    // Each missing hook falls back to the system implementation, so tests can replace any one of
    // them on its own.
    if (!teclas.interceptar)
        teclas.interceptar = [](const QString &texto, int numero) {
            return Interceptar_Tecla(texto, numero);
        };
    if (!teclas.desinterceptar)
        teclas.desinterceptar = Desinterceptar_Tecla;
    if (!teclas.sesion_wayland)
        teclas.sesion_wayland = Sesion_Wayland;
    if (!impresoras)
        impresoras = Impresoras_Instaladas;
}

tipo_lista_impresoras Logica_Recoger_Datos_de_Cliente::Impresoras() const
{
    tipo_lista_impresoras lista;
    lista.nombres = QStringList{QString::fromLatin1(_SIN_IMPRESORA_POS)} + impresoras();
    const QString &guardada = vg_configuracion_alerta_pc.nombre_impresora_POS;
    // Example: CUPS lists {"P1"} and the saved name is "P9". The list becomes the no-printer
    // entry, "P1", "P9", and both elegida and no_disponible are 2.
    lista.elegida = static_cast<int>(lista.nombres.indexOf(guardada));
    if (lista.elegida < 0 && !guardada.isEmpty()) {
        lista.elegida = lista.no_disponible = static_cast<int>(lista.nombres.size());
        lista.nombres << guardada;
    }
    // An empty saved name that is not found leaves elegida at -1, which becomes 0, the no-printer
    // entry.
    lista.elegida = std::max(0, lista.elegida);
    return lista;
}

QStringList Logica_Recoger_Datos_de_Cliente::Sectores(const QString &guardado)
{
    QStringList nombres;
    const auto &sectores = vg_configuracion_alerta_pc.vector_sectores_recibidos;
    // Index 0 of the received sectors is skipped; names start at index 1.
    for (qsizetype i = 1; i < sectores.size(); ++i)
        nombres << sectores[i].nombre;
    if (!guardado.isEmpty() && !nombres.contains(guardado))
        nombres << guardado;
    return nombres;
}

QString Logica_Recoger_Datos_de_Cliente::Texto_Tecla(bool shift, bool alt, bool ctrl,
                                                     const QString &nombre_tecla)
{
    QString texto;
    if (shift)
        texto += QLatin1String("+Shift");
    if (alt)
        texto += QLatin1String("+Alt");
    if (ctrl)
        texto += QLatin1String("+Ctrl");
    // Each part gets a leading '+' and the first one is dropped: Shift, Ctrl and "F12" give
    // "+Shift+Ctrl+F12", which is returned as "Shift+Ctrl+F12".
    texto += QLatin1Char('+') + nombre_tecla;
    return texto.mid(1);
}

QString Logica_Recoger_Datos_de_Cliente::Nombre_Tecla_Qt(int tecla_qt, bool teclado_numerico)
{
    return Nombre_Tecla(Tecla_Virtual_de_Qt(tecla_qt, teclado_numerico));
}

void Logica_Recoger_Datos_de_Cliente::Liberar_Tecla_Alerta()
{
    teclas.desinterceptar(_CODIGO_TECLA_ALERTA);
}

bool Logica_Recoger_Datos_de_Cliente::Iniciar_Prueba(const QString &tecla)
{
    // sesion_wayland is only asked when interceptar fails.
    return teclas.interceptar(tecla, _CODIGO_TECLA_ALERTA_PRUEBA_TECLADO) || teclas.sesion_wayland();
}

void Logica_Recoger_Datos_de_Cliente::Terminar_Prueba()
{
    teclas.desinterceptar(_CODIGO_TECLA_ALERTA_PRUEBA_TECLADO);
}

tipo_resultado_salir Logica_Recoger_Datos_de_Cliente::Salir(const tipo_datos_pantalla_cliente &d)
{
    tipo_resultado_salir resultado;
    // Cada escritura se confirma; la memoria toma el valor solo si quedó guardado.
    const auto escribir = [this](const char *concepto, const QString &valor, QString &miembro) {
        if (Escribir_Entrada(bd, concepto, valor, true))
            miembro = valor;
    };
    // Solo si cambia, y entonces cuenta como cambio.
    const auto si_cambia = [&](const char *concepto, const QString &valor, QString &miembro) {
        // Compares with the value stored in the database, not with the member, and marks a change
        // even when the write that follows fails.
        if (valor == Leer_Entrada(bd, concepto))
            return;
        escribir(concepto, valor, miembro);
        resultado.cambiado = true;
    };

    // 1. Contraseña (no cuenta como cambio).
    auto &enviar = vg_datos_enviar_alertas;
    // With no password applied, the hash of an empty text is stored and hay_contraseña_alerta is
    // cleared. An empty or unconfirmed new password writes nothing and keeps the old one.
    if (!d.aplicar_contraseña) {
        if (Escribir_Entrada(bd, _CONCEPTO_CONFIGURACION__CONTRASEÑA, Texto_Hash_Contraseña(QString()),
                             true)) {
            enviar.contraseña_alerta = Texto_Hash_Contraseña(QString());
            enviar.hay_contraseña_alerta = false;
        }
    } else if (!d.contraseña.isEmpty() && d.contraseña == d.confirmar_contraseña) {
        if (Escribir_Entrada(bd, _CONCEPTO_CONFIGURACION__CONTRASEÑA, Texto_Hash_Contraseña(d.contraseña),
                             true)) {
            enviar.contraseña_alerta = Texto_Hash_Contraseña(d.contraseña);
            enviar.hay_contraseña_alerta = true;
        }
    }

    // 2 a 5. Datos del cliente.
    auto &cliente = vg_datos_cliente;
    si_cambia(_CONCEPTO_CONFIGURACION__DOCUMENTO_IDENTIFICACION, d.documento_identificacion,
              cliente.documento_identificacion);
    si_cambia(_CONCEPTO_CONFIGURACION__NOMBRE, d.nombre, cliente.nombre);
    si_cambia(_CONCEPTO_CONFIGURACION__DIRECCION, d.direccion, cliente.direccion);
    si_cambia(_CONCEPTO_CONFIGURACION__CIUDAD, d.ciudad, cliente.ciudad);
    // Departamento is always cleared and never counts as a change.
    escribir(_CONCEPTO_CONFIGURACION__DEPARTAMENTO, QString(), cliente.departamento);
    // When no sector is chosen, an empty sector is stored and it always counts as a change; this
    // also makes Tenemos_Todos_los_Datos false.
    if (!d.sector) {
        escribir(_CONCEPTO_CONFIGURACION__SECTOR, QString(), cliente.sector);
        resultado.cambiado = true;
    } else {
        si_cambia(_CONCEPTO_CONFIGURACION__SECTOR, *d.sector, cliente.sector);
    }
    si_cambia(_CONCEPTO_CONFIGURACION__EMAIL, d.email, cliente.email);

    // 6. Impresora.
    auto &configuracion = vg_configuracion_alerta_pc;
    // When no printer is chosen, the no-printer name is stored and it always counts as a change.
    if (!d.impresora) {
        escribir(_CONCEPTO_CONFIGURACION__NOMBRE_IMPRESORA_POS, QString::fromLatin1(_SIN_IMPRESORA_POS),
                 configuracion.nombre_impresora_POS);
        resultado.cambiado = true;
    } else {
        si_cambia(_CONCEPTO_CONFIGURACION__NOMBRE_IMPRESORA_POS, *d.impresora,
                  configuracion.nombre_impresora_POS);
    }

    // El acuse discreto de la alerta (no es un dato del cliente: no cuenta como cambio).
    if (Escribir_Entrada(bd, _CONCEPTO_CONFIGURACION__MOSTRAR_ACUSE_ALERTA,
                         d.mostrar_acuse ? QStringLiteral("S") : QStringLiteral("N"), true))
        configuracion.mostrar_acuse_alerta = d.mostrar_acuse;

    // 7. Tecla de alerta: vuelve solo si la pantalla se va.
    escribir(_CONCEPTO_CONFIGURACION__TECLA_ALERTA, d.tecla, configuracion.tecla_alerta);

    resultado.todos_los_datos = Tenemos_Todos_los_Datos(cliente);
    // Registers the key held in memory; if the write above failed, the previous in-memory key is
    // registered.
    if (resultado.todos_los_datos)
        teclas.interceptar(configuracion.tecla_alerta, _CODIGO_TECLA_ALERTA);
    return resultado;
}
