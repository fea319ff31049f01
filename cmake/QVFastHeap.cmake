# The heap of the programs that read large scripts: jemalloc with transparent huge pages
# (apps/heap/QVFastHeap.cpp) when the machine has the library. Builds with the sanitizers
# keep the ordinary heap, whose blocks the sanitizers watch.
find_library(QV_JEMALLOC_LIBRARY NAMES jemalloc)
function(qv_use_fast_heap target)
  if(QV_SANITIZE OR NOT QV_JEMALLOC_LIBRARY)
    return()
  endif()
  target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/apps/heap/QVFastHeap.cpp)
  target_link_libraries(${target} PRIVATE ${QV_JEMALLOC_LIBRARY})
endfunction()
