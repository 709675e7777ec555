target_sources(Kelvaron PRIVATE
  sdk/gui/Kelvaron_IButton.cpp)
list(APPEND KELVARON_PUBLIC_HEADERS
  sdk/gui/Kelvaron_IButton.h)
