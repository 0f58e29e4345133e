# Runs quellon-cli export as a user would, with a fresh program directory:
# the shipped Bode and ZView lists, lists given on the line, the cycle
# filter, and the refusals.
cmake_policy(SET CMP0007 NEW)  # empty lines are list elements
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(HOME_DIR ${WORK}/home)
set(RANDLES ${DATA}/vantorcorr/real_dummy_randles.txt)
set(TWO_CYCLES ${DATA}/vantorcorr/eis_randles_two_cycles.txt)
set(IMP ${DATA}/vantor99/spectrum.txi)

set(RUN_ENV QUELLON_HOME=${HOME_DIR})
include(${CMAKE_CURRENT_LIST_DIR}/contract_common.cmake)

set(STAMP "[0-9][0-9][0-9][0-9]-[0-9][0-9]?-[0-9][0-9]? [0-9][0-9]:[0-9][0-9]:[0-9][0-9]")

function(expect_refusal text)
  if(NOT ERR STREQUAL "${text}\n")
    message(FATAL_ERROR "refusal message: '${ERR}', expected '${text}'")
  endif()
endfunction()

# The lines of a written file, in LINES. Every line must end with CR LF:
# file(READ) drops the CRs, so the file holds one byte more per line.
function(read_lines path)
  file(READ ${path} bytes)
  file(SIZE ${path} size)
  string(LENGTH "${bytes}" length)
  string(REPLACE "\n" "" bare "${bytes}")
  string(LENGTH "${bare}" bare_length)
  math(EXPR expected "2 * ${length} - ${bare_length}")
  if(NOT size EQUAL expected OR NOT bytes MATCHES "\n$")
    message(FATAL_ERROR "${path}: not every line ends with CR LF")
  endif()
  string(REPLACE ";" "\\;" bytes "${bytes}")
  string(REGEX REPLACE "\n$" "" bytes "${bytes}")
  string(REPLACE "\n" ";" lines "${bytes}")
  set(LINES "${lines}" PARENT_SCOPE)
endfunction()

function(expect_line index expected)
  list(GET LINES ${index} line)
  if(NOT line STREQUAL "${expected}")
    message(FATAL_ERROR "line ${index}: '${line}'\nexpected    '${expected}'")
  endif()
endfunction()

function(expect_line_matches index pattern)
  list(GET LINES ${index} line)
  if(NOT line MATCHES "${pattern}")
    message(FATAL_ERROR "line ${index}: '${line}' does not match '${pattern}'")
  endif()
endfunction()

function(expect_count expected)
  list(LENGTH LINES n)
  if(NOT n EQUAL expected)
    message(FATAL_ERROR "${n} lines, expected ${expected}")
  endif()
endfunction()

# The shipped ZView list: eleven header lines, the titles with the date,
# time and data file last; every row nine values each followed by ",  ",
# the sixth the negated imaginary part. config.ini is written on first use.
run(0 export --family vantorcorr ${RANDLES} ${WORK}/randles.txtz --macro "ZView for VantorCorr05")
if(NOT EXISTS ${HOME_DIR}/config.ini)
  message(FATAL_ERROR "config.ini was not created in ${HOME_DIR}")
endif()
read_lines(${WORK}/randles.txtz)
expect_count(59)
expect_line(0 "\"ZView Calculated Data File: Version 1.1\"")
expect_line(9 "")
expect_line_matches(10 "^Freq\\[Hz\\],  Uwe\\[V\\],  I\\[A\\],  time\\[s\\],  ReZx\\[Ohm\\*cm2\\],  ImZx\\[Ohm\\*cm2\\],  Uce\\[V\\],  index,  index,   ${STAMP}  .*real_dummy_randles\\.txt$")
expect_line(11 "5.000000e+04,  0.000000e+00,  0.000000e+00,  0.000000e+00,  2.903600e+01,  6.366200e-01,  0.000000e+00,  1,  1,  ")

# Bode data of one cycle: the generated line replaces the one-line header.
run(0 export --family vantorcorr ${TWO_CYCLES} ${WORK}/bode2.txt --macro "bode data for vantorcorr05" --cycle 2)
read_lines(${WORK}/bode2.txt)
expect_count(32)
expect_line_matches(0 "^Freq\\[Hz\\];\\| Z \\| \\[Ohm\\*cm2\\];Zphase \\[.\\]; ${STAMP}  .*eis_randles_two_cycles\\.txt$")
expect_line_matches(1 "^[0-9]\\.[0-9]+e[-+][0-9]+;[0-9]\\.[0-9]+e[-+][0-9]+;-[0-9]\\.[0-9]+e[-+][0-9]+;$")

# A list given on the line: own cycles, a tab, a header line above the generated one.
run(0 export --family vantorcorr ${TWO_CYCLES} ${WORK}/adhoc.txt --columns 1,9:2,218 --separator tab --header "Sample A")
read_lines(${WORK}/adhoc.txt)
expect_count(33)
expect_line(0 "Sample A")
expect_line_matches(1 "^index\tFreq\\[Hz\\] \\(cycle: 2\\)\tImZx \\[Ohm\\*cm2\\]\t ${STAMP}  ")
expect_line_matches(2 "^[0-9]+\t[0-9]\\.[0-9]+e[-+][0-9]+\t-?[0-9]\\.[0-9]+e[-+][0-9]+\t$")
run(0 export --family vantorcorr ${TWO_CYCLES} ${WORK}/adhoc.txt --columns "1, 12" --separator " | " --cycle 1)
read_lines(${WORK}/adhoc.txt)
expect_count(34)
expect_line_matches(0 "^index \\| Cycle \\|  ${STAMP}  ")
expect_line(1 "1 | 1 | ")

