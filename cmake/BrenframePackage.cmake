# What other modules build against: the module (component Brenframe_Runtime),
# its public headers, find_package(Brenframe) and Brenmod.pc (component
# Brenframe_Development). They depend on the platform's own package
# (platform/cmake/QORPlatformPackage.cmake).
brenframe_install_package(PACKAGE Brenframe TARGET Brenmod
  HEADERS ${PROJECT_SOURCE_DIR}/Brenframe/include
  HEADER_FOLDER Brenframe
  CONFIG ${CMAKE_CURRENT_LIST_DIR}/BrenframeConfig.cmake.in
  PKG_CONFIG ${CMAKE_CURRENT_LIST_DIR}/Brenmod.pc.in)

# The interface mocks, for other modules' unit tests: a development component
# of their own, with an export set of their own that the package
# configuration loads only when the component is installed and asked for.
if(TARGET BrenframeMocks)
  install(TARGETS BrenframeMocks EXPORT BrenframeMocksTargets
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Brenframe_Mocks)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/Brenframe/mocks/include/
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/Brenframe COMPONENT Brenframe_Mocks
    FILES_MATCHING PATTERN "*.h")
  install(EXPORT BrenframeMocksTargets NAMESPACE Brenframe::
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Brenframe COMPONENT Brenframe_Mocks)
endif()
