# El estado de la alarma, sin interfaz: una tabla de casos, uno por motivo.
orvalis_prueba(prueba_estado_alarma
  FUENTES test_Estado_Alarma.cpp
  BIBLIOTECAS orvalis_estado_alarma)
