# Warnings stay on and clean for our own targets; VELMS_WERROR (on in the test build) makes them errors.
option(VELMS_WERROR "Treat compiler warnings as errors" OFF)
function(velms_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-unused-parameter
                         -Wshadow -Wconversion -Wold-style-cast -Wnon-virtual-dtor
                         -Woverloaded-virtual)
  # Clang's -Wconversion also warns on changes of signedness, which GCC's leaves to
  # -Wsign-conversion for C++; both compilers keep the same set.
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    target_compile_options(${target} PRIVATE -Wno-sign-conversion)
  endif()
  if(VELMS_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
