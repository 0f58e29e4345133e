# Runs quellon-cli import and info --from as a user would, on real exports of
# other makers' instruments, and checks the files written, the messages and
# the exit codes.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(IMPORT ${DATA}/import)
set(RUN_ENV QUELLON_HOME=${WORK}/home)
include(${CMAKE_CURRENT_LIST_DIR}/contract_common.cmake)

function(expect_refusal text)
  if(NOT ERR STREQUAL "${text}\n")
    message(FATAL_ERROR "refusal message: '${ERR}', expected '${text}'")
  endif()
endfunction()

# A spectrum: read as the format, written as a VantorCorr file that loads as one.
run(0 import --from zplot ${IMPORT}/Circuit1_EIS_1.z ${WORK}/circuit1.txt)
if(NOT OUT STREQUAL "" OR NOT ERR STREQUAL "")
  message(FATAL_ERROR "import is silent when it succeeds: '${OUT}' '${ERR}'")
endif()
run(0 info --family vantorcorr ${WORK}/circuit1.txt)
expect_json("${OUT}" rows 48)
expect_json("${OUT}" "columns;10;label" "ImZx[Ohm*cm2]")
expect_json("${OUT}" "head;dateTime" "10-12-2018 12:32:21")

# Fitted, it gives the fit of the converted file the tests already use.
run(0 fit --family vantorcorr ${WORK}/circuit1.txt --model-index 2)
set(IMPORTED "${OUT}")
run(0 fit --family vantorcorr ${DATA}/vantorcorr/real_dummy_randles.txt --model-index 2)
foreach(path "points" "sumOfSquares" "parameters;0;value" "parameters;1;value" "parameters;2;value"
             "parameters;3;value" "parameters;3;stdError")
  string(JSON a GET "${IMPORTED}" ${path})
  string(JSON b GET "${OUT}" ${path})
  if(NOT a STREQUAL b)
    message(FATAL_ERROR "${path}: imported ${a}, converted ${b}")
  endif()
endforeach()

# info --from prints the data set as info does, with the format it came from.
run(0 info --from gamry ${IMPORT}/exampleDataGamry.DTA)
expect_json("${OUT}" family 1)
expect_json("${OUT}" importedFrom "Gamry DTA")
expect_json("${OUT}" rows 72)
expect_json("${OUT}" "head;notes" "-50mV +5.66X10^-4 D8; EOC -0.2919803 V")
expect_json("${OUT}" "series;1;label" "C: 1")
run(0 info --from auto ${IMPORT}/beep_maccor_600.078)
expect_json("${OUT}" family 5)
expect_json("${OUT}" importedFrom "Maccor text")
expect_json("${OUT}" rows 600)
expect_json("${OUT}" "columns;22;label" "ove")
expect_json("${OUT}" "series;2;label" "C: 1")

# Delimited text: the mapping with units, the family asked for, the area.
run(0 import --from csv ${IMPORT}/semicolon_decimal_comma.csv ${WORK}/probe.txt
    --map time=1:min,E=2:mV,I=3:mA,cycle=4 --area 0.785)
run(0 info --family vantorcorr ${WORK}/probe.txt)
expect_json("${OUT}" rows 3)
if(NOT OUT MATCHES "\"exposedArea\": 0\\.785,")
  message(FATAL_ERROR "exposed area: ${OUT}")
endif()
expect_json("${OUT}" "series;2;label" "C: 2")
file(READ ${WORK}/probe.txt text)
string(REGEX MATCH "\n3;[^\r\n]*" last "${text}")
string(REPLACE ";" "," last "${last}")
string(STRIP "${last}" last)
# 1 min, 0.0025 mA and -630.25 mV in s, A and V; cycle 2.
if(NOT last STREQUAL "3,6.000000e+01,2.500000e-06,-6.302500e-01,0.000000e+00,0.000000e+00,0.000000e+00,0.000000e+00,0.000000e+00,0.000000e+00,0.000000e+00,2")
  message(FATAL_ERROR "last point: ${last}")
endif()
run(0 import --from csv ${IMPORT}/polcurvefit_example_txt.txt ${WORK}/pol0961.txt --map E=1,I=2 --to vantor0961)
run(0 info --family vantor0961 ${WORK}/pol0961.txt)
expect_json("${OUT}" rows 3142)

# Refusals: the format's name and the reason, and no file written.
run(1 import --from biologic ${IMPORT}/exampleDataBioLogic_MissingFreq.mpt ${WORK}/never.txt)
expect_refusal("Error!: Cannot import the file as BioLogic EC-Lab text: Re(Z)/Ohm and -Im(Z)/Ohm columns but no freq/Hz column found.")
run(1 import --from gamry ${IMPORT}/ex1.mpt ${WORK}/never.txt)
expect_refusal("Error!: Cannot import the file as Gamry DTA: No ZCURVE or CURVE table found.")
run(1 import --from csv ${IMPORT}/exampleData.csv ${WORK}/never.txt)
expect_refusal("Error!: Cannot import the file as Delimited text: The column names do not tell which column is which: give a column mapping (for example time=1,E=2,I=3).")
run(1 import --from zplot ${IMPORT}/Circuit1_EIS_1.z ${WORK}/never.txt --to vantor0961)
expect_refusal("Error!: An impedance spectrum has no place in the Vantor 0961 table; import it as VantorCorr.")
run(1 info --from auto ${IMPORT}/README.md)
expect_refusal("Error!: The format of this file was not recognised.")
if(EXISTS ${WORK}/never.txt)
  message(FATAL_ERROR "a refused import wrote a file")
endif()
# The source is never written.
file(COPY ${IMPORT}/exampleDataPowersuite.txt DESTINATION ${WORK})
file(SHA256 ${WORK}/exampleDataPowersuite.txt before)
run(1 import --from powersuite ${WORK}/exampleDataPowersuite.txt ${WORK}/exampleDataPowersuite.txt)
expect_refusal("Error!: The source file of an imported data set is never written. Choose another file.")
file(SHA256 ${WORK}/exampleDataPowersuite.txt after)
if(NOT before STREQUAL after)
  message(FATAL_ERROR "the source file was changed")
endif()

# Usage errors.
run(2 import --from nosuch ${IMPORT}/ex1.mpt ${WORK}/never.txt)
run(2 import --from csv ${IMPORT}/exampleData.csv ${WORK}/never.txt --map freq=one)
expect_refusal("--map: \"one\" is not a column number (1 to 4096).")
run(2 import --from gamry ${IMPORT}/exampleDataGamry.DTA ${WORK}/never.txt --map E=1)
run(2 info ${IMPORT}/ex1.mpt)
run(2 info --family vantorcorr --from biologic ${IMPORT}/ex1.mpt)
