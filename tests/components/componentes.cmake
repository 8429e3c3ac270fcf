orvalis_prueba(prueba_componentes_logica
  FUENTES test_Logica_Rejilla.cpp test_Rejilla_Orden.cpp test_Rejilla_Busqueda.cpp test_Rejilla_Exportar.cpp
          test_Logica_Paneles.cpp
  BIBLIOTECAS orvalis_componentes_logica)

find_package(Qt6 REQUIRED COMPONENTS Test)
orvalis_prueba(prueba_componentes_widgets GUI
  FUENTES test_SGridAvanzado.cpp test_Boton_Color.cpp test_Controles.cpp
  BIBLIOTECAS orvalis_componentes Qt6::Test)

if(ORVALIS_BENCHMARKS)
  find_package(benchmark REQUIRED)
  add_executable(banco_rejilla banco_Rejilla.cpp)
  target_link_libraries(banco_rejilla PRIVATE orvalis_componentes_logica benchmark::benchmark)
endif()
