# The map window tests drive the mouse with QTest and check the latitude and longitude readout
# against PROJ's UTM conversion.
find_package(Qt6 REQUIRED COMPONENTS Test)
target_link_libraries(${TEST_TARGET} PRIVATE Qt6::Test PROJ::proj)
