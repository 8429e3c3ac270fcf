# Servicios de la plataforma Linux: teclas globales (X11), impresión directa (CUPS),
# instancia única, versión del programa, servicios y escritorio.
find_package(Cups REQUIRED GLOBAL)
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET GLOBAL xcb xcb-keysyms)

add_library(orvalis_plataforma STATIC
  Gestion_de_Impresoras.cpp
  Gestion_de_Teclado.cpp
  Mensajes_Aplicacion.cpp
  Nombres_Teclas.cpp)
target_include_directories(orvalis_plataforma PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(orvalis_plataforma
  PUBLIC orvalis_base Qt6::Core Qt6::Gui Qt6::Network
  PRIVATE PkgConfig::XCB Cups::Cups)
