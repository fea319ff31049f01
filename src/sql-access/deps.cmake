# Cached logins live in the desktop's Secret Service.
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBSECRET REQUIRED IMPORTED_TARGET libsecret-1)
target_link_libraries(${target} PUBLIC PkgConfig::LIBSECRET)
