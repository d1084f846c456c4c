# Small helpers shared by every folder.
#
# ov_add_library(<target> [TYPE STATIC|SHARED] [DIRS dir...] [EXCLUDE_DIRS dir...] [DEPS lib...]
#                [PRIVATE_DEPS lib...] [HEADERS_FROM folder...] [QT])
#   Builds every .cpp/.c/.h below the given folders (default: the current one) into one
#   target, except those below EXCLUDE_DIRS (libraries of their own). Our own code compiles
#   with warnings as errors. DEPS are linked publicly (their headers show in ours), PRIVATE_DEPS privately. A source that includes a header of one of
#   our folders that the target does not link (directly or through its deps) fails the
#   configure step; HEADERS_FROM names folders whose headers are used without linking them
#   (the card link library, loaded at run time).
# ov_add_test(<folder> [DEPS lib...] [PLAIN] [LABEL name TIMEOUT seconds])
#   One GoogleTest executable per folder from tests/<folder>/*.cpp. Suites named "*Peer"
#   are labelled peer, "*Qml" qml, the rest unit. PLAIN: gtest_main instead of the Qt main.
#   LABEL: every test of the folder gets that one label and the time-out given.

set(OV_WARNINGS -Wall -Wextra -Werror)

function(ov_warnings target)
  target_compile_options(${target} PRIVATE ${OV_WARNINGS})
endfunction()

function(ov_add_library target)
  cmake_parse_arguments(A "QT" "TYPE" "DIRS;EXCLUDE_DIRS;DEPS;PRIVATE_DEPS;HEADERS_FROM" ${ARGN})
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
  foreach(d ${A_EXCLUDE_DIRS})
    list(FILTER srcs EXCLUDE REGEX "^${d}/")
  endforeach()
  if(NOT srcs)
    # Folder without code yet: keep the target so the others can link it.
    set(stub ${CMAKE_CURRENT_BINARY_DIR}/${target}_empty.cpp)
    # Written only when it differs: a rewrite at each configure would relink the target.
    file(CONFIGURE OUTPUT ${stub} CONTENT "namespace { [[maybe_unused]] int ov_empty_unit = 0; }\n")
    set(srcs ${stub})
  endif()
  add_library(${target} ${A_TYPE} ${srcs})
  if(A_QT)
    set_target_properties(${target} PROPERTIES AUTOMOC ON)
  endif()
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${A_DEPS} PRIVATE ${A_PRIVATE_DEPS})
  ov_warnings(${target})
  ov_check_includes(${target} "${srcs}" "${A_DEPS};${A_PRIVATE_DEPS}" "${A_HEADERS_FROM}")
endfunction()

# Records which of our folders a target may include (its own and those of the targets it
# links, transitively) and refuses a source that includes any other.
function(ov_check_includes target srcs deps extra)
  set(own)
  foreach(f ${srcs})
    string(FIND "${f}" "${CMAKE_BINARY_DIR}/" generated)
    if(generated EQUAL 0)
      continue()
    endif()
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${f})
    string(REGEX MATCH "^[^/]+" top "${rel}")
    if(top AND NOT top MATCHES "\\.")
      list(APPEND own ${top})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES own)
  set(allowed ${own} ${extra})
  foreach(d ${deps})
    if(TARGET ${d})
      get_target_property(more ${d} OV_FOLDERS)
      if(more)
        list(APPEND allowed ${more})
      endif()
    endif()
  endforeach()
  list(REMOVE_DUPLICATES allowed)
  set_target_properties(${target} PROPERTIES OV_FOLDERS "${allowed}")
  get_property(ours GLOBAL PROPERTY OV_ALL_FOLDERS)
  list(APPEND ours ${own})
  list(REMOVE_DUPLICATES ours)
  set_property(GLOBAL PROPERTY OV_ALL_FOLDERS "${ours}")
  foreach(f ${srcs})
    if(NOT EXISTS ${f})
      continue()
    endif()
    file(STRINGS ${f} incs REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"/]+/")
    foreach(line ${incs})
      string(REGEX REPLACE "^[^\"]*\"([^\"/]+)/.*" "\\1" folder "${line}")
      list(FIND ours ${folder} known)
      list(FIND allowed ${folder} ok)
      if(known GREATER -1 AND ok EQUAL -1)
        message(FATAL_ERROR "${f}: includes a header of ${folder}/, which ${target} does not link")
      endif()
    endforeach()
  endforeach()
endfunction()

function(ov_add_test folder)
  cmake_parse_arguments(A "PLAIN" "LABEL;TIMEOUT" "DEPS" ${ARGN})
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
  # as compile definitions instead (see ov::test::binDir()).
  target_compile_definitions(${exe} PRIVATE OV_BIN_DIR="${CMAKE_BINARY_DIR}/bin" OV_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  set(env "QT_QPA_PLATFORM=offscreen")
  if(A_LABEL)
    if(NOT A_TIMEOUT)
      set(A_TIMEOUT 300)
    endif()
    gtest_discover_tests(${exe} DISCOVERY_TIMEOUT 60
      PROPERTIES LABELS ${A_LABEL} ENVIRONMENT "${env}" TIMEOUT ${A_TIMEOUT})
    return()
  endif()
  gtest_discover_tests(${exe} TEST_FILTER "*Peer.*" DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS peer ENVIRONMENT "${env}" TIMEOUT 300)
  # The layout tests open every pane and dialog in each language: on a loaded machine that
  # takes minutes, and the time-out is only there to end a hung test.
  gtest_discover_tests(${exe} TEST_FILTER "*Qml.*" DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS qml ENVIRONMENT "${env}" TIMEOUT 900)
  gtest_discover_tests(${exe} TEST_FILTER "-*Peer.*:*Qml.*" DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS unit ENVIRONMENT "${env}" TIMEOUT 300)
endfunction()
