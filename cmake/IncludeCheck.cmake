# Run as a test (cmake -P): builds the include probes of the logic libraries.
# Every probe that includes only Qt Core/Gui headers must build; every probe
# that includes a Qt Widgets header must fail, either with the stand-in
# header's message or because the header is not found at all.
set(core_probes ${PROBES})
list(FILTER core_probes INCLUDE REGEX "_probe_core_only$")
set(widget_probes ${PROBES})
list(FILTER widget_probes EXCLUDE REGEX "_probe_core_only$")
list(LENGTH widget_probes expected)

execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY_DIR} -j 3 --target ${core_probes}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "A Qt Core probe of a logic library does not build:\n${out}")
endif()

# One run that keeps going after failures: every widget probe must fail, each
# for the reason the check is about.
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY_DIR} -j 3 --target ${widget_probes} -- -k 0
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
string(REGEX MATCHALL "FAILED: [^\n]*" failed "${out}")
string(REGEX MATCHALL "error: #error \"A Qt Widgets header in a logic library" refused "${out}")
string(REGEX MATCHALL "QComboBox: No such file or directory" missing "${out}")
list(LENGTH failed n_failed)
list(LENGTH refused n_refused)
list(LENGTH missing n_missing)
math(EXPR n_reasons "${n_refused} + ${n_missing}")
if(rc EQUAL 0 OR NOT n_failed EQUAL expected OR NOT n_reasons EQUAL expected)
  message(FATAL_ERROR "Of ${expected} widget probes ${n_failed} failed, ${n_reasons} because of the widget "
                      "header; every one must:\n${out}")
endif()
message(STATUS "${expected} widget probes refused (${n_refused} by the stand-in header, ${n_missing} not found); "
               "Qt Core probes built")

# The layer probes: each layer's probe of its own header builds, and each
# probe of a header of a layer above it fails because the header is not found.
set(own_probes ${LAYER_PROBES})
list(FILTER own_probes INCLUDE REGEX "_own$")
set(above_probes ${LAYER_PROBES})
list(FILTER above_probes INCLUDE REGEX "_above_[a-z]+$")
list(LENGTH above_probes expected)
if(expected EQUAL 0 OR NOT own_probes)
  message(FATAL_ERROR "No layer probes were configured")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY_DIR} -j 3 --target ${own_probes}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "A layer probe of a header of its own layer does not build:\n${out}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY_DIR} -j 3 --target ${above_probes} -- -k 0
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
string(REGEX MATCHALL "FAILED: [^\n]*" failed "${out}")
string(REGEX MATCHALL "fatal error: [a-z]+/[A-Za-z0-9_/]+\\.h: No such file or directory" missing "${out}")
list(LENGTH failed n_failed)
list(LENGTH missing n_missing)
if(rc EQUAL 0 OR NOT n_failed EQUAL expected OR NOT n_missing EQUAL expected)
  message(FATAL_ERROR "Of ${expected} probes that include a header of a higher layer ${n_failed} failed, "
                      "${n_missing} because the header is not found; every one must:\n${out}")
endif()
list(LENGTH own_probes n_own)
message(STATUS "${expected} probes of a higher layer's header refused; ${n_own} probes of a layer's own header built")
