# A layer is a static library made of every source in its folder, so adding a
# file needs no edit here; EXCLUDE names files (in the folder) built elsewhere.
# Layers that have no sources yet are skipped.
function(tavrino_layer name)
  cmake_parse_arguments(L "" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.h)
  list(FILTER srcs INCLUDE REGEX "\\.cpp$")
  foreach(file IN LISTS L_EXCLUDE)
    list(REMOVE_ITEM srcs ${CMAKE_CURRENT_SOURCE_DIR}/${name}/${file})
  endforeach()
  if(NOT srcs)
    return()
  endif()
  add_library(tavrino_${name} STATIC ${srcs})
  target_include_directories(tavrino_${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  foreach(dep IN LISTS L_DEPS)
    if(TARGET ${dep} OR dep MATCHES "::")
      target_link_libraries(tavrino_${name} PUBLIC ${dep})
    endif()
  endforeach()
endfunction()

# The tavrino layers a target links, directly or through other layers, as
# folder names ("model", "render", ...).
function(tavrino_linked_layers target out)
  get_target_property(pending ${target} LINK_LIBRARIES)
  set(found)
  while(pending)
    list(POP_FRONT pending lib)
    if(lib MATCHES "^tavrino_(.+)$" AND TARGET ${lib} AND NOT CMAKE_MATCH_1 IN_LIST found)
      list(APPEND found ${CMAKE_MATCH_1})
      get_target_property(more ${lib} INTERFACE_LINK_LIBRARIES)
      if(more)
        list(APPEND pending ${more})
      endif()
    endif()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Builds tests/common/ProcessReset.cpp into a test program (call it after the
# program's layers are linked) and tells it which layers' objects it may reset.
function(tavrino_process_reset target)
  target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/common/ProcessReset.cpp)
  tavrino_linked_layers(${target} layers)
  foreach(layer IN LISTS layers)
    string(TOUPPER ${layer} layer)
    target_compile_definitions(${target} PRIVATE TAVRINO_TEST_LINKS_${layer})
  endforeach()
endfunction()

# A test program's own sources: the layers it tests keep the tree's
# optimisation, the tests' code is optimised only lightly (-O1), and not at
# all under the sanitizers (-O0, where every access is checked as written).
# Most of a tree's compile time is the tests'.
function(tavrino_test_code target)
  if(TAVRINO_SANITIZE)
    target_compile_options(${target} PRIVATE -O0)
  elseif(CMAKE_BUILD_TYPE STREQUAL "Release")
    target_compile_options(${target} PRIVATE -O1)
  endif()
endfunction()

# One test program per folder under tests/, from every .cpp in it. QT gives it
# a main that runs one QApplication with the program's fonts.
function(tavrino_tests name)
  cmake_parse_arguments(T "QT" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  if(T_QT)
    list(APPEND srcs ${CMAKE_CURRENT_SOURCE_DIR}/common/QtTestMain.cpp)
  else()
    list(APPEND srcs ${CMAKE_CURRENT_SOURCE_DIR}/common/TestMain.cpp)
  endif()
  add_executable(test_${name} ${srcs})
  target_include_directories(test_${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  foreach(dep IN LISTS T_DEPS)
    if(TARGET ${dep} OR dep MATCHES "::")
      target_link_libraries(test_${name} PRIVATE ${dep})
    endif()
  endforeach()
  if(T_QT)
    target_link_libraries(test_${name} PRIVATE GTest::gtest GTest::gmock tavrino_platform Qt6::Widgets)
  else()
    target_link_libraries(test_${name} PRIVATE GTest::gtest GTest::gmock)
  endif()
  tavrino_process_reset(test_${name})
  tavrino_test_code(test_${name})
  if(T_QT)
    tavrino_test_pch(test_${name} QT)
  else()
    tavrino_test_pch(test_${name})
  endif()
  target_compile_definitions(test_${name} PRIVATE
    TAVRINO_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data"
    TAVRINO_TEST_OUTPUT="${CMAKE_BINARY_DIR}/test-output")
  tavrino_test_shards(test_${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# With TAVRINO_PRECOMPILE_TEST_HEADERS, the headers every test source is
# compiled with, parsed once per program: GoogleTest, the standard library
# and, for the Qt programs, the Qt classes most tests and the headers they
# test include. Only headers from outside the project, so that a change of
# ours never rebuilds them.
set(TAVRINO_TEST_PCH
    <gtest/gtest.h> <gmock/gmock.h> <algorithm> <array> <cmath> <cstdint> <filesystem> <fstream> <functional>
    <map> <memory> <optional> <sstream> <string> <string_view> <vector>)
set(TAVRINO_TEST_QT_PCH
    <QApplication> <QWidget> <QDialog> <QString> <QStringList> <QList> <QPointer> <QImage> <QColor> <QPainter>
    <QDir> <QFile> <QFileInfo> <QTemporaryDir> <QTimer> <QAction> <QMenu> <QMenuBar> <QMdiArea> <QMdiSubWindow>
    <QLabel> <QLineEdit> <QCheckBox> <QComboBox> <QPushButton> <QRadioButton> <QToolButton> <QScrollBar>
    <QSlider> <QMouseEvent> <QKeyEvent>)

function(tavrino_test_pch target)
  if(NOT TAVRINO_PRECOMPILE_TEST_HEADERS)
    return()
  endif()
  cmake_parse_arguments(P "QT" "" "" ${ARGN})
  target_precompile_headers(${target} PRIVATE ${TAVRINO_TEST_PCH})
  if(P_QT)
    target_precompile_headers(${target} PRIVATE ${TAVRINO_TEST_QT_PCH})
  endif()
  # GCC 12 also reports its false alarms inside libstdc++'s string code
  # (see -Wrestrict in CMakeLists.txt) for array bounds and object sizes once
  # the standard headers come precompiled; they stay warnings.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-error=array-bounds -Wno-error=stringop-overflow)
  endif()
  # ccache takes the compiles that use a precompiled header from its cache
  # only when allowed to ignore the macros and time macros it cannot see in
  # the header, and GCC names the header in the text ccache hashes.
  if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
    set_target_properties(${target} PROPERTIES CXX_COMPILER_LAUNCHER
                          "env;CCACHE_SLOPPINESS=pch_defines,time_macros;${CMAKE_CXX_COMPILER_LAUNCHER}")
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE -fpch-preprocess)
    endif()
  endif()
endfunction()

set(TAVRINO_TESTS_PER_SHARD 10)

# Runs a GoogleTest program as a few ctest tests, each one shard of its tests
# in one process (GTEST_TOTAL_SHARDS/GTEST_SHARD_INDEX): the process reset
# keeps the tests of a shard apart, and a few processes start much faster than
# one per test. About TAVRINO_TESTS_PER_SHARD tests (TESTS_PER_SHARD where
# given) go into a shard, counted in the sources; PROPERTIES are set on every
# shard. A failing shard's output
# names the failing test ("[  FAILED  ]", or the last "[ RUN      ]" line
# before a crash); to run one test:  bin/test_x --gtest_filter=Suite.Name
function(tavrino_test_shards target)
  cmake_parse_arguments(S "" "TESTS_PER_SHARD" "PROPERTIES" ${ARGN})
  if(NOT S_TESTS_PER_SHARD)
    set(S_TESTS_PER_SHARD ${TAVRINO_TESTS_PER_SHARD})
  endif()
  get_target_property(srcs ${target} SOURCES)
  get_target_property(dir ${target} SOURCE_DIR)
  set(count 0)
  foreach(src IN LISTS srcs)
    cmake_path(ABSOLUTE_PATH src BASE_DIRECTORY ${dir})
    if(NOT src MATCHES "\\.cpp$" OR NOT EXISTS ${src})
      continue()
    endif()
    file(STRINGS ${src} found REGEX "^(TEST|TEST_F|TEST_P|TYPED_TEST)\\(")
    list(LENGTH found n)
    math(EXPR count "${count} + ${n}")
  endforeach()
  math(EXPR shards "(${count} + ${S_TESTS_PER_SHARD} - 1) / ${S_TESTS_PER_SHARD}")
  if(shards LESS 1)
    set(shards 1)
  endif()
  string(REGEX REPLACE "^test_" "" stem ${target})
  math(EXPR last "${shards} - 1")
  foreach(i RANGE ${last})
    math(EXPR number "${i} + 1")
    set(test ${stem}.${number}of${shards})
    add_test(NAME ${test} COMMAND ${target})
    if(S_PROPERTIES)
      set_tests_properties(${test} PROPERTIES ${S_PROPERTIES})
    endif()
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT GTEST_TOTAL_SHARDS=${shards} GTEST_SHARD_INDEX=${i})
  endforeach()
endfunction()

# A program that no ctest test runs: a tree configured with TAVRINO_TESTS_ONLY
# (test.sh's sanitizer build) leaves it out of "all".
function(tavrino_untested_program target)
  if(TAVRINO_TESTS_ONLY)
    set_target_properties(${target} PROPERTIES EXCLUDE_FROM_ALL ON)
  endif()
endfunction()
