# One static library per layer and folder, with the layering stated in
# target_link_libraries and enforced by the compiler.
#
#   tro_platform   platform/                      Qt Core/Gui/Network/Xml, engine libraries
#   tro_core       core/                          tro_platform
#   tro_database   database/                      tro_core
#   tro_encoders   encoders/                      tro_core
#   tro_<folder>   every other top-level folder, in the feature layers of
#                  TRO_FEATURE_LAYERS (lowest first): each sees and links its own
#                  layer and the layers below it, never one above
#   tro_<folder>_ui   the ui/ sub-folders of any folder: Qt Widgets and PrintSupport, and
#                  the layers its folder's logic library sees; all of them form
#                  the link group tro_windows
#   tro_all        what the program and the tests link: tro_windows and tro_features
#
# A logic library is a folder without its ui/, tests/ and fuzz/ sub-folders;
# its window library is made of the ui/ sub-folders. Folders and sub-folders
# are found by globbing: a new top-level folder with sources must be given a
# place in TRO_FEATURE_LAYERS (the configure stops until it has one), a new
# ui/ sub-folder becomes a window library without an edit here.
#
# What a library may include is what it may use: each logic library sees only
# the folders of its own and lower layers (through per-layer include folders
# of symbolic links in the build tree), never the Qt Widgets include folder,
# and a stand-in QtWidgets/qtwidgetsglobal.h that stops the build with a
# message. A window library sees what its folder's logic library sees (its
# own layer and those below, windows included), never a layer above; the
# CTest window_layer_check scans the window files for the same order
# (cmake/WindowLayerCheck.cmake; cmake/WindowLayerExceptions.txt lists no
# exception). Tests, the program and the benchmarks see the whole tree.

# The feature layers, lowest first; the folders of one layer may use each
# other. The main window sits on top and only hosts what the others register.
set(TRO_FEATURE_LAYER_NAMES records outputs documents services shell)
set(TRO_FEATURE_LAYER_records   items masterdata templates)
set(TRO_FEATURE_LAYER_outputs   lists rendering statements)
set(TRO_FEATURE_LAYER_documents sales purchasing payments workorders pos)
set(TRO_FEATURE_LAYER_services  mail exchange reports accounting editionimport)
set(TRO_FEATURE_LAYER_shell     mainwindow)

option(TRO_UNITY_BUILD "Compile each library's files in unity batches" ON)
# 0: a library's files in one batch. Each batch parses the project headers
# its files share once; with a library in one batch the build of the
# libraries took a fifth less processor time than in batches of twelve, and
# a library still compiles beside the others.
set(TRO_UNITY_BATCH_SIZE 0 CACHE STRING "Files per unity batch (0: all of a library's files in one)")

set(TRO_LOWER_LAYERS platform core database encoders)
# Top-level folders that are not libraries.
set(TRO_NOT_LIBRARIES app bench fuzz resources tools testsupport cmake)

set(TRO_LAYER_INCLUDE ${CMAKE_BINARY_DIR}/layers)
set(TRO_NO_WIDGETS_INCLUDE ${CMAKE_BINARY_DIR}/layers/no-widgets)
file(MAKE_DIRECTORY ${TRO_NO_WIDGETS_INCLUDE}/QtWidgets)
file(CONFIGURE OUTPUT ${TRO_NO_WIDGETS_INCLUDE}/QtWidgets/qtwidgetsglobal.h CONTENT
"#pragma once\n#error \"A Qt Widgets header in a logic library: windows and widget helpers belong in a ui/ folder\"\n")

# Precompiled headers: the Qt and standard headers most files use. Files still
# include every header they use (the build with -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON
# checks that).
set(TRO_LOGIC_PCH <QString> <QStringList> <QList> <QHash> <QVariant> <QByteArray>
    <QDateTime> <QFile> <QFileInfo> <QDir> <functional> <memory> <vector> <cmath>)
