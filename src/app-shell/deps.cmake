# The core of the application shell logs through log4cxx and reads project files with
# libxml2.
find_package(PkgConfig REQUIRED)
pkg_check_modules(LOG4CXX REQUIRED IMPORTED_TARGET liblog4cxx)
find_package(LibXml2 REQUIRED)
target_link_libraries(${target} PUBLIC PkgConfig::LOG4CXX LibXml2::LibXml2)
