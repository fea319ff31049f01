# SQL Server through unixODBC (the FreeTDS driver is found by name at run time).
find_package(PkgConfig REQUIRED)
pkg_check_modules(ODBC REQUIRED IMPORTED_TARGET odbc)
target_link_libraries(${target} PUBLIC PkgConfig::ODBC)
