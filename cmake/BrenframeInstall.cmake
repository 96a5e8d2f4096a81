include(CMakePackageConfigHelpers)

# brenframe_install_rpath(TARGET): where an installed binary of ours finds
# the libraries installed beside it. Into a system prefix, whose library
# folder the dynamic loader searches anyway, it gets no RUNPATH at all.
function(brenframe_install_rpath target)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    file(RELATIVE_PATH from_binary /${CMAKE_INSTALL_BINDIR} /${CMAKE_INSTALL_LIBDIR})
    set(rpath "$ORIGIN/${from_binary}")
  else()
    set(rpath "$ORIGIN")
  endif()
  list(FIND CMAKE_CXX_IMPLICIT_LINK_DIRECTORIES "${CMAKE_INSTALL_FULL_LIBDIR}" implicit)
  if(WIN32 OR NOT implicit EQUAL -1)
    set(rpath "")
  endif()
  set_target_properties(${target} PROPERTIES INSTALL_RPATH "${rpath}")
endfunction()

# brenframe_install_package(PACKAGE name TARGET target HEADERS folder...
#                           HEADER_FOLDER name CONFIG template PKG_CONFIG template)
# Installs TARGET as the package PACKAGE for find_package(PACKAGE), under
# the namespace PACKAGE::, with the headers of each folder in
# include/HEADER_FOLDER and the pkg-config file made from its template. The
# library goes into the component PACKAGE_Runtime, everything else into
# PACKAGE_Development.
function(brenframe_install_package)
  cmake_parse_arguments(ARG "" "PACKAGE;TARGET;HEADER_FOLDER;CONFIG;PKG_CONFIG" "HEADERS" ${ARGN})
  set(runtime ${ARG_PACKAGE}_Runtime)
  set(development ${ARG_PACKAGE}_Development)
  set(package_folder ${CMAKE_INSTALL_LIBDIR}/cmake/${ARG_PACKAGE})
  brenframe_install_rpath(${ARG_TARGET})

  install(TARGETS ${ARG_TARGET} EXPORT ${ARG_PACKAGE}Targets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
      COMPONENT ${runtime} NAMELINK_COMPONENT ${development}
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${runtime}
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT ${development})
  # Whole folders, so that a header added later is installed without a
  # change here.
  foreach(folder IN LISTS ARG_HEADERS)
    install(DIRECTORY ${folder}/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/${ARG_HEADER_FOLDER}
      COMPONENT ${development} FILES_MATCHING PATTERN "*.h")
  endforeach()

  install(EXPORT ${ARG_PACKAGE}Targets NAMESPACE ${ARG_PACKAGE}::
    DESTINATION ${package_folder} COMPONENT ${development})
  set(config ${PROJECT_BINARY_DIR}/${ARG_PACKAGE}Config.cmake)
  set(version ${PROJECT_BINARY_DIR}/${ARG_PACKAGE}ConfigVersion.cmake)
  configure_package_config_file(${ARG_CONFIG} ${config} INSTALL_DESTINATION ${package_folder})
  write_basic_package_version_file(${version}
    VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
  install(FILES ${config} ${version} DESTINATION ${package_folder} COMPONENT ${development})

  get_filename_component(pc_name ${ARG_PKG_CONFIG} NAME_WLE)
  configure_file(${ARG_PKG_CONFIG} ${PROJECT_BINARY_DIR}/${pc_name} @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/${pc_name}
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT ${development})
endfunction()
