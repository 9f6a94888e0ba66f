# The GL 1.1 layer over WebGL 1 as a library, for the browser build and for the
# native test and benchmark, which supply the emscripten_gl* calls themselves.
# Include it from any CMake file; it defines webgl_layer once.
if(NOT TARGET webgl_layer)
  add_library(webgl_layer OBJECT
    ${CMAKE_CURRENT_LIST_DIR}/batch.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lighting.cpp
    ${CMAKE_CURRENT_LIST_DIR}/matrices.cpp
    ${CMAKE_CURRENT_LIST_DIR}/mipmap.cpp
    ${CMAKE_CURRENT_LIST_DIR}/program.cpp
    ${CMAKE_CURRENT_LIST_DIR}/raster.cpp
    ${CMAKE_CURRENT_LIST_DIR}/switches.cpp
    ${CMAKE_CURRENT_LIST_DIR}/textures.cpp)
  target_link_libraries(webgl_layer PUBLIC platform_api)
endif()
