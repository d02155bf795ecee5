// The help library text: every panel the help tables name exists, has text, and every
// link points at a panel; the parser reports malformed libraries.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "helplibrary.h"

namespace {

std::string ReadSource(const char* relative)
{
  const char* src = std::getenv("TARNVEL_SOURCE_DIR");
  std::ifstream in(std::string(src ? src : ".") + "/" + relative);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

const int kListedPanels[] = {
    2100, 2110, 2120, 2130, 2140, 2200, 2210, 2220, 2300, 2310, 2320, 2330, 2340, 2350,
    3100, 3110, 3120, 3130, 3140, 3150, 3160, 3180, 3190,
    4100, 4110, 4120, 4130, 4140, 4150, 4160, 4180, 4190,
    5100, 5110, 5120, 5130, 5140, 5150,
    6100, 6110, 6120, 6130, 6140, 6150, 6160, 6170, 6180, 6190, 6200,
    9100, 9110};

std::string StripTags(const std::string& html)
{
  std::string out;
  bool inTag = false;
  for (char c : html) {
    if (c == '<') inTag = true;
    else if (c == '>') inTag = false;
    else if (!inTag && c != ' ') out += c;
  }
  return out;
}

TEST(HelpLibraryText, HoldsEveryListedPanelWithTextAndResolvingLinks)
{
  os2help::HelpLibrary library;
  std::string error;
  ASSERT_TRUE(library.Parse(ReadSource("help/Tarnvel.ipf"), &error)) << error;
  for (int res : kListedPanels) {
    const os2help::HelpPanel* panel = library.Find(res);
    ASSERT_NE(panel, nullptr) << "panel " << res << " missing";
    EXPECT_FALSE(panel->title.empty()) << res;
    EXPECT_GE(StripTags(panel->html).size(), 40u) << "panel " << res << " has almost no text";
  }
  for (const os2help::HelpPanel& panel : library.Panels())
    for (int target : panel.links)
      EXPECT_NE(library.Find(target), nullptr) << "panel " << panel.res << " links to " << target;
}

TEST(HelpLibraryParser, RendersMarkupAndSymbols)
{
  os2help::HelpLibrary library;
  std::string error;
  ASSERT_TRUE(library.Parse(":userdoc.\n.* a comment :h1 res=1.\n:h1 res=10.First &amp. last\n"
                            ":p.Drive C:\\dir &colon. <x> :hp2.bold:ehp2.\n"
                            ":ul.:li.one:eul.:link reftype=hd res=20.next:elink.\n"
                            ":h1 res=20.Second\n:p.Body.\n:euserdoc.\n",
                            &error))
      << error;
  ASSERT_EQ(library.Panels().size(), 2u);
  const os2help::HelpPanel* first = library.Find(10);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->title, "First & last");
  EXPECT_NE(first->html.find("Drive C:\\dir : &lt;x&gt; <b>bold</b>"), std::string::npos) << first->html;
  EXPECT_NE(first->html.find("<ul><li>one</ul>"), std::string::npos) << first->html;
  EXPECT_NE(first->html.find("<a href=\"panel:20\">next</a>"), std::string::npos) << first->html;
  EXPECT_EQ(first->links, std::vector<int>{20});
}

TEST(HelpLibraryParser, RejectsMalformedLibraries)
{
  const struct {
    const char* text;
    const char* why;
  } cases[] = {
      {"", "no panels"},
      {":p.text first\n:h1 res=1.A\n", "before the first heading"},
      {":h1 res=1.A\n:h1 res=1.B\n", "defined twice"},
      {":h1 res=x.A\n", "valid res"},
      {":h1 res=2.\n", "no title"},
      {":h1 res=1.A\n:link reftype=hd res=2.open\n", "not closed"},
      {":h1 res=1.A\n:eul.\n", "without its list"},
      {":h1 res=1.A\n:elink.\n", "without a link"},
  };
  for (const auto& c : cases) {
    os2help::HelpLibrary library;
    std::string error;
    EXPECT_FALSE(library.Parse(c.text, &error)) << c.text;
    EXPECT_NE(error.find(c.why), std::string::npos) << c.text << " -> " << error;
    EXPECT_TRUE(library.Panels().empty());
  }
}

}  // namespace
