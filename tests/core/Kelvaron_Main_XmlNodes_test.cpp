/*
 * Tests what can be done inside one open document: moving the cursor, creating, renaming and
 * removing elements, and editing attributes, text and comments. Almost every operation acts on the
 * document's current element, so the tests first place the cursor and then check both the result
 * and where the cursor ended up. Documents come either from literal text through Open or from
 * XMLCreate, and saved files are compared to pin down order and layout. NewLog splits the growing
 * log into the part each step added.
 */
#include "support/TestSupport.h"

#include <functional>

namespace
{

using kelvaron_test::ReadFile;
using kelvaron_test::WriteFile;

class XmlNodes : public kelvaron_test::LibraryTest
{
protected:
    // Opens `text` as a document and returns its handle.
    int Open(const std::string& text)
    {
        // Each call overwrites the same file, so a test that needs two different texts on disk
        // must use other names.
        WriteFile("doc.xml", text);
        return Kelvaron.XMLOpen("doc.xml");
    }
    // A std::string must not be built from null, so a missing cursor reads as "(none)". That case
    // also logs an error, which the next NewLog will include.
    std::string Name(int h)
    {
        const char* n = Kelvaron.XMLNodeGetName(h);
        return n ? n : "(none)";
    }
    // What the operations under test logged since the last call.
    std::string NewLog()
    {
        std::string all = LogBody();
        // If the log had 100 characters at the last call and has 160 now, the final 60 are
        // returned. This relies on the log only growing: substr throws if seen_ lies past the end.
        // The first call also returns whatever was logged before the test began, so tests call it
        // once and drop the result before checking messages.
        std::string fresh = all.substr(seen_);
        seen_ = all.size();
        return fresh;
    }
    // Length of the log at the last NewLog call.
    size_t seen_ = 0;
};

TEST_F(XmlNodes, CursorMovesOnlyBetweenElements)
{
    // The children of r are, in order, a comment, a, text, b and c. The two directions differ:
    // XMLNodeNext skips ahead to the next element, while XMLNodePrev looks only at the node
    // directly before and fails unless that is an element.
    int h = Open("<r><!--c--><a/>text<b><x/></b><c/></r>");
    ASSERT_EQ(1, h);
    ASSERT_EQ(1, Kelvaron.XMLNodeFirst(h));
    EXPECT_EQ(0, Kelvaron.XMLNodeParent(h));   // the document is not an element
    EXPECT_EQ(0, Kelvaron.XMLNodePrev(h));
    ASSERT_EQ(1, Kelvaron.XMLNodeChild(h));
    EXPECT_EQ("a", Name(h));
    EXPECT_EQ(0, Kelvaron.XMLNodePrev(h));     // a comment stands before it
    // The element a is empty. A move that fails leaves the cursor where it was.
    EXPECT_EQ(0, Kelvaron.XMLNodeChild(h));
    EXPECT_EQ("a", Name(h));
    ASSERT_EQ(1, Kelvaron.XMLNodeNext(h));     // over the text
    EXPECT_EQ("b", Name(h));
    EXPECT_EQ(0, Kelvaron.XMLNodePrev(h));     // text just before b stops the move
    EXPECT_EQ("b", Name(h));
    ASSERT_EQ(1, Kelvaron.XMLNodeNext(h));
    EXPECT_EQ("c", Name(h));
    // Nothing stands between b and c, so this step back succeeds where the one from b failed.
    ASSERT_EQ(1, Kelvaron.XMLNodePrev(h));
    EXPECT_EQ("b", Name(h));
    ASSERT_EQ(1, Kelvaron.XMLNodeNext(h));
    EXPECT_EQ(0, Kelvaron.XMLNodeNext(h));     // last element: cursor stays
    EXPECT_EQ("c", Name(h));
    ASSERT_EQ(1, Kelvaron.XMLNodeParent(h));
    EXPECT_EQ("r", Name(h));
}

TEST_F(XmlNodes, FirstClearsCursorOfDocumentWithoutRoot)
{
    int h = Kelvaron.XMLCreate("r");
    // Removing the root is allowed and leaves a document with no element for XMLNodeFirst to find.
    ASSERT_EQ(1, Kelvaron.XMLNodeRemove(h));
    EXPECT_EQ(0, Kelvaron.XMLNodeFirst(h));
    NewLog();
    // With no stored position either, the log line confirms that the cursor is empty.
    EXPECT_EQ(0, Kelvaron.XMLNodeRestore(h));
    EXPECT_EQ(" . [Kelvaron.XMLNodeRestore(1)] Error: there is not an element pointed.\n", NewLog());
}

TEST_F(XmlNodes, CreateAppendsChildrenAndFollowsThem)
{
    int h = Kelvaron.XMLCreate("root");
    // XMLNodeCreate moves the cursor onto the new element. Without the step back to the parent,
    // "two" would become a child of "one" instead of its sibling.
    ASSERT_EQ(1, Kelvaron.XMLNodeCreate(h, "one"));
    ASSERT_EQ(1, Kelvaron.XMLNodeParent(h));
    ASSERT_EQ(1, Kelvaron.XMLNodeCreate(h, "two"));
    EXPECT_EQ("two", Name(h));
    ASSERT_EQ(1, Kelvaron.XMLNodeParent(h));
    // XMLNodeChild goes to the first child, which shows that "two" was added after "one".
    ASSERT_EQ(1, Kelvaron.XMLNodeChild(h));
    EXPECT_EQ("one", Name(h));
    ASSERT_EQ(1, Kelvaron.XMLNodeRename(h, "first"));
    ASSERT_EQ(1, Kelvaron.XMLSave(h, "out.xml"));
    EXPECT_EQ("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\n"
              "<root>\n    <first />\n    <two />\n</root>\n",
              ReadFile("out.xml"));
}

struct PointCase
{
    const char* name;
    // How many of the names below are used; later ones must be ignored even when null.
    int count;
    const char* first;
    const char* second;
    const char* third;
    int result;
    // Name under the cursor afterwards; "general" means it did not move.
    const char* cursorAfter;
};

// "root_only" passes although its second name is null, because the count is 1; "null_later_name"
// has the same names with a count of 2 and is refused. The path starts with the root's own name,
// so "config" fails at the first step.
const PointCase kPointCases[] = {
    {"two_levels", 2, "setup", "video", nullptr, 1, "video"},
    {"three_levels_takes_first_match", 3, "setup", "audio", "track", 1, "track"},
    {"root_only", 1, "setup", nullptr, nullptr, 1, "setup"},
    {"wrong_root", 2, "config", "video", nullptr, 0, "general"},
    {"missing_child", 2, "setup", "network", nullptr, 0, "general"},
    {"zero_count", 0, "setup", nullptr, nullptr, 0, "general"},
    {"null_first_name", 1, nullptr, nullptr, nullptr, 0, "general"},
    {"null_later_name", 2, "setup", nullptr, nullptr, 0, "general"},
};

// Derives from XmlNodes to reuse its Open and Name helpers.
class XmlPointTo : public XmlNodes, public ::testing::WithParamInterface<PointCase>
{
};

TEST_P(XmlPointTo, MovesOnlyWhenEveryNameIsFound)
{
    const PointCase& c = GetParam();
    int h = Open("<setup><general/><video/><audio><track n='1'/><track n='2'/></audio></setup>");
    // Starts on an element that no successful row ends on, so a cursor left in place can be told
    // from one that moved.
    ASSERT_EQ(1, Kelvaron.XMLNodePointTo(h, 2, "setup", "general"));
    EXPECT_EQ(c.result, Kelvaron.XMLNodePointTo(h, c.count, c.first, c.second, c.third));
    EXPECT_EQ(c.cursorAfter, Name(h));
    // Both tracks have the same name, so only the attribute shows which was chosen: n is 1 for the
    // first.
    if (std::string(c.name) == "three_levels_takes_first_match")
    {
        int n = 0;
        EXPECT_EQ(1, Kelvaron.XMLAttributeGet(h, "n", &n));
        EXPECT_EQ(1, n);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, XmlPointTo, ::testing::ValuesIn(kPointCases),
                         [](const ::testing::TestParamInfo<PointCase>& i) { return std::string(i.param.name); });

TEST_F(XmlNodes, StoreAndRestoreTheCursor)
{
    int h = Open("<r><a/><b/></r>");
    ASSERT_EQ(1, Kelvaron.XMLNodeFirst(h));
    EXPECT_EQ(0, Kelvaron.XMLNodeRestore(h));   // nothing stored yet
    EXPECT_EQ("r", Name(h));
    ASSERT_EQ(1, Kelvaron.XMLNodeChild(h));
    // Remembers a; the move to b that follows must not alter what was stored.
    ASSERT_EQ(1, Kelvaron.XMLNodeStore(h));
    ASSERT_EQ(1, Kelvaron.XMLNodeNext(h));
    ASSERT_EQ(1, Kelvaron.XMLNodeRestore(h));
    EXPECT_EQ("a", Name(h));
}

TEST_F(XmlNodes, RemoveLeavesNoCursorUntilMoved)
{
    int h = Open("<r><a/><b><c/></b></r>");
    ASSERT_EQ(1, Kelvaron.XMLNodePointTo(h, 2, "r", "a"));
    ASSERT_EQ(1, Kelvaron.XMLNodeStore(h));
    ASSERT_EQ(1, Kelvaron.XMLNodePointTo(h, 2, "r", "b"));
    // Takes b and its child c out together. The cursor does not slip to a neighbour but stays
    // empty until a move sets it.
    ASSERT_EQ(1, Kelvaron.XMLNodeRemove(h));
    NewLog();
    EXPECT_EQ(nullptr, Kelvaron.XMLNodeGetName(h));
    EXPECT_EQ(0, Kelvaron.XMLNodeNext(h));
    // This failed store must leave the earlier one intact, since the restore below still returns
    // to a.
    EXPECT_EQ(0, Kelvaron.XMLNodeStore(h));
    EXPECT_EQ(" . [Kelvaron.XMLNodeGetName(1)] Error: there is not an element pointed.\n"
              " . [Kelvaron.XMLNodeNext(1)] Error: there is not an element pointed.\n"
              " . [Kelvaron.XMLNodeStore(1)] Error: there is not an element pointed.\n",
              NewLog());
    ASSERT_EQ(1, Kelvaron.XMLNodeRestore(h));   // the stored cursor lies outside the removed subtree
    EXPECT_EQ("a", Name(h));
    EXPECT_EQ(0, Kelvaron.XMLNodeNext(h));      // b is gone
}

TEST_F(XmlNodes, StoredCursorInsideRemovedSubtreeIsForgotten)
{
    int h = Open("<r><b><c><d/></c></b><e/></r>");
    // The stored element d lies two levels below the b that is removed, so checking only whether
    // the stored element is itself the removed one would not be enough.
    ASSERT_EQ(1, Kelvaron.XMLNodePointTo(h, 4, "r", "b", "c", "d"));
    ASSERT_EQ(1, Kelvaron.XMLNodeStore(h));
    ASSERT_EQ(1, Kelvaron.XMLNodePointTo(h, 2, "r", "b"));
    ASSERT_EQ(1, Kelvaron.XMLNodeRemove(h));
    EXPECT_EQ(0, Kelvaron.XMLNodeRestore(h));   // would otherwise land on freed memory
    EXPECT_EQ(nullptr, Kelvaron.XMLNodeGetName(h));
    // With a valid cursor again, the restore still fails, so the stored position was really
    // dropped and not just blocked by the missing cursor. The failed restore leaves the cursor on
    // e.
    ASSERT_EQ(1, Kelvaron.XMLNodePointTo(h, 2, "r", "e"));
    EXPECT_EQ(0, Kelvaron.XMLNodeRestore(h));
    EXPECT_EQ("e", Name(h));
}

TEST_F(XmlNodes, AttributesOfEveryKind)
{
    int h = Kelvaron.XMLCreate("r");
    ASSERT_EQ(1, Kelvaron.XMLAttributeSet(h, "name", "tiles"));
    ASSERT_EQ(1, Kelvaron.XMLAttributeSet(h, "count", -42));
    ASSERT_EQ(1, Kelvaron.XMLAttributeSet(h, "ratio", 2.5));
    // Saved as 0.333333, as checked at the end, so a double can lose digits when written to a
    // file.
    ASSERT_EQ(1, Kelvaron.XMLAttributeSet(h, "third", 1.0 / 3));
    // The new value takes over the old place: name still comes first in the saved element.
    ASSERT_EQ(1, Kelvaron.XMLAttributeSet(h, "name", "level"));   // replaces
    const char* text = nullptr;
    int i = 0;
    double d = 0;
    EXPECT_EQ(1, Kelvaron.XMLAttributeGet(h, "name", &text));
    EXPECT_STREQ("level", text);
    EXPECT_EQ(1, Kelvaron.XMLAttributeGet(h, "count", &i));
    EXPECT_EQ(-42, i);
    EXPECT_EQ(1, Kelvaron.XMLAttributeGet(h, "ratio", &d));
    EXPECT_DOUBLE_EQ(2.5, d);
    // The value is converted to the type asked for, so -42 set as an integer reads back as -42.0.
    EXPECT_EQ(1, Kelvaron.XMLAttributeGet(h, "count", &d));
    EXPECT_DOUBLE_EQ(-42.0, d);
    i = 7;
    EXPECT_EQ(0, Kelvaron.XMLAttributeGet(h, "name", &i));        // not a number
    EXPECT_EQ(0, Kelvaron.XMLAttributeGet(h, "absent", &i));
    // The pointer still holds "level" from the read above, so an absent text attribute must set it
    // to null and not leave it alone.
    EXPECT_EQ(0, Kelvaron.XMLAttributeGet(h, "absent", &text));
    EXPECT_EQ(nullptr, text);
    ASSERT_EQ(1, Kelvaron.XMLAttributeRemove(h, "ratio"));
    EXPECT_EQ(1, Kelvaron.XMLAttributeRemove(h, "ratio"));        // absent: still 1
    ASSERT_EQ(1, Kelvaron.XMLSave(h, "a.xml"));
    EXPECT_NE(std::string::npos,
              ReadFile("a.xml").find("<r name=\"level\" count=\"-42\" third=\"0.333333\" />"));
}

TEST_F(XmlNodes, TextAppendsInCallOrder)
{
    int h = Kelvaron.XMLCreate("r");
    // An element without text gives null, and there is nothing to remove.
    EXPECT_EQ(nullptr, Kelvaron.XMLTextGet(h));
    EXPECT_EQ(0, Kelvaron.XMLTextRemove(h));
    // Puts an element child in front of the text, so reading and removing text must look past the
    // first child.
    ASSERT_EQ(1, Kelvaron.XMLNodeCreate(h, "child"));
    ASSERT_EQ(1, Kelvaron.XMLNodeParent(h));
    ASSERT_EQ(1, Kelvaron.XMLTextSet(h, "a\n"));
    // A second call adds to the text and does not replace it, giving "a\nb\n".
    ASSERT_EQ(1, Kelvaron.XMLTextSet(h, "b\n"));
    EXPECT_STREQ("a\nb\n", Kelvaron.XMLTextGet(h));
    EXPECT_EQ(1, Kelvaron.XMLTextRemove(h));
    EXPECT_EQ(nullptr, Kelvaron.XMLTextGet(h));
    EXPECT_EQ(1, Kelvaron.XMLNodeChild(h));     // the element child stays
}

TEST_F(XmlNodes, CommentGoesBeforeEveryChild)
{
    int h = Open("<r>text<a/><!--old--></r>");
    ASSERT_EQ(1, Kelvaron.XMLNodeFirst(h));
    // Finds the comment although text and an element come before it.
    EXPECT_STREQ("old", Kelvaron.XMLCommentGet(h));
    // Adds a comment in front of all children and keeps the old one. Reading and removing work on
    // the first comment, so the new one hides the old until it is removed.
    ASSERT_EQ(1, Kelvaron.XMLCommentSet(h, " new "));
    EXPECT_STREQ(" new ", Kelvaron.XMLCommentGet(h));
    ASSERT_EQ(1, Kelvaron.XMLSave(h, "c.xml"));
    EXPECT_EQ("<r>\n    <!-- new -->text\n    <a />\n    <!--old-->\n</r>\n", ReadFile("c.xml"));
    EXPECT_EQ(1, Kelvaron.XMLCommentRemove(h));
    EXPECT_STREQ("old", Kelvaron.XMLCommentGet(h));
    EXPECT_EQ(1, Kelvaron.XMLCommentRemove(h));
    EXPECT_EQ(0, Kelvaron.XMLCommentRemove(h));
    ASSERT_EQ(1, Kelvaron.XMLNodeChild(h));
    ASSERT_EQ(1, Kelvaron.XMLCommentSet(h, "only"));   // element without children
    EXPECT_STREQ("only", Kelvaron.XMLCommentGet(h));
}

TEST_F(XmlNodes, EveryCursorOperationReportsMissingCursorWithCallersHandle)
{
    // XMLNodeFirst is left out on purpose: the document is valid but has no cursor.
    int h = Open("<r/>");
    ASSERT_EQ(1, h);
    NewLog();
    const char* text = nullptr;
    int i = 0;
    double d = 0;
    // The operations return either an int or a pointer; each closure turns that into one answer,
    // whether the call was refused, so a single loop can check them all. The closures capture the
    // locals by reference and must not outlive this test.
    struct Call
    {
        const char* name;
        std::function<bool()> refused;
    };
    // XMLAttributeSet and XMLAttributeGet appear three times, once for each value type: text, int
    // and double. XMLNodeFirst and XMLNodePointTo do not belong here, as they set the cursor
    // themselves.
    const Call calls[] = {
        {"XMLNodeChild", [&] { return Kelvaron.XMLNodeChild(h) == 0; }},
        {"XMLNodePrev", [&] { return Kelvaron.XMLNodePrev(h) == 0; }},
        {"XMLNodeParent", [&] { return Kelvaron.XMLNodeParent(h) == 0; }},
        {"XMLNodeStore", [&] { return Kelvaron.XMLNodeStore(h) == 0; }},
        {"XMLNodeRestore", [&] { return Kelvaron.XMLNodeRestore(h) == 0; }},
        {"XMLNodeRemove", [&] { return Kelvaron.XMLNodeRemove(h) == 0; }},
        {"XMLNodeRename", [&] { return Kelvaron.XMLNodeRename(h, "x") == 0; }},
        {"XMLNodeCreate", [&] { return Kelvaron.XMLNodeCreate(h, "x") == 0; }},
        {"XMLNodeGetName", [&] { return Kelvaron.XMLNodeGetName(h) == nullptr; }},
        {"XMLAttributeSet", [&] { return Kelvaron.XMLAttributeSet(h, "a", "v") == 0; }},
        {"XMLAttributeSet", [&] { return Kelvaron.XMLAttributeSet(h, "a", 1) == 0; }},
        {"XMLAttributeSet", [&] { return Kelvaron.XMLAttributeSet(h, "a", 1.5) == 0; }},
        {"XMLAttributeGet", [&] { return Kelvaron.XMLAttributeGet(h, "a", &text) == 0; }},
        {"XMLAttributeGet", [&] { return Kelvaron.XMLAttributeGet(h, "a", &i) == 0; }},
        {"XMLAttributeGet", [&] { return Kelvaron.XMLAttributeGet(h, "a", &d) == 0; }},
        {"XMLAttributeRemove", [&] { return Kelvaron.XMLAttributeRemove(h, "a") == 0; }},
        {"XMLTextGet", [&] { return Kelvaron.XMLTextGet(h) == nullptr; }},
        {"XMLTextSet", [&] { return Kelvaron.XMLTextSet(h, "t") == 0; }},
        {"XMLTextRemove", [&] { return Kelvaron.XMLTextRemove(h) == 0; }},
        {"XMLCommentGet", [&] { return Kelvaron.XMLCommentGet(h) == nullptr; }},
        {"XMLCommentSet", [&] { return Kelvaron.XMLCommentSet(h, "c") == 0; }},
        {"XMLCommentRemove", [&] { return Kelvaron.XMLCommentRemove(h) == 0; }},
    };
    for (const Call& c : calls)
    {
        EXPECT_TRUE(c.refused()) << c.name;
        // NewLog must run right after each call, so that it returns that call's line alone. The
        // number in the message has to be the handle the caller passed.
        EXPECT_EQ(std::string(" . [Kelvaron.") + c.name + "(1)] Error: there is not an element pointed.\n", NewLog());
    }
}

} // namespace
