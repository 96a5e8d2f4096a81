# nlohmann's JSON library, which the inspection tool and its tests use. It is
# header-only: a cross build, which finds no package of it for its target,
# takes its headers alone from the host, through a folder of this build
# that holds nothing else, so that no other host header comes in with them.
if(TARGET nlohmann_json::nlohmann_json)
  return()
endif()
find_package(nlohmann_json 3 QUIET)
if(NOT nlohmann_json_FOUND AND CMAKE_CROSSCOMPILING)
  find_path(BRENFRAME_NLOHMANN_JSON_HEADERS nlohmann/json.hpp PATHS /usr/include
            NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  set(json_include ${PROJECT_BINARY_DIR}/nlohmann-json)
  file(MAKE_DIRECTORY ${json_include})
  file(CREATE_LINK ${BRENFRAME_NLOHMANN_JSON_HEADERS}/nlohmann ${json_include}/nlohmann SYMBOLIC)
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
  target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${json_include})
else()
  find_package(nlohmann_json 3 REQUIRED)
endif()
