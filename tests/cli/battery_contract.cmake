# quellon-cli cycles: the charge per cycle of battery records, run as a user runs it.
include(${CMAKE_CURRENT_LIST_DIR}/contract_common.cmake)

set(VANTOR ${DATA}/vantor0961/cycles.txt)
set(DUNMAR ${DATA}/dunmar/sequences.txt)

# The points of the JSON output: "cycle:value" with the value in millionths,
# rounded (CMake compares integers and strings only).
function(points_of json result)
  string(JSON n LENGTH "${json}" points)
  set(list "")
  if(n GREATER 0)
    math(EXPR last "${n} - 1")
    foreach(i RANGE ${last})
      string(JSON cycle GET "${json}" points ${i} cycle)
      string(JSON value GET "${json}" points ${i} value)
      execute_process(COMMAND awk "BEGIN { v = ${value} * 1000000; printf \"%d\", (v < 0 ? v - 0.5 : v + 0.5) }"
                      OUTPUT_VARIABLE micro)
      list(APPEND list "${cycle}:${micro}")
    endforeach()
  endif()
  set(${result} "${list}" PARENT_SCOPE)
endfunction()

function(expect_points type expected)
  points_of("${OUT}" got)
  if(NOT got STREQUAL "${expected}")
    message(FATAL_ERROR "type ${type}: points ${got}, expected ${expected}\n${OUT}")
  endif()
endfunction()

# Vantor 0961, every type: the first row of cycles 2 and 3 sets the record's
# extremes (3.0 and -2.0 Ah) without being part of its cycle; a "nan" row is skipped.
set(expected_1 "1:1000000;2:1200000;3:900000")
set(expected_2 "1:333333;2:400000;3:300000")
set(expected_3 "1:-800000;2:-900000;3:0")
set(expected_4 "1:400000;2:450000;3:0")
set(expected_5 "1:800000;2:750000;3:0")
set(label_1 "Charge [Ah]")
set(label_2 "Relative charge [ ]")
set(label_3 "Discharge [Ah]")
set(label_4 "Relative discharge [ ]")
set(label_5 "Discharge/charge [ ]")
foreach(type 1 2 3 4 5)
  run(0 cycles --family vantor0961 ${VANTOR} --type ${type})
  expect_json("${OUT}" label "${label_${type}}")
  expect_points(${type} "${expected_${type}}")
endforeach()

# DUNMAR: all rows (the repeat-0 run has no charge, so no ratio), then the
# second sequence, then the third with nothing to divide by.
run(0 cycles --family dunmar ${DUNMAR} --type 5)
expect_points(5 "1:750000;2:400000;1:0;2:0;3:0")
run(0 cycles --family dunmar ${DUNMAR} --type 2 --sequence 2)
expect_points(2 "1:1000000;2:428571")
run(0 cycles --family dunmar ${DUNMAR} --type 1 --sequence 1)
expect_points(1 "1:400000;2:500000")
run(0 cycles --family dunmar ${DUNMAR} --type 4 --sequence 3)
expect_points(4 "")
run(2 cycles --family dunmar ${DUNMAR} --type 1 --sequence 4)
run(2 cycles --family vantor0961 ${VANTOR} --type 1 --sequence 1)

# The report: exactly the window's text table, CR LF.
file(MAKE_DIRECTORY ${WORK})
set(REPORT ${WORK}/cell_cyclic_charge.txt)
file(REMOVE ${REPORT})
run(0 cycles --family dunmar ${DUNMAR} --type 5 --report ${REPORT})
# Compared as hex: file(READ) as text would drop the CRs.
file(READ ${REPORT} text HEX)
set(expected "Quellon v2.24 - Base - Cyclic charge\r\n\r\nNumber of results : 5\r\n\r\n")
string(APPEND expected "Index\t\tCycle\t\tDischarge/charge [ ]\r\n")
string(APPEND expected "1\t\t1\t\t7.500000e-01\r\n2\t\t2\t\t4.000000e-01\r\n3\t\t1\t\t0.000000e+00\r\n")
string(APPEND expected "4\t\t2\t\t0.000000e+00\r\n5\t\t3\t\t0.000000e+00\r\n\r\n")
file(WRITE ${WORK}/expected.txt "${expected}")
file(READ ${WORK}/expected.txt expected HEX)
if(NOT text STREQUAL expected)
  message(FATAL_ERROR "report (hex):\n${text}\nexpected:\n${expected}")
endif()
run(1 cycles --family dunmar ${DUNMAR} --type 5 --report ${WORK}/missing/report.txt)
if(NOT ERR MATCHES "Error.: Can't write to file.")
  message(FATAL_ERROR "unwritable report: ${ERR}")
endif()

# Other families and bad arguments.
run(1 cycles --family kelmod ${DATA}/kelmod/spectrum.txt --type 1)
if(NOT ERR STREQUAL "Error: Bad file type.\n")
  message(FATAL_ERROR "family refusal: '${ERR}'")
endif()
run(1 cycles --family vantorcorr ${DATA}/vantorcorr/two_cycles.txt --type 3 --report ${WORK}/none.txt)
if(EXISTS ${WORK}/none.txt)
  message(FATAL_ERROR "a refused data set wrote a report")
endif()
run(2 cycles --family dunmar ${DUNMAR} --type 6)
run(2 cycles --family dunmar ${DUNMAR})
