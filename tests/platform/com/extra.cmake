# A small plugin library with factories that succeed, return nothing or throw, copied into a
# temporary program folder by the tests.
velms_test_plugin(${TEST_TARGET} velms_com_testplugin "${CMAKE_CURRENT_LIST_DIR}/plugin/testplugin.cpp"
                  VELMS_COM_TESTPLUGIN)
