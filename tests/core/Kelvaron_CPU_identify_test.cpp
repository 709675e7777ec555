/*
 * Checks how a processor's vendor, family, model and feature flags become a display name and a
 * copy routine number, and how picking a number swaps the global Kelvaron_memcpy pointer. The
 * table cases feed made-up facts to DescribeCPU, so their result does not depend on the machine
 * running them. The later tests query the real processor and rebuild the expected text from the
 * same CPUID signature and SDL flags. Tests that select a routine use a fixture that puts the
 * pointer back, because it is global and would otherwise carry over into later tests.
 */
#include "support/TestSupport.h"

#include "sdk/core/internal/CPUIdentify.h"

#include <cstring>

namespace
{

// One set of processor facts with the description expected for it.
struct NameCase
{
    // Becomes the last part of the test name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    const char* vendor;
    int family, model, extModel;
    bool mmx, sse;
    const char* text;   // buffer form
    // Compared only when ok is true; the 0 in the no_mmx row is just a filler.
    int codePath;
    bool ok;
};

// Texts are compared byte for byte, uneven spacing included: rows without SSE end in "MMX " with a
// trailing space, and some names run straight into the dash. The extended model can decide the
// result: Intel family 6 model 6 is a Celeron on path 0 with extended model 0, but a Core 2 Single
// core on path 20 with 1. For model 14 only extended model 1 means Nehalem; both 0 and 2 give Core
// Duo.
const NameCase kNameCases[] = {
    {"amd_athlonxp_a_sse", "AuthenticAMD", 6, 6, 0, true, true, "AMD - AthlonXP(A) - MMX - SSE", 11, true},
    {"amd_k6", "AuthenticAMD", 5, 7, 0, true, false, "AMD - K6 - MMX ", 0, true},
    {"amd_k6_2", "AuthenticAMD", 5, 8, 0, true, false, "AMD - K6-2 - MMX ", 0, true},
    {"amd_k6_iii", "AuthenticAMD", 5, 9, 0, true, false, "AMD - K6-III - MMX ", 0, true},
    {"amd_k5_model_4", "AuthenticAMD", 5, 4, 0, true, false, "AMD - K5/K6 (4) - MMX ", 0, true},
    {"amd_k5_model_12", "AuthenticAMD", 5, 12, 0, true, false, "AMD - K5/K6 (12) - MMX ", 0, true},
    {"amd_athlon", "AuthenticAMD", 6, 4, 0, true, false, "AMD - Athlon - MMX ", 10, true},
    {"amd_duron_a", "AuthenticAMD", 6, 3, 0, true, false, "AMD - Duron(A) - MMX ", 10, true},
    {"amd_duron_b", "AuthenticAMD", 6, 7, 0, true, true, "AMD - Duron(B) - MMX - SSE", 11, true},
    {"amd_sempron", "AuthenticAMD", 6, 8, 0, true, true, "AMD - Sempron - MMX - SSE", 11, true},
    {"amd_athlonxp_b", "AuthenticAMD", 6, 10, 0, true, true, "AMD - AthlonXP(B) - MMX - SSE", 11, true},
    {"amd_duron_athlon_model_9", "AuthenticAMD", 6, 9, 0, true, true, "AMD - Duron/Athlon (9)- MMX - SSE", 10, true},
    {"amd_phenom", "AuthenticAMD", 15, 2, 1, true, true, "AMD - Phenom X3/X4- MMX - SSE", 19, true},
    {"amd_athlon_x2", "AuthenticAMD", 15, 11, 0, true, true, "AMD - Athlon X2 - MMX - SSE", 19, true},
    {"amd_athlon64", "AuthenticAMD", 15, 5, 2, true, true, "AMD - Athlon64 (2-5)- MMX - SSE", 19, true},
    {"amd_unknown_family", "AuthenticAMD", 4, 3, 0, true, false, "AMD - Family 4 - Model: 0-3 - MMX ", 0, true},
    {"intel_pentium", "GenuineIntel", 5, 4, 0, true, false, "INTEL - Pentium - MMX ", 0, true},
    {"intel_pentium_pro", "GenuineIntel", 6, 1, 0, true, false, "INTEL - Pentium Pro - MMX ", 0, true},
    {"intel_pentium_ext_model", "GenuineIntel", 6, 11, 0, true, true, "INTEL - Pentium (0-11) - MMX - SSE", 0, true},
    {"intel_arrandale", "GenuineIntel", 6, 5, 1, true, true, "INTEL - Core i5 (Arrandale) - MMX - SSE", 21, true},
    {"intel_pentium_ii", "GenuineIntel", 6, 3, 0, true, false, "INTEL - Pentium II - MMX ", 0, true},
    {"intel_core2_single", "GenuineIntel", 6, 6, 1, true, true, "INTEL - Core 2 Single core - MMX - SSE", 20, true},
    {"intel_celeron", "GenuineIntel", 6, 6, 0, true, false, "INTEL - Celeron - MMX ", 0, true},
    {"intel_core2_dual", "GenuineIntel", 6, 7, 1, true, true, "INTEL - Core 2 Dual core - MMX - SSE", 20, true},
    {"intel_pentium_iii", "GenuineIntel", 6, 8, 0, true, true, "INTEL - Pentium III - MMX - SSE", 14, true},
    {"intel_banias", "GenuineIntel", 6, 9, 0, true, true, "INTEL - Banias - MMX - SSE", 12, true},
    {"intel_sandy_bridge", "GenuineIntel", 6, 10, 2, true, true, "INTEL - Core i7 (Sandy Bridge) - MMX - SSE", 21, true},
    {"intel_westmere", "GenuineIntel", 6, 12, 1, true, true, "INTEL - Core i7 (Westmere) - MMX - SSE", 21, true},
    {"intel_atom", "GenuineIntel", 6, 12, 0, true, true, "INTEL - Atom - MMX - SSE", 12, true},
    {"intel_dothan", "GenuineIntel", 6, 13, 0, true, true, "INTEL - Dothan - MMX - SSE", 13, true},
    {"intel_nehalem", "GenuineIntel", 6, 14, 1, true, true, "INTEL - Core i7 (Nehalem) - MMX - SSE", 21, true},
    {"intel_core_duo", "GenuineIntel", 6, 14, 0, true, true, "INTEL - Core Duo - MMX - SSE", 20, true},
    {"intel_core_duo_ext_2", "GenuineIntel", 6, 14, 2, true, true, "INTEL - Core Duo - MMX - SSE", 20, true},
    {"intel_core2_duo", "GenuineIntel", 6, 15, 0, true, true, "INTEL - Core 2 Duo - MMX - SSE", 20, true},
    {"intel_willamette", "GenuineIntel", 15, 1, 0, true, true, "INTEL - Pentium 4(Willamette) - MMX - SSE", 0, true},
    {"intel_northwood", "GenuineIntel", 15, 2, 0, true, true, "INTEL - Pentium 4(Northwood) - MMX - SSE", 16, true},
    {"intel_prescott", "GenuineIntel", 15, 3, 0, true, true, "INTEL - Pentium 4(Prescott) - MMX - SSE", 17, true},
    {"intel_prescott_plus", "GenuineIntel", 15, 4, 0, true, true, "INTEL - Pentium 4(Prescott+) - MMX - SSE", 18, true},
    {"intel_p4_dual_core", "GenuineIntel", 15, 6, 0, true, true, "INTEL - Pentium 4(DualCore) - MMX - SSE", 18, true},
    {"intel_p4_model_7", "GenuineIntel", 15, 7, 0, true, true, "INTEL - Pentium 4 (0-7) - MMX - SSE", 0, true},
    {"intel_unknown_family", "GenuineIntel", 7, 0, 0, true, true, "INTEL - Family 7 - Model: 0-0 - MMX - SSE", 0, true},
    {"other_vendor", "CyrixInstead", 5, 2, 0, true, false, "CyrixInstead - Family 5 - Model: 0-2  - MMX ", 0, true},
    {"no_mmx", "AuthenticAMD", 5, 8, 0, false, false, "MMX not available! MMX instruction set are required", 0,
     false},
};

class CpuDescribe : public ::testing::TestWithParam<NameCase>
{
};

// Runs once per table row. The false argument asks for the short buffer form, without the "Running
// on" frame of the log form.
TEST_P(CpuDescribe, NamesProcessorAndChoosesCodePath)
{
    const NameCase& c = GetParam();
    // The facts are set by position, so this order must follow the field order of CpuFacts; two
    // swapped numbers would still compile.
    kelvaron::CpuFacts f{c.vendor, c.family, c.model, c.extModel, c.mmx, c.sse};
    kelvaron::CpuDescription d = kelvaron::DescribeCPU(f, false);
    EXPECT_EQ(c.text, d.text);
    EXPECT_EQ(c.ok, d.ok);
    if (c.ok)
    {
        EXPECT_EQ(c.codePath, d.codePath);
    }
}

// The lambda replaces the default numeric suffix, so a failure reads like
// Cases/CpuDescribe.NamesProcessorAndChoosesCodePath/amd_k6.
INSTANTIATE_TEST_SUITE_P(Cases, CpuDescribe, ::testing::ValuesIn(kNameCases),
                         [](const ::testing::TestParamInfo<NameCase>& i) { return std::string(i.param.name); });

// The log form puts " . Running on " in front, adds the word "processor" after AMD or INTEL, and
// ends the line. The code path must come out the same as in the buffer form: 21 for Nehalem in
// both.
TEST(CpuDescribeLog, LogFormFramesTheSameName)
{
    kelvaron::CpuFacts f{"GenuineIntel", 6, 14, 1, true, true};
    kelvaron::CpuDescription d = kelvaron::DescribeCPU(f, true);
    EXPECT_EQ(" . Running on INTEL processor - Core i7 (Nehalem) - MMX - SSE\n", d.text);
    EXPECT_EQ(21, d.codePath);

    // A vendor other than the two known ones is printed as given, without "processor". The
    // trailing space that the buffer form leaves after MMX is replaced by the newline here.
    f = {"CyrixInstead", 6, 2, 0, true, false};
    EXPECT_EQ(" . Running on CyrixInstead - Family 6 - Model: 0-2  - MMX\n", kelvaron::DescribeCPU(f, true).text);

    // SSE without MMX is still refused. The text then stops after the processor name, with no
    // newline, and the reason comes separately in the error field.
    f = {"AuthenticAMD", 6, 6, 0, false, true};
    d = kelvaron::DescribeCPU(f, true);
    EXPECT_FALSE(d.ok);
    EXPECT_EQ(" . Running on AMD processor - AthlonXP(A) ", d.text);
    EXPECT_EQ(" . [Kelvaron.GetCPUFeatures()] Error: MMX not present!.\n", d.error);
}

// The fields start at bits 4, 8 and 16, which makes the value 0x106E5. Neighbouring fields are all
// non-zero, so a missing mask shows up: shifting by 4 alone would give 4206 instead of 14.
TEST(CpuSignature, SplitsFamilyModelAndExtendedModel)
{
    // Family 6, model 14, extended model 1, stepping 5.
    int eax = (1 << 16) | (6 << 8) | (14 << 4) | 5;
    EXPECT_EQ(6, kelvaron::SignatureFamily(eax));
    EXPECT_EQ(14, kelvaron::SignatureModel(eax));
    EXPECT_EQ(1, kelvaron::SignatureExtModel(eax));
}

// Fixture for tests that change Kelvaron_memcpy; it remembers the pointer on construction and
// restores it after each test.
class CpuSelect : public kelvaron_test::ScratchDir
{
protected:
    // Overriding TearDown hides the base version, so it has to be called here for the base fixture
    // to clean up as well.
    void TearDown() override
    {
        Kelvaron_memcpy = kelvaron_saved_;
        ScratchDir::TearDown();
    }
    // The initializer runs when the fixture object is built, before the test body. GoogleTest
    // builds a new object per test, so this holds the value from just before that test.
    void* (*kelvaron_saved_)(void*, const void*, int) = Kelvaron_memcpy;
};

// Covers a negative number, the gap from 6 to 9, and numbers above 21. A refusal returns 0, leaves
// the current routine in place and writes nothing to the log.
TEST_F(CpuSelect, RefusesNumbersWithoutARoutine)
{
    for (int n : {-1, 6, 7, 8, 9, 22, 1000})
    {
        // Read again on each pass, so a number that wrongly changed the pointer is the only one
        // reported.
        void* (*before)(void*, const void*, int) = Kelvaron_memcpy;
        EXPECT_EQ(0, SelectCPUCore(n)) << n;
        EXPECT_EQ(before, Kelvaron_memcpy) << n;
    }
    EXPECT_EQ("", LogBody());
}

// The whole log body is compared, so the three lines must appear in call order with nothing
// between them.
TEST_F(CpuSelect, SelectsAndLogsEachPath)
{
    ASSERT_EQ(1, SelectCPUCore(21));
    ASSERT_EQ(1, SelectCPUCore(0));
    ASSERT_EQ(1, SelectCPUCore(11));
    EXPECT_EQ(" . Selected 'i5/i7' optimized code path.\n"
              " . Selected normal code path.\n"
              " . Selected 'AthlonXP' optimized code path.\n",
              LogBody());
}

// Several processor names map to one copy routine, so different numbers may yield the same
// pointer.
TEST_F(CpuSelect, PathsSharingARoutineSelectTheSameOne)
{
    const int same[][2] = {{10, 11}, {10, 19}, {15, 16}, {17, 18}, {2, 14}, {3, 20}, {4, 21}};
    for (const auto& pair : same)
    {
        ASSERT_EQ(1, SelectCPUCore(pair[0]));
        void* (*first)(void*, const void*, int) = Kelvaron_memcpy;
        ASSERT_EQ(1, SelectCPUCore(pair[1]));
        EXPECT_EQ(first, Kelvaron_memcpy) << pair[0] << " and " << pair[1];
    }
    // The pairs above would also pass if every number chose one single routine; paths 1 and 2 must
    // differ to rule that out.
    ASSERT_EQ(1, SelectCPUCore(1));
    void* (*mmx1)(void*, const void*, int) = Kelvaron_memcpy;
    ASSERT_EQ(1, SelectCPUCore(2));
    EXPECT_NE(mmx1, Kelvaron_memcpy);
}

// The vendor string is 12 characters, so the buffer needs 13 bytes with the terminator.
TEST(CpuQuery, ReadsThisProcessor)
{
    ASSERT_EQ(1, CPU_haveCPUID());
    char vendor[13];
    // Filled with a non-zero letter so that the terminator at index 12 can only come from the call
    // itself.
    memset(vendor, 'x', sizeof(vendor));
    ASSERT_GE(CPU_GetString(vendor), 1);
    EXPECT_EQ('\0', vendor[12]);
    EXPECT_EQ(12u, strlen(vendor));
    EXPECT_NE(0, CPU_getCPUIDFamily());
}

// Ties the public GetCPUName to DescribeCPU: both must give the same text for the processor the
// test runs on.
TEST_F(CpuSelect, NameOfThisProcessorMatchesItsDescription)
{
    char buffer[64];
    ASSERT_EQ(1, Kelvaron.GetCPUName(buffer));
    char vendor[13];
    CPU_GetString(vendor);
    int sig = CPU_getCPUIDFamily();
    kelvaron::CpuFacts f{vendor,
                         kelvaron::SignatureFamily(sig),
                         kelvaron::SignatureModel(sig),
                         kelvaron::SignatureExtModel(sig),
                         SDL_HasMMX() != SDL_FALSE,
                         SDL_HasSSE() != SDL_FALSE};
    EXPECT_EQ(kelvaron::DescribeCPU(f, false).text, buffer);
    // A null buffer selects another mode that also returns 0; the empty log below covers this call
    // too.
    EXPECT_EQ(0, Kelvaron.GetCPUName(nullptr));
    EXPECT_EQ("", LogBody());   // buffer mode neither logs nor selects
}

// Init describes the processor first and selects a routine afterwards, so the description must
// stand at position 0 of the log.
TEST_F(CpuSelect, InitLogsProcessorAndSelectsItsPath)
{
    ASSERT_EQ(1, Kelvaron.Init(SDL_INIT_TIMER));
    Kelvaron.Quit();
    char vendor[13];
    CPU_GetString(vendor);
    int sig = CPU_getCPUIDFamily();
    kelvaron::CpuFacts f{vendor,
                         kelvaron::SignatureFamily(sig),
                         kelvaron::SignatureModel(sig),
                         kelvaron::SignatureExtModel(sig),
                         SDL_HasMMX() != SDL_FALSE,
                         SDL_HasSSE() != SDL_FALSE};
    std::string body = LogBody();
    EXPECT_EQ(0u, body.find(kelvaron::DescribeCPU(f, true).text)) << body;
    // Accepts whichever optimized path this processor gets; path 0 logs different words and would
    // not match.
    EXPECT_NE(std::string::npos, body.find(" optimized code path.\n")) << body;
}

} // namespace
