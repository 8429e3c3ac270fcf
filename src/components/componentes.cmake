# Lógica de los componentes de interfaz sin toolkit (solo QtCore): rejilla avanzada con su
# selección, desplazamiento, ordenación, búsqueda y exportaciones, panel de botones, teclado de
# letras y botón de color.
add_library(orvalis_componentes_logica STATIC
  Botones_Barra.cpp
  Geometria_Componentes.cpp
  Gestion_de_HTML_XML_RTF.cpp
  Logica_Boton_Color.cpp
  Logica_Panel_Botones.cpp
  Logica_Panel_Letras.cpp
  Logica_Rejilla.cpp
  Rejilla_Busqueda.cpp
  Rejilla_Desplazamiento.cpp
  Rejilla_Exportar.cpp
  Rejilla_Orden.cpp
  Rejilla_Seleccion.cpp)
target_include_directories(orvalis_componentes_logica PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(orvalis_componentes_logica PUBLIC orvalis_utilidades Qt6::Core)

# Los componentes como widgets y las rutinas sobre controles e imágenes.
add_library(orvalis_componentes STATIC
  Boton_Color.cpp
  Enable_Disable_Controles.cpp
  Gestion_de_Controles2.cpp
  Gestion_de_Imagenes.cpp
  Letra_Ventanas.cpp
  Lienzo_Qt.cpp
  Mensajes_Usuario.cpp
  Panel_Botones_SG.cpp
  Panel_Letras.cpp
  SGridAvanzado.cpp)
target_link_libraries(orvalis_componentes PUBLIC orvalis_componentes_logica orvalis_base Qt6::Widgets)
