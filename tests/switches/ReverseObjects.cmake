# Writes OBJECTS, last first, to OUTPUT: a response file of the compiler's
# driver, one quoted path a line.
#
#   cmake -DOUTPUT=FILE "-DOBJECTS=A;B;..." -P ReverseObjects.cmake
list(REVERSE OBJECTS)
set(lines "")
foreach(object IN LISTS OBJECTS)
  string(REPLACE "\\" "\\\\" object "${object}")
  string(APPEND lines "\"${object}\"\n")
endforeach()
file(WRITE ${OUTPUT} "${lines}")
