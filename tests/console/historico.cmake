# Histórico de alertas, lista de móviles y alerta de prueba. Direcciones de bucle local propias:
# 127.0.0.130-139.
orvalis_prueba(prueba_historico_logica
  FUENTES test_Logica_Historico_de_Alertas.cpp test_Logica_Moviles_a_Llamar.cpp test_Logica_Alerta_Prueba.cpp
  BIBLIOTECAS orvalis_historico_logica orvalis_instalacion orvalis_servidores_prueba)
target_include_directories(prueba_historico_logica PRIVATE ${CMAKE_SOURCE_DIR}/tests/store
                                                           ${CMAKE_SOURCE_DIR}/tests/workers)

find_package(Qt6 REQUIRED COMPONENTS Test)
orvalis_prueba(prueba_historico_ventana GUI
  FUENTES test_Historico_de_Alertas.cpp
  BIBLIOTECAS orvalis_historico orvalis_instalacion Qt6::Test)
target_include_directories(prueba_historico_ventana PRIVATE ${CMAKE_SOURCE_DIR}/tests/store)

# La lista de móviles y la alerta de prueba dentro de la ventana principal.
orvalis_prueba(prueba_ventana_main_moviles GUI
  FUENTES test_Main_Moviles.cpp
  BIBLIOTECAS orvalis_consola orvalis_servidores_prueba orvalis_instalacion Qt6::Test)
target_include_directories(prueba_ventana_main_moviles PRIVATE ${CMAKE_SOURCE_DIR}/tests/store
                                                               ${CMAKE_SOURCE_DIR}/tests/workers)

# Banco de medida y captura de la ventana (programas, no pruebas).
if(ORVALIS_BENCHMARKS)
  foreach(programa banco_historico captura_historico)
    add_executable(${programa} ${programa}.cpp)
    target_include_directories(${programa} PRIVATE ${CMAKE_SOURCE_DIR}/tests/store)
    target_link_libraries(${programa} PRIVATE orvalis_historico orvalis_instalacion GTest::gtest)
  endforeach()
endif()
