# cmake --install: an FHS tree. The programs in bin/, the shipped data in
# share/lumora/ (the program looks there when nothing lies beside it), the udev rule,
# the desktop entry, the icon and the AppStream metainfo.
# cpack -G DEB builds the Debian package from the same tree.
include(GNUInstallDirs)

install(TARGETS lumora lumora-ctl lumora-msg lumora-audio RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/ DESTINATION ${CMAKE_INSTALL_DATADIR}/lumora)
# udev looks in lib/udev/rules.d under /usr and /usr/local alike, never under lib64.
install(FILES ${CMAKE_SOURCE_DIR}/dist/70-lumora.rules DESTINATION lib/udev/rules.d)
install(FILES ${CMAKE_SOURCE_DIR}/dist/lumora.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The program icon is the skin's own picture (the window and tray show the same).
install(FILES ${CMAKE_SOURCE_DIR}/data/skin/common/lumora.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${CMAKE_SOURCE_DIR}/dist/org.lumora.Lumora.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lumora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Configure gaming keyboard, mouse, mouse pad and headset")
set(CPACK_PACKAGE_DESCRIPTION
    "Lumora writes key assignments, macros, lighting, DPI stages, polling rate and\nheadset settings to one maker's USB gaming peripherals through hidraw, and keeps\nprofiles for each device. A udev rule gives the user at the seat access to them.")
set(CPACK_PACKAGE_CONTACT "Lumora developers <lumora@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Library dependencies come from the binaries themselves.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Native Wayland windows (else XWayland), the fonts the skins are drawn with, logind for
# uaccess, the certificates the update check verifies its server with.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, fonts-noto-core, fonts-noto-cjk, systemd, ca-certificates")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_SOURCE_DIR}/dist/debian/postinst ${CMAKE_SOURCE_DIR}/dist/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
include(CPack)
