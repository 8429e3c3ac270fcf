# Pruebas de las rutinas sin interfaz gráfica.
foreach(unidad Textos Fechas Numeros Ficheros)
  string(TOLOWER ${unidad} nombre)
  orvalis_prueba(prueba_gestion_de_${nombre}
    FUENTES test_Gestion_de_${unidad}.cpp
    BIBLIOTECAS orvalis_utilidades)
endforeach()
