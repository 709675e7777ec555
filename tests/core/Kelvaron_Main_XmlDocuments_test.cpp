/*
 * Tests opening, creating, saving and closing XML documents through the global Kelvaron object,
 * together with the limited table of handles behind them. Handles count up from 1, so each
 * expected number follows from the opens, creates and closes before it. Refusals are checked by
 * return value and mostly by the exact log text, which also shows that nothing else was logged.
 * One fixture runs before the library is initialised and another with it running, while two tables
 * feed malformed or deeply nested text to XMLOpen.
 */
#include "support/TestSupport.h"

#include <sys/stat.h>

namespace
{

using kelvaron_test::ReadFile;
using kelvaron_test::WriteFile;

class XmlDocuments : public kelvaron_test::ScratchDir
{
};

// XMLCreate is refused until the library is initialised, so tests that build documents from
// nothing need this fixture. They compare the log with a snapshot taken just before the call,
// since earlier text may already be in it.
class XmlCreated : public kelvaron_test::LibraryTest
{
};

// A count of zero or less yields an empty string.
std::string Repeat(const std::string& piece, int times)
{
    std::string out;
    for (int i = 0; i < times; i++)
        out += piece;
    return out;
}

// Opening a document does not place the cursor; XMLNodeFirst has to be called before any operation
// that works on the current element.
TEST_F(XmlDocuments, OpensFileWithoutLibraryAndWithoutCursor)
{
    WriteFile("doc.xml", "<root><item/></root>");
    int h = Kelvaron.XMLOpen("doc.xml");
    ASSERT_EQ(1, h);
    // With no cursor an int result is 0 and a text result is null, and each call logs one line
    // carrying the handle.
    EXPECT_EQ(0, Kelvaron.XMLNodeNext(h));
    EXPECT_EQ(nullptr, Kelvaron.XMLNodeGetName(h));
    EXPECT_EQ(" . [Kelvaron.XMLNodeNext(1)] Error: there is not an element pointed.\n"
              " . [Kelvaron.XMLNodeGetName(1)] Error: there is not an element pointed.\n",
              LogBody());
    ASSERT_EQ(1, Kelvaron.XMLNodeFirst(h));
    EXPECT_STREQ("root", Kelvaron.XMLNodeGetName(h));
    Kelvaron.XMLClose(h);
}

struct OpenFailure
{
    // Becomes the suffix of the generated test name, so it must be unique and use only letters,
    // digits and underscores.
    const char* name;
    const char* content;   // null: the file is not written
    // The text expected between "Error: " and the line end.
    const char* error;
};

// In "unclosed" the inner b is complete but a runs into the end of the text; in "broken_attribute"
// the opening quote has no partner, so the value never ends.
const OpenFailure kOpenFailures[] = {
    {"missing", nullptr, "Failed to open file"},
    {"empty", "", "Error document empty."},
    {"unclosed", "<a><b></b>", "Error reading Element value."},
    {"wrong_end_tag", "<a></b>", "Error reading end tag."},
    {"broken_attribute", "<a b='1></a>", "Error parsing Element."},
};

class XmlOpenFailure : public kelvaron_test::ScratchDir, public ::testing::WithParamInterface<OpenFailure>
{
};

TEST_P(XmlOpenFailure, LogsParserErrorAndKeepsEntryFree)
{
    const OpenFailure& c = GetParam();
    // Null and empty differ: with null no file exists, while "" writes a file of length zero, and
    // each has its own message.
    if (c.content)
        WriteFile("bad.xml", c.content);
    EXPECT_EQ(0, Kelvaron.XMLOpen("bad.xml"));
    EXPECT_EQ(std::string(" . [Kelvaron.XMLOpen('bad.xml')] Error: ") + c.error + "\n", LogBody());
    WriteFile("good.xml", "<a/>");
    // Handle 1 shows that the failed open gave its entry back; a leaked entry would make this 2.
    EXPECT_EQ(1, Kelvaron.XMLOpen("good.xml"));
}

INSTANTIATE_TEST_SUITE_P(Cases, XmlOpenFailure, ::testing::ValuesIn(kOpenFailures),
                         [](const ::testing::TestParamInfo<OpenFailure>& i) { return std::string(i.param.name); });

// On POSIX systems fopen can succeed on a directory opened for reading, so a successful open is
// not enough to accept the path. The message is the same as for a missing file.
TEST_F(XmlDocuments, DirectoryIsRefusedAsUnopenable)
{
    ASSERT_EQ(0, mkdir("dir.xml", 0755));
    EXPECT_EQ(0, Kelvaron.XMLOpen("dir.xml"));
    EXPECT_EQ(" . [Kelvaron.XMLOpen('dir.xml')] Error: Failed to open file\n", LogBody());
}

// Nesting as the parser sees it: what it skips (comments, CDATA, quoted
// values, declarations) must not hide an element from the depth count.
struct NestingCase
{
    const char* name;
    std::string text;
    // True when the depth stays within 1000 levels.
    bool opens;
};

// The limit is tested on both sides, 1000 levels accepted and 1001 refused. The 5000 siblings go
// far beyond that number, yet their depth is only 2, so elements must be subtracted again when
// they close. In the last four rows a scanner that believed the quoted or hidden end would cancel
// every level, stay near depth 1 and miss the limit.
const NestingCase kNesting[] = {
    {"at_limit", Repeat("<a>", 1000) + Repeat("</a>", 1000), true},
    {"past_limit", Repeat("<a>", 1001) + Repeat("</a>", 1001), false},
    {"never_closed", Repeat("<a>", 200000), false},
    {"many_self_closed", "<r>" + Repeat("<t v=\"1\"/>", 5000) + "</r>", true},
    {"many_closed_siblings", "<r>" + Repeat("<t>x</t>", 5000) + "</r>", true},
    {"quoted_slash_gt", Repeat("<a b=\"/>\">", 1001) + Repeat("</a>", 1001), false},
    {"comment_hides_end", Repeat("<a><!-- </a> -->", 1001), false},
    {"cdata_hides_end", Repeat("<a><![CDATA[</a>]]>", 1001), false},
    {"declaration_hides_end", Repeat("<a><?xml version=\"</a>\"?>", 1001), false},
};

class XmlNesting : public kelvaron_test::ScratchDir, public ::testing::WithParamInterface<NestingCase>
{
};

TEST_P(XmlNesting, DeepDocumentsAreRefusedNotCrashed)
{
    const NestingCase& c = GetParam();
    WriteFile("deep.xml", c.text);
    int h = Kelvaron.XMLOpen("deep.xml");
    // An accepted document must also have a reachable root, not just a handle.
    if (c.opens)
    {
        EXPECT_EQ(1, h);
        EXPECT_EQ(1, Kelvaron.XMLNodeFirst(h));
    }
    else
    {
        EXPECT_EQ(0, h);
        // Several of these texts also lack end tags, so this message requires the depth limit to
        // be reported ahead of any end tag error.
        EXPECT_EQ(" . [Kelvaron.XMLOpen('deep.xml')] Error: Document nested too deeply.\n", LogBody());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, XmlNesting, ::testing::ValuesIn(kNesting),
                         [](const ::testing::TestParamInfo<NestingCase>& i) { return std::string(i.param.name); });

TEST_F(XmlDocuments, EleventhDocumentIsRefusedUntilOneCloses)
{
    WriteFile("d.xml", "<d/>");
    // The same file may be open many times; each open takes its own entry.
    for (int i = 1; i <= 10; i++)
        ASSERT_EQ(i, Kelvaron.XMLOpen("d.xml"));
    EXPECT_EQ(0, Kelvaron.XMLOpen("d.xml"));
    EXPECT_EQ(" . [Kelvaron.XMLOpen('d.xml')] Error: reached maximum limit of XML opened(10)\n", LogBody());
    // Frees an entry in the middle of the full table. The next open gets 4 again, so a handle kept
    // after closing may later refer to a different document.
    Kelvaron.XMLClose(4);
    EXPECT_EQ(4, Kelvaron.XMLOpen("d.xml"));
}

TEST_F(XmlDocuments, RefusedHandlesAndNullTextsAreSilent)
{
    WriteFile("d.xml", "<d/>");
    int h = Kelvaron.XMLOpen("d.xml");
    ASSERT_EQ(1, h);
    Kelvaron.XMLClose(h);
    // Covers both sides of the valid range 1 to 10, plus h, which is in range but already closed.
    for (int bad : {0, -1, 11, h})
    {
        EXPECT_EQ(0, Kelvaron.XMLNodeFirst(bad));
        EXPECT_EQ(0, Kelvaron.XMLNodeNext(bad));
        EXPECT_EQ(nullptr, Kelvaron.XMLTextGet(bad));
        EXPECT_EQ(0, Kelvaron.XMLSave(bad, "out.xml"));
        Kelvaron.XMLClose(bad);
    }
    // The cast makes the null a text pointer, so the intended overload is chosen.
    EXPECT_EQ(0, Kelvaron.XMLOpen(static_cast<const char*>(nullptr)));
    h = Kelvaron.XMLOpen("d.xml");
    EXPECT_EQ(0, Kelvaron.XMLNodeRename(h, nullptr));      // no cursor, but a null text wins
    EXPECT_EQ(0, Kelvaron.XMLSave(h, static_cast<const char*>(nullptr)));
    // Covers everything above, including the closes of bad handles: a refused handle or null text
    // logs nothing, unlike a missing cursor.
    EXPECT_EQ("", LogBody());
    EXPECT_NE(0, access("out.xml", F_OK));
}

TEST_F(XmlDocuments, CreateNeedsTheLibrary)
{
    EXPECT_EQ(0, Kelvaron.XMLCreate("root"));
    EXPECT_EQ(" . [Kelvaron.XMLCreate()] Error: Kelvaron was not initialized. Aborting the XML load.\n", LogBody());
}

TEST_F(XmlCreated, CreateWritesDeclarationAndRootIntoNewDirectories)
{
    // Unlike XMLOpen, XMLCreate leaves the cursor on the new root, so its name can be read at
    // once.
    int h = Kelvaron.XMLCreate("level");
    ASSERT_EQ(1, h);
    EXPECT_STREQ("level", Kelvaron.XMLNodeGetName(h));
    // Neither a nor a/b exists yet; saving has to create both.
    EXPECT_EQ(1, Kelvaron.XMLSave(h, "a/b/out.xml"));
    EXPECT_EQ("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\n<level />\n", ReadFile("a/b/out.xml"));
}

TEST_F(XmlCreated, SaveToUnwritablePlaceStillAnswersOne)
{
    int h = Kelvaron.XMLCreate("r");
    ASSERT_EQ(0, mkdir("taken", 0755));
    std::string before = LogBody();
    EXPECT_EQ(1, Kelvaron.XMLSave(h, "taken"));   // a directory: the write fails, unreported
    EXPECT_EQ(before, LogBody());
}

TEST_F(XmlCreated, CreateIsRefusedWhenTableIsFull)
{
    // Created documents count towards the same limit of ten as opened ones.
    for (int i = 1; i <= 10; i++)
        ASSERT_EQ(i, Kelvaron.XMLCreate("r"));
    std::string before = LogBody();
    EXPECT_EQ(0, Kelvaron.XMLCreate("r"));
    EXPECT_EQ(before + " . [Kelvaron.XMLCreate()] Error: reached maximum limit of XML opened(10)\n", LogBody());
}

TEST_F(XmlCreated, SavedDocumentOpensAgainUnchanged)
{
    int h = Kelvaron.XMLCreate("setup");
    ASSERT_EQ(1, Kelvaron.XMLNodeCreate(h, "video"));
    ASSERT_EQ(1, Kelvaron.XMLAttributeSet(h, "width", 640));
    ASSERT_EQ(1, Kelvaron.XMLTextSet(h, "line\n"));
    ASSERT_EQ(1, Kelvaron.XMLSave(h, "first.xml"));
    // The created document still holds handle 1.
    int again = Kelvaron.XMLOpen("first.xml");
    ASSERT_EQ(2, again);
    ASSERT_EQ(1, Kelvaron.XMLSave(again, "second.xml"));
    // Equal bytes after a parse and a second write show that neither step lost or added anything,
    // including the line break inside the text.
    EXPECT_EQ(ReadFile("first.xml"), ReadFile("second.xml"));
    ASSERT_EQ(1, Kelvaron.XMLNodePointTo(again, 2, "setup", "video"));
    EXPECT_STREQ("line\n", Kelvaron.XMLTextGet(again));
}

// Root names that parsers read back are saved and reopen under that name;
// the others are refused, since the saved document could not be read again.
TEST_F(XmlCreated, RootNameMustBeAnXmlName)
{
    // The last name contains a two-byte UTF-8 letter. Its hex escape ends at the m only because m
    // is not a hex digit; a letter from a to f there would be absorbed into the escape.
    for (const char* name : {"level", "_a", "a-b.c:d9", "n\xc3\xa4me"})
    {
        int h = Kelvaron.XMLCreate(name);
        ASSERT_GT(h, 0) << name;
        ASSERT_EQ(1, Kelvaron.XMLSave(h, "named.xml"));
        // Each pass closes both of its documents, so the table cannot fill up as names are added.
        Kelvaron.XMLClose(h);
        int again = Kelvaron.XMLOpen("named.xml");
        ASSERT_GT(again, 0) << name;
        EXPECT_EQ(1, Kelvaron.XMLNodePointTo(again, 1, name)) << name;
        Kelvaron.XMLClose(again);
    }
    // A hyphen or digit is fine inside a name, as in "a-b.c:d9" above, but not at its start. The
    // empty name is refused too.
    for (const char* name : {"", "1abc", "a b", "<x>", "a/b", "-a", "a&b"})
    {
        std::string before = LogBody();
        EXPECT_EQ(0, Kelvaron.XMLCreate(name)) << name;
        EXPECT_EQ(before + " . [Kelvaron.XMLCreate()] Error: '" + name + "' is not a valid XML element name.\n", LogBody());
    }
}

TEST(XmlOwnership, MainObjectClosesDocumentsWhenDestroyed)
{
    // A second main object, so that its destruction can be observed here; run
    // under the leak checker, a document left open shows up as a leak.
    Kelvaron_Main* other = new Kelvaron_Main();
    // There is no fixture here, so the test picks an absolute path itself and removes the file at
    // the end.
    std::string path = ::testing::TempDir() + "kelvaron_xml_owned.xml";
    WriteFile(path, "<a><b/></a>");
    // The table belongs to the object: handles start at 1 here whatever the global Kelvaron has
    // open.
    for (int i = 1; i <= 10; i++)
        ASSERT_EQ(i, other->XMLOpen(path.c_str()));
    ASSERT_EQ(1, other->XMLNodeFirst(3));
    delete other;
    std::remove(path.c_str());
}

} // namespace
