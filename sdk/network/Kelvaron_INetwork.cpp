#include "Kelvaron_INetwork.h"

// The network interface reports itself when the application starts it, not when created.
Kelvaron_INetwork::Kelvaron_INetwork() {}

Kelvaron_INetwork::~Kelvaron_INetwork() {}
