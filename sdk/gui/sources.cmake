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

# The windows over the game screen: console and debug watch window. The
# console's built-in font strip travels inside the library as PNG bytes,
# generated from data/fonts at build time.
set(KELVARON_CONSOLE_FONT_INC ${CMAKE_BINARY_DIR}/generated/gui/console_font.inc)
add_custom_command(
  OUTPUT ${KELVARON_CONSOLE_FONT_INC}
  COMMAND ${CMAKE_COMMAND} -DIN=${CMAKE_CURRENT_SOURCE_DIR}/data/fonts/console_7x13.png
          -DOUT=${KELVARON_CONSOLE_FONT_INC} -P ${CMAKE_CURRENT_SOURCE_DIR}/tools/fontgen/embed.cmake
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/data/fonts/console_7x13.png ${CMAKE_CURRENT_SOURCE_DIR}/tools/fontgen/embed.cmake
  COMMENT "Embedding the console font")
target_include_directories(Kelvaron PRIVATE ${CMAKE_BINARY_DIR}/generated)
target_sources(Kelvaron PRIVATE
  ${KELVARON_CONSOLE_FONT_INC}
  sdk/gui/Kelvaron_cSimpleWin.cpp
  sdk/gui/Kelvaron_cSimpleWin_background.cpp
  sdk/gui/Kelvaron_cConsole.cpp
  sdk/gui/Kelvaron_cConsole_edit.cpp
  sdk/gui/Kelvaron_cConsole_commands.cpp
  sdk/gui/Kelvaron_cConsole_con.cpp
  sdk/gui/Kelvaron_cDebugWO.cpp
  sdk/gui/Kelvaron_Main_windows.cpp)
list(APPEND KELVARON_PUBLIC_HEADERS
  sdk/gui/Kelvaron_cSimpleWin.h
  sdk/gui/Kelvaron_cConsole.h
  sdk/gui/Kelvaron_cDebugWO.h)
