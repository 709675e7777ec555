target_sources(Kelvaron PRIVATE
  sdk/audio/Kelvaron_ISoundFX.cpp
  sdk/audio/Kelvaron_ISoundFX_blocks.cpp
  sdk/audio/Kelvaron_ISoundFX_guard.cpp
  sdk/audio/Kelvaron_ISoundFX_load.cpp
  sdk/audio/Kelvaron_ISoundFX_native.cpp
  sdk/audio/Kelvaron_ISoundFX_probe.cpp
  sdk/audio/Kelvaron_IVideo.cpp
  sdk/audio/Kelvaron_IVideo_queue.cpp)
list(APPEND KELVARON_PUBLIC_HEADERS
  sdk/audio/Kelvaron_ISoundFX.h
  sdk/audio/Kelvaron_IVideo.h)