set(TRO_WINDOW_PCH ${TRO_LOGIC_PCH} <QWidget> <QDialog> <QLabel> <QLineEdit> <QPushButton>
    <QComboBox> <QListWidget> <QBoxLayout> <QGridLayout> <QAction>)

# The top-level folders that build into libraries, lower layers first.
file(GLOB top_entries LIST_DIRECTORIES true CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}
     ${CMAKE_SOURCE_DIR}/*)
set(TRO_FEATURE_FOLDERS)
foreach(entry ${top_entries})
  if(NOT IS_DIRECTORY ${CMAKE_SOURCE_DIR}/${entry} OR entry MATCHES "^(\\.|build)"
     OR EXISTS ${CMAKE_SOURCE_DIR}/${entry}/CMakeCache.txt
     OR entry IN_LIST TRO_NOT_LIBRARIES OR entry IN_LIST TRO_LOWER_LAYERS)
    continue()
  endif()
  list(APPEND TRO_FEATURE_FOLDERS ${entry})
endforeach()
set(TRO_FOLDERS ${TRO_LOWER_LAYERS} ${TRO_FEATURE_FOLDERS})

# Every feature folder has one place in the layer order.
foreach(layer ${TRO_FEATURE_LAYER_NAMES})
  foreach(folder ${TRO_FEATURE_LAYER_${layer}})
    if(DEFINED TRO_FEATURE_LAYER_OF_${folder})
      message(FATAL_ERROR "cmake/Layers.cmake: folder '${folder}' is placed in two layers "
                          "(${TRO_FEATURE_LAYER_OF_${folder}} and ${layer})")
    endif()
    set(TRO_FEATURE_LAYER_OF_${folder} ${layer})
  endforeach()
endforeach()
# A build of the lower part of the tree only: TRO_TOP_LAYER names the highest
# feature layer to build, and the folders of the layers above it get no
# library and no tests (the program needs them all, so it is not built). The
# sanitizer run (tools/test-sanitize) builds the layers its tests stand on.
set(TRO_TOP_LAYER "" CACHE STRING "Highest feature layer to build (empty: all of them)")
if(TRO_TOP_LAYER)
  list(FIND TRO_FEATURE_LAYER_NAMES ${TRO_TOP_LAYER} top)
  if(top LESS 0)
    message(FATAL_ERROR "TRO_TOP_LAYER: no feature layer '${TRO_TOP_LAYER}' (${TRO_FEATURE_LAYER_NAMES})")
  endif()
  math(EXPR top "${top} + 1")
  list(SUBLIST TRO_FEATURE_LAYER_NAMES ${top} -1 TRO_LAYERS_LEFT_OUT)
  list(SUBLIST TRO_FEATURE_LAYER_NAMES 0 ${top} TRO_FEATURE_LAYER_NAMES)
  foreach(layer ${TRO_LAYERS_LEFT_OUT})
    list(REMOVE_ITEM TRO_FEATURE_FOLDERS ${TRO_FEATURE_LAYER_${layer}})
  endforeach()
  set(TRO_FOLDERS ${TRO_LOWER_LAYERS} ${TRO_FEATURE_FOLDERS})
endif()
# A partial tree can be narrowed further: TRO_PARTIAL_FOLDERS names the
# feature folders whose libraries it builds, TRO_PARTIAL_WINDOWS the folders
# whose window libraries and tests it builds (a folder's tests drive its
# windows). The sanitizer run names what its tests stand on, and leaves out
# the rest of the layers' libraries, which those tests never call.
set(TRO_PARTIAL_FOLDERS "" CACHE STRING "In a partial tree: the feature folders to build (empty: all up to TRO_TOP_LAYER)")
set(TRO_PARTIAL_WINDOWS "" CACHE STRING "In a partial tree: the folders whose windows and tests to build (empty: all)")
if(TRO_TOP_LAYER AND TRO_PARTIAL_FOLDERS)
  foreach(folder ${TRO_FEATURE_FOLDERS})
    if(NOT folder IN_LIST TRO_PARTIAL_FOLDERS)
      list(REMOVE_ITEM TRO_FEATURE_FOLDERS ${folder})
    endif()
  endforeach()
  set(TRO_FOLDERS ${TRO_LOWER_LAYERS} ${TRO_FEATURE_FOLDERS})
endif()
# Whether the folder's windows (and tests) are part of this build.
function(tro_builds_windows folder out_var)
  if(TRO_TOP_LAYER AND TRO_PARTIAL_WINDOWS AND NOT folder IN_LIST TRO_PARTIAL_WINDOWS)
    set(${out_var} OFF PARENT_SCOPE)
  else()
    set(${out_var} ON PARENT_SCOPE)
  endif()
endfunction()
foreach(folder ${TRO_FEATURE_FOLDERS})
  file(GLOB_RECURSE folder_sources ${CMAKE_SOURCE_DIR}/${folder}/*.cpp ${CMAKE_SOURCE_DIR}/${folder}/*.h)
  if(folder_sources AND NOT DEFINED TRO_FEATURE_LAYER_OF_${folder})
    message(FATAL_ERROR "The top-level folder '${folder}' has no place in the layer order. Add it to the "
                        "layer whose folders it may use (TRO_FEATURE_LAYER_<layer> in cmake/Layers.cmake), "
                        "or to TRO_NOT_LIBRARIES when it holds no program code.")
  endif()
endforeach()

# A layer's include folder: <build>/layers/<layer>/<folder> links to the source folder.
function(tro_layer_include layer)
  foreach(folder ${ARGN})
    if(NOT EXISTS ${TRO_LAYER_INCLUDE}/${layer}/${folder})
      file(MAKE_DIRECTORY ${TRO_LAYER_INCLUDE}/${layer})
      file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${TRO_LAYER_INCLUDE}/${layer}/${folder} SYMBOLIC)
    endif()
  endforeach()
endfunction()

# Sources of a folder: its logic part and its window part.
function(tro_folder_sources folder logic_var ui_var)
  file(GLOB_RECURSE all RELATIVE ${CMAKE_SOURCE_DIR}/${folder} CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/${folder}/*.cpp ${CMAKE_SOURCE_DIR}/${folder}/*.h
       ${CMAKE_SOURCE_DIR}/${folder}/*.ui ${CMAKE_SOURCE_DIR}/${folder}/*.qrc)
  list(FILTER all EXCLUDE REGEX "(^|/)(tests|fuzz)/")
  set(logic ${all})
  list(FILTER logic EXCLUDE REGEX "(^|/)ui/")
  set(ui ${all})
  list(FILTER ui INCLUDE REGEX "(^|/)ui/")
  list(TRANSFORM logic PREPEND ${CMAKE_SOURCE_DIR}/${folder}/)
  list(TRANSFORM ui PREPEND ${CMAKE_SOURCE_DIR}/${folder}/)
  set(${logic_var} ${logic} PARENT_SCOPE)
  set(${ui_var} ${ui} PARENT_SCOPE)
endfunction()

# A library needs one compiled file; a folder of headers alone gets an empty one.
function(tro_add_library target)
  set(sources ${ARGN})
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  if(NOT sources)
    set(empty ${CMAKE_BINARY_DIR}/layers/empty/${target}.cpp)
    file(CONFIGURE OUTPUT ${empty} CONTENT "// ${target} has no compiled sources yet.\n")
    add_library(${target} STATIC ${ARGN} ${empty})
  else()
    add_library(${target} STATIC ${ARGN})
  endif()
  # Unity batches: most of a file's compile time is parsing the Qt and
  # project headers, so compiling a folder's files together saves most of it.
  # Names local to a file (anonymous namespaces, static functions) must
  # therefore be unique within its folder.
  if(TRO_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON
                          UNITY_BUILD_BATCH_SIZE ${TRO_UNITY_BATCH_SIZE})
  endif()
  # A file whose header declares Qt objects includes the header's moc output
  # at its end (#include "moc_<name>.cpp"), so that it compiles with the file
  # and its headers are read once. The moc collection file is then empty or
  # nearly so, and compiles fastest without the precompiled header.
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/mocs_compilation.cpp
    PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()

# What makes a library a logic library: no widgets to include.
function(tro_forbid_widgets target)
  target_include_directories(${target} BEFORE PRIVATE ${TRO_NO_WIDGETS_INCLUDE})
endfunction()

set(TRO_LOGIC_LIBRARIES)
set(TRO_FEATURE_LIBRARIES)
set(TRO_WINDOW_LIBRARIES)

foreach(folder ${TRO_FOLDERS})
  tro_folder_sources(${folder} logic ui)
  if(NOT logic AND NOT ui)
    continue()
  endif()
  set(target tro_${folder})
  tro_add_library(${target} ${logic})
  tro_forbid_widgets(${target})
  list(APPEND TRO_LOGIC_LIBRARIES ${target})
  if(folder STREQUAL "platform")
    tro_layer_include(platform platform)
    target_include_directories(${target} PUBLIC ${TRO_LAYER_INCLUDE}/platform)
    target_link_libraries(${target} PUBLIC
      Qt6::Core Qt6::Gui Qt6::Network Qt6::Xml
      PkgConfig::SQLITE3 PkgConfig::LIBPQ PkgConfig::SODIUM PkgConfig::LIBZIP
      PkgConfig::XLSXWRITER PkgConfig::FREEXL)
    target_precompile_headers(${target} PRIVATE ${TRO_LOGIC_PCH})
  else()
    if(folder STREQUAL "core")
      tro_layer_include(core core)
      target_include_directories(${target} PUBLIC ${TRO_LAYER_INCLUDE}/core)
      target_link_libraries(${target} PUBLIC tro_platform)
    elseif(folder STREQUAL "database")
      tro_layer_include(database database)
      target_include_directories(${target} PUBLIC ${TRO_LAYER_INCLUDE}/database)
      target_link_libraries(${target} PUBLIC tro_core)
    elseif(folder STREQUAL "encoders")
      tro_layer_include(encoders encoders)
      target_include_directories(${target} PUBLIC ${TRO_LAYER_INCLUDE}/encoders)
      target_link_libraries(${target} PUBLIC tro_core)
    else()
      # A feature folder: its layer's include folder, and the layers below
      # through the interface of the layer beneath (see below).
      set(layer ${TRO_FEATURE_LAYER_OF_${folder}})
      tro_layer_include(${layer} ${folder})
      target_include_directories(${target} PUBLIC ${TRO_LAYER_INCLUDE}/${layer})
      list(FIND TRO_FEATURE_LAYER_NAMES ${layer} index)
      if(index EQUAL 0)
        target_link_libraries(${target} PUBLIC tro_database tro_encoders)
      else()
        math(EXPR index "${index} - 1")
        list(GET TRO_FEATURE_LAYER_NAMES ${index} below)
        target_link_libraries(${target} PUBLIC tro_layer_${below})
      endif()
      list(APPEND TRO_FEATURE_LIBRARIES ${target})
      list(APPEND TRO_LAYER_LIBRARIES_${layer} ${target})
    endif()
    target_precompile_headers(${target} REUSE_FROM tro_platform)
  endif()
endforeach()

# One interface per feature layer: its folders' include folder and, as one
# link group (the folders of a layer call each other), its libraries, then
# the layer beneath. A library of a layer links the interface beneath it, so
# it sees and links only lower layers besides its own.
set(below)
foreach(layer ${TRO_FEATURE_LAYER_NAMES})
  add_library(tro_layer_${layer} INTERFACE)
  target_include_directories(tro_layer_${layer} INTERFACE ${TRO_LAYER_INCLUDE}/${layer})
  if(TRO_LAYER_LIBRARIES_${layer})
    list(JOIN TRO_LAYER_LIBRARIES_${layer} "," members)
    target_link_libraries(tro_layer_${layer} INTERFACE "$<LINK_GROUP:RESCAN,${members}>")
  endif()
  if(below)
    target_link_libraries(tro_layer_${layer} INTERFACE tro_layer_${below})
  else()
    target_link_libraries(tro_layer_${layer} INTERFACE tro_database tro_encoders)
  endif()
  set(below ${layer})
endforeach()
add_library(tro_features INTERFACE)
target_link_libraries(tro_features INTERFACE tro_layer_${below})

# Window libraries: the ui/ sub-folders. One of them holds the precompiled
# header that the others reuse.
set(TRO_WINDOW_PCH_HOLDER)
foreach(folder ${TRO_FOLDERS})
  tro_folder_sources(${folder} logic ui)
  tro_builds_windows(${folder} windows)
  if(NOT ui OR NOT windows)
    continue()
  endif()
  set(target tro_${folder}_ui)
  tro_add_library(${target} ${ui})
  # A window library sees what its folder's logic library sees: its own
  # layer and those below, logic and windows alike (the layer's include
  # folder links whole folders, ui/ included), never a layer above.
  if(folder IN_LIST TRO_LOWER_LAYERS)
    target_link_libraries(${target} PUBLIC tro_${folder} Qt6::Widgets Qt6::PrintSupport)
    set(TRO_WINDOW_LAYER_OF_${folder} ${folder})
  else()
    target_link_libraries(${target} PUBLIC tro_layer_${TRO_FEATURE_LAYER_OF_${folder}} Qt6::Widgets Qt6::PrintSupport)
    set(TRO_WINDOW_LAYER_OF_${folder} ${TRO_FEATURE_LAYER_OF_${folder}})
  endif()
  if(NOT TRO_WINDOW_PCH_HOLDER)
    set(TRO_WINDOW_PCH_HOLDER ${target})
    target_precompile_headers(${target} PRIVATE ${TRO_WINDOW_PCH})
  else()
    target_precompile_headers(${target} REUSE_FROM ${TRO_WINDOW_PCH_HOLDER})
  endif()
  list(APPEND TRO_WINDOW_LIBRARIES ${target})
endforeach()

add_library(tro_windows INTERFACE)
list(JOIN TRO_WINDOW_LIBRARIES "," window_list)
target_link_libraries(tro_windows INTERFACE "$<LINK_GROUP:RESCAN,${window_list}>" tro_features)

add_library(tro_all INTERFACE)
target_include_directories(tro_all INTERFACE ${CMAKE_SOURCE_DIR})
target_link_libraries(tro_all INTERFACE tro_windows tro_features)

# The include check: for every logic library a probe that includes a widget
# header must fail to build, and the same probe with a Qt Core header must
# build (so that the failure comes from the widget header).
set(probe_dir ${CMAKE_BINARY_DIR}/layers/probes)
# The probes are part of the normal build: the ones that must compile compile,
# and the ones that must not are compiled through cmake/expect-refusal, which
# succeeds only when the compiler refuses them for the expected reason. So a
# broken layering fails the build itself, not a test run beside the tests.
function(tro_expect_refusal target pattern)
  set_target_properties(${target} PROPERTIES
    CXX_COMPILER_LAUNCHER "${CMAKE_SOURCE_DIR}/cmake/expect-refusal;${pattern}")
endfunction()
# What a probe checks is whether its includes are found (or refused by the
# stand-in widget header), which the preprocessor alone decides: the probes
# are only preprocessed (-E, the output standing in for the object), a tenth
# of the time a compile of the headers behind them takes.
function(tro_probe target)
  set_target_properties(${target} PROPERTIES AUTOMOC OFF)
  target_compile_options(${target} PRIVATE -E)
endfunction()
file(CONFIGURE OUTPUT ${probe_dir}/widget_umbrella.cpp CONTENT "#include <QtWidgets/QWidget>\n")
file(CONFIGURE OUTPUT ${probe_dir}/widget_flat.cpp CONTENT "#include <QComboBox>\n")
file(CONFIGURE OUTPUT ${probe_dir}/core_only.cpp CONTENT "#include <QString>\n#include <QtGui/QColor>\n")
set(TRO_PROBES)
foreach(lib ${TRO_LOGIC_LIBRARIES})
  foreach(probe widget_umbrella widget_flat core_only)
    add_library(${lib}_probe_${probe} OBJECT ${probe_dir}/${probe}.cpp)
    target_link_libraries(${lib}_probe_${probe} PRIVATE ${lib})
    tro_forbid_widgets(${lib}_probe_${probe})
    tro_probe(${lib}_probe_${probe})
    if(NOT probe STREQUAL "core_only")
      tro_expect_refusal(${lib}_probe_${probe}
        "error: (#error )?\"A Qt Widgets header in a logic library|QComboBox'?(: No such file or directory|' file not found)")
    endif()
    list(APPEND TRO_PROBES ${lib}_probe_${probe})
  endforeach()
endforeach()

# The layer check: for every layer a probe that includes a header of its own
# layer must build, and one that includes a header of the layer above must
# not (the header is not found). A layer's probes link its first library.
set(TRO_ORDERED_LAYERS platform core database encoders ${TRO_FEATURE_LAYER_NAMES})
set(TRO_FOLDERS_OF_platform platform)
set(TRO_FOLDERS_OF_core core)
set(TRO_FOLDERS_OF_database database)
set(TRO_FOLDERS_OF_encoders encoders)
foreach(layer ${TRO_FEATURE_LAYER_NAMES})
  set(TRO_FOLDERS_OF_${layer} ${TRO_FEATURE_LAYER_${layer}})
endforeach()
# The layers each one must not see; database and encoders stand side by side.
set(TRO_ABOVE_platform core)
set(TRO_ABOVE_core database)
set(TRO_ABOVE_database encoders records)
set(TRO_ABOVE_encoders database records)
list(LENGTH TRO_FEATURE_LAYER_NAMES n_feature_layers)
math(EXPR last "${n_feature_layers} - 2")
foreach(i RANGE ${last})
  math(EXPR j "${i} + 1")
  list(GET TRO_FEATURE_LAYER_NAMES ${i} layer)
  list(GET TRO_FEATURE_LAYER_NAMES ${j} next)
  set(TRO_ABOVE_${layer} ${next})
endforeach()
# A header of a layer: the first logic header (in sorted order) of its first folder with one.
function(tro_layer_header layer out_var)
  foreach(folder ${TRO_FOLDERS_OF_${layer}})
    file(GLOB_RECURSE headers RELATIVE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/${folder}/*.h)
    list(FILTER headers EXCLUDE REGEX "(^|/)(ui|tests|fuzz)/")
    if(headers)
      list(SORT headers)
      list(GET headers 0 header)
      set(${out_var} ${header} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out_var} "" PARENT_SCOPE)
endfunction()
set(TRO_LAYER_PROBES)
# Probes of one kind of library for every layer: "logic" links the layer's
# first folder library (tro_<folder>, which may not see widgets), "window"
# its first window library (tro_<folder>_ui). A probe including a header of
# the layer's own must build; one including a header of the layer above must
# not. The probes are appended to TRO_LAYER_PROBES.
function(tro_add_layer_probes kind)
  if(kind STREQUAL "window")
    set(suffix _ui)
  else()
    set(suffix "")
  endif()
  set(probes ${TRO_LAYER_PROBES})
  foreach(layer ${TRO_ORDERED_LAYERS})
    set(lib)
    foreach(folder ${TRO_FOLDERS_OF_${layer}})
      if(TARGET tro_${folder}${suffix})
        set(lib tro_${folder}${suffix})
        break()
      endif()
    endforeach()
    set(headers_of ${layer})
    foreach(above ${TRO_ABOVE_${layer}})
      list(APPEND headers_of ${above})
    endforeach()
    set(cases)
    foreach(of ${headers_of})
      if(kind STREQUAL "window")
        tro_window_layer_header(${of} header)
      else()
        tro_layer_header(${of} header)
      endif()
      if(of STREQUAL layer)
        if(NOT header)
          break()
        endif()
        set(case own)
      else()
        set(case above_${of})
      endif()
      if(header)
        list(APPEND cases ${case})
        set(header_${case} ${header})
      endif()
    endforeach()
    if(NOT lib OR NOT cases)
      continue()
    endif()
    foreach(case ${cases})
      if(kind STREQUAL "window")
        set(name window_${layer}_${case})
        set(probe tro_window_probe_${layer}_${case})
      else()
        set(name layer_${layer}_${case})
        set(probe tro_layer_probe_${layer}_${case})
      endif()
      set(source ${probe_dir}/${name}.cpp)
      file(CONFIGURE OUTPUT ${source} CONTENT "#include \"${header_${case}}\"\n")
      add_library(${probe} OBJECT ${source})
      target_link_libraries(${probe} PRIVATE ${lib})
      if(NOT kind STREQUAL "window")
        tro_forbid_widgets(${probe})
      endif()
      tro_probe(${probe})
      if(NOT case STREQUAL "own")
        tro_expect_refusal(${probe} "fatal error: '?[a-z]+/[A-Za-z0-9_/]+\\.h'?(: No such file or directory| file not found)")
      endif()
      list(APPEND probes ${probe})
    endforeach()
  endforeach()
  set(TRO_LAYER_PROBES ${probes} PARENT_SCOPE)
endfunction()
tro_add_layer_probes(logic)

# The window layer check: the same for the window libraries. For every layer
# with windows a probe that includes a window header of its own layer must
# build, and one that includes a window header of the layer above must not.
# A layer's window probes link its first window library.
function(tro_window_layer_header layer out_var)
  foreach(folder ${TRO_FOLDERS_OF_${layer}})
    file(GLOB headers RELATIVE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/${folder}/ui/*.h)
    if(headers)
      list(SORT headers)
      list(GET headers 0 header)
      set(${out_var} ${header} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out_var} "" PARENT_SCOPE)
endfunction()
tro_add_layer_probes(window)

# The probes were compiled (or refused) by the build; the test only confirms
# that every one of them was, so a build that skipped them cannot pass.
set(probe_objects)
foreach(probe ${TRO_PROBES} ${TRO_LAYER_PROBES})
  list(APPEND probe_objects "$<TARGET_OBJECTS:${probe}>")
endforeach()
add_test(NAME layering_include_check
  COMMAND ${CMAKE_COMMAND} "-DOBJECTS=${probe_objects}" -P ${CMAKE_SOURCE_DIR}/cmake/IncludeCheck.cmake)

# The seams check: shared state only through the run's context, no empty
# catch blocks in program code (tools/check-seams).
add_test(NAME tools_check_seams COMMAND bash ${CMAKE_SOURCE_DIR}/tools/check-seams ${CMAKE_SOURCE_DIR})

# The set-up-and-start command builds and installs what the program needs,
# nothing of the tests (tools/check-run).
add_test(NAME tools_check_run COMMAND bash ${CMAKE_SOURCE_DIR}/tools/check-run ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR})

# The declarations check: every member function a header declares is defined
# (tools/check-declarations).
add_test(NAME tools_check_declarations COMMAND bash ${CMAKE_SOURCE_DIR}/tools/check-declarations ${CMAKE_SOURCE_DIR})

# The window check: files under ui/ folders include nothing of a higher layer
# beyond the listed exceptions (a scan beside the compiler, which refuses them too).
set(TRO_LAYER_RANKS platform:0 core:1 database:2 encoders:2)
set(rank 3)
foreach(layer ${TRO_FEATURE_LAYER_NAMES})
  foreach(folder ${TRO_FEATURE_LAYER_${layer}})
    list(APPEND TRO_LAYER_RANKS ${folder}:${rank})
  endforeach()
  math(EXPR rank "${rank} + 1")
endforeach()
add_test(NAME window_layer_check
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} "-DRANKS=${TRO_LAYER_RANKS}"
          -P ${CMAKE_SOURCE_DIR}/cmake/WindowLayerCheck.cmake)
