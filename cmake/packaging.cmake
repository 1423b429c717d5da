# The release packages (`cmake --build build --target package`): a .tar.gz and a .zip, the forms
# door releases circulate in, with FILE_ID.DIZ (the description boards show in their file areas)
# at their top beside bin/ and share/, and a .deb that installs in /usr by Debian's rules. Each
# takes its install components (cmake/install.cmake) through cmake/package-contents.cmake.
configure_file(${CMAKE_SOURCE_DIR}/cmake/FILE_ID.DIZ.in ${CMAKE_BINARY_DIR}/FILE_ID.DIZ @ONLY
               NEWLINE_STYLE CRLF)
install(FILES ${CMAKE_BINARY_DIR}/FILE_ID.DIZ DESTINATION ${TWINCLUE_INSTALL_DATADIR})
install(FILES ${CMAKE_BINARY_DIR}/FILE_ID.DIZ DESTINATION . COMPONENT archive EXCLUDE_FROM_ALL)
install(FILES ${CMAKE_SOURCE_DIR}/cmake/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME twinclue
        COMPONENT debian EXCLUDE_FROM_ALL)

set(CPACK_GENERATOR TGZ ZIP DEB)
set(CPACK_PACKAGE_NAME twinclue)
set(CPACK_PACKAGE_VENDOR "The Twin Clues developers")
set(CPACK_PACKAGE_CONTACT "${TWINCLUE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "word-puzzle door game for bulletin-board systems")
set(CPACK_PACKAGE_DESCRIPTION "Twin Clues shows one half of a word pair and the caller types the\n\
other. It runs as a door of Synchronet, Mystic, ENiGMA, WWIV or a serial\n\
modem, or on the local console, and keeps a high-score table shared by\n\
every node. twinclue-setup makes a ready door folder.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_CHECKSUM SHA256)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_FILE_NAME twinclue-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR})
# The archives unpack into the folder they are unpacked in, FILE_ID.DIZ first.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/package-contents.cmake)
configure_file(${CMAKE_SOURCE_DIR}/cmake/package-contents.cmake.in
               ${CMAKE_BINARY_DIR}/package-contents.cmake @ONLY)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TWINCLUE_MAINTAINER}")
# Debian keeps games in /usr/games, off root's PATH. A door is started by the board, and its
# setup command is the sysop's; both stay in /usr/bin, under the section of the programs that
# serve callers on modems and terminals.
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the programs link, from the programs themselves where the Debian tool is there.
find_program(TWINCLUE_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(TWINCLUE_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6")
endif()

include(CPack)
