# The start-up benchmark starts the release program and a bare Qt main window as whole processes.
# The bare window links Qt Widgets alone, so it loads only what any Qt main window loads.
add_executable(bare_main_window "${CMAKE_CURRENT_SOURCE_DIR}/bare_main_window.cpp")
target_include_directories(bare_main_window PRIVATE "${CMAKE_SOURCE_DIR}/src")
target_link_libraries(bare_main_window PRIVATE Qt6::Widgets)
set_target_properties(bare_main_window PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bench")
velms_warnings(bare_main_window)
add_dependencies(startup_bench VelmsLt VelmGeo Xsect program_folder bare_main_window)
