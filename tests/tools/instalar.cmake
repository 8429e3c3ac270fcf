orvalis_prueba(prueba_instalacion_usuario
  FUENTES ${CMAKE_CURRENT_LIST_DIR}/test_Instalacion_Usuario.cpp
  BIBLIOTECAS orvalis_instalacion)
# Sin --programa, la instalación del usuario copia el programa compilado.
add_dependencies(prueba_instalacion_usuario orvalis-instalar orvalis)
