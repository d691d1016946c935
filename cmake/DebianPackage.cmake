# `cpack -G DEB` in the build folder makes sorvane_<version>_<architecture>.deb of what `cmake --install`
# installs. The libraries it links come from dpkg-shlibdeps; the rest that the program opens at run time
# is named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME sorvane)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Harrowick")
set(CPACK_PACKAGE_CONTACT "Harrowick <sorvane@sorvane.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "find and replace strings in many files at once")
set(CPACK_PACKAGE_DESCRIPTION
    "Sorvane finds and replaces strings in many files at once: folders with a depth, file masks to
include and to leave out, pairs of find and replace texts with their options, backups, confirmation of
each replacement and a table of what was found and replaced. A batch is saved as a definition file and
can run unattended from the command line. The user interface is in Simplified Chinese.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${SORVANE_MAKER_URL}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's own dialogs and menus in Chinese, and a font that has the Chinese characters.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-translations-l10n, fonts-wqy-microhei | fonts-noto-cjk | fonts-wqy-zenhei")
# The About box opens the maker's web address with xdg-open.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
