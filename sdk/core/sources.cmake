target_sources(Kelvaron PRIVATE
  sdk/core/Kelvaron_globals.cpp
  sdk/core/Kelvaron_ILogSystem.cpp
  sdk/core/Kelvaron_Main.cpp
  sdk/core/Kelvaron_Main_utils.cpp
  sdk/core/Kelvaron_Main_loop.cpp
  sdk/core/Kelvaron_Main_input.cpp
  sdk/core/Kelvaron_Main_input_codec.cpp
  sdk/core/Kelvaron_Main_signals.cpp
  sdk/core/Kelvaron_Main_xml.cpp
  sdk/core/Kelvaron_Main_xml_nodes.cpp
  sdk/core/Kelvaron_Main_config.cpp
  sdk/core/Kelvaron_ITimeSystem.cpp
  sdk/core/Kelvaron_Main_video.cpp
  sdk/core/Kelvaron_Render.cpp
  sdk/core/Kelvaron_Render_gl.cpp
  sdk/core/Kelvaron_Render_gl_draw.cpp
  sdk/core/Kelvaron_Render_gl_read.cpp
  sdk/core/Kelvaron_Render_gl_texture.cpp
  sdk/core/Kelvaron_CPU.cpp
  sdk/core/Kelvaron_CPU_copy.cpp
  sdk/core/Kelvaron_CPU_identify.cpp)
list(APPEND KELVARON_PUBLIC_HEADERS
  sdk/core/Kelvaron_Main.h
  sdk/core/sConfig.h
  sdk/core/Kelvaron_ILogSystem.h
  sdk/core/Kelvaron_ITimeSystem.h
  sdk/core/Kelvaron_CPU.h
  sdk/core/Kelvaron_GL.h)
# The OpenGL renderer (renderer code 64) draws through the system's libGL.
find_package(OpenGL REQUIRED COMPONENTS OpenGL)
target_link_libraries(Kelvaron PRIVATE OpenGL::GL)
