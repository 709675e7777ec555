// Names and copy routines by vendor, family and model. The tables are read top
// to bottom and the first row whose family and model match wins.
#include "sdk/core/internal/CPUIdentify.h"

#include <cstdio>

namespace kelvaron
{

namespace
{

// Tells Format which numbers a row's name takes as printf arguments. It must agree with the %d
// count in both names of the row: kExtAndModel with "- Athlon64 (%d-%d)", extended model 1 and
// model 5 gives "- Athlon64 (1-5)".
enum NameArgs
{
    kPlain,         // the name as it stands
    kModel,         // "%d": the model
    kExtAndModel,   // "%d-%d": extended model, model
};

struct NameRow
{
    int family;
    unsigned int models;       // bit m set: the row covers model m (0..15)
    const char* ext1Name;      // for extended model 1
    // Belongs to ext1Name as otherPath belongs to otherName; NamePiece takes the name and the path
    // from the same side.
    int ext1Path;
    const char* otherName;     // for every other extended model
    int otherPath;
    NameArgs args;
};

constexpr unsigned int M(int m) { return 1u << m; }
// Rows with this mask catch what the rows above them left over, so they must stay last within
// their family.
const unsigned int kAnyModel = 0xFFFFu;

// Family 6 model 5 has no row of its own and falls to the kAnyModel row: "- Duron/Athlon (5)",
// path 10. A new specific row must go above its family's catch-all or it is never reached.
const NameRow kAmdRows[] = {
    {5, M(0) | M(1) | M(2) | M(3) | M(6) | M(7), "- K6 ", 0, "- K6 ", 0, kPlain},
    {5, M(8), "- K6-2 ", 0, "- K6-2 ", 0, kPlain},
    {5, M(9), "- K6-III ", 0, "- K6-III ", 0, kPlain},
    {5, kAnyModel, "- K5/K6 (%d) ", 0, "- K5/K6 (%d) ", 0, kModel},
    {6, M(1) | M(2) | M(4), "- Athlon ", 10, "- Athlon ", 10, kPlain},
    {6, M(3), "- Duron(A) ", 10, "- Duron(A) ", 10, kPlain},
    {6, M(6), "- AthlonXP(A) ", 11, "- AthlonXP(A) ", 11, kPlain},
    {6, M(7), "- Duron(B) ", 11, "- Duron(B) ", 11, kPlain},
    {6, M(8), "- Sempron ", 11, "- Sempron ", 11, kPlain},
    {6, M(10), "- AthlonXP(B) ", 11, "- AthlonXP(B) ", 11, kPlain},
    {6, kAnyModel, "- Duron/Athlon (%d)", 10, "- Duron/Athlon (%d)", 10, kModel},
    {15, M(2), "- Phenom X3/X4", 19, "- Phenom X3/X4", 19, kPlain},
    {15, M(3) | M(11), "- Athlon X2 ", 19, "- Athlon X2 ", 19, kPlain},
    {15, kAnyModel, "- Athlon64 (%d-%d)", 19, "- Athlon64 (%d-%d)", 19, kExtAndModel},
};

// The family 6 rows together cover all 16 models without a catch-all. Here the extended model
// often decides: model 14 is Nehalem with path 21 when it is 1, otherwise Core Duo with path 20.
const NameRow kIntelRows[] = {
    {5, kAnyModel, "- Pentium ", 0, "- Pentium ", 0, kPlain},
    {6, M(0) | M(1), "- Pentium Pro ", 0, "- Pentium Pro ", 0, kPlain},
    {6, M(2) | M(4) | M(11), "- Pentium (%d-%d) ", 0, "- Pentium (%d-%d) ", 0, kExtAndModel},
    {6, M(3) | M(5), "- Core i5 (Arrandale) ", 21, "- Pentium II ", 0, kPlain},
    {6, M(6), "- Core 2 Single core ", 20, "- Celeron ", 0, kPlain},
    {6, M(7) | M(8), "- Core 2 Dual core ", 20, "- Pentium III ", 14, kPlain},
    {6, M(9), "- Banias ", 12, "- Banias ", 12, kPlain},
    {6, M(10), "- Core i7 (Sandy Bridge) ", 21, "- Core i7 (Sandy Bridge) ", 21, kPlain},
    {6, M(12), "- Core i7 (Westmere) ", 21, "- Atom ", 12, kPlain},
    {6, M(13), "- Dothan ", 13, "- Dothan ", 13, kPlain},
    {6, M(14), "- Core i7 (Nehalem) ", 21, "- Core Duo ", 20, kPlain},
    {6, M(15), "- Core 2 Duo ", 20, "- Core 2 Duo ", 20, kPlain},
    {15, M(0) | M(1), "- Pentium 4(Willamette) ", 0, "- Pentium 4(Willamette) ", 0, kPlain},
    {15, M(2), "- Pentium 4(Northwood) ", 16, "- Pentium 4(Northwood) ", 16, kPlain},
    {15, M(3), "- Pentium 4(Prescott) ", 17, "- Pentium 4(Prescott) ", 17, kPlain},
    {15, M(4), "- Pentium 4(Prescott+) ", 18, "- Pentium 4(Prescott+) ", 18, kPlain},
    {15, M(6), "- Pentium 4(DualCore) ", 18, "- Pentium 4(DualCore) ", 18, kPlain},
    {15, kAnyModel, "- Pentium 4 (%d-%d) ", 0, "- Pentium 4 (%d-%d) ", 0, kExtAndModel},
};

// The table name itself serves as the format string for the two numbered kinds, while a plain name
// goes through "%s".
std::string Format(const char* fmt, NameArgs args, int extModel, int model)
{
    char text[96];
    switch (args)
    {
    case kModel:
        snprintf(text, sizeof(text), fmt, model);
        break;
    case kExtAndModel:
        snprintf(text, sizeof(text), fmt, extModel, model);
        break;
    default:
        snprintf(text, sizeof(text), "%s", fmt);
        break;
    }
    return text;
}

// N is deduced from the array, so a table can grow without a separate count. codePath is set on
// both ways out: from the matching row, or 0 with a generic family and model text.
template <size_t N> std::string NamePiece(const NameRow (&rows)[N], const CpuFacts& f, int* codePath)
{
    for (const NameRow& r : rows)
    {
        // The range test must come before M(f.model), since a shift by a negative or too large
        // count is undefined. A model outside 0..15 therefore matches no row, not even a kAnyModel
        // one.
        if (r.family != f.family || f.model < 0 || f.model > 15 || !(r.models & M(f.model)))
            continue;
        bool ext1 = f.extModel == 1;
        *codePath = ext1 ? r.ext1Path : r.otherPath;
        return Format(ext1 ? r.ext1Name : r.otherName, r.args, f.extModel, f.model);
    }
    *codePath = 0;
    char text[64];
    snprintf(text, sizeof(text), "- Family %d - Model: %d-%d ", f.family, f.extModel, f.model);
    return text;
}

// The vendor part and the name part of the description.
std::string Identify(const CpuFacts& f, bool logForm, int* codePath)
{
    *codePath = 0;
    // Room for 12 characters and the terminator; a longer vendor string is cut. An empty one
    // leaves vendor[0] at 0 and takes the generic branch below.
    char vendor[13];
    snprintf(vendor, sizeof(vendor), "%s", f.vendor.c_str());
    if (vendor[0] == 'A')
        return std::string(logForm ? " . Running on AMD processor " : "AMD ") + NamePiece(kAmdRows, f, codePath);
    if (vendor[0] == 'G')
        return std::string(logForm ? " . Running on INTEL processor " : "INTEL ") + NamePiece(kIntelRows, f, codePath);
    char text[96];
    // Other vendors have no table: the text carries the raw numbers and codePath keeps the 0 set
    // at the start.
    snprintf(text, sizeof(text), "%s%s - Family %d - Model: %d-%d  ", logForm ? " . Running on " : "", vendor, f.family,
             f.extModel, f.model);
    return text;
}

} // namespace

// Works from the given facts alone. Vendor 'G', family 6, model 15, extended model 0 with MMX and
// SSE gives the short form "INTEL - Core 2 Duo - MMX - SSE" and path 20.
CpuDescription DescribeCPU(const CpuFacts& facts, bool logForm)
{
    CpuDescription d;
    d.text = Identify(facts, logForm, &d.codePath);
    d.ok = facts.mmx;
    if (!facts.mmx)
    {
        // The log form keeps the processor text, without a closing newline, and reports the
        // problem separately in error; the short form has one string to return, so the message
        // replaces the name. codePath stays as identified in both cases.
        if (logForm)
            d.error = " . [Kelvaron.GetCPUFeatures()] Error: MMX not present!.\n";
        else
            d.text = "MMX not available! MMX instruction set are required";
        return d;
    }
    d.text += logForm ? "- MMX" : "- MMX ";
    if (facts.sse)
        d.text += logForm ? " - SSE" : "- SSE";
    if (logForm)
        d.text += "\n";
    return d;
}

} // namespace kelvaron
