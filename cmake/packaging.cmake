# The release packages (`cmake --build build --target package`): a .tar.gz of the installed tree
# under one top folder, and a .deb that installs it under /usr. Both carry a FILE_ID.DIZ, the
# description boards show in their file areas, beside the data.
configure_file(${CMAKE_SOURCE_DIR}/cmake/FILE_ID.DIZ.in ${CMAKE_BINARY_DIR}/FILE_ID.DIZ @ONLY
               NEWLINE_STYLE CRLF)
install(FILES ${CMAKE_BINARY_DIR}/FILE_ID.DIZ DESTINATION ${TWINCLUE_INSTALL_DATADIR})

set(CPACK_GENERATOR TGZ DEB)
set(CPACK_PACKAGE_NAME twinclue)
set(CPACK_PACKAGE_VENDOR "The Twin Clues developers")
set(CPACK_PACKAGE_CONTACT "The Twin Clues developers <twinclue@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Twin Clues, a word-puzzle door game for bulletin-board systems")
set(CPACK_PACKAGE_DESCRIPTION "Twin Clues shows one half of a word pair and the caller types the\n\
other. It runs as a door of Synchronet, Mystic, ENiGMA, WWIV or a serial\n\
modem, or on the local console, and keeps a high-score table shared by\n\
every node. twinclue-setup makes a ready door folder.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_CHECKSUM SHA256)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_FILE_NAME twinclue-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR})

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the programs link, from the programs themselves where the Debian tool is there.
find_program(TWINCLUE_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(TWINCLUE_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6")
endif()

include(CPack)
