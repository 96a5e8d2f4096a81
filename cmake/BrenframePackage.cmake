# What `cmake --install` puts under the prefix for other modules to build
# against: the public headers, both libraries and a package configuration
# for find_package(Brenframe).
include(CMakePackageConfigHelpers)

set(BRENFRAME_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Brenframe)

# Installed beside the platform, the module finds it when loaded by path.
set_target_properties(Brenmod PROPERTIES INSTALL_RPATH "$ORIGIN")

install(TARGETS QORPlatform Brenmod EXPORT BrenframeTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})

# Whole folders, so that a header added later is installed without a change
# here. The platform's test control (platform/testing) stays out.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/platform/include/
  DESTINATION include/QORPlatform FILES_MATCHING PATTERN "*.h")
install(DIRECTORY ${PROJECT_SOURCE_DIR}/Brenframe/include/
  DESTINATION include/Brenframe FILES_MATCHING PATTERN "*.h")

install(EXPORT BrenframeTargets NAMESPACE Brenframe:: DESTINATION ${BRENFRAME_PACKAGE_DIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/BrenframeConfig.cmake.in
  ${PROJECT_BINARY_DIR}/BrenframeConfig.cmake
  INSTALL_DESTINATION ${BRENFRAME_PACKAGE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/BrenframeConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/BrenframeConfig.cmake
              ${PROJECT_BINARY_DIR}/BrenframeConfigVersion.cmake
  DESTINATION ${BRENFRAME_PACKAGE_DIR})

# The interface mocks, for other modules' unit tests: a development component
# of their own, with an export set of their own that the package
# configuration loads only when the component is installed and asked for.
if(TARGET BrenframeMocks)
  install(TARGETS BrenframeMocks EXPORT BrenframeMocksTargets
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT MocksDevelopment)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/Brenframe/mocks/include/
    DESTINATION include/Brenframe COMPONENT MocksDevelopment FILES_MATCHING PATTERN "*.h")
  install(EXPORT BrenframeMocksTargets NAMESPACE Brenframe:: DESTINATION ${BRENFRAME_PACKAGE_DIR}
    COMPONENT MocksDevelopment)
endif()
