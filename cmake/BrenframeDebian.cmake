# Debian packages of an install into /usr (preset "deb"; `cpack --preset deb`),
# named and built as cmake/BrenframeDebianBuild.cmake says. The development
# and tool packages depend on the runtime package of the same version, the
# mocks on the development package and GoogleMock.
# What a package built against these libraries requires of the runtime
# package: the first version with every symbol of today's ABI. The ABI gate
# (abi/check) reports an addition; raise this to that release's version
# then, and never for a release that adds nothing.
set(BRENFRAME_DEB_ABI_VERSION 1.0.0)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brenframe)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Brenframe maintainers <maintainers@brenframe.example>")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_FILE_NAME brenframe)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ONE_PER_GROUP)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The shlibs file is ours (below): CPack's would require exactly the version
# built, and would add maintainer scripts that call ldconfig, which the
# trigger already does.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME ${BRENFRAME_DEB_RUNTIME})
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION "2D-layout and drafting interfaces of a CAD framework
The Brenmod module of the Brenframe framework declares the interfaces of a
CAD application's 2D layout and drafting, with their identifiers and
metaclasses, offers the layout container services and the dimension
switches, and runs on the stand-in object-modeler platform, whose shared
library this package also holds.")
# The loader's cache learns of the libraries through the trigger.
file(WRITE ${PROJECT_BINARY_DIR}/debian/triggers "activate-noawait ldconfig\n")
file(WRITE ${PROJECT_BINARY_DIR}/debian/shlibs
  "libBrenmod ${PROJECT_VERSION_MAJOR} ${BRENFRAME_DEB_RUNTIME} (>= ${BRENFRAME_DEB_ABI_VERSION})\n"
  "libQORPlatform ${PROJECT_VERSION_MAJOR} ${BRENFRAME_DEB_RUNTIME} (>= ${BRENFRAME_DEB_ABI_VERSION})\n")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA
    ${PROJECT_BINARY_DIR}/debian/triggers ${PROJECT_BINARY_DIR}/debian/shlibs)
# The symbols file of both libraries, made by dpkg-gensymbols from the
# libraries built, every symbol asking for the first version of today's ABI,
# as the shlibs file does: the ABI itself is kept, and gated, by abi/check,
# not a second time here. Each library names the package that builds
# against it, for the tools that check a package's build dependencies.
if(BRENFRAME_DEBIAN_BUILD)
  find_program(BRENFRAME_DPKG_GENSYMBOLS dpkg-gensymbols REQUIRED)
  set(symbols ${PROJECT_BINARY_DIR}/debian/symbols)
  add_custom_command(OUTPUT ${symbols}
    COMMAND ${BRENFRAME_DPKG_GENSYMBOLS} -q -p${BRENFRAME_DEB_RUNTIME} -v${BRENFRAME_DEB_ABI_VERSION}
            -e$<TARGET_FILE:Brenmod> -e$<TARGET_FILE:QORPlatform> -O${symbols}
    COMMAND sed -i "/ #MINVER#$/a * Build-Depends-Package: ${BRENFRAME_DEB_DEVELOPMENT}" ${symbols}
    DEPENDS Brenmod QORPlatform
    WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
    COMMENT "Writing the symbols file of ${BRENFRAME_DEB_RUNTIME}"
    VERBATIM)
  add_custom_target(debian-symbols ALL DEPENDS ${symbols})
  list(APPEND CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${symbols})
endif()
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/DebianDropLdconfigScripts.cmake)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME ${BRENFRAME_DEB_DEVELOPMENT})
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION "development files of the Brenmod module and its platform
Headers of the Brenframe framework's 2D-layout and drafting interfaces and
of the stand-in object-modeler platform, the links to their shared
libraries, and the CMake (find_package) and pkg-config files to build
other modules against them, also modules that define interfaces of their
own; with the guide for a module's developer, two example modules and the
API reference.")
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "${BRENFRAME_DEB_RUNTIME} (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_MOCKS_PACKAGE_NAME ${BRENFRAME_DEB_MOCKS})
set(CPACK_DEBIAN_MOCKS_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_MOCKS_DESCRIPTION "GoogleMock classes of the Brenmod interfaces
A GoogleMock component of each interface of the Brenframe framework's
2D-layout and drafting module, with its CMake component (Mocks) and its
pkg-config file, for the unit tests of other modules.")
set(CPACK_DEBIAN_MOCKS_PACKAGE_DEPENDS "${BRENFRAME_DEB_DEVELOPMENT} (= ${PROJECT_VERSION}), libgmock-dev")
set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME ${BRENFRAME_DEB_TOOLS})
set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_TOOLS_DESCRIPTION "inspection tool for Brenframe modules
qor-inspect loads modules as the application does and reports each one's
marker, registration table, dictionary bindings and switches, as text or
JSON; it also runs the layout services on sample documents.")
set(CPACK_DEBIAN_TOOLS_PACKAGE_DEPENDS "${BRENFRAME_DEB_RUNTIME} (= ${PROJECT_VERSION})")
# The runtime package's own libraries are found by dpkg-shlibdeps here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/lib)

