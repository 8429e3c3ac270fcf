#pragma once
// Un trabajador de actualizaciones que la prueba termina cuando quiere, dejando en el registro
// de intercambio el resultado que ella elige; y la fábrica que los crea y los anota.

#include "Logica_Main_Actualizaciones_Alerta.h"

#include "Formulario_Configuracion.h"

#include <memory>
#include <vector>

struct tipo_resultado_falso {
    bool entregada_a_servidor = false;
    bool rechazado = false;
    std::array<std::int32_t, _NUMERO_DE_TIPOS_DE_ANUNCIO> id_anuncio_recibido{-1, -1, -1};
    bool instala_version = false; // pone reiniciar_alerta, como tras instalar una versión
};

// Lo que la prueba ve de cada trabajador creado.
struct tipo_estado_falso {
    tipo_datos_actualizaciones_alerta *datos = nullptr;
    tipo_datos_actualizaciones_alerta al_crearse; // copia de lo que puso el dueño
    bool arrancado = false;
    bool terminado = false;
    bool destruido = false;
};

class tipo_trabajador_falso final : public tipo_trabajador_actualizaciones {
public:
    tipo_trabajador_falso(tipo_datos_actualizaciones_alerta &datos, std::shared_ptr<tipo_estado_falso> estado)
        : datos(datos), estado(std::move(estado))
    {
        // Como el de verdad: al crearse pone los resultados a cero.
        datos.id_anuncio_recibido.fill(-1);
        datos.entregada_a_servidor = datos.rechazado = false;
    }
    ~tipo_trabajador_falso() override { estado->destruido = true; }
    void Arrancar() override { estado->arrancado = true; }
    bool Terminado() const override { return estado->terminado; }
    const tipo_datos_actualizaciones_alerta &Datos() const override { return datos; }

private:
    tipo_datos_actualizaciones_alerta &datos;
    std::shared_ptr<tipo_estado_falso> estado;
};

class tipo_fabrica_falsa {
public:
    tipo_fabrica_trabajador_actualizaciones Fabrica()
    {
        return [this](TF_Consultas_BD &, tipo_datos_actualizaciones_alerta &datos) {
            auto estado = std::make_shared<tipo_estado_falso>();
            estado->datos = &datos;
            estado->al_crearse = datos;
            creados.push_back(estado);
            return std::make_unique<tipo_trabajador_falso>(datos, estado);
        };
    }

    // Termina el trabajador `i` (por orden de creación) con `resultado`.
    void Terminar(std::size_t i, const tipo_resultado_falso &resultado)
    {
        tipo_estado_falso &ultimo = *creados.at(i);
        ultimo.datos->entregada_a_servidor = resultado.entregada_a_servidor;
        ultimo.datos->rechazado = resultado.rechazado;
        ultimo.datos->id_anuncio_recibido = resultado.id_anuncio_recibido;
        if (resultado.instala_version)
            vg_configuracion_alerta_pc.reiniciar_alerta = true;
        ultimo.terminado = true;
    }
    void Terminar(const tipo_resultado_falso &resultado) { Terminar(creados.size() - 1, resultado); }

    std::vector<std::shared_ptr<tipo_estado_falso>> creados;
};
