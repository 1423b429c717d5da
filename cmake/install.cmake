# What `cmake --install` lays out: the programs in bin/, and in share/twinclue/ the files a door
# folder starts from (the database, the help text, the score table, the texts file, a sample
# configuration file), the pairs the database is built from, the sysop's guide, the licences and
# the changelog. twinclue-setup copies the data into a door folder; the programs stay in bin/.
include(GNUInstallDirs)
set(TWINCLUE_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/twinclue)

# The setup command finds the data from where it lies itself, so the installed tree (or an
# unpacked package) can be moved as a whole.
file(RELATIVE_PATH TWINCLUE_DATA_FROM_BIN /${CMAKE_INSTALL_BINDIR} /${TWINCLUE_INSTALL_DATADIR})
configure_file(${CMAKE_SOURCE_DIR}/tools/twinclue-setup.in ${CMAKE_BINARY_DIR}/twinclue-setup @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                WORLD_READ WORLD_EXECUTE)

install(TARGETS twinclue twinclue-db RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(PROGRAMS ${CMAKE_BINARY_DIR}/twinclue-setup DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES
        ${CMAKE_BINARY_DIR}/TWINCLUE
        ${CMAKE_SOURCE_DIR}/data/TWINCLUE.HLP
        ${CMAKE_SOURCE_DIR}/data/TWINCLUE.SCR
        ${CMAKE_SOURCE_DIR}/data/HOSTKIT.TXT
        ${CMAKE_SOURCE_DIR}/data/TWINCLUE.CFG
        ${CMAKE_SOURCE_DIR}/data/pairs.txt
        ${CMAKE_SOURCE_DIR}/data/WORDNET-LICENSE
        ${CMAKE_SOURCE_DIR}/docs/sysop-guide.md
        ${CMAKE_SOURCE_DIR}/README.md
        ${CMAKE_SOURCE_DIR}/LICENSE
        ${CMAKE_SOURCE_DIR}/CHANGELOG.md
        DESTINATION ${TWINCLUE_INSTALL_DATADIR})
