# SQL Server through unixODBC (the FreeTDS driver is found by name at run time).
find_package(PkgConfig REQUIRED)
pkg_check_modules(ODBC REQUIRED IMPORTED_TARGET odbc)
target_link_libraries(${target} PUBLIC PkgConfig::ODBC)
# Cached logins live in the desktop's Secret Service.
pkg_check_modules(LIBSECRET REQUIRED IMPORTED_TARGET libsecret-1)
target_link_libraries(${target} PUBLIC PkgConfig::LIBSECRET)
# The certificate of a server that the driver refused is read for the message.
pkg_check_modules(GNUTLS_SQL REQUIRED IMPORTED_TARGET gnutls)
target_link_libraries(${target} PUBLIC PkgConfig::GNUTLS_SQL)
