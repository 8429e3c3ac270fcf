#pragma once
// Las pruebas que abren la base de una instalación en su propio proceso (Preparar_Base) dejan
// cargado el motor embebido de Firebird, que no se puede volver a abrir tras cerrarlo. Se cierra
// una sola vez, al acabar todas las pruebas y antes de salir: el cierre que hace la biblioteca
// por su cuenta al salir del proceso puede quedarse bloqueado.

#include "Gestion_de_Bases_de_Datos.h"

#include <gtest/gtest.h>

class tipo_entorno_motor : public ::testing::Environment {
public:
    void TearDown() override { Cerrar_Motor_Base_Datos(); }
};

inline ::testing::Environment *const vg_entorno_motor =
    ::testing::AddGlobalTestEnvironment(new tipo_entorno_motor);
