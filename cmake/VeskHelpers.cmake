# Functions every component's CMakeLists.txt uses. The same tree is configured
# twice: the Windows build (MinGW, VESK_WINDOWS) makes the deliverables and runs
# their tests under Wine; the host build (clang, sanitizers) builds only the
# portable cores, their tests and their fuzz targets.

include(CMakeParseArguments)

set(VESK_BIN_DIR  "${CMAKE_BINARY_DIR}/bin")
set(VESK_TEST_DIR "${CMAKE_BINARY_DIR}/tests")
set(VESK_FUZZ_SECONDS 20 CACHE STRING "Seconds each fuzz target runs under ctest")

# Targets that put files into the program folder; the target vesk_program
# builds them all and nothing else (no test programs, no benchmarks).
function(vesk_program_part target)
  set_property(GLOBAL APPEND PROPERTY VESK_PROGRAM_PARTS ${target})
endfunction()

# A static library of portable code (no <windows.h>); built in both builds.
function(vesk_portable_library name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS;INCLUDES" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${A_INCLUDES})
  if(A_LIBS)
    target_link_libraries(${name} PUBLIC ${A_LIBS})
  endif()
endfunction()

# A GoogleTest program. LABEL is the component's folder name, so
# `scripts/test.sh -L sendrik` runs one component. Under the Windows build the
# program runs under Wine through the cross-compiling emulator. SHARDS splits
# a long processor-bound program into that many ctest entries (name_1of3…),
# each running its share of the cases with its own time limit, side by side.
function(vesk_test name)
  cmake_parse_arguments(A "" "LABEL;TIMEOUT;WRAPPER;SHARDS" "SOURCES;LIBS;INCLUDES;LABELS" ${ARGN})
  if(NOT A_LABEL)
    message(FATAL_ERROR "vesk_test(${name}) needs a LABEL")
  endif()
  add_executable(${name} ${A_SOURCES})
  set_property(GLOBAL APPEND PROPERTY VESK_TEST_TARGETS ${name})
  target_link_libraries(${name} PRIVATE ${A_LIBS} vesk_gtest_main)
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${A_INCLUDES}
                             ${PROJECT_SOURCE_DIR}/tests/support)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${VESK_TEST_DIR}")
  if(VESK_WINDOWS)
    # Tests are console programs; deliverables they load live in bin/.
    target_link_options(${name} PRIVATE -mconsole)
  endif()
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  if(NOT A_SHARDS OR A_SHARDS LESS 2)
    vesk_add_gtest(${name} ${name} "${A_WRAPPER}" "${A_LABEL};${A_LABELS}" ${A_TIMEOUT} "")
    return()
  endif()
  math(EXPR last "${A_SHARDS} - 1")
  foreach(index RANGE ${last})
    math(EXPR shard "${index} + 1")
    vesk_add_gtest(${name}_${shard}of${A_SHARDS} ${name} "${A_WRAPPER}" "${A_LABEL};${A_LABELS}" ${A_TIMEOUT}
                   "GTEST_TOTAL_SHARDS=${A_SHARDS};GTEST_SHARD_INDEX=${index}")
  endforeach()
endfunction()

# One ctest entry running the GoogleTest program target.
function(vesk_add_gtest test target wrapper labels timeout environment)
  if(wrapper AND VESK_WINDOWS)
    # A shell script that sets up what the test needs around it (e.g. sound
    # servers) and runs the rest of its command line.
    add_test(NAME ${test} COMMAND sh ${wrapper} ${CMAKE_BINARY_DIR}/wine-run.sh $<TARGET_FILE:${target}> --gtest_color=no)
  else()
    add_test(NAME ${test} COMMAND ${target} --gtest_color=no)
  endif()
  # Files the test writes go to the build folder's test-output (TestOutput.h).
  set(variables "VESK_TEST_OUTPUT=${CMAKE_BINARY_DIR}/test-output" ${environment})
  set_tests_properties(${test} PROPERTIES LABELS "${labels}" TIMEOUT ${timeout} ENVIRONMENT "${variables}")
