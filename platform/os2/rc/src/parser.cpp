#include "parser.h"

#include <algorithm>
#include <set>

namespace os2rc {

const std::vector<std::string>& HeaderSymbols() {
  static const std::vector<std::string> names = {
      "WS_VISIBLE", "WS_GROUP", "WS_TABSTOP", "WS_CLIPSIBLINGS", "WS_SAVEBITS",
      "FS_NOBYTEALIGN", "FS_DLGBORDER",
      "BS_PUSHBUTTON", "BS_DEFAULT", "BS_CHECKBOX", "BS_AUTOCHECKBOX", "BS_RADIOBUTTON", "BS_AUTORADIOBUTTON",
      "SS_TEXT", "SS_GROUPBOX", "SS_ICON", "DT_LEFT", "DT_CENTER", "DT_RIGHT", "DT_TOP",
      "ES_LEFT", "ES_MARGIN", "ES_AUTOSCROLL", "CBS_SIMPLE",
      "MIS_TEXT", "MIS_BITMAP", "MIS_SEPARATOR", "MIS_OWNERDRAW", "MIS_SUBMENU",
      "AF_CHAR", "AF_VIRTUALKEY", "AF_SCANCODE", "AF_SHIFT", "AF_CONTROL", "AF_ALT", "AF_LONEKEY",
      "AF_SYSCOMMAND", "AF_HELP",
      "RT_POINTER", "RT_BITMAP", "RT_MENU", "RT_DIALOG", "RT_ACCELTABLE", "RT_HELPTABLE", "RT_HELPSUBTABLE",
      "WC_FRAME", "WC_BUTTON", "WC_STATIC", "WC_ENTRYFIELD", "WC_COMBOBOX", "WC_LISTBOX",
  };
  return names;
}

namespace {

const std::set<std::string> kLoadOptions = {"LOADONCALL", "PRELOAD", "MOVEABLE", "FIXED", "DISCARDABLE",
                                            "SEGALIGN", "IMPURE", "PURE"};

std::string UpperCase(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

bool Upper(const std::string& a, const char* b) { return UpperCase(a) == b; }

class Parser {
 public:
  Parser(const std::vector<Token>& tokens, const std::map<std::string, std::vector<Token>>& symbols,
         const ImageReader& readImage)
      : t_(tokens), symbols_(symbols), readImage_(readImage) {}

  Script Run() {
    while (Peek().kind != TokenKind::End) Statement();
    return std::move(script_);
  }

 private:
  // --- tokens ---
  const Token& Peek(size_t ahead = 0) const { return t_[std::min(pos_ + ahead, t_.size() - 1)]; }
  const Token& Next() {
    const Token& t = Peek();
    if (pos_ < t_.size() - 1) ++pos_;
    return t;
  }
  bool IsPunct(const char* p, size_t ahead = 0) const {
    return Peek(ahead).kind == TokenKind::Punct && Peek(ahead).text == p;
  }
  bool IsWord(const char* w, size_t ahead = 0) const {
    return Peek(ahead).kind == TokenKind::Identifier && Upper(Peek(ahead).text, w);
  }
  [[noreturn]] void Fail(const std::string& what) const { throw Error(Peek().where, what + Found()); }
  std::string Found() const {
    const Token& t = Peek();
    switch (t.kind) {
      case TokenKind::End: return " (found the end of the script)";
      case TokenKind::String: return " (found a string)";
      default: return " (found '" + t.raw + "')";
    }
  }
  void Expect(const char* p) {
    if (!IsPunct(p)) Fail(std::string("expected '") + p + "'");
    Next();
  }
  bool Accept(const char* p) {
    if (!IsPunct(p)) return false;
    Next();
    return true;
  }
  void Begin() {
    if (IsWord("BEGIN") || IsPunct("{")) {
      Next();
      return;
    }
    Fail("expected BEGIN or '{'");
  }
  bool AtEnd() {
    if (IsWord("END") || IsPunct("}")) {
      Next();
      return true;
    }
    if (Peek().kind == TokenKind::End) Fail("missing END");
    return false;
  }
  std::string String(const char* what) {
    if (Peek().kind != TokenKind::String) Fail(std::string("expected ") + what + " in quotes");
    return Next().text;
  }

  // --- expressions ---
  uint64_t Symbol(const std::string& name, const Location& where) {
    auto it = symbols_.find(name);
    if (it == symbols_.end() || (it->second.size() == 1 && it->second[0].text == name))
      throw Error(where, name + " is not defined (does the script include <os2.h>?)");
    Parser inner(it->second, symbols_, readImage_);
    inner.t_.push_back(Token{});
    inner.t_.back().where = where;
    uint64_t v = inner.Expr();
    if (inner.Peek().kind != TokenKind::End) throw Error(where, "the value of " + name + " is not a constant");
    return v;
  }

  bool StartsPrimary(size_t ahead) const {
    const Token& t = Peek(ahead);
    return t.kind == TokenKind::Number || t.kind == TokenKind::Identifier ||
           (t.kind == TokenKind::Punct && (t.text == "(" || t.text == "~" || t.text == "-" || t.text == "+"));
  }
  // "(TYPE)", "(unsigned long)", "(char *)" before an operand: a cast, which keeps the value.
  bool CastAhead() const {
    if (!IsPunct("(")) return false;
    size_t i = 1;
    if (Peek(i).kind != TokenKind::Identifier) return false;
    while (Peek(i).kind == TokenKind::Identifier) ++i;
    while (IsPunct("*", i)) ++i;
    return IsPunct(")", i) && StartsPrimary(i + 1);
  }
  uint64_t Primary() {
    struct Depth {
      int& d;
      explicit Depth(int& depth) : d(depth) { ++d; }
      ~Depth() { --d; }
    } depth(depth_);
    if (depth_ > kMaxDepth) Fail("expression nested too deep");
    const Token& t = Peek();
    if (t.kind == TokenKind::Number) return Next().number;
    if (IsPunct("-")) return Next(), 0 - Primary();
    if (IsPunct("+")) return Next(), Primary();
    if (IsPunct("~")) return Next(), ~Primary();
    if (CastAhead()) {
      while (!IsPunct(")")) Next();
      Next();
      return Primary();
    }
    if (Accept("(")) {
      uint64_t v = Expr();
      Expect(")");
      return v;
    }
    if (t.kind == TokenKind::Identifier) throw Error(t.where, t.text + " is not defined");
    Fail("expected a number");
  }
  uint64_t Binary(int level) {
    static const std::vector<std::vector<std::string>> ops = {
        {"|"}, {"^"}, {"&"}, {"<<", ">>"}, {"+", "-"}, {"*", "/", "%"}};
    if (level == static_cast<int>(ops.size())) return Primary();
    uint64_t v = Binary(level + 1);
    while (true) {
      const Token& t = Peek();
      if (t.kind != TokenKind::Punct || std::find(ops[level].begin(), ops[level].end(), t.text) == ops[level].end())
        return v;
      std::string op = Next().text;
      Location where = t.where;
      uint64_t r = Binary(level + 1);
      if (op == "|") v |= r;
      else if (op == "^") v ^= r;
      else if (op == "&") v &= r;
      else if (op == "+") v += r;
      else if (op == "-") v -= r;
      else if (op == "*") v *= r;
      else if (op == "<<" || op == ">>") {
        if (r >= 64) throw Error(where, "shift by " + std::to_string(r));
        v = op == "<<" ? v << r : v >> r;
      } else {
        if (r == 0) throw Error(where, "division by zero");
        v = op == "/" ? v / r : v % r;
      }
    }
  }
  uint64_t Expr() { return Binary(0); }

  // A value that must fit `bits`: either its upper bits are all clear, or it is a negative
  // number (or a complement) that fits as a signed value.
  uint64_t Fit(uint64_t v, int bits, bool isSigned, const Location& where, const char* what) {
    uint64_t mask = (uint64_t{1} << bits) - 1;
    bool fits;
    if (isSigned) {
      int64_t s = static_cast<int64_t>(v);
      fits = s >= -(int64_t{1} << (bits - 1)) && s < (int64_t{1} << (bits - 1));
    } else {
      fits = (v & ~mask) == 0 || (v & ~mask) == ~mask;
    }
    if (!fits) throw Error(where, std::string(what) + " out of range");
    return v & mask;
  }
  uint16_t U16(const char* what) {
    Location where = Peek().where;
    return static_cast<uint16_t>(Fit(Expr(), 16, false, where, what));
  }
  uint32_t U32(const char* what) {
    Location where = Peek().where;
    return static_cast<uint32_t>(Fit(Expr(), 32, false, where, what));
  }
  int16_t S16(const char* what) {
    Location where = Peek().where;
    return static_cast<int16_t>(static_cast<uint16_t>(Fit(Expr(), 16, true, where, what)));
  }
  uint32_t Sym(const char* name) { return static_cast<uint32_t>(Symbol(name, Peek().where)); }

  // A style: terms joined by '|', where "NOT term" clears what the defaults set.
  uint32_t Style(uint32_t defaults) {
    Location where = Peek().where;
    uint64_t set = 0, clear = 0;
    do {
      if (IsWord("NOT")) {
        Next();
        clear |= Binary(1);
      } else {
        set |= Binary(1);
      }
    } while (Accept("|"));
    return static_cast<uint32_t>(Fit((defaults | set) & ~clear, 32, false, where, "style"));
  }

  void LoadOptions() {
    while (Peek().kind == TokenKind::Identifier && kLoadOptions.count(UpperCase(Peek().text))) Next();
  }

  // --- statements ---
  void Statement() {
    const Token& t = Peek();
    if (t.kind != TokenKind::Identifier) Fail("expected a resource statement");
    std::string word = t.text;
    for (auto& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    Next();
    if (word == "DLGTEMPLATE" || word == "WINDOWTEMPLATE") return DlgTemplate(t.where);
    if (word == "MENU") return Menu(t.where);
    if (word == "ACCELTABLE") return AccelTable(t.where);
    if (word == "STRINGTABLE") return StringTable();
    if (word == "ICON" || word == "POINTER") return Picture(t.where, Resource::Kind::Pointer, "RT_POINTER");
    if (word == "BITMAP") return Picture(t.where, Resource::Kind::Bitmap, "RT_BITMAP");
    if (word == "HELPTABLE") return HelpTable(t.where);
    if (word == "HELPSUBTABLE") return HelpSubtable(t.where);
    if (word == "CODEPAGE") {
      codepage_ = U16("code page");
      return;
    }
    if (word == "DLGINCLUDE") {  // the dialog editor's note of its id header
      U16("dialog include id");
      FileName();
      return;
    }
    if (word == "RCINCLUDE") throw Error(t.where, "rcinclude is read only in the script itself; use #include");
    throw Error(t.where, "unknown statement " + t.text);
  }

  Resource& Add(Resource::Kind kind, const char* type, uint32_t id, const Location& where) {
    Resource r;
    r.kind = kind;
    r.type = Sym(type);
    r.id = id;
    for (const auto& o : script_.resources)
      if (o.type == r.type && o.id == r.id)
        throw Error(where, "resource " + std::to_string(id) + " of this type is defined twice");
    script_.resources.push_back(std::move(r));
    return script_.resources.back();
  }

  void DlgTemplate(const Location& where) {
    uint16_t id = U16("dialog id");
    LoadOptions();
    uint16_t codepage = codepage_;
    if (Peek().kind == TokenKind::Number) codepage = U16("code page");
    Begin();
    Dialog dialog;
    dialog.codepage = codepage;
    bool isDialog = false;
    dialog.items.push_back(TemplateFrame(isDialog));
    // A dialog's controls are required; a frame or window may have no children.
    if (isDialog || IsWord("BEGIN") || IsPunct("{")) {
      Begin();
      while (!AtEnd()) Control(dialog);
    }
    if (!AtEnd()) Fail("expected END after the dialog's controls");
    Add(Resource::Kind::Dialog, "RT_DIALOG", id, where).dialog = std::move(dialog);
  }

  // The template's outer window: DIALOG "title", id, x, y, cx, cy [, style [, FCF_*]];
  // FRAME "title", id, x, y, cx, cy [, style [, FCF_*]]; or WINDOW "text", id, x, y, cx, cy,
  // WC_FRAME [, style [, FCF_*]]. Only a dialog's style has defaults besides WS_VISIBLE.
  DialogItem TemplateFrame(bool& dialog) {
    dialog = IsWord("DIALOG");
    bool window = IsWord("WINDOW");
    if (!dialog && !window && !IsWord("FRAME")) Fail("expected DIALOG, FRAME or WINDOW");
    Next();
    DialogItem frame;
    frame.text = String(dialog ? "the dialog's title" : "the window's text");
    ItemPlace(frame);
    frame.classId = Sym("WC_FRAME");
    if (window) {
      Expect(",");
      Location classAt = Peek().where;
      if (Peek().kind == TokenKind::String || U32("window class") != frame.classId)
        throw Error(classAt, "the outer window of a template is a frame (WC_FRAME)");
    }
    uint32_t defaults = dialog ? Sym("FS_NOBYTEALIGN") | Sym("FS_DLGBORDER") | Sym("WS_VISIBLE") |
                                     Sym("WS_CLIPSIBLINGS") | Sym("WS_SAVEBITS")
                               : Sym("WS_VISIBLE");
    frame.style = defaults;
    if (Accept(",")) {
      frame.style = Style(0);
      if (Accept(",")) frame.createFlags = U32("frame flags");
    }
    PresParams(frame);
    return frame;
  }

  // ", id, x, y, cx, cy" after a control's text.
  void ItemPlace(DialogItem& item) {
    Expect(",");
    IdAndPlace(item);
  }

  void IdAndPlace(DialogItem& item) {
    item.id = U16("control id");
    Expect(",");
    item.x = S16("x");
    Expect(",");
    item.y = S16("y");
    Expect(",");
    item.cx = S16("cx");
    Expect(",");
    item.cy = S16("cy");
  }

  void PresParams(DialogItem& item) {
    while (IsWord("PRESPARAMS") || IsWord("CTLDATA")) {
      if (IsWord("CTLDATA")) {
        // Control data: the layer's templates have no place for it; read and left out.
        Next();
        do {
          if (Peek().kind == TokenKind::String)
            Next();
          else
            U32("control data");
        } while (Accept(","));
        continue;
      }
      Next();
      PresParam p;
      p.id = U32("presentation parameter");
      Expect(",");
      if (Peek().kind == TokenKind::String)
        p.text = Next().text;
      else
        p.value = U32("presentation parameter value");
      item.presParams.push_back(std::move(p));
    }
  }

  struct ControlKind {
    const char* word;
    const char* cls;
    std::vector<const char*> styles;
  };

  void Control(Dialog& dialog) {
    static const std::vector<ControlKind> kinds = {
        {"PUSHBUTTON", "WC_BUTTON", {"BS_PUSHBUTTON", "WS_TABSTOP", "WS_VISIBLE"}},
        {"DEFPUSHBUTTON", "WC_BUTTON", {"BS_PUSHBUTTON", "BS_DEFAULT", "WS_TABSTOP", "WS_VISIBLE"}},
        {"CHECKBOX", "WC_BUTTON", {"BS_CHECKBOX", "WS_TABSTOP", "WS_VISIBLE"}},
        {"AUTOCHECKBOX", "WC_BUTTON", {"BS_AUTOCHECKBOX", "WS_TABSTOP", "WS_VISIBLE"}},
        {"RADIOBUTTON", "WC_BUTTON", {"BS_RADIOBUTTON", "WS_TABSTOP", "WS_VISIBLE"}},
        {"AUTORADIOBUTTON", "WC_BUTTON", {"BS_AUTORADIOBUTTON", "WS_TABSTOP", "WS_VISIBLE"}},
        {"LTEXT", "WC_STATIC", {"SS_TEXT", "DT_LEFT", "DT_TOP", "WS_GROUP", "WS_VISIBLE"}},
        {"RTEXT", "WC_STATIC", {"SS_TEXT", "DT_RIGHT", "DT_TOP", "WS_GROUP", "WS_VISIBLE"}},
        {"CTEXT", "WC_STATIC", {"SS_TEXT", "DT_CENTER", "DT_TOP", "WS_GROUP", "WS_VISIBLE"}},
        {"GROUPBOX", "WC_STATIC", {"SS_GROUPBOX", "WS_GROUP", "WS_VISIBLE"}},
        {"ENTRYFIELD", "WC_ENTRYFIELD", {"ES_LEFT", "WS_TABSTOP", "WS_VISIBLE"}},
        {"COMBOBOX", "WC_COMBOBOX", {"CBS_SIMPLE", "WS_TABSTOP", "WS_VISIBLE"}},
        {"LISTBOX", "WC_LISTBOX", {"WS_TABSTOP", "WS_VISIBLE"}},
        {"ICON", "WC_STATIC", {"SS_ICON", "WS_VISIBLE"}},
    };
    const Token& t = Peek();
    if (t.kind != TokenKind::Identifier) Fail("expected a control statement");
    Next();
    DialogItem item;
    if (Upper(t.text, "CONTROL") || Upper(t.text, "WINDOW")) {
      item.text = ControlText();
      ItemPlace(item);
      Expect(",");
      if (Peek().kind == TokenKind::String)
        item.className = Next().text;
      else
        item.classId = U32("window class");
      item.style = Sym("WS_VISIBLE");
      if (Accept(",")) {
        item.style = Style(0);
        if (Accept(",")) item.createFlags = U32("frame flags");
      }
    } else {
      auto kind = std::find_if(kinds.begin(), kinds.end(), [&](const ControlKind& k) { return Upper(t.text, k.word); });
      if (kind == kinds.end()) {
        if (Upper(t.text, "FRAME")) throw Error(t.where, "a frame inside a dialog is not supported");
        throw Error(t.where, "unknown control statement " + t.text);
      }
      if (Upper(t.text, "LISTBOX")) {
        IdAndPlace(item);
      } else {
        item.text = Upper(t.text, "ICON") ? IconText() : ControlText();
        ItemPlace(item);
      }
      item.classId = Sym(kind->cls);
      uint32_t defaults = 0;
      for (const char* s : kind->styles) defaults |= Sym(s);
      item.style = Accept(",") ? Style(defaults) : defaults;
    }
    PresParams(item);
    if (IsWord("BEGIN") || IsPunct("{")) Fail("controls inside a control are not supported");
    dialog.items.push_back(std::move(item));
  }

  std::string ControlText() {
    if (Peek().kind == TokenKind::String) return Next().text;
    return "#" + std::to_string(U16("control text or resource id"));
  }
  std::string IconText() {
    if (Peek().kind == TokenKind::String) return Next().text;
    return "#" + std::to_string(U16("icon id"));
  }

  void Menu(const Location& where) {
    uint16_t id = U16("menu id");
    LoadOptions();
    std::vector<MenuItem> items;
    Begin();
    MenuItems(items, 0);
    Add(Resource::Kind::Menu, "RT_MENU", id, where).menu = std::move(items);
  }

  void MenuItems(std::vector<MenuItem>& items, uint16_t level) {
    while (!AtEnd()) {
      bool submenu = IsWord("SUBMENU");
      if (!submenu && !IsWord("MENUITEM")) Fail("expected MENUITEM or SUBMENU");
      Next();
      MenuItem item;
      item.level = level;
      if (!submenu && IsWord("SEPARATOR")) {
        Next();
        item.id = 0xFFFF;
        item.style = static_cast<uint16_t>(Sym("MIS_SEPARATOR"));
        items.push_back(item);
        continue;
      }
      item.text = String("the item's text");
      Expect(",");
      item.id = U16("menu item id");
      uint32_t style = 0;
      if (Accept(",")) {
        Location at = Peek().where;
        style = static_cast<uint32_t>(Fit(Style(0), 16, false, at, "menu item style"));
        if (Accept(",")) item.attribute = U16("menu item attribute");
      }
      uint32_t kinds = Sym("MIS_TEXT") | Sym("MIS_BITMAP") | Sym("MIS_SEPARATOR") | Sym("MIS_OWNERDRAW");
      if ((style & kinds) == 0) style |= Sym("MIS_TEXT");
      if (submenu) style |= Sym("MIS_SUBMENU");
      item.style = static_cast<uint16_t>(style);
      // A separator has no text.
      if ((style & Sym("MIS_SEPARATOR")) && item.text->empty()) item.text.reset();
      items.push_back(std::move(item));
      if (submenu) {
        Begin();
        if (level >= kMaxDepth) Fail("menus nested too deep");
        MenuItems(items, static_cast<uint16_t>(level + 1));
      } else if (IsWord("BEGIN") || IsPunct("{")) {
        Fail("a MENUITEM has no items; use SUBMENU");
      }
    }
  }

  void AccelTable(const Location& where) {
    uint16_t id = U16("accelerator table id");
    LoadOptions();
    struct Option {
      const char* word;
      const char* flag;
    };
    static const Option options[] = {{"CHAR", "AF_CHAR"},         {"VIRTUALKEY", "AF_VIRTUALKEY"},
                                     {"SCANCODE", "AF_SCANCODE"}, {"SHIFT", "AF_SHIFT"},
                                     {"CONTROL", "AF_CONTROL"},   {"ALT", "AF_ALT"},
                                     {"LONEKEY", "AF_LONEKEY"},   {"SYSCOMMAND", "AF_SYSCOMMAND"},
                                     {"HELP", "AF_HELP"}};
    ::os2rc::AccelTable table;
    table.codepage = codepage_;
    Begin();
    while (!AtEnd()) {
      Accel a;
      uint32_t flags = 0;
      if (Peek().kind == TokenKind::String) {
        Location at = Peek().where;
        std::string key = Next().text;
        // "^x" is the key x with Ctrl.
        if (key.size() > 1 && key[0] == '^') {
          key.erase(0, 1);
          flags |= Sym("AF_CONTROL");
        }
        a.key = KeyChar(key, at);
      } else {
        a.key = U16("key");
      }
      Expect(",");
      a.cmd = U16("command");
      while (Accept(",")) {
        const Token& o = Peek();
        auto it = std::find_if(std::begin(options), std::end(options),
                               [&](const Option& op) { return o.kind == TokenKind::Identifier && Upper(o.text, op.word); });
        if (it == std::end(options)) Fail("expected an accelerator option (CHAR, VIRTUALKEY, SCANCODE, SHIFT, CONTROL, ALT, ...)");
        Next();
        flags |= Sym(it->flag);
      }
      if (!(flags & (Sym("AF_VIRTUALKEY") | Sym("AF_SCANCODE")))) flags |= Sym("AF_CHAR");
      a.flags = static_cast<uint16_t>(flags);
      table.entries.push_back(a);
    }
    Add(Resource::Kind::AccelTable, "RT_ACCELTABLE", id, where).accel = std::move(table);
  }

  // One character in UTF-8, up to U+FFFF.
  uint16_t KeyChar(const std::string& s, const Location& where) {
    auto u = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    if (s.size() == 1 && u(0) < 0x80) return u(0);
    if (s.size() == 2 && (u(0) & 0xE0) == 0xC0 && (u(1) & 0xC0) == 0x80)
      return static_cast<uint16_t>(((u(0) & 0x1F) << 6) | (u(1) & 0x3F));
    if (s.size() == 3 && (u(0) & 0xF0) == 0xE0 && (u(1) & 0xC0) == 0x80 && (u(2) & 0xC0) == 0x80)
      return static_cast<uint16_t>(((u(0) & 0x0F) << 12) | ((u(1) & 0x3F) << 6) | (u(2) & 0x3F));
    throw Error(where, "an accelerator key in quotes is one character");
  }

  void StringTable() {
    LoadOptions();
    Begin();
    while (!AtEnd()) {
      Location where = Peek().where;
      StringEntry e;
      e.id = U16("string id");
      Accept(",");
      e.text = String("the string");
      for (const auto& o : script_.strings)
        if (o.id == e.id) throw Error(where, "string " + std::to_string(e.id) + " is defined twice");
      script_.strings.push_back(std::move(e));
    }
  }

  std::string FileName() {
    if (Peek().kind == TokenKind::String) return Next().text;
    // Written without quotes: the tokens of one line that touch each other.
    const Token& first = Peek();
    if (first.kind == TokenKind::End) Fail("expected a file name");
    std::string name;
    int line = first.where.line;
    std::string file = first.where.file;
    while (Peek().kind != TokenKind::End && Peek().where.line == line && Peek().where.file == file &&
           Peek().kind != TokenKind::String)
      name += Next().raw;
    return name;
  }

  void Picture(const Location& where, Resource::Kind kind, const char* type) {
    uint16_t id = U16("resource id");
    LoadOptions();
    Location at = Peek().where;
    std::string file = FileName();
    std::vector<Image> images = readImage_(file, at);
    Add(kind, type, id, where).images = std::move(images);
  }

  void HelpTable(const Location& where) {
    uint16_t id = U16("help table id");
    LoadOptions();
    std::vector<uint16_t> words;
    Begin();
    while (!AtEnd()) {
      if (!IsWord("HELPITEM")) Fail("expected HELPITEM");
      Next();
      uint16_t window = U16("window id");
      Expect(",");
      uint16_t subtable = U16("help subtable id");
      Expect(",");
      uint16_t extended = U16("extended help panel");
      words.insert(words.end(), {window, subtable, 0xFFFF, extended});
    }
    words.push_back(0);
    Add(Resource::Kind::Words, "RT_HELPTABLE", id, where).words = std::move(words);
  }

  void HelpSubtable(const Location& where) {
    uint16_t id = U16("help subtable id");
    LoadOptions();
    uint16_t size = 2;
    if (IsWord("SUBITEMSIZE")) {
      Next();
      Location at = Peek().where;
      size = U16("subitem size");
      if (size < 2) throw Error(at, "a subitem has at least two words");
    }
    std::vector<uint16_t> words = {size};
    Begin();
    while (!AtEnd()) {
      if (!IsWord("HELPSUBITEM")) Fail("expected HELPSUBITEM");
      Next();
      Location at = Peek().where;
      std::vector<uint16_t> item = {U16("control id")};
      while (Accept(",")) item.push_back(U16("help panel"));
      if (item.size() != size)
        throw Error(at, "a subitem has " + std::to_string(size) + " words, this one " + std::to_string(item.size()));
      words.insert(words.end(), item.begin(), item.end());
    }
    words.push_back(0);
    Add(Resource::Kind::Words, "RT_HELPSUBTABLE", id, where).words = std::move(words);
  }

  std::vector<Token> t_;
  const std::map<std::string, std::vector<Token>>& symbols_;
  const ImageReader& readImage_;
  static constexpr int kMaxDepth = 200;
  size_t pos_ = 0;
  int depth_ = 0;
  uint16_t codepage_ = 850;
  Script script_;
};

}  // namespace

Script Parse(const std::vector<Token>& tokens, const std::map<std::string, std::vector<Token>>& symbols,
             const ImageReader& readImage) {
  std::vector<Token> all = tokens;
  if (all.empty() || all.back().kind != TokenKind::End) all.push_back(Token{});
  return Parser(all, symbols, readImage).Run();
}

}  // namespace os2rc
