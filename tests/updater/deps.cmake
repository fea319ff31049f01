# The updater's tests run an HTTPS server of their own (tests/support/QVTestTls.h).
find_package(OpenSSL REQUIRED)
target_link_libraries(${exe} PRIVATE OpenSSL::SSL OpenSSL::Crypto)
