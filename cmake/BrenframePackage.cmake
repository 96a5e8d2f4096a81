# What other modules build against: the module (component Brenframe_Runtime),
# its public headers, find_package(Brenframe) and Brenmod.pc (component
# Brenframe_Development). They depend on the platform's own package
# (platform/cmake/QORPlatformPackage.cmake).
brenframe_install_package(PACKAGE Brenframe TARGET Brenmod
  HEADERS ${PROJECT_SOURCE_DIR}/Brenframe/include ${BRENFRAME_GENERATED_HEADERS}
  HEADER_FOLDER Brenframe
  CONFIG ${CMAKE_CURRENT_LIST_DIR}/BrenframeConfig.cmake.in
  PKG_CONFIG ${CMAKE_CURRENT_LIST_DIR}/Brenmod.pc.in)

# What a module needs to define interfaces of its own: the target
# Brenframe::InterfaceDefinition (its headers are Brenmod's) and the linker
# script that it names.
install(TARGETS BrenframeInterfaceDefinition EXPORT BrenframeTargets)
install(FILES ${PROJECT_SOURCE_DIR}/Brenframe/zukom.ld
  DESTINATION ${BRENFRAME_TABLE_SCRIPT_DIR} COMPONENT Brenframe_Development)

# What a module's developer reads: a README of the installed files (not the
# source tree's), the guide and the example modules, which build against the
# installed package as it stands.
configure_file(${PROJECT_SOURCE_DIR}/docs/packages/development.md.in
               ${PROJECT_BINARY_DIR}/installed/README.md @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/installed/README.md ${PROJECT_SOURCE_DIR}/docs/using.md
  DESTINATION ${BRENFRAME_DEVELOPMENT_DOCDIR} COMPONENT Brenframe_Development)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/other-module
                  ${PROJECT_SOURCE_DIR}/examples/interface-module
  DESTINATION ${BRENFRAME_DEVELOPMENT_DOCDIR}/examples COMPONENT Brenframe_Development)

# The interface mocks, for other modules' unit tests: a development component
# of their own, with an export set of their own that the package
# configuration loads only when the component is installed and asked for.
if(TARGET BrenframeMocks AND NOT CMAKE_CROSSCOMPILING)
  install(TARGETS BrenframeMocks EXPORT BrenframeMocksTargets
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Brenframe_Mocks)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/Brenframe/mocks/include/
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/Brenframe COMPONENT Brenframe_Mocks
    FILES_MATCHING PATTERN "*.h")
  install(EXPORT BrenframeMocksTargets NAMESPACE Brenframe::
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Brenframe COMPONENT Brenframe_Mocks)
  # BrenmodMocksMain adds GoogleMock's main(), for a test program without
  # one of its own, as GTest::gmock_main does for CMake.
  foreach(pc BrenmodMocks BrenmodMocksMain)
    configure_file(${CMAKE_CURRENT_LIST_DIR}/${pc}.pc.in ${PROJECT_BINARY_DIR}/${pc}.pc @ONLY)
    install(FILES ${PROJECT_BINARY_DIR}/${pc}.pc
      DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT Brenframe_Mocks)
  endforeach()
endif()
