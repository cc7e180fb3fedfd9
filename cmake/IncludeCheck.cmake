# Run as a test (cmake -P): builds the include probes of the logic libraries.
# Every probe that includes only Qt Core/Gui headers must build; every probe
# that includes a Qt Widgets header must fail, either with the stand-in
# header's message or because the header is not found at all.
set(core_probes ${PROBES})
list(FILTER core_probes INCLUDE REGEX "_probe_core_only$")
set(widget_probes ${PROBES})
list(FILTER widget_probes EXCLUDE REGEX "_probe_core_only$")

execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY_DIR} --target ${core_probes}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "A Qt Core probe of a logic library does not build:\n${out}")
endif()

set(failed 0)
foreach(probe ${widget_probes})
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY_DIR} --target ${probe}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(rc EQUAL 0)
    message(SEND_ERROR "${probe}: a Qt Widgets header builds in a logic library")
    math(EXPR failed "${failed} + 1")
  elseif(NOT out MATCHES "A Qt Widgets header in a logic library" AND NOT out MATCHES "QComboBox: No such file")
    message(SEND_ERROR "${probe}: failed for another reason:\n${out}")
    math(EXPR failed "${failed} + 1")
  endif()
endforeach()
list(LENGTH widget_probes n)
if(failed)
  message(FATAL_ERROR "${failed} of ${n} widget probes did not fail as they should")
endif()
message(STATUS "${n} widget probes refused, core probes built")
