# Lays out the files that live beside the program: the template shapefiles, the cursors and icons,
# and the working folders SPTEMP and temp (the program never creates them itself).
file(GLOB VELMS_ASSET_FILES CONFIGURE_DEPENDS
  "${CMAKE_SOURCE_DIR}/assets/*.shp" "${CMAKE_SOURCE_DIR}/assets/*.shx" "${CMAKE_SOURCE_DIR}/assets/*.dbf"
  "${CMAKE_SOURCE_DIR}/assets/cur/*" "${CMAKE_SOURCE_DIR}/assets/icon3/*")
set(VELMS_ASSET_OUTPUTS "")
foreach(src IN LISTS VELMS_ASSET_FILES)
  file(RELATIVE_PATH rel "${CMAKE_SOURCE_DIR}/assets" "${src}")
  set(dst "${VELMS_PROGRAM_DIR}/${rel}")
  add_custom_command(OUTPUT "${dst}" COMMAND ${CMAKE_COMMAND} -E copy_if_different "${src}" "${dst}"
                     DEPENDS "${src}" VERBATIM)
  list(APPEND VELMS_ASSET_OUTPUTS "${dst}")
endforeach()
add_custom_target(program_folder ALL
  DEPENDS ${VELMS_ASSET_OUTPUTS}
  COMMAND ${CMAKE_COMMAND} -E make_directory "${VELMS_PROGRAM_DIR}/SPTEMP" "${VELMS_PROGRAM_DIR}/temp"
  VERBATIM)
