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

# What a module's developer reads: the README, the guide and the example
# modules, which build against the installed package as it stands.
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/docs/using.md
  DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT Brenframe_Development)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/other-module
                  ${PROJECT_SOURCE_DIR}/examples/interface-module
  DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples COMPONENT Brenframe_Development)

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
  configure_file(${CMAKE_CURRENT_LIST_DIR}/BrenmodMocks.pc.in ${PROJECT_BINARY_DIR}/BrenmodMocks.pc
                 @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/BrenmodMocks.pc
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT Brenframe_Mocks)
endif()
