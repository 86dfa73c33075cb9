# A small plugin library with factories that succeed, return nothing or throw, copied into a
# temporary program folder by the tests.
add_library(velms_com_testplugin MODULE "${CMAKE_CURRENT_LIST_DIR}/plugin/testplugin.cpp"
            "${CMAKE_SOURCE_DIR}/src/platform/vb/error.cpp")
target_include_directories(velms_com_testplugin PRIVATE "${CMAKE_SOURCE_DIR}/src")
target_link_libraries(velms_com_testplugin PRIVATE Qt6::Core)
set_target_properties(velms_com_testplugin PROPERTIES LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests/plugins"
                      CXX_VISIBILITY_PRESET hidden)
add_dependencies(${TEST_TARGET} velms_com_testplugin)
target_compile_definitions(${TEST_TARGET} PRIVATE
  VELMS_COM_TESTPLUGIN="$<TARGET_FILE:velms_com_testplugin>")
