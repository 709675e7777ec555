target_sources(Kelvaron PRIVATE
  sdk/graphics/Kelvaron_ICursor.cpp
  sdk/graphics/Kelvaron_CTile.cpp
  sdk/graphics/Kelvaron_CTile_codec.cpp
  sdk/graphics/Kelvaron_CTile_draw.cpp
  sdk/graphics/Kelvaron_CTile_io.cpp
  sdk/graphics/Kelvaron_CFont.cpp
  sdk/graphics/Kelvaron_CFont_codec.cpp
  sdk/graphics/Kelvaron_CFont_draw.cpp
  sdk/graphics/Kelvaron_CFont_io.cpp
  sdk/graphics/Kelvaron_IImage.cpp
  sdk/graphics/Kelvaron_IImage_codec.cpp
  sdk/graphics/Kelvaron_IImage_dpf.cpp
  sdk/graphics/Kelvaron_IImage_png.cpp
  sdk/graphics/Kelvaron_SurfaceCodec.cpp
  sdk/graphics/Kelvaron_IPrimitives.cpp
  sdk/graphics/Kelvaron_IPrimitives_collision.cpp
  sdk/graphics/Kelvaron_IPrimitives_colour.cpp
  sdk/graphics/Kelvaron_IPrimitives_draw.cpp)
list(APPEND KELVARON_PUBLIC_HEADERS
  sdk/graphics/Kelvaron_ICursor.h
  sdk/graphics/Kelvaron_CTile.h
  sdk/graphics/Kelvaron_CFont.h
  sdk/graphics/Kelvaron_IImage.h
  sdk/graphics/sHeaderIPF.h
  sdk/graphics/Kelvaron_IPrimitives.h)
