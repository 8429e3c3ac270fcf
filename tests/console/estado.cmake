# El estado de la alarma y el acuse de la última alerta, sin interfaz: tablas de casos, uno
# por motivo.
orvalis_prueba(prueba_estado_alarma
  FUENTES test_Estado_Alarma.cpp test_Acuse_Alerta.cpp
  BIBLIOTECAS orvalis_estado_alarma)
