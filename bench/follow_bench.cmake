# The map-window benchmarks lay out a program folder from the built one (map_window_bench.h).
target_compile_definitions(follow_bench PRIVATE VELMS_PROGRAM_DIR_FOR_BENCH="${VELMS_PROGRAM_DIR}")
add_dependencies(follow_bench VelmGeo program_folder)
