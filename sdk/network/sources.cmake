target_sources(Kelvaron PRIVATE
  sdk/network/Kelvaron_INetwork.cpp
  sdk/network/Kelvaron_INetwork_client.cpp
  sdk/network/Kelvaron_INetwork_codec.cpp
  sdk/network/Kelvaron_INetwork_connect.cpp
  sdk/network/Kelvaron_INetwork_io.cpp
  sdk/network/Kelvaron_INetwork_server.cpp)
list(APPEND KELVARON_PUBLIC_HEADERS
  sdk/network/Kelvaron_INetwork.h)
