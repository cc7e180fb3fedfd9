# Run as a test (cmake -P): the include probes are compiled by the build
# (cmake/Layers.cmake); a probe that must not compile leaves its object only
# when the compiler refused it for the expected reason (cmake/expect-refusal).
# Every probe's object must therefore be there.
list(LENGTH OBJECTS n)
if(n EQUAL 0)
  message(FATAL_ERROR "No include probes were configured")
endif()
set(missing)
foreach(object ${OBJECTS})
  if(NOT EXISTS "${object}")
    list(APPEND missing "${object}")
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "Include probes the build did not check:\n${missing}")
endif()
message(STATUS "${n} include probes checked by the build")
