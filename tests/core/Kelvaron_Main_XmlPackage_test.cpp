/*
 * Tests saving XML documents into blocks of a DPF package and opening them from there, with the
 * package given either as an open handle or as a path. Most tests build a document with
 * MakeDocument, save it both as a plain file and as a block, and compare the bytes, so the file
 * form serves as the reference. The rest cover missing packages and blocks, unparsable data, a
 * full document table and calls made after Quit. Document handles and package handles are separate
 * numbers, and packages opened through IStuffDPF are closed by the test itself.
 */
#include "support/TestSupport.h"

#include <cstring>
#include <unistd.h>

namespace
{

using kelvaron_test::ReadFile;
using kelvaron_test::WriteFile;

class XmlPackage : public kelvaron_test::LibraryTest
{
protected:
    // A document with attributes, text over several lines and a comment.
    int MakeDocument(const char* value)
    {
        // EXPECT is used throughout because the ASSERT macros return without a value and cannot
        // appear in a function that returns int. The cursor is left on the layer element.
        int h = Kelvaron.XMLCreate("level");
        EXPECT_EQ(1, Kelvaron.XMLCommentSet(h, " saved level "));
        EXPECT_EQ(1, Kelvaron.XMLNodeCreate(h, "layer"));
        EXPECT_EQ(1, Kelvaron.XMLAttributeSet(h, "name", value));
        EXPECT_EQ(1, Kelvaron.XMLAttributeSet(h, "speed", 1.25));
        EXPECT_EQ(1, Kelvaron.XMLTextSet(h, "1,2,3\n"));
        EXPECT_EQ(1, Kelvaron.XMLTextSet(h, "4,5,6\n"));
        return h;
    }
    // The bytes of the "FILE" block `name`, or "(none)".
    std::string Block(int dpf, const char* name)
    {
        DPF_BlockData b;
        memset(&b, 0, sizeof(b));
        if (IStuffDPF->LoadBlock(dpf, "FILE", name, &b) == 0)
            return "(none)";
        // Copied by size, as block data need not end in a zero byte, and before FreeBlock gives
        // the buffer up.
        std::string bytes(reinterpret_cast<const char*>(b.data), b.size);
        IStuffDPF->FreeBlock(&b);
        return bytes;
    }
    // Subtracts deleted blocks, so a replaced block that is only marked as deleted does not count.
    int LiveBlocks(int dpf) { return IStuffDPF->GetNumBlocks(dpf) - IStuffDPF->GetNumDelBlocks(dpf); }
};

TEST_F(XmlPackage, BlockHoldsExactlyTheFileForm)
{
    int h = MakeDocument("front");
    ASSERT_EQ(1, Kelvaron.XMLSave(h, "level.xml"));
    int dpf = IStuffDPF->Create("pack.dpf");
    ASSERT_GT(dpf, 0);
    // The package forms report success with a positive number, not necessarily 1 as the file form
    // does.
    ASSERT_GT(Kelvaron.XMLSave(h, dpf, "level"), 0);
    EXPECT_EQ(ReadFile("level.xml"), Block(dpf, "level"));

    int again = Kelvaron.XMLOpen(dpf, "level");
    // The original document is still open as handle 1.
    ASSERT_EQ(2, again);
    ASSERT_EQ(1, Kelvaron.XMLNodePointTo(again, 2, "level", "layer"));
    EXPECT_STREQ("1,2,3\n4,5,6\n", Kelvaron.XMLTextGet(again));
    double speed = 0;
    EXPECT_EQ(1, Kelvaron.XMLAttributeGet(again, "speed", &speed));
    EXPECT_DOUBLE_EQ(1.25, speed);
    IStuffDPF->Close(dpf);
}

TEST_F(XmlPackage, SavingTwiceKeepsOneBlockWithSecondContents)
{
    int first = MakeDocument("first");
    int second = MakeDocument("second");
    // The two documents differ only in the name attribute, so this file shows which of them the
    // block ends up holding.
    ASSERT_EQ(1, Kelvaron.XMLSave(second, "second.xml"));
    int dpf = IStuffDPF->Create("pack.dpf");
    ASSERT_GT(Kelvaron.XMLSave(first, dpf, "level"), 0);
    ASSERT_GT(Kelvaron.XMLSave(second, dpf, "level"), 0);
    EXPECT_EQ(1, LiveBlocks(dpf));
    EXPECT_EQ(ReadFile("second.xml"), Block(dpf, "level"));
    IStuffDPF->Close(dpf);
}

TEST_F(XmlPackage, PathFormsCreateTheMissingPackage)
{
    int h = MakeDocument("front");
    ASSERT_EQ(1, Kelvaron.XMLSave(h, "level.xml"));
    // Neither the data directory nor the package exists yet.
    ASSERT_GT(Kelvaron.XMLSave(h, "data/pack.dpf", "level"), 0);
    ASSERT_GT(Kelvaron.XMLSave(h, "data/pack.dpf", "copy"), 0);   // opens the one that exists
    int again = Kelvaron.XMLOpen("data/pack.dpf", "copy");
    ASSERT_EQ(2, again);
    ASSERT_EQ(1, Kelvaron.XMLSave(again, "copy.xml"));
    EXPECT_EQ(ReadFile("level.xml"), ReadFile("copy.xml"));
    int dpf = IStuffDPF->Open("data/pack.dpf");
    // One block each for "level" and "copy": the second save added to the package and did not
    // start a new one.
    EXPECT_EQ(2, LiveBlocks(dpf));
    IStuffDPF->Close(dpf);
    EXPECT_EQ(0, Kelvaron.XMLOpen("absent.dpf", "copy"));
}

TEST_F(XmlPackage, NoTemporaryFileIsWrittenOrFollowed)
{
    // A link planted under the old temporary name must not redirect the save.
    WriteFile("victim.txt", "keep me");
    ASSERT_EQ(0, symlink("victim.txt", "_kvltmp05"));
    int h = MakeDocument("front");
    int dpf = IStuffDPF->Create("pack.dpf");
    ASSERT_GT(Kelvaron.XMLSave(h, dpf, "level"), 0);
    IStuffDPF->Close(dpf);
    EXPECT_EQ("keep me", ReadFile("victim.txt"));
    // readlink does not add a terminating zero, so one byte of the cleared buffer is held back for
    // it.
    char target[64] = {0};
    // Succeeds only if the name is still a symbolic link, so the save neither removed nor replaced
    // it.
    EXPECT_GT(readlink("_kvltmp05", target, sizeof(target) - 1), 0);
    EXPECT_STREQ("victim.txt", target);
}

TEST_F(XmlPackage, MissingAndBrokenBlocksAreReported)
{
    int dpf = IStuffDPF->Create("pack.dpf");
    ASSERT_GT(dpf, 0);
    // The layer element is ended by the tag of level, which gives the end tag error expected
    // below.
    const char broken[] = "<level><layer></level>";
    DPF_BlockData b;
    memset(&b, 0, sizeof(b));
    strcpy(b.name, "broken");
    strcpy(b.type, "FILE");
    b.compression = DPF_STORED;
    // Leaves out the terminating zero of the literal.
    b.size = sizeof(broken) - 1;
    // The cast only satisfies the field's type; the array is const, so AddData must not write
    // through this pointer.
    b.data = reinterpret_cast<unsigned char*>(const_cast<char*>(broken));
    ASSERT_GT(IStuffDPF->AddData(dpf, &b), 0);
    std::string before = LogBody();

    EXPECT_EQ(0, Kelvaron.XMLOpen(dpf, "absent"));
    EXPECT_EQ(0, Kelvaron.XMLOpen(dpf, "broken"));
    // A null block name and package handle 0 are refused silently: the log must still end with the
    // two lines from the calls above.
    EXPECT_EQ(0, Kelvaron.XMLOpen(dpf, nullptr));
    EXPECT_EQ(0, Kelvaron.XMLOpen(0, "broken"));
    // The package reports the missing block itself before this line.
    std::string added = LogBody().substr(before.size());
    const std::string notFound = " . [Kelvaron.XMLOpen('pack.dpf','absent')] Error: block not found in the given DPF.\n";
    const std::string parseError = " . [Kelvaron.XMLOpen('pack.dpf','broken')] Error: Error reading end tag.\n";
    // Guards the subtraction below, which would wrap around if the log were shorter than expected.
    ASSERT_GE(added.size(), notFound.size() + parseError.size());
    EXPECT_EQ(notFound + parseError, added.substr(added.size() - notFound.size() - parseError.size()));
    EXPECT_EQ(1, Kelvaron.XMLCreate("r"));   // failed opens left the table free
    IStuffDPF->Close(dpf);
}

TEST_F(XmlPackage, FullTableIsReportedWithPackageName)
{
    int dpf = IStuffDPF->Create("pack.dpf");
    for (int i = 1; i <= 10; i++)
        ASSERT_EQ(i, Kelvaron.XMLCreate("r"));
    std::string before = LogBody();
    // The package has no block "level", yet only the limit is logged, so the full table is noticed
    // before the block is looked up.
    EXPECT_EQ(0, Kelvaron.XMLOpen(dpf, "level"));
    EXPECT_EQ(before + " . [Kelvaron.XMLOpen('pack.dpf','level')] Error: reached maximum limit of XML opened(10)\n",
              LogBody());
    IStuffDPF->Close(dpf);
}

TEST_F(XmlPackage, PackageFormsNeedTheLibrary)
{
    // Must come before Quit, since XMLCreate needs the library.
    int h = MakeDocument("front");
    Kelvaron.Quit();   // startTicks stays set, but the package interface is gone
    std::string before = LogBody();
    // 5 is not an open package, but the missing library has to be reported first. With no package
    // to ask, the handle forms log an empty package name, while the path forms log the path they
    // were given.
    EXPECT_EQ(0, Kelvaron.XMLOpen(5, "level"));
    EXPECT_EQ(0, Kelvaron.XMLOpen("pack.dpf", "level"));
    EXPECT_EQ(0, Kelvaron.XMLSave(h, 5, "level"));
    EXPECT_EQ(0, Kelvaron.XMLSave(h, "pack.dpf", "level"));
    EXPECT_EQ(before +
                  " . [Kelvaron.XMLOpen('','level')] Error: Kelvaron was not initialized. Aborting the XML load.\n"
                  " . [Kelvaron.XMLOpen('pack.dpf','level')] Error: Kelvaron was not initialized. Aborting the XML load.\n"
                  " . [Kelvaron.XMLSave(1,'','level')] Error: Kelvaron was not initialized. Aborting the XML save.\n"
                  " . [Kelvaron.XMLSave(1,'pack.dpf','level')] Error: Kelvaron was not initialized. Aborting the XML save.\n",
              LogBody());
    // The refused save by path must not have created the package.
    EXPECT_NE(0, access("pack.dpf", F_OK));
    // Closing a document still has to work after Quit.
    Kelvaron.XMLClose(h);
}

} // namespace
