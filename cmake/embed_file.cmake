# Turns a binary file into a C++ initialiser list at build time: FORM=bytes
# gives "0x..," sixteen to a line; FORM=words gives little-endian 32-bit words
# "0x...u," eight to a line (the file must be a whole number of words).
# Usage: cmake -DIN=file.bin -DOUT=file.inc -DFORM=bytes|words -P embed_file.cmake
file(READ "${IN}" hex HEX)
if(FORM STREQUAL "words")
  string(LENGTH "${hex}" digits)
  math(EXPR remainder "${digits} % 8")
  if(NOT remainder EQUAL 0)
    message(FATAL_ERROR "${IN}: ${digits} hex digits is not a whole number of 32-bit words")
  endif()
  string(REGEX REPLACE "(..)(..)(..)(..)" "0x\\4\\3\\2\\1u," items "${hex}")
  string(REPEAT "0x[0-9a-f]+u," 8 line)
elseif(FORM STREQUAL "bytes")
  string(REGEX REPLACE "(..)" "0x\\1," items "${hex}")
  string(REPEAT "0x..," 16 line)
else()
  message(FATAL_ERROR "FORM must be bytes or words, not '${FORM}'")
endif()
string(REGEX REPLACE "(${line})" "\\1\n" items "${items}")
file(WRITE "${OUT}" "// Generated from ${IN} at build time.\n${items}\n")
