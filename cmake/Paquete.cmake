# El paquete Debian (cpack -G DEB en la compilación del programa): el programa en
# /usr/lib/orvalis, /usr/bin/orvalis que hace y arranca la instalación del usuario,
# orvalis-instalar, el servicio de usuario de systemd, el icono, la entrada del menú, el
# copyright, el registro de cambios y las páginas de manual. Las dependencias de bibliotecas las saca dpkg-shlibdeps.
include(GNUInstallDirs)
set(ORVALIS_PAQUETE ${CMAKE_SOURCE_DIR}/paquete)

# Páginas de manual y registro de cambios comprimidos como los quiere Debian (gzip -9n).
set(comprimidos)
foreach(fichero orvalis.1 orvalis-instalar.1 changelog)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/paquete/${fichero}.gz
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/paquete
                     COMMAND gzip -9nc ${ORVALIS_PAQUETE}/${fichero} > ${CMAKE_BINARY_DIR}/paquete/${fichero}.gz
                     DEPENDS ${ORVALIS_PAQUETE}/${fichero})
  list(APPEND comprimidos ${CMAKE_BINARY_DIR}/paquete/${fichero}.gz)
endforeach()
add_custom_target(orvalis_paquete_documentos ALL DEPENDS ${comprimidos})

# El servicio de usuario de systemd arranca el lanzador, que pasa a ser el programa del usuario.
file(READ ${CMAKE_SOURCE_DIR}/tools/instalar/orvalis.service ORVALIS_SERVICIO)
string(REPLACE "{programa}" "/usr/bin/orvalis" ORVALIS_SERVICIO "${ORVALIS_SERVICIO}")
file(WRITE ${CMAKE_BINARY_DIR}/paquete/orvalis.service "${ORVALIS_SERVICIO}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/instalar/orvalis.service)
install(FILES ${CMAKE_BINARY_DIR}/paquete/orvalis.service DESTINATION lib/systemd/user)

install(TARGETS orvalis RUNTIME DESTINATION lib/orvalis)
install(TARGETS orvalis-instalar RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(PROGRAMS ${ORVALIS_PAQUETE}/orvalis DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${ORVALIS_PAQUETE}/Orvalis.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/tools/instalar/orvalis.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${ORVALIS_PAQUETE}/copyright ${CMAKE_BINARY_DIR}/paquete/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/orvalis)
install(FILES ${CMAKE_BINARY_DIR}/paquete/orvalis.1.gz ${CMAKE_BINARY_DIR}/paquete/orvalis-instalar.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvalis)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Orvalis <soporte@orvalis.es>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "programa de mostrador de la alarma silenciosa Orvalis")
set(CPACK_PACKAGE_DESCRIPTION
    "Orvalis PC envía una alerta silenciosa al servicio Orvalis con una tecla,
abre el cajón portamonedas por la impresora de tickets y sigue la entrega
a los móviles avisados. Guarda sus datos en una base de datos Firebird,
embebida o en un servidor.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.orvalis.es")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Lo que el programa carga en marcha y dpkg-shlibdeps no puede ver: el controlador QIBASE y el
# complemento de plataforma de Qt, el motor embebido de Firebird (complemento del cliente) y
# libcups, que se carga la primera vez que hace falta una impresora.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-ibase, qt6-qpa-plugins, firebird3.0-server-core, libcups2")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
