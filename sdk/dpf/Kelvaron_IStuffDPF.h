#ifndef KELVARON_ISTUFFDPF_H
#define KELVARON_ISTUFFDPF_H

// Resource packages: named, typed, compressed and enciphered blocks.
// One instance, created by Kelvaron.Init and destroyed by Kelvaron.Quit.
class Kelvaron_IStuffDPF
{
public:
    Kelvaron_IStuffDPF();
    ~Kelvaron_IStuffDPF();
    Kelvaron_IStuffDPF(const Kelvaron_IStuffDPF&) = delete;
    Kelvaron_IStuffDPF& operator=(const Kelvaron_IStuffDPF&) = delete;
};

extern Kelvaron_IStuffDPF* IStuffDPF;

#endif
