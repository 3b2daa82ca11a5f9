#include "tools/reg/regtool.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <istream>
#include <map>
#include <optional>
#include <ostream>

#include "platform/env.h"
#include "platform/error.h"
#include "platform/hivefile.h"
#include "platform/hivescript.h"
#include "platform/prefix.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "tools/reg/regdata.h"
#include "tools/reg/reghelp.h"

namespace regtool {

namespace {

using win::DWORD;
using win::THive;
using win::THiveValue;

constexpr std::string_view kRootName = "HKEY_LOCAL_MACHINE";
const char* const kNotFound = "The system was unable to find the specified registry key or value.";
const char* const kSuccess = "The operation completed successfully.";

// A one-line failure that ends the command; a usage error also points to
// the operation's help, as Windows does.
struct TCommandError {
  std::string Message;
  bool PointToHelp = false;
};

[[noreturn]] void Raise(const std::string& message) { throw TCommandError{message}; }
[[noreturn]] void RaiseSyntax() { throw TCommandError{"Invalid syntax.", true}; }
[[noreturn]] void RaiseKeyName() { throw TCommandError{"Invalid key name.", true}; }

bool IsHelpSwitch(const std::string& arg) {
  return arg == "/?" || arg == "-?" || win::SameText(arg, "/h") || win::SameText(arg, "-h");
}

std::string ShownName(const std::string& name) { return name.empty() ? "(Default)" : name; }

std::string ValueLine(const THiveValue& value) {
  return "    " + ShownName(value.Name) + "    " + TypeName(value.Type) + "    " +
         DisplayData(value);
}

// The path below HKEY_LOCAL_MACHINE of a key argument, as typed. As on
// Windows, one trailing backslash goes but two make the name invalid, and
// "HKLM\" is the root for reading but no key for add.
std::string KeyPath(const std::string& key, bool adding = false) {
  if (key.ends_with("\\\\")) RaiseKeyName();
  const std::string upper = win::UpperCase(key);
  for (const std::string_view root : {std::string_view("HKLM"), kRootName}) {
    if (upper == root) return std::string();
    if (!upper.starts_with(std::string(root) + "\\")) continue;
    std::string path = key.substr(root.size() + 1);
    if (path.ends_with("\\")) path.pop_back();
    if (path.empty() && adding) RaiseKeyName();
    // A line feed has no place in a key line of the hive file.
    if (!win::IsStorableKeyPath(path)) RaiseKeyName();
    return path;
  }
  RaiseKeyName();
}

// Windows names a key as it was typed, below the root's long name; subkeys
// it found add their own spelling.
std::string FullKeyName(const std::string& path) {
  return std::string(kRootName) + (path.empty() ? "" : "\\" + path);
}

std::string Below(const std::string& path, const std::string& name) {
  return path.empty() ? name : path + "\\" + name;
}

// Subkeys in the order Windows enumerates them: by name, letter case aside.
std::vector<std::string> SortedSubkeys(const THive& hive, const std::string& path) {
  std::vector<std::string> names = hive.SubkeyNames(path);
  std::stable_sort(names.begin(), names.end(), win::TTextLess());
  return names;
}

// `path` and every key below it, each before its subkeys.
void WalkKeys(const THive& hive, const std::string& path,
              const std::function<void(const std::string&)>& visit) {
  visit(path);
  for (const std::string& name : SortedSubkeys(hive, path))
    WalkKeys(hive, Below(path, name), visit);
}

// The arguments after the operation: positional ones in order, options by
// their upper-case name ("/V") with their argument, if they take one.
struct TArguments {
  std::vector<std::string> Positional;
  std::map<std::string, std::string> Options;
  std::string Last;  // the last argument given

