# The state-restore fuzz target (libFuzzer; configure with clang and OSTREL_FUZZ=ON).
option(OSTREL_FUZZ "Build the libFuzzer target for the state restore" OFF)

if(OSTREL_FUZZ)
    add_executable(ostrel_state_fuzzer tests/fuzz/StateFuzzer.cpp)
    ostrel_use_shared_code(ostrel_state_fuzzer)
    target_link_options(ostrel_state_fuzzer PRIVATE -fsanitize=fuzzer)
endif()
