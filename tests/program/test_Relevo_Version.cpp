// La espera de la copia anterior a la versión nueva tras una actualización, con un reloj de
// prueba: cuándo da la nueva por arrancada, por terminada o por colgada, y el fin de sesión.
#include "Relevo_Version.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

constexpr std::int64_t _NUNCA = -1;

TEST(Relevo_Version, La_Espera_Acaba_Cuando_La_Nueva_Contesta_Termina_O_Pasa_El_Plazo)
{
    const struct {
        const char *caso;
        std::int64_t contesta_desde; // ms; _NUNCA si no contesta
        std::int64_t termina_en;     // ms; _NUNCA si sigue en marcha
        std::int64_t fin_sesion_en;  // ms; _NUNCA si la sesión sigue
        tipo_fin_espera_version fin;
        std::int64_t momento; // cuándo acaba la espera
    } casos[] = {
        {"contesta al arrancar", 1400, _NUNCA, _NUNCA, tipo_fin_espera_version::Contesta, 1400},
        {"contesta en el primer vistazo", 0, _NUNCA, _NUNCA, tipo_fin_espera_version::Contesta, 0},
        {"sale con 127 sin contestar", _NUNCA, 200, _NUNCA, tipo_fin_espera_version::Terminada, 200},
        {"contesta y después termina", 800, 800, _NUNCA, tipo_fin_espera_version::Contesta, 800},
        {"colgada antes de su ventana", _NUNCA, _NUNCA, _NUNCA, tipo_fin_espera_version::Sin_Respuesta,
         30000},
        {"contesta en el último vistazo", 30000, _NUNCA, _NUNCA, tipo_fin_espera_version::Contesta, 30000},
        {"contesta tarde", 30200, _NUNCA, _NUNCA, tipo_fin_espera_version::Sin_Respuesta, 30000},
        {"la sesión termina mientras arranca", _NUNCA, _NUNCA, 1000, tipo_fin_espera_version::Fin_Sesion,
         1000},
        {"la sesión termina con la nueva ya muerta", _NUNCA, 200, 200, tipo_fin_espera_version::Fin_Sesion,
         200},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.caso);
        std::int64_t ahora = 0;
        const auto desde = [&ahora](std::int64_t momento) { return momento != _NUNCA && ahora >= momento; };
        int vistazos = 0;
        const tipo_vigilancia_version vigilancia{
            [&] {
                ++vistazos;
                return desde(caso.contesta_desde);
            },
            [&] { return !desde(caso.termina_en); },
            [&] { return desde(caso.fin_sesion_en); },
            [&ahora] { return ahora; },
            [&ahora](int pausa) { ahora += pausa; },
        };
        EXPECT_EQ(Esperar_Version_Nueva(vigilancia, _PLAZO_VERSION_NUEVA), caso.fin);
        EXPECT_EQ(ahora, caso.momento);
        if (caso.fin == tipo_fin_espera_version::Sin_Respuesta) {
            EXPECT_EQ(vistazos, _PLAZO_VERSION_NUEVA / 200 + 1) << "un vistazo cada 200 ms, también al final";
        }
    }
}

} // namespace
