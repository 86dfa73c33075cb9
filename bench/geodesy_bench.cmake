# The geodesy benchmark compares VelmGeo's UTM with PROJ's.
target_link_libraries(geodesy_bench PRIVATE VelmGeo PROJ::proj)
add_dependencies(geodesy_bench VelmGeo)
