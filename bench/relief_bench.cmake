# The map-window benchmarks lay out a program folder from the built one (map_window_bench.h).
add_dependencies(relief_bench VelmGeo program_folder)