endfunction()

# A test that drives windows (focus, keyboard, the foreground window, the
# screen) or runs the program from its folder: it runs on a test desktop of
# its own (display, Wine prefix and wineserver, program folder; see
# scripts/wine-session.sh), so such tests run side by side without meeting.
# It counts as two jobs: the program, Wine and X work beside the test, and
# on a loaded machine one such test per job starved them (timed steps of
# roads and calls failed).
function(vesk_desktop_test)
  set_tests_properties(${ARGN} PROPERTIES RESOURCE_GROUPS "desktop:1" PROCESSORS 2)
endfunction()

# Gives libraries that fuzz targets drive libFuzzer's coverage hooks in the
# host build, so a fuzzer learns from the paths its input reaches inside them
# (tests linking them run unchanged: the sanitizer runtime holds the hooks).
function(vesk_fuzz_coverage)
  if(VESK_WINDOWS OR NOT VESK_HAVE_LIBFUZZER OR NOT VESK_SANITIZE)
    return()
  endif()
  foreach(target ${ARGN})
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
  endforeach()
endfunction()

# A libFuzzer target (host build with clang only). ctest runs it for
# VESK_FUZZ_SECONDS seconds, starting from the optional CORPUS folder.
function(vesk_fuzzer name)
  cmake_parse_arguments(A "" "LABEL;CORPUS;SECONDS" "SOURCES;LIBS" ${ARGN})
  if(VESK_WINDOWS OR NOT VESK_HAVE_LIBFUZZER)
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  set_property(GLOBAL APPEND PROPERTY VESK_FUZZ_TARGETS ${name})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/fuzz")
  if(NOT A_SECONDS)
    set(A_SECONDS ${VESK_FUZZ_SECONDS})
  endif()
  set(work "${CMAKE_BINARY_DIR}/fuzz/${name}.corpus")
  set(seeds "")
  if(A_CORPUS)
    set(seeds "${A_CORPUS}")
  endif()
  add_test(NAME ${name}
           COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=1
                   sh -c "mkdir -p '${work}' && exec \"$0\" -max_total_time=${A_SECONDS} -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 '${work}' ${seeds}"
                   $<TARGET_FILE:${name}>)
  math(EXPR limit "${A_SECONDS} + 120")
  set_tests_properties(${name} PROPERTIES LABELS "${A_LABEL};fuzz" TIMEOUT ${limit})
endfunction()

# A deliverable or stand-in DLL, placed in the program folder without the "lib" prefix.
function(vesk_dll name)
  cmake_parse_arguments(A "" "DEF" "SOURCES;LIBS;RC" ${ARGN})
  add_library(${name} SHARED ${A_SOURCES})
  vesk_program_part(${name})
  set_target_properties(${name} PROPERTIES PREFIX "" IMPORT_PREFIX "lib"
                        RUNTIME_OUTPUT_DIRECTORY "${VESK_BIN_DIR}")
  if(A_DEF)
    target_sources(${name} PRIVATE ${A_DEF})
  endif()
  if(A_LIBS)
    target_link_libraries(${name} PRIVATE ${A_LIBS})
  endif()
  foreach(rc ${A_RC})
    vesk_resources(${name} ${rc})
  endforeach()
endfunction()

# A Windows program in the program folder. GUI programs pass GUI.
function(vesk_exe name)
  cmake_parse_arguments(A "GUI" "" "SOURCES;LIBS;RC" ${ARGN})
  if(A_GUI)
    add_executable(${name} WIN32 ${A_SOURCES})
  else()
    add_executable(${name} ${A_SOURCES})
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${VESK_BIN_DIR}")
  vesk_program_part(${name})
  if(A_LIBS)
    target_link_libraries(${name} PRIVATE ${A_LIBS})
  endif()
  foreach(rc ${A_RC})
    vesk_resources(${name} ${rc})
  endforeach()
endfunction()

