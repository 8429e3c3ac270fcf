# Loopback 127.0.0.21 (puertos fijos 33000, 33100, 33200).
orvalis_prueba(prueba_servidores
  FUENTES ${CMAKE_CURRENT_LIST_DIR}/test_Servidores.cpp
  BIBLIOTECAS orvalis_servidores_prueba ZLIB::ZLIB
  TIEMPO 300)
add_dependencies(prueba_servidores orvalis-servidores)
