# talus_embed_file(TARGET INPUT NAME FORM): compiles INPUT into TARGET as the
# generated include NAME (an initialiser list of bytes or words, see
# embed_file.cmake), rebuilt whenever INPUT changes. The include is public, so
# that a header of TARGET can hold the list for its users' compile-time code.
function(talus_embed_file target input name form)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/generated/${name})
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DIN=${input} -DOUT=${out} -DFORM=${form} -P ${CMAKE_SOURCE_DIR}/cmake/embed_file.cmake
    DEPENDS ${input} ${CMAKE_SOURCE_DIR}/cmake/embed_file.cmake
    COMMENT "Embedding ${input}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_BINARY_DIR}/generated)
endfunction()
