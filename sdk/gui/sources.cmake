target_sources(Kelvaron PRIVATE
  sdk/gui/Kelvaron_IButton.cpp
  sdk/gui/Kelvaron_IButton_codec.cpp
  sdk/gui/Kelvaron_IButton_draw.cpp
  sdk/gui/Kelvaron_IButton_info.cpp
  sdk/gui/Kelvaron_IButton_io.cpp
  sdk/gui/Kelvaron_IButton_props.cpp
  sdk/gui/Kelvaron_IButton_update.cpp)
list(APPEND KELVARON_PUBLIC_HEADERS
  sdk/gui/Kelvaron_IButton.h)
