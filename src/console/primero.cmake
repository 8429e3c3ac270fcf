# El arranque: decisiones sin interfaz y la primera ventana con el filtro de la aplicación.
add_library(orvalis_primero_logica STATIC Logica_Primero_MainForm.cpp)
target_include_directories(orvalis_primero_logica PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(orvalis_primero_logica PUBLIC orvalis_almacen orvalis_estado_alarma Qt6::Core)

add_library(orvalis_primero STATIC Primero_MainForm.cpp)
target_link_libraries(orvalis_primero PUBLIC orvalis_primero_logica orvalis_plataforma Qt6::Widgets)