# What Debian asks of every package: its copyright and its changelog.
string(TIMESTAMP BRENFRAME_DEB_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
foreach(package ${BRENFRAME_DEB_RUNTIME} ${BRENFRAME_DEB_DEVELOPMENT} ${BRENFRAME_DEB_MOCKS}
                ${BRENFRAME_DEB_TOOLS})
  set(folder ${PROJECT_BINARY_DIR}/debian/${package})
  file(MAKE_DIRECTORY ${folder})
  file(WRITE ${folder}/changelog
    "${package} (${PROJECT_VERSION}) unstable; urgency=medium\n\n"
    "  * Release ${PROJECT_VERSION}.\n\n"
    " -- ${CPACK_PACKAGE_CONTACT}  ${BRENFRAME_DEB_DATE}\n")
  execute_process(COMMAND gzip -9nf ${folder}/changelog)
  file(COPY ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${folder})
  file(RENAME ${folder}/LICENSE ${folder}/copyright)
endforeach()

# With a short README of each package's own, which says what it holds and
# where to read on (docs/packages/); the development package's is the one
# that a plain install has too (cmake/BrenframePackage.cmake).
function(brenframe_deb_documents part component package)
  set(readme)
  if(NOT part STREQUAL "DEVELOPMENT")
    string(TOLOWER ${part} name)
    set(readme ${PROJECT_BINARY_DIR}/debian/${package}/README.md)
    configure_file(${PROJECT_SOURCE_DIR}/docs/packages/${name}.md.in ${readme} @ONLY)
  endif()
  install(FILES ${PROJECT_BINARY_DIR}/debian/${package}/changelog.gz
                ${PROJECT_BINARY_DIR}/debian/${package}/copyright ${readme}
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package}
    COMPONENT ${component} EXCLUDE_FROM_ALL)
endfunction()
brenframe_deb_documents(RUNTIME Debian_Runtime ${BRENFRAME_DEB_RUNTIME})
brenframe_deb_documents(DEVELOPMENT Debian_Development ${BRENFRAME_DEB_DEVELOPMENT})
brenframe_deb_documents(MOCKS Debian_Mocks ${BRENFRAME_DEB_MOCKS})
brenframe_deb_documents(TOOLS Debian_Tools ${BRENFRAME_DEB_TOOLS})

set(CPACK_COMPONENTS_ALL QORPlatform_Runtime Brenframe_Runtime Debian_Runtime
    QORPlatform_Development Brenframe_Development Debian_Development Brenframe_Mocks Debian_Mocks
    Brenframe_Tools Debian_Tools)
include(CPack)

cpack_add_component_group(runtime DISPLAY_NAME "Shared libraries")
cpack_add_component_group(development DISPLAY_NAME "Development files")
cpack_add_component_group(mocks DISPLAY_NAME "Interface mocks")
cpack_add_component_group(tools DISPLAY_NAME "Inspection tool")
cpack_add_component(QORPlatform_Runtime GROUP runtime)
cpack_add_component(Brenframe_Runtime GROUP runtime)
cpack_add_component(Debian_Runtime GROUP runtime)
cpack_add_component(QORPlatform_Development GROUP development DEPENDS QORPlatform_Runtime)
cpack_add_component(Brenframe_Development GROUP development DEPENDS Brenframe_Runtime)
cpack_add_component(Debian_Development GROUP development)
cpack_add_component(Brenframe_Mocks GROUP mocks DEPENDS Brenframe_Development)
cpack_add_component(Debian_Mocks GROUP mocks)
cpack_add_component(Brenframe_Tools GROUP tools DEPENDS Brenframe_Runtime)
cpack_add_component(Debian_Tools GROUP tools)
