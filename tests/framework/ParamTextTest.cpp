// Parameter texts, the macro table and scoped macros.
#include <gtest/gtest.h>

#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/PlatformLog.h"
#include "framework/loader/MacroScope.h"
#include "framework/loader/ParamCollection.h"
#include "framework/loader/XmlMacros.h"
#include "testing/Harness.h"

using namespace cocos2d;

namespace {

// The table behind xmlLoader::macroses() is shared state that outlives a single test, so it is
// emptied on both sides of each one: a macro left in it would change what a later text expands to.
class ParamTextTest : public ::testing::Test {
protected:
    void SetUp() override { xmlLoader::macroses().clear(); }
    void TearDown() override { xmlLoader::macroses().clear(); }
};

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Copies the pairs in the collection's own order, which is by name and not by place in the text:
// in XmlParameterList an element with volume before n is expected as n, volume. Expected lists
// must be written sorted.
Pairs contents(const ParamCollection& pc) { return Pairs(pc.begin(), pc.end()); }

TEST_F(ParamTextTest, ParseReadsPairs) {
    struct Row {
        std::string text;
        Pairs expected;
    };
    // A piece between commas splits at its first colon only, so b:x:y gives b the value x:y.
    // Without a colon the value is empty; a piece with no name, such as :5, is dropped. The byte
    // \x01 is how a value carries a comma, since a plain one would end the pair.
    const Row rows[] = {
        {"a:1,b:x:y,c,,:5", {{"a", "1"}, {"b", "x:y"}, {"c", ""}}},
        {"", {}},
        {"a:1,", {{"a", "1"}}},
        {",a:1", {{"a", "1"}}},
        {"a:1,a:2", {{"a", "2"}}},
        {" a : 1 ", {{" a ", " 1 "}}},                   // nothing is trimmed
        {"msg:one\x01two", {{"msg", "one,two"}}},
        {"k:##x##", {{"k", "7"}}},
    };
    // Needed by the ##x## row: with no such macro the value would come out as the bare name x
    // instead of 7.
    xmlLoader::setMacro("x", "7");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(contents(ParamCollection(row.text)), row.expected);
    }
}

TEST_F(ParamTextTest, GetAndSet) {
    ParamCollection pc("a:1");
    EXPECT_EQ(pc.get("missing", "0"), "0");
    EXPECT_FALSE(pc.has("missing")) << "get adds nothing";
    EXPECT_EQ(pc.get("missing"), "");
    xmlLoader::setMacro("x", "1");
    // The macro may stand at either end of the value: with x as 1, v##x## reads back as v1 and
    // ##x##w as 1w.
    pc.set("a", "v##x##");
    pc.set("b", "##x##w");
    EXPECT_EQ(pc.get("a"), "v1");
    EXPECT_EQ(pc.get("b"), "1w");
}

