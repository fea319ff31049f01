# The tests through a stand-in database build its catalog rows from the console program's
# own catalog queries.
if(names MATCHES "(^|;)scripted_database_")
  target_link_libraries(${exe} PRIVATE qv_dravik)
endif()
# The tests reach the database access in process, not through the program's module.
target_link_libraries(${exe} PRIVATE qv_sql_access_in_process)
