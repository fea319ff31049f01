# System libraries of the foundation library: libcurl for URL downloads.
find_package(CURL REQUIRED)
target_link_libraries(${target} PUBLIC CURL::libcurl)
