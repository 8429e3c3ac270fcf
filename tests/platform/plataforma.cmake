orvalis_prueba(prueba_identidad_pc
  FUENTES test_Identidad_PC.cpp
  BIBLIOTECAS orvalis_base)

orvalis_prueba(prueba_nombres_teclas
  FUENTES test_Nombres_Teclas.cpp
  BIBLIOTECAS orvalis_plataforma)

orvalis_prueba(prueba_teclado_global
  FUENTES test_Gestion_de_Teclado.cpp
  BIBLIOTECAS orvalis_plataforma PkgConfig::XCB
  XVFB)

# Crea y borra su propia cola CUPS; la impresora de juguete escucha en 127.0.0.41:9100.
orvalis_prueba(prueba_impresion_cajon
  FUENTES test_Gestion_de_Impresoras.cpp
  BIBLIOTECAS orvalis_plataforma Cups::Cups Qt6::Network)

# Hace de copia del programa y de programa arrancado en las pruebas de instancia única.
add_executable(ayudante_instancia test_Ayudante_Instancia.cpp)
target_link_libraries(ayudante_instancia PRIVATE orvalis_plataforma)

orvalis_prueba(prueba_instancia_unica
  FUENTES test_Instancia_Unica.cpp
  BIBLIOTECAS orvalis_plataforma)
target_compile_definitions(prueba_instancia_unica PRIVATE AYUDANTE="$<TARGET_FILE:ayudante_instancia>")
add_dependencies(prueba_instancia_unica ayudante_instancia)

orvalis_prueba(prueba_ejecutar_aplicacion
  FUENTES test_Ejecutar_Aplicacion.cpp
  BIBLIOTECAS orvalis_plataforma)
target_compile_definitions(prueba_ejecutar_aplicacion PRIVATE AYUDANTE="$<TARGET_FILE:ayudante_instancia>")
add_dependencies(prueba_ejecutar_aplicacion ayudante_instancia)

orvalis_prueba(prueba_version_programa
  FUENTES test_Version_Programa.cpp
  BIBLIOTECAS orvalis_plataforma orvalis_version_incrustada)
add_dependencies(prueba_version_programa orvalis)

# Servidores que no contestan en 127.0.0.43-45 y uno Firebird de verdad en 127.0.0.46:3053.
orvalis_prueba(prueba_servicios
  FUENTES test_Gestion_de_Servicios.cpp
  BIBLIOTECAS orvalis_plataforma)

orvalis_prueba(prueba_escritorio
  FUENTES test_Escritorio.cpp
  BIBLIOTECAS orvalis_plataforma
  GUI)
