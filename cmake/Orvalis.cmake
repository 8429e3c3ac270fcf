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

# Con sanitizers, la información de depuración mínima (-g1, la última -g manda): sus trazas solo
# necesitan funciones, ficheros y líneas, y así se compila y se enlaza bastante menos.
if(ORVALIS_SANITIZERS)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined -g1)
  add_link_options(-fsanitize=address,undefined)
endif()

# Enlazador: lld, si está (paquete lld), enlaza los más de cien programas de las pruebas, los
# bancos y las herramientas en una fracción del tiempo de ld de binutils.
find_program(ORVALIS_LLD ld.lld)
if(ORVALIS_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# Compilación por lotes: cada objetivo compila sus fuentes en grupos de ocho, cada grupo como
# una sola unidad, y las cabeceras y las funciones en línea que comparten se compilan una vez por
# grupo. Por eso dos fuentes de un mismo objetivo no repiten nombres en sus espacios anónimos ni
# en sus funciones static. -DORVALIS_UNITY=OFF compila fuente a fuente.
# En un lote gcc toma cada fuente por una cabecera: una clase con enlace externo no guarda
# miembros de un tipo del espacio anónimo (-Wsubobject-linkage). Una fuente que incluye una
# cabecera de sistema que define macros con nombres corrientes (Xlib: Bool, None, Status) se
# compila aparte (SKIP_UNITY_BUILD_INCLUSION).
option(ORVALIS_UNITY "Compilar las fuentes de cada objetivo por lotes" ON)
set(CMAKE_UNITY_BUILD ${ORVALIS_UNITY})
set(CMAKE_UNITY_BUILD_BATCH_SIZE 8)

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

# Cabeceras precompiladas: las de Qt y de la biblioteca estándar que incluyen casi todas las
# fuentes se compilan una vez para src/ y tools/ y otra para tests/ (que compilan con otras
# definiciones de Qt), y cada objetivo de esas carpetas reutiliza la suya (REUSE_FROM). GCC solo
# acepta la cabecera precompilada si cada macro definida al hacerla lo está igual al usarla:
# cada objetivo lleva también las definiciones de los módulos del origen (de más no molestan).
# Los fuzzers (ORVALIS_FUZZ, clang con otra instrumentación) se compilan sin ellas.
option(ORVALIS_PCH "Compilar con cabeceras precompiladas" ON)
set(ORVALIS_CABECERAS_PRECOMPILADAS
    <algorithm> <array> <cstdint> <functional> <memory> <optional> <string> <vector>
    <QByteArray> <QCoreApplication> <QDateTime> <QDir> <QFile> <QList> <QObject> <QString>
    <QStringList> <QTimer> <QVariant> <QApplication> <QLabel> <QPushButton> <QWidget>
    <QSqlDatabase> <QSqlQuery> <QTcpSocket>)
set(ORVALIS_MODULOS_PRECOMPILADOS Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Sql Qt6::Network)
set(ORVALIS_DEFINICIONES_PRECOMPILADAS QT_CORE_LIB QT_GUI_LIB QT_WIDGETS_LIB QT_SQL_LIB QT_NETWORK_LIB)

# orvalis_origen_precompiladas(ORIGEN [cabecera ...]): el objetivo que compila las cabeceras, con
# las definiciones de la carpeta desde la que se llama.
function(orvalis_origen_precompiladas origen)
  set(fuente ${CMAKE_CURRENT_BINARY_DIR}/${origen}.cpp)
  file(CONFIGURE OUTPUT ${fuente} CONTENT "// Solo lleva las cabeceras precompiladas.\n")
  add_library(${origen} STATIC ${fuente})
  target_link_libraries(${origen} PRIVATE ${ORVALIS_MODULOS_PRECOMPILADOS})
  target_precompile_headers(${origen} PRIVATE ${ORVALIS_CABECERAS_PRECOMPILADAS} ${ARGN})
endfunction()

# orvalis_usar_precompiladas(ORIGEN CARPETA ...): los objetivos compilados de esas carpetas (y de
# sus subcarpetas) que enlazan algo (Qt, con él -fPIC) reutilizan las cabeceras de ORIGEN.
function(orvalis_usar_precompiladas origen)
  foreach(carpeta IN LISTS ARGN)
    get_directory_property(objetivos DIRECTORY ${carpeta} BUILDSYSTEM_TARGETS)
    foreach(objetivo IN LISTS objetivos)
      get_target_property(tipo ${objetivo} TYPE)
      get_target_property(enlaza ${objetivo} LINK_LIBRARIES)
      if(NOT objetivo STREQUAL origen AND enlaza AND tipo MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
        target_precompile_headers(${objetivo} REUSE_FROM ${origen})
        target_compile_definitions(${objetivo} PRIVATE ${ORVALIS_DEFINICIONES_PRECOMPILADAS})
      endif()
    endforeach()
    get_directory_property(subcarpetas DIRECTORY ${carpeta} SUBDIRECTORIES)
    if(subcarpetas)
      orvalis_usar_precompiladas(${origen} ${subcarpetas})
    endif()
  endforeach()
endfunction()
