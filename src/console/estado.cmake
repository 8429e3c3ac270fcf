# El estado de la alarma, el acuse de la última alerta y el resultado de una petición de
# alerta, sin interfaz: los usan la consola, el filtro de la aplicación y las órdenes
# `orvalis --estado` y `orvalis --alerta`.
add_library(orvalis_estado_alarma STATIC Estado_Alarma.cpp Resultado_Alerta.cpp Acuse_Alerta.cpp)
target_include_directories(orvalis_estado_alarma PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(orvalis_estado_alarma PUBLIC Qt6::Core)
