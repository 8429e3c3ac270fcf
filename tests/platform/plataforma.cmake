orvalis_prueba(prueba_identidad_pc
  FUENTES test_Identidad_PC.cpp
  BIBLIOTECAS orvalis_base)

orvalis_prueba(prueba_nombres_teclas
  FUENTES test_Nombres_Teclas.cpp
  BIBLIOTECAS orvalis_plataforma)

# Las pruebas con servidor X cargan libxkbcommon-x11, que necesita su supresión de ASan.
set(asan_con_supresiones ${ORVALIS_ENTORNO_SANITIZERS})
list(FILTER asan_con_supresiones INCLUDE REGEX "^ASAN_OPTIONS=")
string(APPEND asan_con_supresiones ":suppressions=${ORVALIS_SUPRESIONES}/asan.supp")

orvalis_prueba(prueba_teclado_global
  FUENTES test_Gestion_de_Teclado.cpp
  BIBLIOTECAS orvalis_plataforma PkgConfig::XCB
  XVFB)
set_property(TEST prueba_teclado_global APPEND PROPERTY ENVIRONMENT "${asan_con_supresiones}")

# Crea y borra su propia cola CUPS; la impresora de juguete escucha en 127.0.0.41:9100.
orvalis_prueba(prueba_impresion_cajon
  FUENTES test_Gestion_de_Impresoras.cpp
  BIBLIOTECAS orvalis_plataforma Cups::Cups Qt6::Network)