# The ZView list of an IMP99 file negates the stored "-ImZx" column.
run(0 export --family imp99 ${IMP} ${WORK}/imp.txiz --macro "ZView for IMP99")
read_lines(${WORK}/imp.txiz)
expect_line_matches(10 "^Frequency \\[Hz\\],  ReZx \\[OhmCm2\\],  -ImZx \\[OhmCm2\\],  Frequency \\[Hz\\],  ReZx \\[OhmCm2\\],  ImZx \\[OhmCm2\\],  Frequency \\[Hz\\],  Index,  Index,   ")
expect_line_matches(11 "^1\\.000000e\\+05,  1\\.234000e\\+01,  5\\.600000e-01,  1\\.000000e\\+05,  1\\.234000e\\+01,  -5\\.600000e-01,  1\\.000000e\\+05,  [0-9]+,  [0-9]+,  $")

# A hand-edited list naming code 300: that column left out with a warning.
file(READ ${HOME_DIR}/config.ini config)
string(REPLACE "End export data macro"
  " Begin macro\r\n  \"Edited\";3;\"|\"\r\n   0;2;0\r\n   1;300;0\r\n   2;219;0\r\n Begin header\r\nEdited list\r\n\r\n End macro\r\nEnd export data macro"
  config "${config}")
file(WRITE ${HOME_DIR}/config.ini "${config}")
run(0 export --family imp99 ${IMP} ${WORK}/edited.txt --macro Edited)
if(NOT ERR STREQUAL "Warning: The list \"Edited\" names the code 300, which this data set does not have. That column is left out.\n")
  message(FATAL_ERROR "warning: '${ERR}'")
endif()
read_lines(${WORK}/edited.txt)
expect_line(0 "Edited list")
expect_line_matches(1 "^Frequency \\[Hz\\]\\|\\| Z \\| \\[Ohm\\*cm2\\]\\| ${STAMP}  ")

# Refusals: exit 1 with the message; the previous output stays.
file(WRITE ${WORK}/kept.txt "previous\r\n")
run(1 export --family vantorcorr ${RANDLES} ${WORK}/kept.txt --macro "ZView for IMP99")
expect_refusal("Warning: There is no list of columns named \"ZView for IMP99\" for this file family in ${HOME_DIR}/config.ini.")
run(1 export --family vantorcorr ${RANDLES} ${WORK}/kept.txt --columns 9,234)
expect_refusal("Warning: This data set has no quantity with code 234.")
run(1 export --family pol99 ${DATA}/vantor99/curve.txp ${WORK}/kept.txt --columns 2,219)
expect_refusal("Warning: This data set has no quantity with code 219.")
run(1 export --family vantorcorr ${TWO_CYCLES} ${WORK}/kept.txt --columns 9 --cycle 3)
expect_refusal("Warning: This file has no cycle 3.")
run(1 export --family vantorcorr ${TWO_CYCLES} ${WORK}/kept.txt --columns 9:3)
expect_refusal("Warning: This file has no cycle 3.")
run(1 export --family imp99 ${IMP} ${WORK}/kept.txt --columns 2 --cycle 1)
expect_refusal("Warning: This file has no cycles to choose from (cycle 1).")
file(MAKE_DIRECTORY ${WORK}/folder)
run(1 export --family vantorcorr ${RANDLES} ${WORK}/folder --columns 9)
expect_refusal("Error: An error occurred while exporting data.")
run(1 export --family vantorcorr ${DATA}/vantorcorr/wrong_signature.txt ${WORK}/kept.txt --columns 9)
expect_refusal("Error!: Bad file format.")
file(READ ${WORK}/kept.txt kept HEX)
if(NOT kept STREQUAL "70726576696f75730d0a")
  message(FATAL_ERROR "the previous file changed: '${kept}'")
endif()
file(GLOB left ${WORK}/*.tmp ${WORK}/folder/*)
if(left)
  message(FATAL_ERROR "left behind: ${left}")
endif()

# Usage errors.
run(2 export --family vantorcorr ${RANDLES} ${WORK}/x.txt)
run(2 export --family vantorcorr ${RANDLES} ${WORK}/x.txt --macro "ZView for VantorCorr05" --columns 9)
run(2 export --family vantorcorr ${RANDLES} ${WORK}/x.txt --macro "ZView for VantorCorr05" --separator tab)
run(2 export --family vantorcorr ${RANDLES} ${WORK}/x.txt --columns "9;x")
run(2 export --family vantorcorr ${RANDLES} ${WORK}/x.txt --columns 9:-1)
if(EXISTS ${WORK}/x.txt)
  message(FATAL_ERROR "a refused command wrote its output")
endif()
