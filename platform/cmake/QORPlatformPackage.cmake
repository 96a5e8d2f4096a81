# The platform as a package of its own: the shared library (component
# QORPlatform_Runtime), its public headers, find_package(QORPlatform) and
# QORPlatform.pc (component QORPlatform_Development). The test control is
# not installed.
brenframe_install_package(PACKAGE QORPlatform TARGET QORPlatform
  HEADERS ${CMAKE_CURRENT_LIST_DIR}/../objectmodel/include ${CMAKE_CURRENT_LIST_DIR}/../document/include
  HEADER_FOLDER QORPlatform
  CONFIG ${CMAKE_CURRENT_LIST_DIR}/QORPlatformConfig.cmake.in
  PKG_CONFIG ${CMAKE_CURRENT_LIST_DIR}/QORPlatform.pc.in)
