# The map-window benchmarks lay out a program folder from the built one (map_window_bench.h).
target_compile_definitions(map_redraw_bench PRIVATE VELMS_PROGRAM_DIR_FOR_BENCH="${VELMS_PROGRAM_DIR}")
add_dependencies(map_redraw_bench VelmGeo program_folder)