# Resource scripts are kept in UTF-8 like every source; they are turned into
# GBK and compiled by windres with code page 936, so dialog texts show right.
function(vesk_resources target rc)
  get_filename_component(rc_abs "${rc}" ABSOLUTE)
  get_filename_component(rc_dir "${rc_abs}" DIRECTORY)
  get_filename_component(rc_name "${rc_abs}" NAME_WE)
  set(gbk "${CMAKE_CURRENT_BINARY_DIR}/${target}_${rc_name}.gbk.rc")
  set(obj "${CMAKE_CURRENT_BINARY_DIR}/${target}_${rc_name}.res.o")
  # Checked at every build: a picture added or removed beside the script
  # changes what the resources depend on.
  file(GLOB rc_deps CONFIGURE_DEPENDS "${rc_dir}/*.h" "${rc_dir}/*.bmp" "${rc_dir}/*.ico" "${rc_dir}/*.cur"
                    "${rc_dir}/*.gif" "${rc_dir}/*.png" "${rc_dir}/*.manifest")
  add_custom_command(OUTPUT "${obj}"
    COMMAND iconv -f UTF-8 -t GBK "${rc_abs}" -o "${gbk}"
    COMMAND ${CMAKE_RC_COMPILER} -c 936 -I "${rc_dir}" -I "${CMAKE_SOURCE_DIR}/include"
            -O coff -i "${gbk}" -o "${obj}"
    DEPENDS "${rc_abs}" ${rc_deps}
    COMMENT "Resources ${rc_name}.rc (GBK)" VERBATIM)
  target_sources(${target} PRIVATE "${obj}")
endfunction()

# Resources that travel with a static library: every program linking the
# library links the compiled resource object too, so no program or test names
# another folder's resource script. LIB_resources carries them alone, for
# code that loads the library's pictures without calling the library.
function(vesk_library_resources lib rc)
  get_filename_component(rc_name "${rc}" NAME_WE)
  set(carrier ${lib}_resources)
  add_custom_target(${carrier}_rc)
  vesk_resources(${carrier}_rc ${rc})
  set(obj "${CMAKE_CURRENT_BINARY_DIR}/${carrier}_rc_${rc_name}.res.o")
  add_library(${carrier} INTERFACE)
  add_dependencies(${carrier} ${carrier}_rc)
  target_link_options(${carrier} INTERFACE ${obj})
  set_property(TARGET ${carrier} APPEND PROPERTY INTERFACE_LINK_DEPENDS ${obj})
  target_link_libraries(${lib} PUBLIC ${carrier})
endfunction()

# Copies data files the programs read into the program folder (bin/SUBDIR).
function(vesk_data target)
  cmake_parse_arguments(A "" "DEST" "FILES" ${ARGN})
  set(outs "")
  foreach(f ${A_FILES})
    get_filename_component(abs "${f}" ABSOLUTE)
    get_filename_component(fname "${f}" NAME)
    set(out "${VESK_BIN_DIR}/${A_DEST}/${fname}")
    add_custom_command(OUTPUT "${out}"
      COMMAND ${CMAKE_COMMAND} -E copy_if_different "${abs}" "${out}"
      DEPENDS "${abs}" VERBATIM)
    list(APPEND outs "${out}")
  endforeach()
  add_custom_target(${target} ALL DEPENDS ${outs})
  vesk_program_part(${target})
endfunction()

# Checks the export table (names and ordinals) of a deliverable or stand-in
# DLL against EXPECTED, a list beside the component's tests. Only the 32-bit
# build fixes export names and ordinals; the check reads the file with
# objdump, so it runs on every machine (label "exports").
function(vesk_export_check target)
  cmake_parse_arguments(A "" "LABEL;EXPECTED" "" ${ARGN})
  if(NOT VESK_WINDOWS OR VESK_WIN64)
    return()
  endif()
  get_filename_component(expected "${A_EXPECTED}" ABSOLUTE)
  add_test(NAME ${target}_exports
           COMMAND sh ${PROJECT_SOURCE_DIR}/tests/support/check-exports.sh
                   ${CMAKE_OBJDUMP} $<TARGET_FILE:${target}> ${expected})
  set_tests_properties(${target}_exports PROPERTIES LABELS "${A_LABEL};exports" TIMEOUT 60)
