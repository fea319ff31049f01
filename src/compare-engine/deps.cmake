# The engine reads XML schema collections as XML with libxml2.
find_package(LibXml2 REQUIRED)
target_link_libraries(${target} PUBLIC LibXml2::LibXml2)
