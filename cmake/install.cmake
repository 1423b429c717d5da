# What `cmake --install` lays out, the same under any prefix and in the packages:
#   bin/                 twinclue, twinclue-db, twinclue-league, twinclue-setup
#   share/twinclue/      the files a door folder starts from (the database, the help text, the
#                        score table, the texts file, a sample configuration file), the pairs
#                        the database is built from, FILE_ID.DIZ, and the guide under the name
#                        the door's messages give
#   share/doc/twinclue/  the sysop's README, the guide, the copyright file, the changelog
#   share/man/           the three programs' manual pages
# twinclue-setup copies the data into a door folder; the programs stay in bin/.
#
# Install components, so that each package takes what belongs in it (cmake/packaging.cmake):
#   door      everything above (the default)
#   plain     LICENSE, WORDNET-LICENSE and CHANGELOG.md in share/twinclue/, as they stand: the
#             archives and prefix installs carry them; the .deb has them in its copyright file
#             and changelog.gz
#   debian    the .deb's lintian overrides (only the .deb installs it)
#   archive   FILE_ID.DIZ at the top of the .tar.gz and .zip (only those install it)
include(GNUInstallDirs)
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME door)
set(TWINCLUE_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/twinclue)
set(TWINCLUE_INSTALL_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/twinclue)

# Who answers for the packages: the .deb's Maintainer field, the copyright file's contact and
# the changelog's sign-off. A packager sets their own.
set(TWINCLUE_MAINTAINER "Twin Clues maintainers <maintainers@twinclue.org>"
    CACHE STRING "The packages' maintainer, as \"Name <address>\"")

# The setup command finds the data from where it lies itself, so the installed tree (or an
# unpacked package) can be moved as a whole.
file(RELATIVE_PATH TWINCLUE_DATA_FROM_BIN /${CMAKE_INSTALL_BINDIR} /${TWINCLUE_INSTALL_DATADIR})
configure_file(${CMAKE_SOURCE_DIR}/tools/twinclue-setup.in ${CMAKE_BINARY_DIR}/twinclue-setup @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                WORLD_READ WORLD_EXECUTE)

# The programs' relocations are resolved at start and then made read-only.
target_link_options(twinclue PRIVATE -Wl,-z,relro,-z,now)
target_link_options(twinclue-db PRIVATE -Wl,-z,relro,-z,now)
target_link_options(twinclue-league PRIVATE -Wl,-z,relro,-z,now)

