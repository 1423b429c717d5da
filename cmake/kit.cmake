# HOSTKIT as a kit for other doors: its headers, its static libraries, the prompt-text file and
# a CMake package, so that a door built outside this tree finds it with find_package(hostkit)
# and links hostkit::hostkit. Install component `kit`, left out of a plain `cmake --install`
# and of every package (a board's install and its .deb hold no headers or libraries):
#   cmake --install build --component kit --prefix PREFIX
# lays out
#   include/hostkit/           the kit's headers, in the folders the sources keep them in
#   lib/                       the kit's static libraries
#   lib/cmake/hostkit/         the package: hostkit-config.cmake and the exported libraries
#   share/hostkit/HOSTKIT.TXT  the prompt-text file a door folder's LIB points at

# The kit's libraries, the one list to change when a library is added or renamed. Each is
# exported as hostkit::<name without "hostkit_">; the main library as hostkit::core. A library
# missing here that a listed one links stops the configure with CMake's own error.
set(HOSTKIT_KIT_LIBRARIES hostkit_startup hostkit_viewer hostkit_scores hostkit_dropfiles
    hostkit_input hostkit_output hostkit hostkit_platform hostkit_util)

set(HOSTKIT_KIT_EXPORTED "")
foreach(library ${HOSTKIT_KIT_LIBRARIES})
  string(REGEX REPLACE "^hostkit_" "" exported ${library})
  if(exported STREQUAL "hostkit")
    set(exported core)
  endif()
  set_target_properties(${library} PROPERTIES EXPORT_NAME ${exported})
  list(APPEND HOSTKIT_KIT_EXPORTED hostkit::${exported})
endforeach()

set(HOSTKIT_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/hostkit)
install(TARGETS ${HOSTKIT_KIT_LIBRARIES} EXPORT hostkit-targets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT kit EXCLUDE_FROM_ALL
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(EXPORT hostkit-targets NAMESPACE hostkit:: DESTINATION ${HOSTKIT_INSTALL_CMAKEDIR}
        COMPONENT kit EXCLUDE_FROM_ALL)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/hostkit/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/hostkit
        COMPONENT kit EXCLUDE_FROM_ALL FILES_MATCHING PATTERN "*.h")
install(FILES ${CMAKE_SOURCE_DIR}/data/HOSTKIT.TXT DESTINATION ${CMAKE_INSTALL_DATADIR}/hostkit
        COMPONENT kit EXCLUDE_FROM_ALL)

# Libraries built with the sanitizers need their runtimes in the door's link as well.
set(HOSTKIT_KIT_LINK_OPTIONS "")
if(TWINCLUE_SANITIZE)
  set(HOSTKIT_KIT_LINK_OPTIONS "-fsanitize=address,undefined")
endif()
include(CMakePackageConfigHelpers)
configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/hostkit-config.cmake.in
                              ${CMAKE_BINARY_DIR}/kit/hostkit-config.cmake
                              INSTALL_DESTINATION ${HOSTKIT_INSTALL_CMAKEDIR}
                              PATH_VARS CMAKE_INSTALL_DATADIR)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/kit/hostkit-config-version.cmake
                                 VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/kit/hostkit-config.cmake
              ${CMAKE_BINARY_DIR}/kit/hostkit-config-version.cmake
        DESTINATION ${HOSTKIT_INSTALL_CMAKEDIR} COMPONENT kit EXCLUDE_FROM_ALL)