TEST_F(ParamTextTest, MacroExpansion) {
    xmlLoader::setMacro("x", "1");
    // A replacement is expanded in its turn: ##y## becomes ##x##2, and that becomes 12.
    xmlLoader::setMacro("y", "##x##2");
    xmlLoader::setMacro("", "E");
    // This value is an opening mark without a partner. In ##half##x## the first pair is replaced
    // by ##, which leaves ##x##, and that expands to 1.
    xmlLoader::setMacro("half", "##");
    struct Row {
        const char* text;
        const char* expected;
    };
    const Row rows[] = {
        {"##y##", "12"},
        {"##z##", "z"},             // no macro: the bare name
        {"a##b", "a##b"},           // a lone mark stays
        {"##", "##"},
        {"###", "###"},
        {"[##x##|##y##]", "[1|12]"},
        {"####", "E"},              // the empty name has a macro here
        {"##half##x##", "1"},       // a replacement may pair with what follows
        {"plain", "plain"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(xmlLoader::substituteMacroses(row.text), row.expected);
        // Starts with old content, so a form that appended to the buffer instead of replacing it
        // would fail here.
        std::string buffer = "stale";
        EXPECT_EQ(xmlLoader::substituteMacroses(std::string_view(row.text), buffer), row.expected);
    }
    // Once the empty name has no macro, #### falls back to the bare name like any unknown one, and
    // that name is nothing: a####b gives ab.
    xmlLoader::removeMacro("");
    EXPECT_EQ(xmlLoader::substituteMacroses("a####b"), "ab");
    xmlLoader::removeMacro("never-set");
}

// The form that expands into a buffer takes one pass for plain macros and hands anything else
// (a replacement that holds "#", a literal, an empty name) to the whole expansion: both give
// the same text.
TEST_F(ParamTextTest, ExpansionIntoABufferMatchesTheWholeExpansion) {
    xmlLoader::setMacro("img", "images/a_rather_long_picture_name.png");
    xmlLoader::setMacro("n", "7");
    xmlLoader::setMacro("hash", "a#b");
    xmlLoader::setMacro("nested", "<##n##>");
    xmlLoader::setMacro("empty", "");
    // Unlike nested above, a literal is not expanded again: its ##n## stays in the result although
    // n is 7.
    xmlLoader::setMacroLiteral("player", "##n## #1");
    struct Row {
        const char* text;
        const char* expected;
    };
    const Row rows[] = {
        {"##img##", "images/a_rather_long_picture_name.png"},
        {"x##n##y##n##z", "x7y7z"},
        {"##n####n##", "77"},
        {"###n##", "#n"},             // the first pair opens at the first two marks
        {"##n###", "7#"},
        {"##n##a##", "7a##"},         // an open mark after the last macro stays
        {"##hash##", "a#b"},
        {"##hash####n##", "a#b7"},
        {"##nested##!", "<7>!"},
        {"a##empty##b", "ab"},
        {"##empty####n##", "7"},
        {"name ##player##", "name ##n## #1"},   // a literal stays as it stands
        {"##unknown##-##n##", "unknown-7"},
        {"a#b#c", "a#b#c"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        std::string buffer = "stale";
        EXPECT_EQ(xmlLoader::substituteMacroses(std::string_view(row.text), buffer), row.expected);
        EXPECT_EQ(xmlLoader::substituteMacroses(std::string(row.text)), row.expected);
    }
    // A text without a macro is handed back itself, and the buffer is not touched.
    const std::string plain = "no macro here";
    std::string buffer = "untouched";
    const std::string_view same = xmlLoader::substituteMacroses(std::string_view(plain), buffer);
    // Compares addresses, because equal text would also pass for a copy. The returned view points
    // into plain and is good only while that string lives.
    EXPECT_EQ(same.data(), plain.data());
    EXPECT_EQ(buffer, "untouched");
}

TEST_F(ParamTextTest, SelfReferenceIsCutOffAndLoggedOnce) {
    platform::test::Harness harness;
    // Each pass over loop yields another a and the same macro again, while ping and pong turn into
    // each other, so neither expansion would end by itself.
    xmlLoader::setMacro("loop", "a##loop##");
    xmlLoader::setMacro("ping", "##pong##");
    xmlLoader::setMacro("pong", "##ping##");
    const char* texts[] = {"##loop##", "x##ping##y"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        std::string first = xmlLoader::substituteMacroses(text);
        std::string second = xmlLoader::substituteMacroses(text);
        // Only repeatability is checked, not where the cut falls, so the limit can change without
        // touching this test.
        EXPECT_EQ(first, second);
        std::vector<std::string> lines;
        // Both texts log into the same capture, so lines are picked by the text they mention. Two
        // expansions ran, yet one line is expected.
        for (const auto& line : platform::Log::captured())
            if (line.find(text) != std::string::npos) lines.push_back(line);
        EXPECT_EQ(lines.size(), 1u) << "one log line for the same runaway text";
    }
    EXPECT_EQ(xmlLoader::substituteMacroses("##x##"), "x") << "the table still works afterwards";
}

TEST_F(ParamTextTest, MacroScopeSetsThenErases) {
    xmlLoader::setMacro("price", "10");
    xmlLoader::setMacro("other", "keep");
    {
        // The list names level twice and the later value, 4, wins. price hides the 10 set before.
        MacroScope scope({{"price", "25"}, {"level", "3"}, {"level", "4"}});
        EXPECT_EQ(xmlLoader::substituteMacroses("##price##/##level##/##other##"), "25/4/keep");
    }
    // Leaving the scope erases its names instead of putting old values back, so price is gone
    // while other, which the scope never named, stays.
    EXPECT_EQ(xmlLoader::macroses().count("price"), 0u) << "the earlier value is not restored";
    EXPECT_EQ(xmlLoader::macroses().count("level"), 0u);
    EXPECT_EQ(xmlLoader::substituteMacroses("##other##"), "keep");
    {
        std::map<std::string, std::string> values{{"a", "1"}};
        MacroScope scope(values);
        EXPECT_EQ(xmlLoader::substituteMacroses("##a##"), "1");
    }
    EXPECT_EQ(xmlLoader::macroses().count("a"), 0u);
}

TEST_F(ParamTextTest, XmlParameterList) {
    platform::test::HarnessOptions options;
    options.resourceRoots = {"tests/fixtures/framework"};
    platform::test::Harness harness(options);
    xmlLoader::setMacro("base", "3");
    Pairs expected{{"blank", ""}, {"price", "25"}, {"speed", "30"}, {"title", "Hello"}};

    ParamCollection fromFile;
    xmlLoader::loadParamCollection(fromFile, std::string("params.xml"));
    EXPECT_EQ(contents(fromFile), expected);

    pugi::xml_document doc;
    // Two ways to write a parameter: the tag is the name and its text the value, or the attributes
    // name and value give both. With the attributes present, the tag x and its text are not used.
    ASSERT_TRUE(doc.load_string("<p><volume>0.5</volume><x name='n' value='v'>ignored</x></p>"));
    ParamCollection fromElement;
    xmlLoader::loadParamCollection(fromElement, doc.document_element());
    EXPECT_EQ(contents(fromElement), (Pairs{{"n", "v"}, {"volume", "0.5"}}));

    ParamCollection missing;
    xmlLoader::loadParamCollection(missing, std::string("no-such-file.xml"));
    EXPECT_TRUE(missing.empty());
}

} // namespace
