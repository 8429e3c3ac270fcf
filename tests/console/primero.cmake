# El arranque: decisiones y filtro de la aplicación.
find_package(Qt6 REQUIRED COMPONENTS Test)
orvalis_prueba(prueba_primero_mainform GUI
  FUENTES test_Primero_MainForm.cpp
  BIBLIOTECAS orvalis_primero Qt6::Test)
