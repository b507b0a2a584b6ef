# libFuzzer targets (native clang build only). Each tests/fuzz/<name>_fuzz.cpp
# defines LLVMFuzzerTestOneInput. Its saved inputs in corpus/<name>/ are always
# replayed as an ordinary test; with QV_FUZZ the target also runs for a bounded
# time (QV_FUZZ_SECONDS) from a copy of those inputs.
set(QV_FUZZ_SECONDS 20 CACHE STRING "Seconds each fuzzer runs in the test suite")
file(GLOB QV_FUZZ_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*_fuzz.cpp)
if(NOT QV_WINDOWS)
  foreach(src ${QV_FUZZ_SOURCES})
    get_filename_component(stem ${src} NAME_WE)
    string(REGEX REPLACE "_fuzz$" "" name ${stem})
    set(corpus ${CMAKE_CURRENT_LIST_DIR}/corpus/${name})
    if(QV_FUZZ AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
      add_executable(${stem} ${src})
      target_link_libraries(${stem} PRIVATE quorvel_core)
      target_compile_options(${stem} PRIVATE ${QV_WARNINGS} -fsanitize=fuzzer)
      target_link_options(${stem} PRIVATE -fsanitize=fuzzer)
      add_test(NAME ${stem}-replay COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/run_fuzzer.sh replay $<TARGET_FILE:${stem}> ${corpus})
      add_test(NAME ${stem}-run COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/run_fuzzer.sh run $<TARGET_FILE:${stem}> ${corpus} ${QV_FUZZ_SECONDS})
      set_tests_properties(${stem}-run PROPERTIES TIMEOUT 600)
    else()
      # Without libFuzzer the saved inputs still run through the same entry point.
      add_executable(${stem} ${src} ${CMAKE_CURRENT_LIST_DIR}/replay_main.cpp)
      target_link_libraries(${stem} PRIVATE quorvel_core)
      target_compile_options(${stem} PRIVATE ${QV_WARNINGS})
      add_test(NAME ${stem}-replay COMMAND ${stem} ${corpus})
    endif()
  endforeach()
endif()