endfunction()

# Every target of the project's folders below DIR (not GoogleTest's).
function(vesk_collect_targets dir out)
  get_property(found DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    string(FIND "${sub}/" "${PROJECT_SOURCE_DIR}/" at)
    if(at EQUAL 0)
      vesk_collect_targets(${sub} more)
      list(APPEND found ${more})
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# True when every compiled source of TARGET lies in a tests/ folder.
function(vesk_is_test_code target out)
  set(${out} OFF PARENT_SCOPE)
  get_target_property(type ${target} TYPE)
  if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY)$")
    return()
  endif()
  get_target_property(dir ${target} SOURCE_DIR)
  get_target_property(sources ${target} SOURCES)
  set(compiled 0)
  foreach(src ${sources})
    if(NOT src MATCHES "\\.(c|cc|cpp|cxx)$")
      continue()
    endif()
    get_filename_component(abs "${src}" ABSOLUTE BASE_DIR "${dir}")
    file(RELATIVE_PATH rel "${PROJECT_SOURCE_DIR}" "${abs}")
    if(NOT rel MATCHES "(^|/)tests/")
      return()
    endif()
    math(EXPR compiled "${compiled} + 1")
  endforeach()
  if(compiled GREATER 0)
    set(${out} ON PARENT_SCOPE)
  endif()
endfunction()

# Test code (the test programs, and the kits, helper programs and DLLs that
# only tests use: targets whose sources all lie in tests/ folders) keeps the
# build's optimisation but only line tables for debugging: a third less
# compile time than full debug information, and the same machine code
# (GCC's code does not depend on -g), so the tests run as before; crash and
# sanitizer reports still name functions and lines. Fuzz targets, and
# whatever a benchmark or demo links, keep their flags. Where the test
# programs only compile (VESK_TESTS_COMPILE_ONLY), they are not optimised at
# all. Called once, after every folder is added.
function(vesk_lighten_test_code)
  string(TOUPPER "${CMAKE_BUILD_TYPE}" config)
  if(VESK_TESTS_COMPILE_ONLY)
    set(options -O0 -g0)
  elseif(" ${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${config}} " MATCHES " -g ")
    set(options -g1)
  else()
    return()  # no debug information to lighten
  endif()
  get_property(tests GLOBAL PROPERTY VESK_TEST_TARGETS)
  get_property(fuzzers GLOBAL PROPERTY VESK_FUZZ_TARGETS)
  vesk_collect_targets(${PROJECT_SOURCE_DIR} all)
  set(light ${tests})
  foreach(target ${all})
    if(NOT target IN_LIST tests AND NOT target IN_LIST fuzzers)
      vesk_is_test_code(${target} is_test)
      if(is_test)
        list(APPEND light ${target})
      endif()
    endif()
  endforeach()
  # A kit that other code links stays as it is, and so do the kits it links.
  set(changed ON)
  while(changed)
    set(changed OFF)
    foreach(target ${all})
      if(target IN_LIST light)
        continue()
      endif()
      get_target_property(libs ${target} LINK_LIBRARIES)
      get_target_property(ilibs ${target} INTERFACE_LINK_LIBRARIES)
      foreach(lib ${libs} ${ilibs})
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" lib "${lib}")
        string(REGEX REPLACE "::@.*$" "" lib "${lib}")
        if(lib IN_LIST light AND NOT lib IN_LIST tests)
          list(REMOVE_ITEM light ${lib})
          set(changed ON)
        endif()
      endforeach()
    endforeach()
  endwhile()
  foreach(target ${light})
    target_compile_options(${target} PRIVATE ${options})
  endforeach()
  if(VESK_PRINT_TEST_CODE)
    list(SORT light)
    list(JOIN options " " shown)
    message(STATUS "test code at ${shown}: ${light}")
  endif()
endfunction()
