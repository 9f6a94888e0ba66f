# Turns a little-endian binary file into a C++ list of 32-bit words, one
# "0x...u," per four bytes, eight to a line, for an array initialiser.
# Usage: cmake -DIN=file.bin -DOUT=file.inc -P embed_words.cmake
file(READ "${IN}" hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR remainder "${digits} % 8")
if(NOT remainder EQUAL 0)
  message(FATAL_ERROR "${IN}: ${digits} hex digits is not a whole number of 32-bit words")
endif()
string(REGEX REPLACE "(..)(..)(..)(..)" "0x\\4\\3\\2\\1u," words "${hex}")
string(REPEAT "0x[0-9a-f]+u," 8 eight)
string(REGEX REPLACE "(${eight})" "\\1\n" words "${words}")
file(WRITE "${OUT}" "// Generated from ${IN} at build time.\n${words}\n")
