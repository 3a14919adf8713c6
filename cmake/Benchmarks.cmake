# Benchmarks (Google Benchmark), built in the same configuration as the shipped binary.
find_package(benchmark REQUIRED)

# The engine's benchmarks link the engine alone.
add_executable(ostrel_filterbank_benchmark benchmarks/FilterBankBenchmark.cpp)
ostrel_use_engine_only(ostrel_filterbank_benchmark)
target_link_libraries(ostrel_filterbank_benchmark PRIVATE benchmark::benchmark)

add_executable(ostrel_graph_benchmark benchmarks/GraphPaintBenchmark.cpp)
ostrel_use_shared_code(ostrel_graph_benchmark)
target_link_libraries(ostrel_graph_benchmark PRIVATE benchmark::benchmark)

add_executable(ostrel_engine_lock_benchmark benchmarks/EngineLockBenchmark.cpp)
ostrel_use_engine_only(ostrel_engine_lock_benchmark)
target_link_libraries(ostrel_engine_lock_benchmark PRIVATE benchmark::benchmark)
