// The help library text: every panel the help tables name exists, has text, and every
// link points at a panel; the parser reports malformed libraries.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "helplibrary.h"

namespace {

// Without TARNVEL_SOURCE_DIR the path starts at the current directory. A file that cannot be
// opened gives an empty string, which the parser then refuses with "no panels".
std::string ReadSource(const char* relative)
{
  const char* src = std::getenv("TARNVEL_SOURCE_DIR");
  std::ifstream in(std::string(src ? src : ".") + "/" + relative);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Kept by hand: a panel missing from this list has its links checked below, but not its title or
// the length of its text.
const int kListedPanels[] = {
    2100, 2110, 2120, 2130, 2140, 2200, 2210, 2220, 2300, 2310, 2320, 2330, 2340, 2350,
    3100, 3110, 3120, 3130, 3140, 3150, 3160, 3180, 3190,
    4100, 4110, 4120, 4130, 4140, 4150, 4160, 4180, 4190,
    5100, 5110, 5120, 5130, 5140, 5150,
    6100, 6110, 6120, 6130, 6140, 6150, 6160, 6170, 6180, 6190, 6200,
    9100, 9110};

// Drops tags and spaces to measure the text a reader sees: "<b>a b</b>" gives "ab". Escaped
// symbols are not decoded, so "&amp;" counts as five characters.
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
  // Goes through all parsed panels, not just the listed ones, so no link in the library may lead
  // nowhere.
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
  // The line starting with .* is a comment as a whole, so its ":h1 res=1." defines no panel and
  // only 10 and 20 remain.
  ASSERT_EQ(library.Panels().size(), 2u);
  const os2help::HelpPanel* first = library.Find(10);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->title, "First & last");
  // The line end and the symbol each leave their mark: "&colon." becomes ":" with its period used
  // up, and angle brackets in the text are escaped so they cannot act as HTML.
  EXPECT_NE(first->html.find("Drive C:\\dir : &lt;x&gt; <b>bold</b>"), std::string::npos) << first->html;
  EXPECT_NE(first->html.find("<ul><li>one</ul>"), std::string::npos) << first->html;
  EXPECT_NE(first->html.find("<a href=\"panel:20\">next</a>"), std::string::npos) << first->html;
  // The target is recorded although panel 20 is defined only after the link, so links may point
  // forwards.
  EXPECT_EQ(first->links, std::vector<int>{20});
}

TEST(HelpLibraryParser, RejectsMalformedLibraries)
{
  const struct {
    const char* text;
    // A part of the expected message, enough to show that the library was refused for this reason
    // and not another.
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
    // A refused library keeps nothing, even where a good panel came before the error, as with
    // panel 1 in the "defined twice" case.
    EXPECT_TRUE(library.Panels().empty());
  }
}

// Colons, ampersands and periods that only look like markup stay text, however many there are
// and wherever the next period is; a tag ends on its own line.
TEST(HelpLibraryParser, TextThatOnlyLooksLikeMarkupStaysText)
{
  const std::string many(2000, ':');
  const struct {
    std::string body;
    // For "&&&amp.&colon" the first two ampersands are plain text, "&amp." is the third, and
    // "&colon" lacks its period and stays text: four escaped ampersands, then "colon".
    std::string html;
  } cases[] = {
      {":p :p :p no period", ":p :p :p no period"},
      {":p :p :p.", ":p :p <p>"},  // the last one ends with the period: a tag
      {"&&&amp.&colon", "&amp;&amp;&amp;&amp;colon"},
      {":link reftype=hd\nres=2.x", ":link reftype=hd res=2.x"},  // no tag across lines
      {":hp2 a=':hp2.'.x:ehp2.", "<b>x</b>"},  // a quoted value may hold a colon
      {":hp2 a=':hp2.", ":hp2 a='<b>"},       // an unclosed quote makes it text
      {":p x:y.", ":p x:y."},
      {many + ".", many + "."},
      {":verylongname.", ":verylongname."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    os2help::HelpLibrary library;
    std::string error;
    ASSERT_TRUE(library.Parse(":h1 res=1.A\n" + c.body + "\n", &error)) << error;
    ASSERT_EQ(library.Panels().size(), 1u);
    // Line ends come out as spaces, so those around the body are trimmed; spaces inside it still
    // count.
    std::string html = library.Panels()[0].html;
    while (!html.empty() && html.back() == ' ') html.pop_back();
    while (!html.empty() && html.front() == ' ') html.erase(0, 1);
    EXPECT_EQ(html, c.html);
  }
}

TEST(HelpLibraryParser, FindsEachOfManyPanels)
{
  std::string text;
  for (int res = 1; res <= 5000; ++res) text += ":h2 res=" + std::to_string(res) + ".P" + std::to_string(res) + "\n:p.x\n";
  os2help::HelpLibrary library;
  std::string error;
  // The repeated number comes after all 5000 panels, so the check must look back through the whole
  // library and not just at the neighbouring panel.
  ASSERT_TRUE(library.Parse(text + ":h2 res=77.Again\n", &error) == false);
  EXPECT_NE(error.find("panel 77 defined twice"), std::string::npos) << error;
  // The same object is used again after its failure, so nothing of the refused text may remain, or
  // panel 77 would count as defined already.
  ASSERT_TRUE(library.Parse(text, &error)) << error;
  for (int res : {1, 77, 4999, 5000}) {
    ASSERT_NE(library.Find(res), nullptr) << res;
    EXPECT_EQ(library.Find(res)->title, "P" + std::to_string(res));
  }
  // One past the last number: an unknown panel gives a null pointer, not the nearest one.
  EXPECT_EQ(library.Find(5001), nullptr);
}

}  // namespace
