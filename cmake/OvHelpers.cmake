# Small helpers shared by every folder.
#
# ov_add_library(<target> [TYPE STATIC|SHARED] [DIRS dir...] [DEPS lib...] [QT])
#   Builds every .cpp/.c/.h below the given folders (default: the current one) into one
#   target. Our own code compiles with warnings as errors.
# ov_add_test(<folder> [DEPS lib...] [PLAIN])
#   One GoogleTest executable per folder from tests/<folder>/*.cpp. Suites named "*Peer"
#   are labelled peer, "*Qml" qml, the rest unit. PLAIN: gtest_main instead of the Qt main.

set(OV_WARNINGS -Wall -Wextra -Werror)

function(ov_warnings target)
  target_compile_options(${target} PRIVATE ${OV_WARNINGS})
endfunction()

function(ov_add_library target)
  cmake_parse_arguments(A "QT" "TYPE" "DIRS;DEPS" ${ARGN})
  if(NOT A_TYPE)
    set(A_TYPE STATIC)
  endif()
  if(NOT A_DIRS)
    set(A_DIRS ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  set(srcs)
  foreach(d ${A_DIRS})
    file(GLOB_RECURSE s CONFIGURE_DEPENDS ${d}/*.cpp ${d}/*.c ${d}/*.h ${d}/*.hpp)
    list(APPEND srcs ${s})
  endforeach()
  list(FILTER srcs EXCLUDE REGEX "/main\\.cpp$")
  if(NOT srcs)
    # Folder without code yet: keep the target so the others can link it.
    set(stub ${CMAKE_CURRENT_BINARY_DIR}/${target}_empty.cpp)
    file(WRITE ${stub} "namespace { [[maybe_unused]] int ov_empty_unit = 0; }\n")
    set(srcs ${stub})
  endif()
  add_library(${target} ${A_TYPE} ${srcs})
  if(A_QT)
    set_target_properties(${target} PROPERTIES AUTOMOC ON)
  endif()
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${A_DEPS})
  ov_warnings(${target})
endfunction()

function(ov_add_test folder)
  cmake_parse_arguments(A "PLAIN" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.h)
  if(NOT srcs)
    return()
  endif()
  string(REPLACE "/" "_" name ${folder})
  set(exe ov_test_${name})
  add_executable(${exe} ${srcs})
  set_target_properties(${exe} PROPERTIES AUTOMOC ON RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  if(A_PLAIN)
    target_link_libraries(${exe} PRIVATE ${A_DEPS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  else()
    target_link_libraries(${exe} PRIVATE ${A_DEPS} ov_testmain)
  endif()
  ov_warnings(${exe})
  # gtest_discover_tests keeps only one ENVIRONMENT entry; the folders reach the tests
  # as compile definitions instead (see ovtest::binDir()).
  target_compile_definitions(${exe} PRIVATE OV_BIN_DIR="${CMAKE_BINARY_DIR}/bin" OV_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  set(env "QT_QPA_PLATFORM=offscreen")
  gtest_discover_tests(${exe} TEST_FILTER "*Peer.*" DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS peer ENVIRONMENT "${env}" TIMEOUT 300)
  gtest_discover_tests(${exe} TEST_FILTER "*Qml.*" DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS qml ENVIRONMENT "${env}" TIMEOUT 300)
  gtest_discover_tests(${exe} TEST_FILTER "-*Peer.*:*Qml.*" DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS unit ENVIRONMENT "${env}" TIMEOUT 300)
endfunction()
