# The core of the application shell reads project files with libxml2 and turns report data
# into reports with libxslt (with the EXSLT extensions). It logs through the logging module
# of qvksva (apps/qvksva), which it opens with dlopen only when logging is on.
find_package(PkgConfig REQUIRED)
pkg_check_modules(XSLT REQUIRED IMPORTED_TARGET libxslt libexslt)
find_package(LibXml2 REQUIRED)
target_link_libraries(${target} PUBLIC PkgConfig::XSLT LibXml2::LibXml2 ${CMAKE_DL_LIBS})
# The database access is a module of qvksva (QVKRV_SQLAccess.h); a program that links it in
# process instead (the window module, the tests) links this, which pulls in its entry.
add_library(qv_sql_access_in_process INTERFACE)
target_link_options(qv_sql_access_in_process INTERFACE LINKER:--undefined=QVKSVA_SQLAccessInProcess)
