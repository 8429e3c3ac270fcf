// El acuse discreto de la última alerta real a partir de sus entradas: la marca mientras dura,
// lo que la apaga (la media hora, abrir la consola, el ajuste), el aviso cuando ningún móvil la
// recibió y la línea de `orvalis --estado`.
#include "Acuse_Alerta.h"
#include "Qt_en_Pruebas.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

const QDateTime _PULSACION(QDate(2026, 3, 14), QTime(10, 41, 30));

// Una alerta a dos móviles, uno avisado a los 20 s; se mira un minuto después.
tipo_entradas_acuse Recibida_Por_Uno()
{
    tipo_entradas_acuse e;
    e.alerta.hay = true;
    e.alerta.momento = _PULSACION;
    e.alerta.moviles = 2;
    e.alerta.finales = 1;
    e.alerta.avisados = 1;
    e.alerta.primer_aviso = _PULSACION.addSecs(20);
    e.ahora = _PULSACION.addSecs(80);
    return e;
}

// La misma alerta, con los dos móviles en un estado final sin avisar a los 30 s.
void Ninguno_Avisado(tipo_entradas_acuse &e)
{
    e.alerta.finales = 2;
    e.alerta.avisados = 0;
    e.alerta.primer_aviso = {};
    e.alerta.todos_finales = _PULSACION.addSecs(30);
}

TEST(Acuse_Alerta, CadaCaso)
{
    struct tipo_caso {
        const char *nombre;
        std::function<void(tipo_entradas_acuse &)> cambio;
        tipo_acuse acuse;
        QString sugerencia;
    };
    const QString recibida_uno = QStringLiteral("Alerta recibida por 1 móvil a las 10:41");
    const QString nadie = QStringLiteral("Ningún móvil ha recibido la alerta de las 10:41");
    const tipo_caso casos[] = {
        {"recibida por uno", [](auto &) {}, tipo_acuse::Recibida, recibida_uno},
        {"recibida por dos",
         [](auto &e) {
             e.alerta.finales = 2;
             e.alerta.avisados = 2;
         },
         tipo_acuse::Recibida, QStringLiteral("Alerta recibida por 2 móviles a las 10:41")},
        {"ninguna alerta desde el arranque", [](auto &e) { e.alerta = {}; }, tipo_acuse::Ninguno, {}},
        {"aún sin respuesta de ningún móvil",
         [](auto &e) {
             e.alerta.finales = 0;
             e.alerta.avisados = 0;
             e.alerta.primer_aviso = {};
         },
         tipo_acuse::Ninguno,
         {}},
        {"a los 29 minutos sigue", [](auto &e) { e.ahora = e.alerta.primer_aviso.addSecs(29 * 60 + 59); },
         tipo_acuse::Recibida, recibida_uno},
        {"a los 30 minutos se apaga",
         [](auto &e) { e.ahora = e.alerta.primer_aviso.addSecs(30 * 60); },
         tipo_acuse::Ninguno,
         {}},
        {"la consola abierta después la apaga",
         [](auto &e) { e.consola_abierta = e.alerta.primer_aviso.addSecs(5); },
         tipo_acuse::Ninguno,
         {}},
        {"la consola abierta antes no",
         [](auto &e) { e.consola_abierta = e.alerta.primer_aviso.addSecs(-5); }, tipo_acuse::Recibida,
         recibida_uno},
        {"el ajuste apagado", [](auto &e) { e.mostrar_recibida = false; }, tipo_acuse::Ninguno, {}},
        {"ninguno avisado, todos finales", Ninguno_Avisado, tipo_acuse::Sin_Avisar, nadie},
        // Quien debe saberlo es quien está en el mostrador: el ajuste no lo calla, ni el tiempo.
        {"ninguno avisado, con el ajuste apagado y horas después",
         [](auto &e) {
             Ninguno_Avisado(e);
             e.mostrar_recibida = false;
             e.ahora = _PULSACION.addSecs(5 * 3600);
         },
         tipo_acuse::Sin_Avisar, nadie},
        {"ninguno avisado, visto en la consola",
         [](auto &e) {
             Ninguno_Avisado(e);
             e.consola_abierta = _PULSACION.addSecs(31);
         },
         tipo_acuse::Ninguno,
         {}},
        {"alerta sin móviles",
         [](auto &e) {
             e.alerta.moviles = 0;
             e.alerta.finales = 0;
             e.alerta.avisados = 0;
             e.alerta.primer_aviso = {};
         },
         tipo_acuse::Ninguno,
         {}},
    };
    for (const tipo_caso &caso : casos) {
        SCOPED_TRACE(caso.nombre);
        tipo_entradas_acuse entradas = Recibida_Por_Uno();
        caso.cambio(entradas);
        const tipo_estado_acuse estado = Evaluar_Acuse(entradas);
        EXPECT_EQ(estado.acuse, caso.acuse);
        EXPECT_EQ(estado.sugerencia, caso.sugerencia);
    }
}

TEST(Acuse_Alerta, LineaDelEstado)
{
    tipo_ultima_alerta alerta;
    EXPECT_EQ(Texto_Ultima_Alerta(alerta), QStringLiteral("Última alerta: ninguna desde el arranque"));
    alerta = Recibida_Por_Uno().alerta;
    EXPECT_EQ(Texto_Ultima_Alerta(alerta),
              QStringLiteral("Última alerta: 14/03/2026 10:41, recibida por 1 de 2 móviles"));
    alerta.avisados = 0;
    EXPECT_EQ(
        Texto_Ultima_Alerta(alerta),
        QStringLiteral(
            "Última alerta: 14/03/2026 10:41, ningún móvil la ha recibido todavía (1 móvil esperando)"));
    alerta.finales = 2;
    EXPECT_EQ(Texto_Ultima_Alerta(alerta),
              QStringLiteral("Última alerta: 14/03/2026 10:41, ningún móvil la ha recibido"));
    alerta.moviles = alerta.finales = 0;
    EXPECT_EQ(Texto_Ultima_Alerta(alerta),
              QStringLiteral("Última alerta: 14/03/2026 10:41, sin ningún móvil al que avisar"));
}

} // namespace
