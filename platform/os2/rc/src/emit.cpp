#include "emit.h"

#include <cstdio>
#include <sstream>

namespace os2rc {

namespace {

std::string Hex(uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%Xu", v);
  return buf;
}

// Bytes other than printable ASCII as three-digit octal escapes, which never run into what follows.
std::string Quote(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7F && c != '?') {
      out += static_cast<char>(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\%03o", c);
      out += buf;
    }
  }
  return out + "\"";
}

std::string Text(const std::optional<std::string>& s) { return s ? Quote(*s) : "NULL"; }

class Emitter {
 public:
  Emitter(const Script& script, const EmitOptions& options) : script_(script), options_(options) {}

  std::string Run() {
    out_ << "/* The resources of " << options_.source << ", made by the resource compiler. */\n";
    out_ << "#include <os2.h>\n\n";
    std::vector<std::string> entries;
    int n = 0;
    for (const auto& r : script_.resources) {
      std::string name = "res" + std::to_string(n++);
      switch (r.kind) {
        case Resource::Kind::Dialog: Dialog(name, r.dialog); break;
        case Resource::Kind::Menu: Menu(name, r.menu); break;
        case Resource::Kind::AccelTable: Accels(name, r.accel); break;
        case Resource::Kind::Pointer:
        case Resource::Kind::Bitmap: Images(name, r.images); break;
        case Resource::Kind::Words: Words(name, r.words); break;
      }
      entries.push_back("{ " + std::to_string(r.type) + "u, " + std::to_string(r.id) + "u, &" + name + " }");
    }
    if (!script_.strings.empty()) {
      out_ << "static const STRINGDEF strings[] = {\n";
      for (const auto& s : script_.strings) out_ << "  { " << s.id << "u, " << Quote(s.text) << " },\n";
      out_ << "};\n";
      out_ << "static const STRINGTABLEDEF stringTable = { " << script_.strings.size() << "u, strings };\n\n";
      entries.push_back("{ RT_STRING, 0u, &stringTable }");
    }
    if (entries.empty()) {
      out_ << "/* The script defines no resources. */\n";
      if (!options_.function.empty()) out_ << "void " << options_.function << "(HMODULE hmod) { (void)hmod; }\n";
      return out_.str();
    }
    out_ << "static const RESOURCEDEF resources[] = {\n";
    for (const auto& e : entries) out_ << "  " << e << ",\n";
    out_ << "};\n\n";
    std::string count = "sizeof(resources) / sizeof(resources[0])";
    if (options_.function.empty()) {
      out_ << "__attribute__((constructor)) static void RegisterResources(void)\n{\n"
           << "  LxRegisterResources(NULLHANDLE, resources, " << count << ");\n}\n";
    } else {
      out_ << "#ifdef __cplusplus\nextern \"C\"\n#endif\n"
           << "void " << options_.function << "(HMODULE hmod);\n"
           << "void " << options_.function << "(HMODULE hmod)\n{\n"
           << "  LxRegisterResources(hmod, resources, " << count << ");\n}\n";
    }
    return out_.str();
  }

 private:
  void Dialog(const std::string& name, const ::os2rc::Dialog& d) {
    for (size_t i = 0; i < d.items.size(); ++i) {
      const auto& pp = d.items[i].presParams;
      if (pp.empty()) continue;
      out_ << "static const PRESPARAMDEF " << name << "_pp" << i << "[] = {\n";
      for (const auto& p : pp) out_ << "  { " << p.id << "u, " << Hex(p.value) << ", " << Text(p.text) << " },\n";
      out_ << "};\n";
    }
    out_ << "static const DLGITEMDEF " << name << "_items[] = {\n";
    for (size_t i = 0; i < d.items.size(); ++i) {
      const auto& it = d.items[i];
      std::string cls = it.className ? Quote(*it.className) : "(PCSZ)(uintptr_t)" + Hex(it.classId);
      out_ << "  { " << it.id << "u, " << cls << ", " << Quote(it.text) << ", " << Hex(it.style) << ", " << it.x
           << ", " << it.y << ", " << it.cx << ", " << it.cy << ", " << Hex(it.createFlags) << ", "
           << it.presParams.size() << "u, ";
      if (it.presParams.empty())
        out_ << "NULL";
      else
        out_ << name << "_pp" << i;
      out_ << " },\n";
    }
    out_ << "};\n";
    out_ << "static const DLGTEMPLATEDEF " << name << " = { " << d.codepage << "u, " << d.idFocus << "u, "
         << d.items.size() << "u, " << name << "_items };\n\n";
  }

  void Menu(const std::string& name, const std::vector<MenuItem>& items) {
    out_ << "static const MENUITEMDEF " << name << "_items[] = {\n";
    for (const auto& m : items)
      out_ << "  { " << m.level << "u, " << m.id << "u, " << Hex(m.style) << ", " << Hex(m.attribute) << ", "
           << Text(m.text) << " },\n";
    out_ << "};\n";
    out_ << "static const MENUDEF " << name << " = { " << items.size() << "u, " << name << "_items };\n\n";
  }

  void Accels(const std::string& name, const AccelTable& t) {
    out_ << "static const ACCEL " << name << "_entries[] = {\n";
    for (const auto& a : t.entries) out_ << "  { " << Hex(a.flags) << ", " << Hex(a.key) << ", " << a.cmd << "u },\n";
    out_ << "};\n";
    out_ << "static const ACCELTABLEDEF " << name << " = { " << t.codepage << "u, " << t.entries.size() << "u, "
         << (t.entries.empty() ? "NULL" : name + "_entries") << " };\n\n";
  }

  void Images(const std::string& name, const std::vector<Image>& images) {
    for (size_t i = 0; i < images.size(); ++i) {
      out_ << "static const ULONG " << name << "_px" << i << "[] = {";
      const auto& px = images[i].pixels;
      for (size_t k = 0; k < px.size(); ++k) out_ << (k % 8 ? " " : "\n  ") << Hex(px[k]) << ",";
      out_ << "\n};\n";
    }
    out_ << "static const ICONIMAGEDEF " << name << "_images[] = {\n";
    for (size_t i = 0; i < images.size(); ++i)
      out_ << "  { " << images[i].cx << "u, " << images[i].cy << "u, " << name << "_px" << i << " },\n";
    out_ << "};\n";
    out_ << "static const ICONDEF " << name << " = { " << images.size() << "u, " << name << "_images };\n\n";
  }

  void Words(const std::string& name, const std::vector<uint16_t>& words) {
    out_ << "static const USHORT " << name << "_words[] = {";
    for (size_t k = 0; k < words.size(); ++k) out_ << (k % 12 ? " " : "\n  ") << words[k] << "u,";
    out_ << "\n};\n";
    out_ << "static const HELPWORDSDEF " << name << " = { " << words.size() << "u, " << name << "_words };\n\n";
  }

  const Script& script_;
  const EmitOptions& options_;
  std::ostringstream out_;
};

}  // namespace

std::string EmitC(const Script& script, const EmitOptions& options) { return Emitter(script, options).Run(); }

}  // namespace os2rc
