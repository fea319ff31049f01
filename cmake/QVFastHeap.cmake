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

# The main program starts for every batch run, most of them on small scripts, and mapping
# and binding the shared C++ runtime (and the heap library, which stands on it) cost such a
# run more than reading its scripts: the program links both in. The runtime's symbols stay
# the program's own, so the modules that need the shared runtime (the windows with Qt, the
# database and XML modules) load it with their own libraries and never bind into the
# program's copy; the heap's are exported, so every library of the process allocates from
# the one heap. The unwinder (libgcc_s) stays shared: one unwinder walks every frame an
# exception crosses, whichever copy of the runtime threw it. The program's relative
# relocations, some six thousand, are packed (DT_RELR), which the loader applies faster than
# one entry each.
find_library(QV_JEMALLOC_ARCHIVE NAMES libjemalloc_pic.a)
include(CheckLinkerFlag)
check_linker_flag(CXX "LINKER:-z,pack-relative-relocs" QV_LINKER_PACKS_RELOCATIONS)
function(qv_link_runtime_in target)
  if(QV_SANITIZE OR NOT QV_JEMALLOC_ARCHIVE)
    qv_use_fast_heap(${target})
    return()
  endif()
  target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/apps/heap/QVFastHeap.cpp)
  target_link_libraries(${target} PRIVATE ${QV_JEMALLOC_ARCHIVE})
  target_link_options(${target} PRIVATE -static-libstdc++ LINKER:--exclude-libs,libstdc++.a)
  if(QV_LINKER_PACKS_RELOCATIONS)
    target_link_options(${target} PRIVATE LINKER:-z,pack-relative-relocs)
  endif()
endfunction()
