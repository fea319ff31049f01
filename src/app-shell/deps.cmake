# The core of the application shell logs through log4cxx, reads project files with libxml2
# and turns report data into reports with libxslt (with the EXSLT extensions).
find_package(PkgConfig REQUIRED)
pkg_check_modules(LOG4CXX REQUIRED IMPORTED_TARGET liblog4cxx)
pkg_check_modules(XSLT REQUIRED IMPORTED_TARGET libxslt libexslt)
find_package(LibXml2 REQUIRED)
target_link_libraries(${target} PUBLIC PkgConfig::LOG4CXX PkgConfig::XSLT LibXml2::LibXml2)
