#ifndef KELVARON_INTERNAL_CPUIDENTIFY_H
#define KELVARON_INTERNAL_CPUIDENTIFY_H

// Turns what CPUID and SDL report about the processor into its description and
// the number of the copy routine tuned for it. Pure: no CPUID, no logging.
#include <string>

namespace kelvaron
{

struct CpuFacts
{
    std::string vendor;   // 12 characters of CPUID leaf 0
    int family;           // signature bits 8..11
    int model;            // signature bits 4..7
    int extModel;         // signature bits 16..19
    bool mmx;
    bool sse;
};

struct CpuDescription
{
    // Log form: the line (with its "\n") or, when !ok, the pieces written before
    // the error. Buffer form: the name, or the error text when !ok.
    std::string text;
    std::string error;    // log form only: the error line when !ok
    int codePath;         // argument for SelectCPUCore
    bool ok;              // false when MMX is missing
};

CpuDescription DescribeCPU(const CpuFacts& facts, bool logForm);

// Signature fields of CPUID leaf 1's EAX.
inline int SignatureFamily(int eax) { return (eax >> 8) & 0xF; }
inline int SignatureModel(int eax) { return (eax >> 4) & 0xF; }
inline int SignatureExtModel(int eax) { return (eax >> 16) & 0xF; }

} // namespace kelvaron

#endif
