target_sources(Kelvaron PRIVATE
  sdk/fx/Kelvaron_IScreenFX.cpp
  sdk/fx/Kelvaron_IScreenFX_canvas.cpp
  sdk/fx/Kelvaron_IScreenFX_fade.cpp
  sdk/fx/Kelvaron_IScreenFX_flat32.cpp
  sdk/fx/Kelvaron_IScreenFX_filters.cpp
  sdk/fx/Kelvaron_IScreenFX_gl.cpp
  sdk/fx/Kelvaron_IScreenFX_render.cpp
  sdk/fx/Kelvaron_IScreenFX_rows.cpp
  sdk/fx/Kelvaron_IScreenFX_resize.cpp
  sdk/fx/Kelvaron_IScreenFX_rotate.cpp
  sdk/fx/Kelvaron_IScreenFX_surface.cpp
  sdk/fx/Kelvaron_IScreenFX_transform.cpp)
list(APPEND KELVARON_PUBLIC_HEADERS
  sdk/fx/Kelvaron_IScreenFX.h)
