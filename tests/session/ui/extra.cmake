# The session tests drive the whole program with QTest: menus, toolbars, dialogs and the mouse on maps.
find_package(Qt6 REQUIRED COMPONENTS Test)
target_link_libraries(${TEST_TARGET} PRIVATE Qt6::Test)
