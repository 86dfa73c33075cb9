# Stand-ins for the geodesy class, registered in a temporary program folder by the UTM tests.
velms_test_plugin(${TEST_TARGET} velms_core_fakevelm "${CMAKE_CURRENT_LIST_DIR}/plugin/fakevelm.cpp"
                  VELMS_CORE_FAKEVELM)
