# The headless guard: a test that fails when code outside the widget side reaches Qt Widgets or
# Qt Print Support, by an include of any spelling or by linking.
#
#   velms_headless_guard(NAME <test> SOURCE_ROOT <dir>
#                        WIDGET_TARGETS <targets>      # their source folders may use widgets
#                        HEADLESS_TARGETS <targets>)   # must not link widgets, however indirectly
#
# Every source folder under SOURCE_ROOT that holds no source of a widget target is headless, so a new
# folder is headless until a widget target takes it in. The headers of Qt Widgets and Print Support
# are those of the installed modules' include folders, read when the test runs.

# The folders of a target's sources.
function(_velms_source_dirs target out)
  get_target_property(sources ${target} SOURCES)
  get_target_property(base ${target} SOURCE_DIR)
  set(dirs "")
  foreach(s IN LISTS sources)
    if(NOT IS_ABSOLUTE "${s}")
      set(s "${base}/${s}")
    endif()
    get_filename_component(dir "${s}" DIRECTORY)
    list(APPEND dirs "${dir}")
  endforeach()
  list(REMOVE_DUPLICATES dirs)
  set(${out} ${dirs} PARENT_SCOPE)
endfunction()

# Every target a target links, directly or through other targets.
function(_velms_link_closure target out)
  set(seen "")
  set(queue ${target})
  while(queue)
    list(POP_FRONT queue t)
    if(NOT TARGET "${t}" OR t IN_LIST seen)
      continue()
    endif()
    list(APPEND seen "${t}")
    get_target_property(aliased "${t}" ALIASED_TARGET)
    if(aliased)
      list(APPEND queue "${aliased}")
    endif()
    get_target_property(type "${t}" TYPE)
    set(libs "")
    foreach(property INTERFACE_LINK_LIBRARIES LINK_LIBRARIES)
      if(type STREQUAL "INTERFACE_LIBRARY" AND property STREQUAL "LINK_LIBRARIES")
        continue()
      endif()
      get_target_property(more "${t}" ${property})
      if(more)
        list(APPEND libs ${more})
      endif()
    endforeach()
    foreach(lib IN LISTS libs)
      # $<LINK_ONLY:x> is still linked; other generator expressions name no plain target.
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" lib "${lib}")
      list(APPEND queue "${lib}")
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# The header folders of Qt modules: of each module's include folders, the one named after it
# (.../qt6/QtWidgets for Qt6::Widgets).
function(_velms_qt_header_dirs out)
  set(found "")
  foreach(module IN LISTS ARGN)
    string(REPLACE "Qt6::" "Qt" folder "${module}")
    get_target_property(includes ${module} INTERFACE_INCLUDE_DIRECTORIES)
    foreach(dir IN LISTS includes)
      if(dir MATCHES "/${folder}$")
        list(APPEND found "${dir}")
      endif()
    endforeach()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

function(velms_headless_guard)
  cmake_parse_arguments(G "" "NAME;SOURCE_ROOT" "WIDGET_TARGETS;HEADLESS_TARGETS" ${ARGN})
  set(widget_dirs "")
  foreach(t IN LISTS G_WIDGET_TARGETS)
    _velms_source_dirs(${t} dirs)
    list(APPEND widget_dirs ${dirs})
  endforeach()

  set(forbidden_targets Qt6::Widgets Qt6::PrintSupport)
  _velms_qt_header_dirs(qt_widget_includes ${forbidden_targets})
  _velms_qt_header_dirs(qt_headless_includes Qt6::Core Qt6::Gui)

  set(link_violations "")
  foreach(t IN LISTS G_HEADLESS_TARGETS)
    _velms_link_closure(${t} closure)
    foreach(module IN LISTS forbidden_targets)
      if(module IN_LIST closure)
        list(APPEND link_violations "${t} links ${module}")
      endif()
    endforeach()
  endforeach()

  set(config "${CMAKE_CURRENT_BINARY_DIR}/${G_NAME}.cmake")
  file(CONFIGURE OUTPUT "${config}" CONTENT [==[
set(SOURCE_ROOT [[@G_SOURCE_ROOT@]])
set(WIDGET_DIRS [[@widget_dirs@]])
set(QT_WIDGET_INCLUDES [[@qt_widget_includes@]])
set(QT_HEADLESS_INCLUDES [[@qt_headless_includes@]])
set(LINK_VIOLATIONS [[@link_violations@]])
]==] @ONLY)
  add_test(NAME ${G_NAME}
           COMMAND ${CMAKE_COMMAND} -DCONFIG=${config} -P "${CMAKE_SOURCE_DIR}/cmake/headless_check.cmake")
endfunction()