  bool Has(const std::string& option) const { return Options.contains(option); }
};

TArguments ParseArguments(const std::vector<std::string>& args,
                          const std::vector<std::string>& flags,
                          const std::vector<std::string>& withValue) {
  TArguments parsed;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    parsed.Last = arg;
    const std::string option =
        arg.starts_with("/") || arg.starts_with("-") ? "/" + win::UpperCase(arg.substr(1)) : "";
    const bool isFlag = std::find(flags.begin(), flags.end(), option) != flags.end();
    const bool takesValue =
        std::find(withValue.begin(), withValue.end(), option) != withValue.end();
    if (!isFlag && !takesValue) {
      // Host paths begin with a slash too; a stray option ends up as a
      // positional argument too many.
      parsed.Positional.push_back(arg);
      continue;
    }
    if (parsed.Has(option) || (takesValue && i + 1 >= args.size())) RaiseSyntax();
    parsed.Options[option] = takesValue ? args[++i] : std::string();
  }
  return parsed;
}

// The value an option pair /v NAME or /ve names; nullopt for neither.
std::optional<std::string> ValueName(const TArguments& args) {
  if (args.Has("/V") && args.Has("/VE")) RaiseSyntax();
  if (args.Has("/V")) return args.Options.at("/V");
  if (args.Has("/VE")) return std::string();
  return std::nullopt;
}

bool Confirm(std::istream& in, std::ostream& out, const std::string& question) {
  out << question << " (Yes/No)? " << std::flush;
  std::string answer;
  if (!std::getline(in, answer)) return false;
  return !answer.empty() && (answer[0] == 'y' || answer[0] == 'Y');
}

[[noreturn]] void RaiseCancelled() { Raise("The operation was canceled by the user."); }

THive ReadHive() { return win::LoadHive(win::HivePath()); }

void Update(const std::function<bool(THive&)>& change) { win::UpdateHive(win::HivePath(), change); }

// A key's name, its values and a blank line. Windows leaves out a key
// without values unless `named`.
std::string ValuesBlock(const THive& hive, const std::string& path, bool named) {
  const std::vector<THiveValue> values = hive.Values(path);
  if (values.empty() && !named) return {};
  std::string text = FullKeyName(path) + "\n";
  for (const THiveValue& value : values) text += ValueLine(value) + "\n";
  return text + "\n";
}

int Query(const std::vector<std::string>& argv, std::ostream& out) {
  const TArguments args = ParseArguments(argv, {"/VE", "/S"}, {"/V"});
  if (args.Positional.size() != 1) RaiseSyntax();
  const std::string path = KeyPath(args.Positional[0]);
  const std::optional<std::string> name = ValueName(args);
  const THive hive = ReadHive();
  if (!hive.KeyExists(path)) Raise(kNotFound);
  std::string text = "\n";
  if (!name) {
    if (args.Has("/S")) {
      // Every key of the tree is named but the one asked for, which shows
      // only with values.
      WalkKeys(hive, path,
               [&](const std::string& key) { text += ValuesBlock(hive, key, key != path); });
    } else {
      text += ValuesBlock(hive, path, false);
      // Then the subkeys, with no blank line after them.
      for (const std::string& subkey : SortedSubkeys(hive, path)) {
        text += FullKeyName(Below(path, subkey)) + "\n";
      }
    }
    out << text;
    return 0;
  }
  int matches = 0;
  const auto show = [&](const std::string& key) {
    const THiveValue* value = hive.FindValue(key, *name);
    if (value == nullptr && !(name->empty() && key == path && !args.Has("/S"))) return;
    ++matches;
    text += FullKeyName(key) + "\n";
    // Windows shows a default value that was never set rather than failing.
    text += value != nullptr ? ValueLine(*value) : "    (Default)    REG_SZ    (value not set)";
    text += "\n\n";
  };
  if (args.Has("/S")) {
    WalkKeys(hive, path, show);
    out << text << "End of search: " << matches << " match(es) found.\n";
    return matches > 0 ? 0 : 1;
  }
  show(path);
  if (matches == 0) Raise(kNotFound);
  out << text;
  return 0;
}

int Add(const std::vector<std::string>& argv, std::istream& in, std::ostream& out) {
  const TArguments args = ParseArguments(argv, {"/VE", "/F"}, {"/V", "/T", "/D", "/S"});
  if (args.Positional.size() != 1) RaiseSyntax();
  const std::string path = KeyPath(args.Positional[0], true);
  DWORD type = win::REG_SZ;
  if (args.Has("/T")) {
    const auto named = TypeFromName(args.Options.at("/T"));
    if (!named) Raise("Invalid type \"" + args.Options.at("/T") + "\".");
    type = *named;
  }
  std::optional<char> separator;
  if (args.Has("/S")) {
    const std::string& given = args.Options.at("/S");
    if (given.size() != 1 || type != win::REG_MULTI_SZ) RaiseSyntax();
    separator = given[0];
  }
  // Without /v or /ve Windows writes the key's default value.
  THiveValue value{ValueName(args).value_or(std::string()), type, {}};
  if (!win::IsStorableValueName(value.Name)) RaiseSyntax();
  try {
    value.Data = EncodeData(type, args.Has("/D") ? args.Options.at("/D") : "", separator);
  } catch (const TDataError& error) {
    Raise(error.Message);
  }
  if (!args.Has("/F") && ReadHive().FindValue(path, value.Name) != nullptr &&
      !Confirm(in, out, "Value " + ShownName(value.Name) + " exists, overwrite")) {
    RaiseCancelled();
  }
  Update([&](THive& hive) {
    hive.CreateKey(path);
    hive.SetValue(path, value);
    return true;
  });
  out << kSuccess << "\n";
  return 0;
}

int Delete(const std::vector<std::string>& argv, std::istream& in, std::ostream& out) {
  const TArguments args = ParseArguments(argv, {"/VE", "/VA", "/F"}, {"/V"});
  if (args.Positional.size() != 1) RaiseSyntax();
  const std::string path = KeyPath(args.Positional[0]);
  const std::optional<std::string> name = ValueName(args);
  if (name && args.Has("/VA")) RaiseSyntax();
  const THive current = ReadHive();
  if (!current.KeyExists(path)) Raise(kNotFound);
  if (!name && !args.Has("/VA") && path.empty()) Raise("Access is denied.");
  if (name && current.FindValue(path, *name) == nullptr) Raise(kNotFound);
  const std::string question = name ? "Delete the registry value " + ShownName(*name)
                               : args.Has("/VA")
                                   ? "Delete all values under the registry key " + FullKeyName(path)
                                   : "Permanently delete the registry key " + FullKeyName(path);
  if (!args.Has("/F") && !Confirm(in, out, question)) RaiseCancelled();
  bool found = false;
  Update([&](THive& hive) {
    if (name) {
      found = hive.DeleteValue(path, *name);
    } else if (args.Has("/VA")) {
      found = hive.KeyExists(path);
      for (const THiveValue& value : hive.Values(path)) hive.DeleteValue(path, value.Name);
    } else {
      found = hive.DeleteKey(path);
    }
    return found;
  });
  if (!found) Raise(kNotFound);
  out << kSuccess << "\n";
  return 0;
}

int Import(const std::vector<std::string>& argv, std::ostream& err) {
  const TArguments args = ParseArguments(argv, {}, {});
  if (args.Positional.size() != 1) RaiseSyntax();
  const std::string& file = args.Positional[0];
  std::string bytes;
  if (!win::Env().ReadFile(file, bytes))
    Raise("Error opening the file. There may be a disk or file system error.");
  const win::THiveScript script = win::ParseHiveScript(bytes, file);
  for (const std::string& warning : script.Warnings) err << "WARNING: " << warning << "\n";
  Update([&](THive& hive) {
    win::ApplyHiveScript(script, hive);
    return true;
  });
  // Windows' import reports its success on stderr.
  err << kSuccess << "\n";
  return 0;
}

// The script Windows writes: keys depth first in enumeration order, each
// with its values and a blank line, as UTF-16 with its mark.
std::string ExportScript(const THive& hive, const std::string& path) {
  std::string text = std::string(win::kRegistryHeader) + "\r\n\r\n";
  WalkKeys(hive, path, [&](const std::string& key) {
    text += win::FormatHiveKeyLine(hive.StoredPath(key), "\r\n");
    for (const THiveValue& value : hive.Values(key)) text += win::FormatHiveValue(value, "\r\n");
    text += "\r\n";
  });
  return win::Utf16Script(text);
}

int Export(const std::vector<std::string>& argv, std::istream& in, std::ostream& out) {
  const TArguments args = ParseArguments(argv, {"/Y"}, {});
  // /y is taken only after the key and the file.
  if (args.Positional.size() != 2 || (args.Has("/Y") && argv.size() != 4) ||
      (args.Has("/Y") && !win::SameText(args.Last, "/y") && !win::SameText(args.Last, "-y"))) {
    RaiseSyntax();
  }
  const std::string path = KeyPath(args.Positional[0]);
  const std::string& file = args.Positional[1];
  const THive hive = ReadHive();
  if (!hive.KeyExists(path)) Raise(kNotFound);
  const std::string script = ExportScript(hive, path);
  std::error_code ec;
  if (!args.Has("/Y") && std::filesystem::exists(file, ec) &&
      !Confirm(in, out, "File " + file + " already exists. Overwrite")) {
    RaiseCancelled();
  }
  if (!win::Env().WriteFileAtomic(file, script)) {
    Raise(win::SysErrorMessage(win::GetLastError()) + ".");
  }
  out << kSuccess << "\n";
  return 0;
}

}  // namespace

int Run(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
        std::ostream& err) {
  std::string operation = args.empty() ? std::string() : win::UpperCase(args[0]);
  if (operation != "QUERY" && operation != "ADD" && operation != "DELETE" &&
      operation != "IMPORT" && operation != "EXPORT") {
    operation.clear();
  }
  try {
    if (args.size() == 1 && IsHelpSwitch(args[0])) {
      out << HelpText("");
      return 0;
    }
    if (operation.empty()) RaiseSyntax();
    if (args.size() == 2 && IsHelpSwitch(args[1])) {
      out << HelpText(operation);
      return 0;
    }
    if (operation == "QUERY") return Query(args, out);
    if (operation == "ADD") return Add(args, in, out);
    if (operation == "DELETE") return Delete(args, in, out);
    if (operation == "IMPORT") return Import(args, err);
    return Export(args, in, out);
  } catch (const TCommandError& error) {
    err << "ERROR: " << error.Message << "\n";
    if (error.PointToHelp) {
      err << "Type \"REG " << (operation.empty() ? "" : operation + " ") << "/?\" for usage.\n";
    }
  } catch (const win::Exception& error) {
    err << "ERROR: " << error.Message() << "\n";
  }
  return 1;
}

}  // namespace regtool
