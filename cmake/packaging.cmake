# The Debian package: cpack -G DEB in the build folder makes
# dorvanefe_<version>-<revision>_<arch>.deb from what cmake --install puts in place, under /usr,
# with the dependencies worked out from the binaries by dpkg-shlibdeps.
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Dorvane Front End developers")
set(CPACK_PACKAGE_CONTACT "${DORVANEFE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "front end for testing and repairing Commodore tape images")
# The long description as dpkg shows it: lines of at most 80 characters, "." for a blank line.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Dorvane Front End is a desktop program for people who preserve Commodore 64,"
  "VIC 20 and C16 tapes. It drives the Dorvane console, which tests, cleans,"
  "converts and records TAP and DMP tape images, and it works on the data"
  "itself: an interactive report with a coloured tape layout bar and HTML"
  "export; hex, 6502 disassembly and CBM BASIC viewers for PRG files; and tape"
  "tools that read and write TAP images (pulse plot, split, editor, CBM file"
  "repair)."
  "."
  "The Dorvane console itself is a separate program.")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${DORVANEFE_DEB_RELEASE})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${DORVANEFE_WEB_PAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Debian's own touches, made in the staging tree before it is packed: the programs stripped as
# dh_strip strips them, the copyright file and the changelog in the documentation folder, the
# man pages compressed.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/deb_staging.cmake)
set(CPACK_DORVANEFE_DEBIAN_DIR ${CMAKE_BINARY_DIR}/data/debian)
set(CPACK_DORVANEFE_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/${PROJECT_NAME})
set(CPACK_DORVANEFE_MANDIR ${CMAKE_INSTALL_MANDIR})
set(CPACK_DORVANEFE_BINDIR ${CMAKE_INSTALL_BINDIR})
set(CPACK_DORVANEFE_STRIP ${CMAKE_STRIP})
include(CPack)
