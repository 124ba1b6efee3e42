# SPDX-License-Identifier: GPL-3.0-or-later
# Shared compile settings and the helpers that every layer, test, benchmark and fuzz folder uses.

add_library(quorlane_options INTERFACE)
target_compile_options(quorlane_options INTERFACE
  -Wall -Wextra -Wpedantic -Wformat=2 -Wnon-virtual-dtor -Woverloaded-virtual -Wcast-align -Wshadow
  -Wold-style-cast)
# Hardening as the distributions build programs: stack protector, relocations read-only and
# bound at start; position-independent executables come from CMAKE_POSITION_INDEPENDENT_CODE.
target_compile_options(quorlane_options INTERFACE -fstack-protector-strong)
target_link_options(quorlane_options INTERFACE LINKER:-z,relro,-z,now)
# _FORTIFY_SOURCE needs the optimiser, and the sanitizers check the same calls their own way.
if(NOT QUORLANE_SANITIZE AND NOT QUORLANE_FUZZ)
  target_compile_options(quorlane_options INTERFACE
    "$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
endif()
if(QUORLANE_WERROR)
  target_compile_options(quorlane_options INTERFACE -Werror)
endif()
if(QUORLANE_SANITIZE)
  target_compile_options(quorlane_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(quorlane_options INTERFACE -fsanitize=address,undefined)
endif()
if(QUORLANE_TSAN)
  target_compile_options(quorlane_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(quorlane_options INTERFACE -fsanitize=thread)
endif()
if(QUORLANE_FUZZ)
  # Coverage for every library, so the fuzzers see into the code under test.
  target_compile_options(quorlane_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined)
  target_link_options(quorlane_options INTERFACE -fsanitize=address,undefined)
endif()

# quorlane_layer(NAME SOURCES... DEPS... [PRIVATE_DEPS...]): the library target of one layer
# folder. DEPS are part of its interface; PRIVATE_DEPS only of its implementation.
function(quorlane_layer name)
  cmake_parse_arguments(L "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(quorlane_${name} STATIC ${L_SOURCES})
  target_include_directories(quorlane_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(quorlane_${name} PUBLIC quorlane_options ${L_DEPS})
  if(L_PRIVATE_DEPS)
    target_link_libraries(quorlane_${name} PRIVATE ${L_PRIVATE_DEPS})
  endif()
endfunction()

# quorlane_test(NAME LIBS...): tests/<layer>/NAME.cpp as one GoogleTest executable and one ctest entry.
function(quorlane_test name)
  cmake_parse_arguments(T "" "" "LIBS;SOURCES" ${ARGN})
  add_executable(${name} ${name}.cpp ${T_SOURCES})
  target_link_libraries(${name} PRIVATE quorlane_options GTest::gtest GTest::gmock GTest::gtest_main ${T_LIBS})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES TIMEOUT 600)
  if(QUORLANE_TSAN)
    # Any report ends the test with a failure.
    set_tests_properties(${name} PROPERTIES ENVIRONMENT
      "TSAN_OPTIONS=halt_on_error=1 second_deadlock_stack=1 suppressions=${PROJECT_SOURCE_DIR}/tests/tsan.supp")
  endif()
endfunction()

# quorlane_bench(NAME LIBS...): bench/<layer>/NAME.cpp as one Google Benchmark program, ctest label "bench".
function(quorlane_bench name)
  cmake_parse_arguments(B "" "" "LIBS;SOURCES" ${ARGN})
  add_executable(${name} ${name}.cpp ${B_SOURCES})
  target_link_libraries(${name} PRIVATE quorlane_options benchmark::benchmark ${B_LIBS})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES LABELS bench TIMEOUT 1800)
endfunction()

# quorlane_fuzz(NAME LIBS...): fuzz/<layer>/NAME.cpp defines LLVMFuzzerTestOneInput.
# Always builds NAME_replay, which feeds every file of fuzz/corpus/NAME to it (a ctest entry);
# with QUORLANE_FUZZ also NAME_fuzzer, the libFuzzer program.
function(quorlane_fuzz name)
  cmake_parse_arguments(F "" "" "LIBS" ${ARGN})
  if(QUORLANE_TESTS)
    add_executable(${name}_replay ${name}.cpp ${PROJECT_SOURCE_DIR}/fuzz/replay_main.cpp)
    target_link_libraries(${name}_replay PRIVATE quorlane_options ${F_LIBS})
    target_include_directories(${name}_replay PRIVATE ${PROJECT_SOURCE_DIR}/fuzz)
    add_test(NAME ${name}_replay COMMAND ${name}_replay ${PROJECT_SOURCE_DIR}/fuzz/corpus/${name})
    set_tests_properties(${name}_replay PROPERTIES TIMEOUT 900)
  endif()
  if(QUORLANE_FUZZ)
    add_executable(${name}_fuzzer ${name}.cpp)
    target_link_libraries(${name}_fuzzer PRIVATE quorlane_options ${F_LIBS})
    target_include_directories(${name}_fuzzer PRIVATE ${PROJECT_SOURCE_DIR}/fuzz)
    target_link_options(${name}_fuzzer PRIVATE -fsanitize=fuzzer)
  endif()
endfunction()
