# Rutinas sin interfaz gráfica: textos, fechas, números y ficheros (solo QtCore).
add_library(orvalis_utilidades STATIC
  Gestion_de_Textos.cpp
  Gestion_de_Fechas.cpp
  Gestion_de_Numeros.cpp
  Gestion_de_Ficheros.cpp)
target_include_directories(orvalis_utilidades PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(orvalis_utilidades PUBLIC orvalis_base Qt6::Core)
