# Warnings stay on and clean for our own targets; VELMS_WERROR (on in the test build) makes them errors.
option(VELMS_WERROR "Treat compiler warnings as errors" OFF)
function(velms_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-unused-parameter
                         -Wshadow -Wconversion -Wold-style-cast -Wnon-virtual-dtor
                         -Woverloaded-virtual)
  if(VELMS_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
