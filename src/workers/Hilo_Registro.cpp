/*
 * Registers this machine with the phone registration service and writes the result into FDatos.
 * Execute connects, sends the country, the city, the device data and the known number pair, then
 * reads one reply. Tomar_Registrado handles the registered case. A failure before a recognised
 * reply leaves registrado untouched.
 */
#include "Hilo_Registro.h"

#include "NXA_Alerta_Android_Servidor_Alerta.h"

tipo_hilo_registro::tipo_hilo_registro(tipo_datos_hilo_registro &x_datos_registro, QObject *padre)
    : tipo_hilo_servidor(nullptr, nullptr, tipo_hora_registro::UTC, padre), FDatos(x_datos_registro),
      direcciones(vg_direccion_IP_externa__servidor_registro)
{
    FDatos.ha_conectado = false;
}

tipo_hilo_registro::~tipo_hilo_registro()
{
    Parar();
}

void tipo_hilo_registro::Execute()
{
    // Connection success is published first, so ha_conectado is true even if sending or reading
    // fails later.
    FDatos.ha_conectado = Conectar(direcciones, _PUERTO_EXTERNO__SERVIDOR_REGISTRO_DE_MOVILES);
    if (!FDatos.ha_conectado || Terminated())
        return;

    tipo_mensaje_registro_movil registro;
    registro.pais = FDatos.pais;
    registro.ciudad_con_servicio = FDatos.ciudad;
    registro.equipo = {datos_movil.modelo_de_movil, datos_movil.sistema_operativo, datos_movil.MAC_red,
                       datos_movil.fecha_instalacion_windows};
    tipo_memory_stream mensaje;
    Construir_Registro_Movil(
        mensaje, {FDatos.numero_movil.numero_nacional, FDatos.numero_movil.numero_completo, 0}, registro);
    if (!Enviar_Peticion(mensaje, QString()) || !Recibir_Respuesta(mensaje, QString()))
        return;

    // Las respuestas del registro no se comparan con la identidad guardada: aún no la hay.
    const tipo_cabecera_respuesta cabecera = Leer_Cabecera_Respuesta(mensaje);
    const qint16 codigo = cabecera.codigo_mensaje_servidor;
    const bool esperado =
        codigo == _MENSAJE_DE_SERVIDOR_REGISTRO_MOVILES_A_CLIENTE_MOVIL__MOVIL_REGISTRADO ||
        codigo == _MENSAJE_DE_SERVIDOR_REGISTRO_MOVILES_A_CLIENTE_MOVIL__MOVIL_NO_REGISTRADO;
    // An unknown code, or a version other than the one required for that code, ends the run
    // without touching the numbers or registrado.
    if (!esperado || cabecera.version_conexion != Version_Requerida(codigo))
        return;
    // For both codes, the phone numbers are replaced by those in the reply header.
    FDatos.numero_movil.numero_nacional = cabecera.identidad.numero_nacional;
    FDatos.numero_movil.numero_completo = cabecera.identidad.numero_completo;
    if (codigo == _MENSAJE_DE_SERVIDOR_REGISTRO_MOVILES_A_CLIENTE_MOVIL__MOVIL_REGISTRADO) {
        FDatos.id_cliente = cabecera.identidad.id_cliente;
        Tomar_Registrado(Leer_Movil_Registrado(mensaje, cabecera.version_conexion));
    } else {
        // When the phone is not registered, registrado receives the reason read from the body
        // instead of the registered marker.
        FDatos.registrado = Leer_Motivo_No_Registrado(mensaje);
    }
}

void tipo_hilo_registro::Tomar_Registrado(const tipo_movil_registrado &registrado)
{
    // A first registration only marks the phone registered; the client data and
    // id_alerta_maximo_enviado are left as they were.
    if (registrado.tipo_de_registro == _TIPO_REGISTRO__PRIMER_REGISTRO) {
        FDatos.registrado = _REGISTRO_MOVIL__REGISTRADO;
        return;
    }
    // Un PC no tiene permisos de móviles: un re-registro con permisos no se toma.
    if (!Es_Reregistro(registrado.tipo_de_registro) || registrado.numero_permisos != 0)
        return;
    const tipo_datos_cliente_mensaje &datos = registrado.datos_cliente;
    FDatos.datos_cliente.documento_identificacion = datos.documento_identificacion;
    FDatos.datos_cliente.nombre = datos.nombre;
    FDatos.datos_cliente.direccion = datos.direccion;
    FDatos.datos_cliente.ciudad = datos.ciudad;
    FDatos.datos_cliente.departamento = datos.departamento;
    FDatos.datos_cliente.pais = datos.pais;
    FDatos.datos_cliente.email = datos.email;
    FDatos.datos_cliente.sector = datos.sector;
    FDatos.id_alerta_maximo_enviado = registrado.id_alerta_maximo_enviado;
    FDatos.registrado = _REGISTRO_MOVIL__REGISTRADO;
}
