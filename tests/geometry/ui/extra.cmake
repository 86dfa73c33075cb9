# The geometry window tests run on the map window fixture, which drives the mouse with QTest.
find_package(Qt6 REQUIRED COMPONENTS Test)
target_link_libraries(${TEST_TARGET} PRIVATE Qt6::Test)
