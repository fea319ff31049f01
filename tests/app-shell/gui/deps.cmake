# The journeys through a stand-in database build its catalog rows from the console
# program's own catalog queries.
if(names MATCHES "(^|;)(database_journey|mainwindow_journeys)_test(;|$)")
  target_link_libraries(${exe} PRIVATE qv_dravik)
endif()
# The dialog picture test measures the editors' digits in a unit of its own: the editor's
# headers and the controls' headers each name the system colours and cannot meet in one unit.
if("dialog_pictures_test" IN_LIST names)
  target_sources(${exe} PRIVATE ${testdir}/EditorDigits.cpp)
endif()
