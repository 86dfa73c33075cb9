# The window tests of the writers reuse the map window fixture, which drives the mouse with QTest.
find_package(Qt6 REQUIRED COMPONENTS Test)
target_link_libraries(${TEST_TARGET} PRIVATE Qt6::Test)
