# The test loads libXsect.so from the program folder with dlopen, as a program would.
target_link_libraries(${TEST_TARGET} PRIVATE ${CMAKE_DL_LIBS})
target_compile_definitions(${TEST_TARGET} PRIVATE VELMS_XSECT_LIBRARY="$<TARGET_FILE:Xsect>")
