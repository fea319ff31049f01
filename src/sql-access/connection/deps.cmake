# SQL Server through unixODBC (the FreeTDS driver is found by name at run time).
find_package(PkgConfig REQUIRED)
pkg_check_modules(ODBC REQUIRED IMPORTED_TARGET odbc)
target_link_libraries(${target} PUBLIC PkgConfig::ODBC)
# The certificate of a server that the driver refused is read for the message.
pkg_check_modules(GNUTLS_SQL REQUIRED IMPORTED_TARGET gnutls)
target_link_libraries(${target} PUBLIC PkgConfig::GNUTLS_SQL)
