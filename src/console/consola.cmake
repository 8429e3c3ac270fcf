# La ventana principal de la consola: su lógica sin interfaz (alerta real, reenvío de las
# alertas antiguas, seguimiento de las entregas y aceptación) y la ventana sobre ella.
add_library(orvalis_consola_logica STATIC
  Logica_Main.cpp
  Logica_Main_Alerta.cpp
  Logica_Main_Seguimiento.cpp
  Logica_Main_Numeracion.cpp
  Logica_Main_Aceptacion.cpp
  Logica_Main_Cierre.cpp)
target_include_directories(orvalis_consola_logica PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(orvalis_consola_logica PUBLIC orvalis_hilos orvalis_almacen orvalis_utilidades
                                                    orvalis_estado_alarma orvalis_base Qt6::Core)

add_library(orvalis_consola STATIC main.cpp main.h main.ui Icono_Programa.cpp)
set_target_properties(orvalis_consola PROPERTIES AUTOUIC ON)
target_include_directories(orvalis_consola PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(orvalis_consola PUBLIC orvalis_consola_logica orvalis_componentes orvalis_plataforma
                                             Qt6::Widgets PRIVATE Qt6::Concurrent Qt6::Network)
