# What qor-inspect's result store is built on: SQLite, its database, and
# simdjson, the check of the JSON that it reads back. Debian packages
# neither for MinGW-w64, so a cross build for Windows is made without the
# store (the tool then keeps no results) and BRENFRAME_RESULT_STORE is off;
# a native build needs both.
if(CMAKE_CROSSCOMPILING AND WIN32)
  set(BRENFRAME_RESULT_STORE OFF)
  return()
endif()
find_package(SQLite3 REQUIRED)
find_package(simdjson REQUIRED)
set(BRENFRAME_RESULT_STORE ON)
