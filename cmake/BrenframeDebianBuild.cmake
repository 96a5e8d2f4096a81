# What the install looks like, and, for the Debian packages
# (BRENFRAME_DEBIAN_BUILD, preset "deb"), how they are built: included before
# any target, so that the flags reach every one.
#
# The packages, each a component group of the install (BrenframeDebian.cmake
# makes them):
#   libbrenmod1           the two shared libraries, named after the SONAME major
#   libbrenmod-dev        headers, the .so links, CMake and pkg-config files,
#                         the guide, the example modules and the API reference
#   libbrenmod-mocks-dev  the interface mocks for other modules' unit tests
#   qor-inspect           the inspection tool
set(BRENFRAME_DEB_RUNTIME libbrenmod${PROJECT_VERSION_MAJOR})
set(BRENFRAME_DEB_DEVELOPMENT libbrenmod-dev)
set(BRENFRAME_DEB_MOCKS libbrenmod-mocks-dev)
set(BRENFRAME_DEB_TOOLS qor-inspect)

# Where each part's documents go: for the packages, each package's own
# folder, as Debian keeps them; for a plain install, the project's one.
if(BRENFRAME_DEBIAN_BUILD)
  foreach(part RUNTIME DEVELOPMENT MOCKS TOOLS)
    set(BRENFRAME_${part}_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/${BRENFRAME_DEB_${part}})
  endforeach()
else()
  foreach(part RUNTIME DEVELOPMENT MOCKS TOOLS)
    set(BRENFRAME_${part}_DOCDIR ${CMAKE_INSTALL_DOCDIR})
  endforeach()
endif()

if(NOT BRENFRAME_DEBIAN_BUILD)
  return()
endif()

# Debian's own build flags, with every hardening feature (functions
# fortified, relocations read-only and bound at load among them), from
# dpkg-buildflags as a package's build takes them. The optimisation and the
# debug information stay the build type's and CPack's: CPack strips the
# binaries, and the Release build optimises, which fortification needs.
find_program(BRENFRAME_DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT BRENFRAME_DPKG_BUILDFLAGS)
  message(FATAL_ERROR
    "BRENFRAME_DEBIAN_BUILD takes Debian's build flags from dpkg-buildflags, which is not found "
    "(Debian: dpkg-dev)")
endif()
foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
            ${BRENFRAME_DPKG_BUILDFLAGS} --get ${kind}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  list(FILTER flags EXCLUDE REGEX "^-O|^-g$")
  set(debian_${kind} ${flags})
endforeach()
add_compile_options(${debian_CPPFLAGS} ${debian_CXXFLAGS})
add_link_options(${debian_LDFLAGS})
message(STATUS "Debian's build flags: ${debian_CPPFLAGS} ${debian_CXXFLAGS}; linking: ${debian_LDFLAGS}")
