# A layer is a static library made of every source in its folder, so adding a
# file needs no edit here. Layers that have no sources yet are skipped.
function(tavrino_layer name)
  cmake_parse_arguments(L "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.h)
  list(FILTER srcs INCLUDE REGEX "\\.cpp$")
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
    target_link_libraries(test_${name} PRIVATE GTest::gtest GTest::gtest_main GTest::gmock)
  endif()
  target_compile_definitions(test_${name} PRIVATE
    TAVRINO_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data"
    TAVRINO_TEST_OUTPUT="${CMAKE_BINARY_DIR}/test-output")
  # Only one variable: the discovery step splits a list value into separate
  # properties. The programs find the data folder beside their binary.
  gtest_discover_tests(test_${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
