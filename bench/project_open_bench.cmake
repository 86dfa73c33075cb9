# The map-window benchmarks lay out a program folder from the built one (map_window_bench.h).
add_dependencies(project_open_bench VelmGeo program_folder)
