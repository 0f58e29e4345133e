# quellon-cli values and quantities, run as a user runs them.
include(${CMAKE_CURRENT_LIST_DIR}/contract_common.cmake)

function(expect_lines expected)
  if(NOT OUT STREQUAL "${expected}")
    message(FATAL_ERROR "output:\n${OUT}\nexpected:\n${expected}")
  endif()
endfunction()

# One value a line with nine significant digits: |I| and the accumulated
# charge (trapezium rule in A h) of a VantorCorr file.
run(0 values --family vantorcorr --code 112 ${DATA}/vantorcorr/two_cycles.txt)
expect_lines("1.24999997e-06\n8.00000009e-07\n1.50000005e-07\n8.99999975e-07\n2.10000007e-06\n")
run(0 values --family vantorcorr --code 114 ${DATA}/vantorcorr/two_cycles.txt)
expect_lines("-0\n-2.84722218e-10\n-3.75000003e-10\n-2.29166658e-10\n1.87500016e-10\n")
# A stored integer column (the cycle).
run(0 values --family vantorcorr --code 130 ${DATA}/vantorcorr/two_cycles.txt)
expect_lines("1\n1\n2\n2\n1\n")

# Elapsed seconds since the first row of a Vantor99 POL file (its rows are not
# in time order).
run(0 values --family pol99 --code 191 ${DATA}/vantor99/curve.txp)
string(REGEX MATCH "^0\n7\n14\n21\n28\n6\n73\n" head "${OUT}")
if(NOT head)
  message(FATAL_ERROR "elapsed times: ${OUT}")
endif()

# The lists of the axis selectors; names in UTF-8.
run(0 quantities --family vantorcorr ${DATA}/vantorcorr/two_cycles.txt)
expect_json("${OUT}" "x;0;code" 101)
expect_json("${OUT}" "x;0;name" "time[s]")
expect_json("${OUT}" "x;2;name" "| I |")
expect_json("${OUT}" "x;16;code" 130)
string(JSON xs LENGTH "${OUT}" x)
string(JSON ys LENGTH "${OUT}" y)
if(NOT xs EQUAL 17 OR NOT ys EQUAL 28)
  message(FATAL_ERROR "list lengths ${xs} and ${ys}, expected 17 and 28")
endif()
expect_json("${OUT}" "y;13;code" 116)
expect_json("${OUT}" "y;13;name" "Zphase [°]")
expect_json("${OUT}" "y;26;name" "Q [ ]")
run(0 quantities --family imp99 ${DATA}/vantor99/spectrum.txi)
expect_json("${OUT}" "x;2;code" 174)
expect_json("${OUT}" "x;3;name" "-ImZx [OhmCm2]")

# Refusals: a file of another layout (1), a code or family that does not exist (2).
run(1 values --family vantorcorr --code 3 ${DATA}/vantorcorr/wrong_signature.txt)
if(NOT ERR MATCHES "^Error!: Bad file format.")
  message(FATAL_ERROR "refusal message: ${ERR}")
endif()
run(2 values --family vantorcorr --code 0 ${DATA}/vantorcorr/two_cycles.txt)
run(2 values --family vantorcorr --code 234 ${DATA}/vantorcorr/two_cycles.txt)
run(2 quantities --family nosuch ${DATA}/vantorcorr/two_cycles.txt)
