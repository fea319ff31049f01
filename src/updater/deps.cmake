# System libraries of the updater: nettle for the MD5 arithmetic.
find_package(PkgConfig REQUIRED)
pkg_check_modules(NETTLE REQUIRED IMPORTED_TARGET nettle)
target_link_libraries(${target} PUBLIC PkgConfig::NETTLE)
