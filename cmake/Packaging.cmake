# Installing (cmake --install BUILD [--prefix P]) and the Debian package (cpack -G DEB, from a
# Release build). The version is the one in project() at the top of CMakeLists.txt.
include(GNUInstallDirs)

install(TARGETS orvex RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/docs/orvex.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
file(GLOB ORVEX_DOC_PAGES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/*.md)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${ORVEX_DOC_PAGES} DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(ORVEX_PACKAGE_MAINTAINER "orvex maintainers <orvex-maintainers@example.org>"
    CACHE STRING "Maintainer field of the Debian package")

set(CPACK_PACKAGE_NAME orvex)
set(CPACK_PACKAGE_VENDOR "orvex")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "full-screen text-mode editor for teachers' notes and lesson plans")
# The long description of the package, one paragraph in lines of at most 80 columns.
set(CPACK_PACKAGE_DESCRIPTION
  "orvex is a full-screen editor for Linux terminals that keeps a teacher's notes
on students and tests in enciphered notes files, and lesson plans and free
documents in numbered text files; it prints, exports and dials around them.
A host grading program can start it through a parameter file and read back a
result word.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ORVEX_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS cups-client)
include(CPack)
