# A build for fuzzing: clang, with AddressSanitizer, UndefinedBehaviorSanitizer and libFuzzer's coverage
# in every library, so that the fuzz targets test the code as it is built everywhere else.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "SORVANE_BUILD_FUZZ needs clang: configure with CC=clang CXX=clang++ (see fuzz/run.sh)")
endif()
add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fsanitize=fuzzer-no-link
                    -fno-omit-frame-pointer)
add_link_options(-fsanitize=address,undefined)
