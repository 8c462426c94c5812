# Run as a script: writes OUTPUT, a C++ source that defines BuiltInFiles and
# BuiltInFileCount (app/Identity.h), the table of built-in files, from the
# files FILES (a list, relative to SOURCE_DIR), each named ":/<its path>".
#   cmake -DSOURCE_DIR=... -DOUTPUT=... -DFILES="a;b" -P EmbedFiles.cmake
set(body "// Made by cmake/EmbedFiles.cmake from the asset files; not edited by hand.\n")
string(APPEND body "#include \"platform/Resources.h\"\n\nnamespace {\n\n")
set(table "")
set(index 0)
foreach(file IN LISTS FILES)
  file(READ "${SOURCE_DIR}/${file}" hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "((0x..,){16})" "\\1\n    " bytes "${bytes}")
  string(APPEND body "const unsigned char kFile${index}[] = {\n    ${bytes}\n};\n\n")
  string(APPEND table "    {\":/${file}\", kFile${index}, ${size}},\n")
  math(EXPR index "${index} + 1")
endforeach()
string(APPEND body "} // namespace\n\nextern const TResource BuiltInFiles[] = {\n${table}};\n")
string(APPEND body "extern const size_t BuiltInFileCount = ${index};\n")
file(WRITE "${OUTPUT}.new" "${body}")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
