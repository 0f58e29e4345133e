# Helpers of the quellon-cli contract scripts. Set RUN_ENV (NAME=VALUE ...)
# before including to run the program with those environment variables.

# Runs quellon-cli with ARGN; fails unless it exits with `expected_code`.
# Leaves its standard output in OUT and its error output in ERR.
function(run expected_code)
  if(RUN_ENV)
    set(command ${CMAKE_COMMAND} -E env ${RUN_ENV} ${CLI})
  else()
    set(command ${CLI})
  endif()
  execute_process(COMMAND ${command} ${ARGN} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT code EQUAL expected_code)
    message(FATAL_ERROR "quellon-cli ${ARGN}: exit ${code}, expected ${expected_code}\n${out}\n${err}")
  endif()
  set(OUT "${out}" PARENT_SCOPE)
  set(ERR "${err}" PARENT_SCOPE)
endfunction()

function(expect_json json path expected)
  string(JSON value GET "${json}" ${path})
  if(NOT value STREQUAL expected)
    message(FATAL_ERROR "${path}: '${value}', expected '${expected}'")
  endif()
endfunction()
