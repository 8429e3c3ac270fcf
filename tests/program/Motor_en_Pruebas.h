#pragma once
// Las pruebas que abren la base de una instalación en su propio proceso (Preparar_Base) dejan
// cargado el motor embebido de Firebird. Su cierre en este proceso (el explícito y el que hace la
// biblioteca al salir) puede quedarse esperando a sus hilos para siempre tras haber compartido
// ficheros con el programa. Al acabar todas las pruebas el proceso termina sin él, con el
// resultado de las pruebas.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

class tipo_entorno_motor : public ::testing::Environment {
public:
    void TearDown() override
    {
        std::fflush(nullptr);
        std::_Exit(::testing::UnitTest::GetInstance()->Passed() ? 0 : 1);
    }
};

inline ::testing::Environment *const vg_entorno_motor =
    ::testing::AddGlobalTestEnvironment(new tipo_entorno_motor);
