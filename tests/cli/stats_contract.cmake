# quellon-cli mean and summary as a user runs them, with a fresh program
# directory (the shipped ASTM G69 macros come from its config.ini).
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(RUN_ENV QUELLON_HOME=${WORK}/home)
include(${CMAKE_CURRENT_LIST_DIR}/contract_common.cmake)

set(EXPOSURE ${DATA}/vantorcorr/ocp_exposure.txt)

# A number of the JSON output times `scale`, rounded to an integer.
function(json_scaled json key scale result)
  string(JSON value GET "${json}" ${key})
  execute_process(COMMAND awk "BEGIN { v = ${value} * ${scale}; printf \"%d\", (v < 0 ? v - 0.5 : v + 0.5) }"
                  OUTPUT_VARIABLE scaled)
  set(${result} ${scaled} PARENT_SCOPE)
endfunction()

function(expect_scaled json key scale expected)
  json_scaled("${json}" "${key}" ${scale} got)
  if(NOT got EQUAL expected)
    message(FATAL_ERROR "${key} x ${scale}: ${got}, expected ${expected}\n${json}")
  endif()
endfunction()

# Each text must occur in the file, byte for byte (CR LF line ends included).
function(expect_in_file path)
  file(READ ${path} content HEX)
  foreach(text ${ARGN})
    string(HEX "${text}" hex)
    string(FIND "${content}" "${hex}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "${path} lacks '${text}'")
    endif()
  endforeach()
endfunction()

function(expect_error text)
  if(NOT ERR STREQUAL "${text}\n")
    message(FATAL_ERROR "message: '${ERR}', expected '${text}'")
  endif()
endfunction()

# The shipped macro: E corr every 300 s from 1800 s, 7 samples, with its report.
run(0 mean --family vantorcorr ${EXPOSURE} --macro "ASTM G69-97_60min" --report ${WORK}/exposure_mv_rep.txt)
expect_json("${OUT}" samples 7)
expect_scaled("${OUT}" mean 100000 -50640)
expect_scaled("${OUT}" stdDev 100000 249)
expect_scaled("${OUT}" min 100000 -50905)
expect_scaled("${OUT}" "rows;0;0" 1 1800)
expect_scaled("${OUT}" "rows;6;0" 1 3600)
expect_in_file(${WORK}/exposure_mv_rep.txt "Quellon v2.24 - Base - Mathematical analysis report - Mean value\r\n"
             "File type : FILE_VANTORCORR\r\n" "Number of points : 7\r\n"
             "X = E corr [V] = B\r\n" "mean E corr [V] : -5.06404E-01\r\n"
             "Authorization : 0\r\nData valid : 0\r\nAnnotation : \r\nDate : \r\nName : \r\n")

# Settings on the command line; A, B, C default to the first three offered columns
# (time, I, Uwe); samples beyond the last row are not taken.
run(0 mean --family vantorcorr ${EXPOSURE} --first 0 --step 600 --count 100 --x C)
expect_json("${OUT}" samples 7)
expect_scaled("${OUT}" "rows;6;0" 1 3600)
string(JSON c GET "${OUT}" rows 6 2)
string(JSON x GET "${OUT}" rows 6 3)
if(NOT c STREQUAL x)
  message(FATAL_ERROR "X = C should be column 4: ${c} ${x}")
endif()
run(0 mean --family vantorcorr ${EXPOSURE} --first 0 --step 0 --count 3 --a 2 --b 6 --c 2 --x "A+B")
expect_scaled("${OUT}" "rows;2;3" 100 14302)  # 120 s + 23.02 degrees
run(0 mean --family vantorcorr ${EXPOSURE} --first 1800 --step 900 --count 3 --c 4
    --equation "C*1000" --name "E [mV]" --report ${WORK}/mv_rep.txt)
expect_scaled("${OUT}" max 1 -502)
file(STRINGS ${WORK}/mv_rep.txt xline REGEX "^X = ")
if(NOT xline STREQUAL "X = E [mV] = C*1000")
  message(FATAL_ERROR "X line: '${xline}'")
endif()
run(0 mean --family vantorcorr ${EXPOSURE} --first 9999 --step 1 --count 3 --x A)
expect_json("${OUT}" samples 0)
expect_scaled("${OUT}" mean 1 0)

# The equation's messages.
run(1 mean --family vantorcorr ${EXPOSURE} --first 0 --step 600 --count 3 --x B/A)
expect_error("Error!: Illegal division by zero operation")
run(1 mean --family vantorcorr ${EXPOSURE} --first 0 --step 600 --count 3 --equation "sqrt(C")
expect_error("Error.: Wrong number of opening and closing brackets")
run(1 mean --family vantorcorr ${EXPOSURE} --first 0 --step 600 --count 3 --equation "1e3*A")
expect_error("Error!: Wrong format of X equation")

# Refusals and usage errors.
run(1 mean --family kelmod ${DATA}/kelmod/spectrum.txt --first 0 --step 1 --count 2 --x A)
expect_error("Error.: Bad file type")
run(1 mean --family vantorcorr ${EXPOSURE} --macro "no such macro")
expect_error("Error.: No mean value macro \"no such macro\" for this file type in config.ini.")
run(1 mean --family vantorcorr ${EXPOSURE} --first 0 --step 60 --count 2 --a 13 --x A)
expect_error("Error.: Out of range: column A 13.")
run(1 mean --family vantorcorr ${EXPOSURE} --first 0 --step -60 --count 2 --x A)
expect_error("Error.: Out of range: time between points.")
run(2 mean --family vantorcorr ${EXPOSURE} --first 0 --x A)
run(2 mean --family vantorcorr ${EXPOSURE} --macro "ASTM G69-97_60min" --first 0 --step 1 --count 1)
run(2 mean --family vantorcorr ${EXPOSURE} --first 0 --step 1 --count 1 --x 14)
run(2 mean --family vantorcorr ${EXPOSURE} --first 0 --step 1 --count 1)

# The summary of two reports, N in the denominator of the deviation.
run(0 mean --family vantorcorr ${EXPOSURE} --macro "ASTM G69-12_30min" --report ${WORK}/short_mv_rep.txt)
run(0 summary ${WORK}/exposure_mv_rep.txt ${WORK}/short_mv_rep.txt --report ${WORK}/all_sum_rep.txt)
expect_json("${OUT}" "reports;1;file" ${WORK}/short_mv_rep.txt)
expect_json("${OUT}" "reports;0;xName" "E corr [V]")
expect_json("${OUT}" "reports;0;count" 7)
expect_json("${OUT}" "reports;1;count" 3)
expect_scaled("${OUT}" "reports;0;mean" 1000000 -506404)
expect_scaled("${OUT}" mean 1000000 -502341)
expect_scaled("${OUT}" stdDev 1000000 4063)
expect_scaled("${OUT}" max 1000000 -498278)
expect_in_file(${WORK}/all_sum_rep.txt "Number of results : 2\r\n" "Name : \"Plot 2\"\r\n" "Number of X data : 3\r\n"
             "Calculations for all plots\r\n\r\nXmean : -5.02341E-01\r\nSx : 4.06300E-03\r\n")
run(1 summary ${WORK}/exposure_mv_rep.txt ${EXPOSURE})
expect_error("Error.: No data in file ${EXPOSURE}.")
run(2 summary)
