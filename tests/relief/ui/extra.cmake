# The 3D menu tests reuse the map window fixture (QTest for the mouse, PROJ for its readouts).
find_package(Qt6 REQUIRED COMPONENTS Test)
target_link_libraries(${TEST_TARGET} PRIVATE Qt6::Test PROJ::proj)
# The grid-square statistics compare with VelmGeo's own square corners.
target_link_libraries(${TEST_TARGET} PRIVATE VelmGeo)
