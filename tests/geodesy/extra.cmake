# The geodesy tests call VelmGeo directly and through the registry, and compare with PROJ and
# GeographicLib (GeographicLib ships no CMake package on Debian: the library is linked by name).
target_link_libraries(${TEST_TARGET} PRIVATE VelmGeo PROJ::proj GeographicLib)
