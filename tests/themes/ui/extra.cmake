# The window tests of the themes drive the mouse and type into boxes with QTest (the gradation and
# tree tests build their views through the map window fixture).
find_package(Qt6 REQUIRED COMPONENTS Test)
target_link_libraries(${TEST_TARGET} PRIVATE Qt6::Test)
