# The fuzz targets, built either for libFuzzer (fuzz/CMakeLists.txt, clang only) or as plain programs
# that replay the committed corpus (the test suite, any compiler).
set(SORVANE_FUZZ_DIR ${CMAKE_CURRENT_LIST_DIR})

function(sorvane_fuzz_target name kind)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
    list(TRANSFORM ARG_SOURCES PREPEND ${SORVANE_FUZZ_DIR}/)
    if(kind STREQUAL "fuzzer")
        set(target fuzz_${name})
        add_executable(${target} ${ARG_SOURCES})
        target_link_options(${target} PRIVATE -fsanitize=fuzzer)
    else()
        set(target fuzz_replay_${name})
        add_executable(${target} ${ARG_SOURCES} ${SORVANE_FUZZ_DIR}/ReplayMain.cpp)
        add_test(NAME FuzzCorpus.${name} COMMAND ${target} ${SORVANE_FUZZ_DIR}/corpus/${name})
        set_tests_properties(FuzzCorpus.${name} PROPERTIES LABELS reliability TIMEOUT 120)
    endif()
    target_link_libraries(${target} PRIVATE ${ARG_LIBRARIES})
endfunction()

macro(sorvane_fuzz_targets kind)
    sorvane_fuzz_target(definition_file ${kind} SOURCES DefinitionFileFuzz.cpp LIBRARIES sorvane_batch)
    sorvane_fuzz_target(cell_text ${kind} SOURCES CellTextFuzz.cpp LIBRARIES sorvane_batch)
    sorvane_fuzz_target(replace_in_buffer ${kind} SOURCES ReplaceInBufferFuzz.cpp ReferenceMatcher.cpp
                        LIBRARIES sorvane_engine)
endmacro()
