target_sources(Kelvaron PRIVATE
  sdk/dpf/Kelvaron_IStuffDPF.cpp)
list(APPEND KELVARON_PUBLIC_HEADERS
  sdk/dpf/Kelvaron_IStuffDPF.h)
