# The journeys through a stand-in database build its catalog rows from the console
# program's own catalog queries.
if(name MATCHES "^(database_journey|mainwindow_journeys)_test$")
  target_link_libraries(${exe} PRIVATE qv_dravik)
endif()