install(TARGETS twinclue twinclue-db twinclue-league RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(PROGRAMS ${CMAKE_BINARY_DIR}/twinclue-setup DESTINATION ${CMAKE_INSTALL_BINDIR})
# The compiler's version notes (.comment) are of no use in an installed program.
find_program(TWINCLUE_OBJCOPY NAMES objcopy ${CMAKE_OBJCOPY})
if(TWINCLUE_OBJCOPY)
  install(CODE "
    foreach(program twinclue twinclue-db twinclue-league)
      execute_process(COMMAND \"${TWINCLUE_OBJCOPY}\" --remove-section=.comment
                              \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${program}\"
                      COMMAND_ERROR_IS_FATAL ANY)
    endforeach()")
endif()

install(FILES
        ${CMAKE_BINARY_DIR}/TWINCLUE
        ${CMAKE_SOURCE_DIR}/data/TWINCLUE.HLP
        ${CMAKE_SOURCE_DIR}/data/TWINCLUE.SCR
        ${CMAKE_SOURCE_DIR}/data/HOSTKIT.TXT
        ${CMAKE_SOURCE_DIR}/data/TWINCLUE.CFG
        ${CMAKE_SOURCE_DIR}/data/pairs.txt
        DESTINATION ${TWINCLUE_INSTALL_DATADIR})
install(FILES
        ${CMAKE_SOURCE_DIR}/data/WORDNET-LICENSE
        ${CMAKE_SOURCE_DIR}/LICENSE
        ${CMAKE_SOURCE_DIR}/CHANGELOG.md
        DESTINATION ${TWINCLUE_INSTALL_DATADIR} COMPONENT plain)

# The guide lives with the documentation; the door's messages and --help send the sysop to
# share/twinclue/sysop-guide.md, which points there.
install(FILES ${CMAKE_SOURCE_DIR}/docs/sysop-guide.md DESTINATION ${TWINCLUE_INSTALL_DOCDIR})
install(FILES ${CMAKE_SOURCE_DIR}/docs/sysop-readme.md DESTINATION ${TWINCLUE_INSTALL_DOCDIR}
        RENAME README.md)
file(RELATIVE_PATH TWINCLUE_DOC_FROM_DATA /${TWINCLUE_INSTALL_DATADIR} /${TWINCLUE_INSTALL_DOCDIR})
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/links)
file(CREATE_LINK ${TWINCLUE_DOC_FROM_DATA}/sysop-guide.md ${CMAKE_BINARY_DIR}/links/sysop-guide.md
     SYMBOLIC)
install(FILES ${CMAKE_BINARY_DIR}/links/sysop-guide.md DESTINATION ${TWINCLUE_INSTALL_DATADIR})

# The copyright file in Debian's machine-readable form, from the two licences as they stand:
# the MIT licence for the code, WordNet's for the pairs (its first paragraph is the project's
# own note on it, and is said in the Comment instead).
file(READ ${CMAKE_SOURCE_DIR}/LICENSE twinclue_mit)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" twinclue_mit_copyright "${twinclue_mit}")
set(TWINCLUE_COPYRIGHT_HOLDERS "${CMAKE_MATCH_1}")
string(REGEX REPLACE "^.*\n\n(Permission)" "\\1" twinclue_mit "${twinclue_mit}")
file(READ ${CMAKE_SOURCE_DIR}/data/WORDNET-LICENSE twinclue_wordnet)
string(REGEX REPLACE "^[^\n]+(\n[^\n]+)*\n\n" "" twinclue_wordnet "${twinclue_wordnet}")
foreach(text twinclue_mit twinclue_wordnet)
  string(STRIP "${${text}}" ${text})
  string(REGEX REPLACE "\n\n" "\n.\n" ${text} "${${text}}")
  string(REGEX REPLACE "\n" "\n " ${text} "${${text}}")
  string(REGEX REPLACE "\n +\n" "\n .\n" ${text} "${${text}}")
endforeach()
set(TWINCLUE_MIT_TEXT " ${twinclue_mit}")
set(TWINCLUE_WORDNET_TEXT " ${twinclue_wordnet}")
configure_file(${CMAKE_SOURCE_DIR}/cmake/copyright.in ${CMAKE_BINARY_DIR}/doc/copyright @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/doc/copyright DESTINATION ${TWINCLUE_INSTALL_DOCDIR})

# changelog.gz: CHANGELOG.md in Debian's changelog form, and the manual pages, compressed
# as Debian's tools do (the most, no name or time in the header).
string(TIMESTAMP TWINCLUE_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(TWINCLUE_CHANGELOG_GZ ${CMAKE_BINARY_DIR}/doc/changelog.gz)
add_custom_command(
  OUTPUT ${TWINCLUE_CHANGELOG_GZ}
  COMMAND sh -c "awk -v package=twinclue -v maintainer=\"$1\" -v today=\"$2\" -f \"$3\" \"$4\" | gzip -9n > \"$5\""
          changelog "${TWINCLUE_MAINTAINER}" "${TWINCLUE_CHANGELOG_DATE}"
          ${CMAKE_SOURCE_DIR}/cmake/debian-changelog.awk ${CMAKE_SOURCE_DIR}/CHANGELOG.md
          ${TWINCLUE_CHANGELOG_GZ}
  DEPENDS ${CMAKE_SOURCE_DIR}/cmake/debian-changelog.awk ${CMAKE_SOURCE_DIR}/CHANGELOG.md
  VERBATIM)
set(twinclue_man_pages twinclue.6 twinclue-db.1 twinclue-league.1 twinclue-setup.1)
set(twinclue_compressed_docs ${TWINCLUE_CHANGELOG_GZ})
foreach(page ${twinclue_man_pages})
  string(REGEX MATCH "[0-9]$" section ${page})
  # The pages name the version they describe.
  configure_file(${CMAKE_SOURCE_DIR}/docs/man/${page} ${CMAKE_BINARY_DIR}/man/${page} @ONLY)
  set(compressed ${CMAKE_BINARY_DIR}/man/${page}.gz)
  add_custom_command(
    OUTPUT ${compressed}
    COMMAND sh -c "gzip -9n < \"$1\" > \"$2\"" man ${CMAKE_BINARY_DIR}/man/${page} ${compressed}
    DEPENDS ${CMAKE_BINARY_DIR}/man/${page}
    VERBATIM)
  list(APPEND twinclue_compressed_docs ${compressed})
  install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/doc ${CMAKE_BINARY_DIR}/man)
add_custom_target(twinclue_docs ALL DEPENDS ${twinclue_compressed_docs})
install(FILES ${TWINCLUE_CHANGELOG_GZ} DESTINATION ${TWINCLUE_INSTALL_DOCDIR})
