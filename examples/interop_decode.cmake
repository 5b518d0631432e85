# interop_decode: decodes a message written by another ASN.1 implementation (C99).
# Included by examples/CMakeLists.txt, in the project and on its own (find_package).
add_executable(interop_decode ${CMAKE_CURRENT_LIST_DIR}/interop_decode.c)
target_link_libraries(interop_decode PRIVATE libasn1::asn1)
if(TARGET libasn1_warnings)
  target_link_libraries(interop_decode PRIVATE libasn1_warnings)
endif()
add_test(NAME example_interop_decode COMMAND interop_decode)
