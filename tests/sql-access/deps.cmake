# The tests of the console program and its database scripter link it beside the rest of
# SQL Server access (the main program's side, which starts it).
if(names MATCHES "(^|;)(dravik_|catalog_)")
  target_link_libraries(${exe} PRIVATE qv_dravik)
endif()
