# Every target that runs AUTOMOC runs it through build/moc-lean, which leaves
# Qt's own include folders out of moc's command line, and the test programs
# through build/moc-bare, which leaves out every include folder (see
# cmake/moc-lean.in). The same files come out; the moc steps take a fifth of
# the time, the test programs' a tenth.
get_target_property(tro_moc Qt6::moc IMPORTED_LOCATION)
get_target_property(tro_qt_core_includes Qt6::Core INTERFACE_INCLUDE_DIRECTORIES)
# Qt's platform definitions (the mkspecs folder) come through Qt6::Platform.
if(TARGET Qt6::Platform)
  get_target_property(tro_qt_platform_includes Qt6::Platform INTERFACE_INCLUDE_DIRECTORIES)
  list(APPEND tro_qt_core_includes ${tro_qt_platform_includes})
endif()
foreach(dir ${tro_qt_core_includes})
  if(dir MATCHES "^(.*)/QtCore$")
    set(TRO_QT_HEADERS ${CMAKE_MATCH_1})
  elseif(dir MATCHES "^(.*/mkspecs)/")
    set(TRO_QT_MKSPECS ${CMAKE_MATCH_1}/)
  endif()
endforeach()
if(tro_moc AND TRO_QT_HEADERS AND TRO_QT_MKSPECS)
  set(TRO_MOC ${tro_moc})
  foreach(variant lean bare)
    if(variant STREQUAL bare)
      set(TRO_MOC_BARE ON)
    else()
      set(TRO_MOC_BARE OFF)
    endif()
    configure_file(${CMAKE_SOURCE_DIR}/cmake/moc-lean.in ${CMAKE_BINARY_DIR}/moc-${variant}
                   FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                    WORLD_READ WORLD_EXECUTE @ONLY)
  endforeach()
  function(tro_lean_moc dir)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
      get_target_property(automoc ${target} AUTOMOC)
      if(automoc AND target MATCHES "_tests$")
        # A test program's files each declare their test class and include
        # its .moc: moc-bare (see cmake/moc-lean.in).
        set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE ${CMAKE_BINARY_DIR}/moc-bare)
      elseif(automoc)
        set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE ${CMAKE_BINARY_DIR}/moc-lean)
      endif()
    endforeach()
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(subdir ${subdirs})
      tro_lean_moc(${subdir})
    endforeach()
  endfunction()
  tro_lean_moc(${CMAKE_SOURCE_DIR})
else()
  message(STATUS "moc runs with Qt's include folders (they were not found)")
endif()
