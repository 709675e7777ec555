#ifndef KELVARON_INETWORK_H
#define KELVARON_INETWORK_H

// TCP server and client over the DataNet protocol.
// One instance, created by Kelvaron.Init and destroyed by Kelvaron.Quit.
class Kelvaron_INetwork
{
public:
    Kelvaron_INetwork();
    ~Kelvaron_INetwork();
    Kelvaron_INetwork(const Kelvaron_INetwork&) = delete;
    Kelvaron_INetwork& operator=(const Kelvaron_INetwork&) = delete;
};

extern Kelvaron_INetwork* INetwork;

#endif
