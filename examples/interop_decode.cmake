# interop_decode: decodes a message written by other ASN.1 implementations (C99), with the
# composed codec functions of interop_types.c (which tests/test_interop_constructs also links).
# Included by examples/CMakeLists.txt, in the project and on its own (find_package).
add_executable(interop_decode ${CMAKE_CURRENT_LIST_DIR}/interop_decode.c ${CMAKE_CURRENT_LIST_DIR}/interop_types.c)
target_link_libraries(interop_decode PRIVATE libasn1::asn1)
if(TARGET libasn1_warnings)
  target_link_libraries(interop_decode PRIVATE libasn1_warnings)
endif()
add_test(NAME example_interop_decode COMMAND interop_decode)
