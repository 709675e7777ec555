target_sources(Kelvaron PRIVATE
  sdk/graphics/Kelvaron_ICursor.cpp
  sdk/graphics/Kelvaron_IImage.cpp
  sdk/graphics/Kelvaron_IPrimitives.cpp)
list(APPEND KELVARON_PUBLIC_HEADERS
  sdk/graphics/Kelvaron_ICursor.h
  sdk/graphics/Kelvaron_IImage.h
  sdk/graphics/Kelvaron_IPrimitives.h)
