target_sources(Kelvaron PRIVATE
  sdk/network/Kelvaron_INetwork.cpp)
list(APPEND KELVARON_PUBLIC_HEADERS
  sdk/network/Kelvaron_INetwork.h)
