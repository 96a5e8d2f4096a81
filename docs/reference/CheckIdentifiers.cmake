# Each interface of the module's list (QORInterfaceList.h) has its header,
# which states for the reference the identifier that the list gives it, and
# declares a handle when, and only when, the list says that it has one.
# INCLUDE_DIR: the headers.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/BrenmodInterfaceList.cmake)
brenmod_interface_list(listed)
foreach(interface identifier handle IN ZIP_LISTS listed_NAMES listed_IDENTIFIERS listed_HANDLES)
  set(header ${INCLUDE_DIR}/${interface}.h)
  if(NOT EXISTS ${header})
    message(FATAL_ERROR "${interface} is listed, but there is no ${header}")
  endif()
  file(READ ${header} text)
  string(FIND "${text}" "/// The identifier of ${interface}, ${identifier}." at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${header} does not state the identifier ${identifier}")
  endif()
  string(FIND "${text}" "QOR_DECLARE_HANDLE(${interface}," declared)
  if(handle STREQUAL "HANDLE" AND declared EQUAL -1)
    message(FATAL_ERROR "${interface} is listed with a handle, which ${header} does not declare")
  elseif(handle STREQUAL "NO_HANDLE" AND NOT declared EQUAL -1)
    message(FATAL_ERROR "${interface} is listed without a handle, which ${header} declares")
  endif()
endforeach()
