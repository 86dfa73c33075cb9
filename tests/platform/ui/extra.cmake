find_package(Qt6 REQUIRED COMPONENTS Test)
target_link_libraries(${TEST_TARGET} PRIVATE Qt6::Test)
# The held input again on a virtual X display, where the X11 platform keeps what a yield held back.
find_program(XVFB_RUN xvfb-run)
if(XVFB_RUN)
  add_test(NAME ${TEST_TARGET}/x11 COMMAND ${XVFB_RUN} -a -s "-screen 0 1024x768x24"
           $<TARGET_FILE:${TEST_TARGET}> --gtest_filter=HeldInput.* --gtest_brief=1)
  set_tests_properties(${TEST_TARGET}/x11 PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=xcb;ASAN_OPTIONS=detect_leaks=0")
endif()
