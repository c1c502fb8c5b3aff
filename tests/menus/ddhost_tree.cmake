# Runs ddhost tree as a user would; called with -DDDHOST=<path to ddhost>.

function(run expected_status)
  execute_process(COMMAND ${DDHOST} tree ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL expected_status)
    message(FATAL_ERROR "ddhost tree ${ARGN}: exit ${status}, expected ${expected_status}\n${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
endfunction()

function(expect text where)
  string(FIND "${${where}}" "${text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "expected on ${where}: ${text}\ngot:\n${${where}}")
  endif()
endfunction()

function(refuse text where)
  string(FIND "${${where}}" "${text}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "not expected on ${where}: ${text}")
  endif()
endfunction()

run(0 root_menu --lang de)
expect("\"Online\" [menu root_menu]\n" out)
expect("\n  \"Gerätedaten\" [menu device_data]\n" out)
expect("\n      \"SERVICE\" [menu customer_service]\n" out)
refuse("service_level_" out)

run(0 --lang de --set vh89_security_locking=863)
expect("\n      \"SERVICE 0\" [menu service_level_0]\n" out)
expect("\n      \"SERVICE 7\" [menu service_level_7]\n" out)
refuse("customer_service" out)

run(2 setup)
expect("no menu named 'setup'" err)
expect("did you mean 'Setup'" err)
if(NOT out STREQUAL "")
  message(FATAL_ERROR "nothing expected on stdout for a refused menu, got:\n${out}")
endif()

run(2 --lang kt)
expect("unknown language 'kt'" err)

run(2 --set vh99_nothing=1)
expect("unknown variable 'vh99_nothing'" err)
