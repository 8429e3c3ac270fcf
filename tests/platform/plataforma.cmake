orvalis_prueba(prueba_identidad_pc
  FUENTES test_Identidad_PC.cpp
  BIBLIOTECAS orvalis_base)
