# libasn1_generate(TARGET <target> SCHEMAS <file>... [OPTIONS <asn1gen option>...] [OUTPUT_DIR <dir>]
#                  [NO_LINK] [JER_DECODE])
#
# Runs asn1gen on the schemas at build time (again whenever a schema or asn1gen changes),
# compiles the generated codecs into <target>, puts their headers on its include path and
# links it with libasn1::asn1 (unless NO_LINK: the caller links a build of the library of its own). The generated files go to OUTPUT_DIR (default
# ${CMAKE_CURRENT_BINARY_DIR}/asn1gen_<target>); include them as "<Module>.h". JER_DECODE adds the
# JER decoders (asn1gen --jer-decode; include "<Module>_jer.h") and links libasn1::asn1_jer_read
# (unless NO_LINK).
function(libasn1_generate)
  cmake_parse_arguments(PARSE_ARGV 0 GEN "NO_LINK;JER_DECODE" "TARGET;OUTPUT_DIR" "SCHEMAS;OPTIONS")
  if(NOT GEN_TARGET OR NOT GEN_SCHEMAS)
    message(FATAL_ERROR "libasn1_generate: TARGET and SCHEMAS are required")
  endif()
  if(NOT GEN_OUTPUT_DIR)
    set(GEN_OUTPUT_DIR ${CMAKE_CURRENT_BINARY_DIR}/asn1gen_${GEN_TARGET})
  endif()
  if(TARGET asn1gen)
    set(compiler $<TARGET_FILE:asn1gen>)
    set(compiler_dep asn1gen)
  elseif(TARGET libasn1::asn1gen)
    set(compiler $<TARGET_FILE:libasn1::asn1gen>)
    set(compiler_dep libasn1::asn1gen)
  else()
    message(FATAL_ERROR "libasn1_generate: the asn1gen program is not known (build or install libasn1 with it)")
  endif()
  if(GEN_JER_DECODE)
    list(APPEND GEN_OPTIONS --jer-decode)
  endif()
  set(schemas)
  foreach(schema IN LISTS GEN_SCHEMAS)
    get_filename_component(schema ${schema} ABSOLUTE)
    list(APPEND schemas ${schema})
  endforeach()
  # The module names (and so the file names) are known only once the schemas are read: one
  # source of a fixed name includes every generated implementation file.
  set(unity ${GEN_OUTPUT_DIR}/${GEN_TARGET}_asn1gen.cpp)
  add_custom_command(OUTPUT ${unity}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${GEN_OUTPUT_DIR}
    COMMAND ${compiler} -o ${GEN_OUTPUT_DIR} --unity ${unity} ${GEN_OPTIONS} ${schemas}
    DEPENDS ${schemas} ${compiler_dep}
    COMMENT "asn1gen: generating the codecs of ${GEN_TARGET}"
    VERBATIM)
  target_sources(${GEN_TARGET} PRIVATE ${unity})
  # The implementation files are C++20, whatever the rest of the target is written in.
  target_compile_features(${GEN_TARGET} PRIVATE cxx_std_20)
  target_include_directories(${GEN_TARGET} PUBLIC ${GEN_OUTPUT_DIR})
  if(NOT GEN_NO_LINK AND TARGET libasn1::asn1)
    target_link_libraries(${GEN_TARGET} PUBLIC libasn1::asn1)
  endif()
  if(GEN_JER_DECODE AND NOT GEN_NO_LINK)
    if(NOT TARGET libasn1::asn1_jer_read)
      message(FATAL_ERROR "libasn1_generate: JER_DECODE needs libasn1::asn1_jer_read (libasn1 built with nlohmann_json)")
    endif()
    target_link_libraries(${GEN_TARGET} PUBLIC libasn1::asn1_jer_read)
  endif()
endfunction()
