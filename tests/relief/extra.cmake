# The grid-square tests compare with VelmGeo's own square corners.
target_link_libraries(${TEST_TARGET} PRIVATE VelmGeo)
