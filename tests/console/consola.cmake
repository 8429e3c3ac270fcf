# Pruebas de la ventana principal de la consola. Direcciones de bucle local propias:
# 127.0.0.110-129, un grupo por programa de prueba.
orvalis_prueba(prueba_logica_main
  FUENTES test_Logica_Main.cpp
  BIBLIOTECAS orvalis_consola_logica orvalis_servidores_prueba orvalis_instalacion
  TIEMPO 600)
target_include_directories(prueba_logica_main PRIVATE ${CMAKE_SOURCE_DIR}/tests/store ${CMAKE_SOURCE_DIR}/tests/workers)

find_package(Qt6 REQUIRED COMPONENTS Test)
orvalis_prueba(prueba_ventana_main
  FUENTES test_Main.cpp
  BIBLIOTECAS orvalis_consola orvalis_servidores_prueba orvalis_instalacion Qt6::Test
  GUI)
target_include_directories(prueba_ventana_main PRIVATE ${CMAKE_SOURCE_DIR}/tests/store ${CMAKE_SOURCE_DIR}/tests/workers)

# Captura de la ventana para la documentación (programa, no prueba).
add_executable(captura_consola captura_consola.cpp)
target_include_directories(captura_consola PRIVATE ${CMAKE_SOURCE_DIR}/tests/store ${CMAKE_SOURCE_DIR}/tests/workers
                                                  ${CMAKE_SOURCE_DIR}/tests/comun)
target_link_libraries(captura_consola PRIVATE orvalis_consola orvalis_servidores_prueba orvalis_instalacion
                                              GTest::gtest)
target_link_libraries(captura_consola PRIVATE orvalis_version_incrustada)

# Banco de medida de la alerta (programa, no prueba).
if(ORVALIS_BENCHMARKS)
  add_executable(banco_consola banco_consola.cpp)
  target_include_directories(banco_consola PRIVATE ${CMAKE_SOURCE_DIR}/tests/store)
  target_link_libraries(banco_consola PRIVATE orvalis_consola_logica orvalis_instalacion orvalis_servidores_prueba
                                              GTest::gtest)
endif()
