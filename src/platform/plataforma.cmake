# Servicios de la plataforma Linux: teclas globales (X11), impresión directa (CUPS),
# instancia única, versión del programa, servicios, escritorio y atajos de GNOME.
find_package(Cups REQUIRED GLOBAL)
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET GLOBAL xcb xcb-keysyms)

add_library(orvalis_plataforma STATIC
  Abrir_Enlace.cpp
  Atajos_GNOME.cpp
  Gestion_de_Aplicacion.cpp
  Gestion_de_Barra_de_Tareas.cpp
  Gestion_de_Impresoras.cpp
  Gestion_de_Servicios.cpp
  Gestion_de_Teclado.cpp
  Mensajes_Aplicacion.cpp
  Nombres_Teclas.cpp
  Notificacion_Escritorio.cpp
  Senales_Sesion.cpp
  Servicio_Systemd.cpp
  Traza_Temporizadores.cpp
  Version_Programa.cpp)
target_include_directories(orvalis_plataforma PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(orvalis_plataforma
  PUBLIC orvalis_base Qt6::Core Qt6::Gui Qt6::Network
  PRIVATE PkgConfig::XCB PkgConfig::SYSTEMD Qt6::DBus ${CMAKE_DL_LIBS})
# Solo las cabeceras de CUPS: la biblioteca se carga cuando hace falta la primera impresora.
target_include_directories(orvalis_plataforma PRIVATE ${CUPS_INCLUDE_DIR})

# La versión del programa, incrustada como nota ELF en cada programa que enlaza este objeto.
add_library(orvalis_version_incrustada OBJECT Version_Incrustada.cpp)
target_include_directories(orvalis_version_incrustada PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_definitions(orvalis_version_incrustada PRIVATE
  ORVALIS_VERSION_MAYOR=${PROJECT_VERSION_MAJOR}
  ORVALIS_VERSION_MENOR=${PROJECT_VERSION_MINOR}
  ORVALIS_VERSION_REVISION=${PROJECT_VERSION_PATCH}
  ORVALIS_VERSION_COMPILACION=${PROJECT_VERSION_TWEAK})
