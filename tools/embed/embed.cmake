# Writes a C++ source defining NAMESPACE::SYMBOL as a std::string_view of
# the bytes of INPUT.  cmake -DINPUT= -DOUTPUT= -DNAMESPACE= -DSYMBOL= -P embed.cmake
file(READ "${INPUT}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
string(REGEX REPLACE "(('[^']*',){16})" "\\1\n  " bytes "${bytes}")
file(WRITE "${OUTPUT}.tmp"
  "// Generated from ${INPUT_NAME}; do not edit.\n"
  "#include <string_view>\n"
  "namespace ${NAMESPACE} {\n"
  "namespace {\n"
  "constexpr char kBytes[] = {\n  ${bytes}'\\0'};\n"
  "}\n"
  "extern const std::string_view ${SYMBOL}{kBytes, sizeof kBytes - 1};\n"
  "}  // namespace ${NAMESPACE}\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
