// The heap settings of the programs that read large scripts, read by jemalloc when the
// program starts. Reading a script makes millions of small blocks, and on a machine where
// every first touch of a fresh 4 KB page is costly the heap's memory comes in transparent
// huge pages instead.
extern "C" {
// NOLINTNEXTLINE: the allocator looks this name up as it is.
const char* malloc_conf = "thp:always,metadata_thp:auto";
}
