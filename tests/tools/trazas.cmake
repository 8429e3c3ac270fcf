orvalis_prueba(prueba_trazas
  FUENTES ${CMAKE_CURRENT_LIST_DIR}/test_Trazas.cpp
  BIBLIOTECAS orvalis_trazas)
add_dependencies(prueba_trazas orvalis-trazas)
