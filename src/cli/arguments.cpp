#include "cli/arguments.h"

#include <algorithm>

namespace quorlane::cli {

namespace {

const std::vector<CommandInfo>& CommandTable() {
  static const std::vector<CommandInfo> table = {
      {"subscribe",
       1,
       1,
       {"name", "dir"},
       "subscribe URL [--name NAME] [--dir ID]",
       "subscribe to a channel (no name: the feed's own title)"},
      {"unsubscribe", 1, 1, {}, "unsubscribe URL", "remove a channel; its stored news stays"},
      {"mkdir", 1, 1, {"parent"}, "mkdir NAME [--parent ID]", "create a directory"},
      {"rmdir", 1, 1, {}, "rmdir ID", "remove a directory; its channels move to the top level"},
      {"channels", 0, 0, {}, "channels", "the channel tree: depth, name, total, unread, status, url"},
      {"refresh", 0, 1, {}, "refresh [URL]", "download every channel once (or one channel)"},
      {"list",
       0,
       0,
       {"window", "search", "channel"},
       "list [--window 0-4] [--search TEXT] [--channel URL]",
       "the news list: read flag, title, channel path, publication time, url"},
      {"show", 1, 1, {}, "show URL", "write the composed page of an item and mark it read"},
      {"import-opml", 1, 1, {}, "import-opml FILE|URL", "subscribe to every channel of an OPML file"},
      {"export-opml", 1, 1, {}, "export-opml FILE", "write every channel into an OPML file"},
      {"clear", 0, 0, {}, "clear", "delete all stored news"},
      {"settings", 0, 2, {}, "settings [NAME [VALUE]]", "show or change the settings"},
      {"inspect", 1, 1, {}, "inspect FILE|URL", "show how a document is read, without storing anything"},
  };
  return table;
}

const CommandInfo* FindCommand(std::string_view name) {
  for (const CommandInfo& command : CommandTable()) {
    if (command.name == name) return &command;
  }
  return nullptr;
}

}  // namespace

std::span<const CommandInfo> Commands() { return CommandTable(); }

std::optional<Arguments> ParseArguments(std::span<const std::string> args, std::string& error) {
  Arguments parsed;
  std::vector<std::pair<std::string, std::string>> options;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      parsed.help = true;
    } else if (arg.starts_with("--") && arg.size() > 2) {
      std::string name = arg.substr(2);
      std::string value;
      if (const size_t equals = name.find('='); equals != std::string::npos) {
        value = name.substr(equals + 1);
        name.resize(equals);
      } else if (i + 1 < args.size()) {
        value = args[++i];
      } else {
        error = "option --" + name + " needs a value";
        return std::nullopt;
      }
      if (name == "data-dir") {
        parsed.dataDir = value;
      } else {
        options.emplace_back(name, value);
      }
    } else if (parsed.command.empty()) {
      parsed.command = arg;
    } else {
      parsed.positional.push_back(arg);
    }
  }
  if (parsed.command.empty()) {
    if (parsed.help) return parsed;
    error = "no command given";
    return std::nullopt;
  }
  const CommandInfo* command = FindCommand(parsed.command);
  if (command == nullptr) {
    error = "unknown command '" + parsed.command + "'";
    return std::nullopt;
  }
  for (auto& [name, value] : options) {
    if (std::find(command->options.begin(), command->options.end(), name) == command->options.end()) {
      error = "'" + parsed.command + "' has no option --" + name;
      return std::nullopt;
    }
    parsed.options[name] = std::move(value);
  }
  const int count = static_cast<int>(parsed.positional.size());
  if (!parsed.help && (count < command->minPositional || count > command->maxPositional)) {
    error = "usage: quorlane-cli " + std::string(command->usage);
    return std::nullopt;
  }
  return parsed;
}

std::string HelpText() {
  std::string text =
      "Usage: quorlane-cli COMMAND [ARGUMENTS] [--data-dir DIR]\n\n"
      "Reads and writes the same data folder and settings as the desktop program.\n"
      "--data-dir DIR (or QUORLANE_DATA_DIR) chooses the data folder; its settings file is Quorlane.ini.\n\n"
      "Commands:\n";
  for (const CommandInfo& command : CommandTable()) {
    std::string usage(command.usage);
    usage.resize(std::max<size_t>(usage.size() + 2, 56), ' ');
    text += "  " + usage + std::string(command.summary) + "\n";
  }
  return text;
}

}  // namespace quorlane::cli
