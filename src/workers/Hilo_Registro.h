#pragma once
// Trabajador del registro del número del PC en el servidor de registro: envía 4399 y toma
// 3499 o -3499. No escribe líneas de registro ni tiene lámpara.

#include "Formulario_Configuracion.h"
#include "Hilo_Servidor.h"
#include "NXA_Alerta_Android_Servidor_Alerta.h"

#include <cstdint>

// Registro de intercambio de la pantalla de registro con su trabajador.
struct tipo_datos_hilo_registro {
    tipo_numero_de_movil numero_movil; // el que se registra; lo sustituye el de la respuesta
    QString pais;
    QString ciudad;
    QString IMEI;              // no se usa: un PC envía un IMEI vacío
    QString modelo_de_movil;   // no se usa: se envía el del PC
    QString sistema_operativo; // no se usa: se envía el del PC
    std::int32_t id_cliente = 0;
    std::int32_t registrado = 0; // _REGISTRO_MOVIL__*; queda como estaba si no se toma respuesta
    tipo_vg_datos_cliente datos_cliente;
    std::int32_t id_alerta_maximo_enviado = 0;
    bool ha_conectado = false;
};

class tipo_hilo_registro final : public tipo_hilo_servidor {
    Q_OBJECT
public:
    // Se crea parado; pone ha_conectado a false. El registro debe vivir mientras el trabajador.
    explicit tipo_hilo_registro(tipo_datos_hilo_registro &x_datos_registro, QObject *padre = nullptr);
    // Para el hilo y lo espera antes de que desaparezcan sus miembros.
    ~tipo_hilo_registro() override;

protected:
    void Execute() override;

private:
    void Tomar_Registrado(const tipo_movil_registrado &registrado);

    tipo_datos_hilo_registro &FDatos;
    const tipo_direcciones_servidor direcciones;
};
