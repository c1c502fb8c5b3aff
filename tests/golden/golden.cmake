# Runs every case of cases.txt with ddhost and compares stdout and stderr byte for byte with the
# stored outputs; the driver's folder (which the identity shows) is stored as <driver folder>.
# Called with -DDDHOST=<ddhost> -DDRIVER_DIR=<folder of the driver library> -DWORK=<scratch
# folder>; with -DWRITE=ON it stores the outputs of this ddhost as the new golden.tar.xz instead
# (only from a build whose outputs are known good).

cmake_minimum_required(VERSION 3.25)

set(here "${CMAKE_CURRENT_LIST_DIR}")
set(actual "${WORK}/actual")
set(expected "${WORK}/expected")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${actual}" "${expected}")

file(STRINGS "${here}/cases.txt" lines)
set(names "")
foreach(line IN LISTS lines)
  if(line MATCHES "^#" OR line STREQUAL "")
    continue()
  endif()
  separate_arguments(words UNIX_COMMAND "${line}")
  list(POP_FRONT words name)
  list(APPEND names "${name}")
  execute_process(COMMAND ${DDHOST} ${words} RESULT_VARIABLE status
                  OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(REPLACE "${DRIVER_DIR}" "<driver folder>" out "${out}")
  file(WRITE "${actual}/${name}.out" "${out}")
  file(WRITE "${actual}/${name}.err" "${err}exit ${status}\n")
endforeach()

if(WRITE)
  list(TRANSFORM names APPEND ".out" OUTPUT_VARIABLE outs)
  list(TRANSFORM names APPEND ".err" OUTPUT_VARIABLE errs)
  execute_process(COMMAND ${CMAKE_COMMAND} -E tar cJf "${here}/golden.tar.xz" ${outs} ${errs}
                  WORKING_DIRECTORY "${actual}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "could not write golden.tar.xz")
  endif()
  return()
endif()

file(ARCHIVE_EXTRACT INPUT "${here}/golden.tar.xz" DESTINATION "${expected}")
set(failed "")
foreach(name IN LISTS names)
  foreach(stream out err)
    if(NOT EXISTS "${expected}/${name}.${stream}")
      list(APPEND failed "${name}.${stream} (no stored output)")
      continue()
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${expected}/${name}.${stream}"
                    "${actual}/${name}.${stream}" RESULT_VARIABLE differ)
    if(differ)
      list(APPEND failed "${name}.${stream}")
    endif()
  endforeach()
endforeach()
if(failed)
  list(JOIN failed "\n  " text)
  message(FATAL_ERROR "outputs differ from the stored ones (compare ${actual} with ${expected}):\n  ${text}")
endif()
list(LENGTH names count)
message(STATUS "${count} cases identical")
