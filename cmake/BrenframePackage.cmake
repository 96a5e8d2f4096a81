# What other modules build against: the module (component Brenframe_Runtime),
# its public headers, find_package(Brenframe) and Brenmod.pc (component
# Brenframe_Development). They depend on the platform's own package
# (platform/cmake/QORPlatformPackage.cmake).
brenframe_install_package(PACKAGE Brenframe TARGET Brenmod
  HEADERS ${PROJECT_SOURCE_DIR}/Brenframe/include
  HEADER_FOLDER Brenframe
  CONFIG ${CMAKE_CURRENT_LIST_DIR}/BrenframeConfig.cmake.in
  PKG_CONFIG ${CMAKE_CURRENT_LIST_DIR}/Brenmod.pc.in)
