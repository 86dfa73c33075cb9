# Stand-ins for the geodesy class, registered in a temporary program folder by the UTM tests.
add_library(velms_core_fakevelm MODULE "${CMAKE_CURRENT_LIST_DIR}/plugin/fakevelm.cpp"
            "${CMAKE_SOURCE_DIR}/src/platform/vb/error.cpp")
target_include_directories(velms_core_fakevelm PRIVATE "${CMAKE_SOURCE_DIR}/src")
target_link_libraries(velms_core_fakevelm PRIVATE Qt6::Core)
set_target_properties(velms_core_fakevelm PROPERTIES LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests/plugins"
                      CXX_VISIBILITY_PRESET hidden)
add_dependencies(${TEST_TARGET} velms_core_fakevelm)
target_compile_definitions(${TEST_TARGET} PRIVATE VELMS_CORE_FAKEVELM="$<TARGET_FILE:velms_core_fakevelm>")
