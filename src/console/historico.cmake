# Histórico de alertas, lista de móviles a llamar y alerta de prueba: decisiones sin interfaz
# (solo QtCore) y la ventana del histórico.
add_library(orvalis_historico_logica STATIC
  Logica_Historico_de_Alertas.cpp
  Logica_Moviles_a_Llamar.cpp
  Logica_Alerta_Prueba.cpp)
target_include_directories(orvalis_historico_logica PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(orvalis_historico_logica PUBLIC orvalis_componentes_logica orvalis_almacen orvalis_hilos
                                                      orvalis_protocolo Qt6::Core PRIVATE orvalis_utilidades)

add_library(orvalis_historico STATIC Historico_de_Alertas.cpp Historico_de_Alertas.ui)
set_target_properties(orvalis_historico PROPERTIES AUTOUIC ON)
target_link_libraries(orvalis_historico PUBLIC orvalis_historico_logica orvalis_componentes Qt6::Widgets)

# La ventana principal lleva la lista de móviles y la alerta de prueba, en una parte propia.
target_sources(orvalis_consola PRIVATE Main_Moviles.cpp Main_Moviles.h)
target_link_libraries(orvalis_consola PUBLIC orvalis_historico_logica)
