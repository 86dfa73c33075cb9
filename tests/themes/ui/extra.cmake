# The gradation tests build a main window with views through the map window fixture, which drives
# the mouse with QTest.
find_package(Qt6 REQUIRED COMPONENTS Test)
target_link_libraries(${TEST_TARGET} PRIVATE Qt6::Test)
