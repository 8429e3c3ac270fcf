# Opciones de compilación comunes y la función que declara una prueba.

add_compile_options(-Wall -Wextra)
# Avisos añadidos: sombras locales, moldes de C, destructores no virtuales, sobrecargas ocultas,
# formatos, macros sin definir y alineación en los moldes.
add_compile_options(
  $<$<COMPILE_LANGUAGE:CXX>:-Wold-style-cast$<SEMICOLON>-Wnon-virtual-dtor$<SEMICOLON>-Woverloaded-virtual>
  $<$<AND:$<COMPILE_LANGUAGE:CXX>,$<CXX_COMPILER_ID:GNU>>:-Wshadow=compatible-local>
  -Wformat=2 -Wundef -Wcast-align)
# Qt estricto: ninguna conversión implícita entre char*, QByteArray y QString, ninguna conversión
# con pérdida en connect() y los iteradores constantes separados de los que modifican.
add_compile_definitions(QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_CAST_FROM_BYTEARRAY
                        QT_NO_NARROWING_CONVERSIONS_IN_CONNECT QT_STRICT_ITERATORS)
if(ORVALIS_WERROR)
  add_compile_options(-Werror)
endif()

if(ORVALIS_SANITIZERS)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

set(ORVALIS_SUPRESIONES ${CMAKE_SOURCE_DIR}/tests/sanitizers)
# intercept_tls_get_addr=0: el interceptor de __tls_get_addr de los sanitizers de GCC 12 toma
# a veces un bloque de TLS dinámica por una cabecera de glibc antigua y el rastreador de
# LeakSanitizer se cae al salir (el motor embebido de Firebird usa TLS dinámica).
set(ORVALIS_ENTORNO_SANITIZERS
    "ASAN_OPTIONS=intercept_tls_get_addr=0:detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=0:suppressions=${ORVALIS_SUPRESIONES}/asan.supp"
    "LSAN_OPTIONS=suppressions=${ORVALIS_SUPRESIONES}/lsan.supp:print_suppressions=0"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:suppressions=${ORVALIS_SUPRESIONES}/ubsan.supp")

# orvalis_prueba(NOMBRE FUENTES a.cpp ... BIBLIOTECAS lib ... [GUI] [XVFB] [SERIE] [TIEMPO s])
#   GUI   : main() con QApplication (plataforma offscreen salvo con XVFB); sin GUI, QCoreApplication.
#   XVFB  : la prueba corre dentro de un servidor X virtual propio (xvfb-run).
#   SERIE : la prueba no se ejecuta a la vez que otras (puertos fijos, CUPS, teclado global).
function(orvalis_prueba nombre)
  cmake_parse_arguments(P "GUI;XVFB;SERIE" "TIEMPO" "FUENTES;BIBLIOTECAS" ${ARGN})
  if(P_GUI OR P_XVFB)
    set(principal orvalis_main_pruebas_gui)
  else()
    set(principal orvalis_main_pruebas_core)
  endif()
  add_executable(${nombre} ${P_FUENTES})
  target_include_directories(${nombre} PRIVATE ${CMAKE_SOURCE_DIR}/tests/comun)
  target_link_libraries(${nombre} PRIVATE ${P_BIBLIOTECAS} ${principal})
  target_compile_definitions(${nombre} PRIVATE ORVALIS_RAIZ="${CMAKE_SOURCE_DIR}"
                                               ORVALIS_BINARIOS="${CMAKE_BINARY_DIR}")
  if(P_XVFB)
    add_test(NAME ${nombre}
             COMMAND xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" $<TARGET_FILE:${nombre}>)
    set(entorno "QT_QPA_PLATFORM=xcb")
  else()
    add_test(NAME ${nombre} COMMAND ${nombre})
    set(entorno "QT_QPA_PLATFORM=offscreen")
  endif()
  if(NOT P_TIEMPO)
    set(P_TIEMPO 300)
  endif()
  set_tests_properties(${nombre} PROPERTIES ENVIRONMENT "${entorno};${ORVALIS_ENTORNO_SANITIZERS}"
                                            TIMEOUT ${P_TIEMPO})
  if(P_SERIE)
    set_tests_properties(${nombre} PROPERTIES RUN_SERIAL TRUE)
  endif()
endfunction()
