# The Debian package of the bar, made by CPack from the install rules:
#   cpack --config build/CPackConfig.cmake     (or tools/package.sh)
# Its dependencies are read from the binary by dpkg-shlibdeps.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillbay)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Ostra")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "program-starter bar on the desktop")
# Lines as the package's long description shows them.
set(CPACK_PACKAGE_DESCRIPTION
    "Ostra Quillbay is one small window that stays on the desktop, with up to\n\
twelve sections of buttons. Drop files, folders and shortcuts on it to make\n\
buttons; click a button to start the program, or open the document or\n\
folder, it stands for; drop files on a button to hand them to its program.")
set(CPACK_PACKAGE_CONTACT "Ostra Quillbay maintainers <maintainers@ostra.invalid>"
    CACHE STRING "The Maintainer of the Debian package")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The sound library is loaded on the first cue, so no linked library names it;
# nor any the scalable icons of the icon theme (Qt SVG's plugins), now that the
# program's own icon is no longer drawn from its scalable picture. GIO, loaded
# on first use, comes in the same package as GLib, which is linked.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcanberra0, libqt6svg6")
# Plugins Qt loads at run time, which no linked library names: the Wayland
# platform, for sessions without X11.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)

include(CPack)
