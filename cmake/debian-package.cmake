# The Debian package, made by CPack from the install rules: consistra_<version>_<arch>.deb with
# the program, its desktop entry and its icons under /usr. The catalogue is an SQLite 3 file,
# which shared-mime-info already knows (application/vnd.sqlite3, by its first bytes), so the
# desktop entry's MimeType is all the package needs for "Open with". Debian's own triggers
# refresh the desktop, MIME and icon caches, so the package has no scripts of its own.
#   cpack -G DEB --config <build>/CPackConfig.cmake     (scripts/check-deb.sh does this)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME consistra)
set(CPACK_PACKAGE_VENDOR "the Consistra authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "catalogue of model-railway rolling stock")
set(CPACK_PACKAGE_DESCRIPTION
  "Consistra keeps a catalogue of model-railway rolling stock in a single SQLite\n\
file: each record's reporting mark, road number, type, cost and notes, edited\n\
right in the table and written at once, with the number of trains and their\n\
total cost. It follows the changes that other programs make to the same file\n\
while it is open.")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://consistra.example.org/")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Debian ships programs without their debug information.
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "the Consistra authors <authors@consistra.example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the program links, with the versions their packages' symbols files ask for.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
