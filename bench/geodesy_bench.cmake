# The geodesy benchmark compares VelmGeo's UTM with PROJ's.
target_link_libraries(geodesy_bench PRIVATE VelmGeo PROJ::proj)
target_compile_definitions(geodesy_bench PRIVATE VELMS_PROGRAM_DIR_FOR_BENCH="${VELMS_PROGRAM_DIR}")
add_dependencies(geodesy_bench VelmGeo)
