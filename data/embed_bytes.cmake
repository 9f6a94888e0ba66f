# Turns a binary file into a C++ list of bytes, "0x..," sixteen to a line, for
# an array initialiser. Usage: cmake -DIN=file.bin -DOUT=file.inc -P embed_bytes.cmake
file(READ "${IN}" hex HEX)
string(REGEX REPLACE "(..)" "0x\\1," bytes "${hex}")
string(REPEAT "0x..," 16 sixteen)
string(REGEX REPLACE "(${sixteen})" "\\1\n" bytes "${bytes}")
file(WRITE "${OUT}" "// Generated from ${IN} at build time.\n${bytes}\n")
