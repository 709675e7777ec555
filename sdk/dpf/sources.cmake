target_sources(Kelvaron PRIVATE
  sdk/dpf/Kelvaron_IStuffDPF.cpp
  sdk/dpf/Kelvaron_IStuffDPF_table.cpp
  sdk/dpf/Kelvaron_IStuffDPF_blocks.cpp
  sdk/dpf/Kelvaron_IStuffDPF_data.cpp
  sdk/dpf/Kelvaron_IStuffDPF_index.cpp
  sdk/dpf/Kelvaron_IStuffDPF_maintenance.cpp
  sdk/dpf/Kelvaron_IStuffDPF_upgrade.cpp
  sdk/dpf/dpf_blowfish.cpp
  sdk/dpf/dpf_crc.cpp
  sdk/dpf/dpf_format.cpp
  sdk/dpf/dpf_io.cpp
  sdk/dpf/dpf_keys.cpp)
list(APPEND KELVARON_PUBLIC_HEADERS
  sdk/dpf/Kelvaron_IStuffDPF.h)
