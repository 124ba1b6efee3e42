// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/arguments.h"

#include <algorithm>

namespace quorlane::cli {

namespace {

// No limit to the arguments of a command.
constexpr int kManyArguments = 1 << 20;

// The one list of commands that parsing and both help texts read. The static is built on the first
// call and never changes, so pointers and views into it stay good for the rest of the run. Entries
// fill CommandInfo by position: after the two argument counts come the options that take a value,
// then the flags that take none; swapping those two lists still compiles but changes how a command
// line is read. The usage text is not parsed, so an option must stand in a list as well. A name
// added here also needs its branch in CCliRun::RunStoreCommand, whose last line runs Inspect for
// whatever is left.
const std::vector<CommandInfo>& CommandTable() {
  static const std::vector<CommandInfo> table = {
      {"subscribe",
       1,
       1,
       {"name", "dir"},
       {},
       "subscribe URL [--name NAME] [--dir ID]",
       "subscribe to a channel (no name: the feed's own title)",
       "Without --name the address is fetched and the channel takes its channel title; an address\n"
       "that cannot be fetched or is no feed is refused. With --name an address that cannot be\n"
       "fetched now is subscribed with a warning. --dir takes a directory id (see 'dirs').\n"},
      {"unsubscribe", 1, 1, {}, {}, "unsubscribe URL|NAME", "remove a channel; its stored news stays", {}},
      {"mkdir", 1, 1, {"parent"}, {}, "mkdir NAME [--parent ID]", "create a directory; prints its id", {}},
      {"rmdir",
       1,
       1,
       {},
       {},
       "rmdir ID",
       "remove a directory; its channels move to the top level",
       "Only the directory itself is removed: its channels and subdirectories keep its id and\n"
       "show at the top level. A new directory never takes an id that is still named this way.\n"},
      {"move",
       1,
       1,
       {"dir", "from"},
       {},
       "move URL|NAME --dir ID [--from ID]",
       "file a channel under another directory",
       "A directory holds no two channels of one address or name, as for subscribe. A channel that\n"
       "stands in several directories needs --from, the id of the one it leaves (0: the top level).\n"},
      {"channel-options",
       1,
       1,
       {"period", "convert"},
       {},
       "channel-options URL|NAME [--period MINUTES|default] [--convert off|t2s|tw2s|tw2sp|hk2s|default]",
       "show or change a channel's own refresh period and Traditional Chinese conversion",
       "Without an option it prints each option, its value and whether the channel chose it\n"
       "(channel) or follows the settings (default). --period: the automatic refresh fetches the\n"
       "channel every MINUTES minutes (1 or more) instead of every DownPeriod; a refresh cycle of\n"
       "DownPeriod then leaves it out. --convert: its Traditional Chinese is stored as Simplified\n"
       "(t2s the common standard, tw2s and hk2s also the Taiwan and Hong Kong variants, tw2sp\n"
       "Taiwan's words besides); off stores it as it comes. default follows the settings\n"
       "(DownPeriod, ConvertTraditional).\n"},
      {"dirs", 0, 0, {"format"}, {}, "dirs [--format tsv|json]", "the directories: id, parent id, name", {}},
      {"channels",
       0,
       0,
       {"format"},
       {"results"},
       "channels [--results] [--format tsv|json]",
       "the channel tree: depth, name, total, unread, status, url",
       "--results adds two columns: the channel's last refresh result and when it was.\n"},
      {"refresh",
       0,
       1,
       {"timeout", "format"},
       {},
       "refresh [URL|NAME] [--timeout SECONDS] [--format tsv|json]",
       "download every channel once (or one channel)",
       "Each channel's result goes to standard error as it ends: its name, then \"N new\" or the\n"
       "reason it gave nothing. The exit status is 1 when any channel failed. --timeout bounds\n"
       "the connection and a stalled transfer, in seconds. With --format each result is a record\n"
       "on standard output instead (name, url, ok, new, result, at), and no summary follows.\n"},
      {"list",
       0,
       0,
       {"window", "search", "channel", "format"},
       {"unread", "starred"},
       "list [--window 0-4] [--search TEXT] [--channel URL|NAME] [--unread] [--starred] [--format tsv|json]",
       "the news list: read flag, title, channel path, publication time, url",
       "--window: 0 the last hour, 1 the last 6 hours, 2 the last day, 3 the last 7 days,\n"
       "4 the last year (default: the desktop program's choice). --unread lists unread items only.\n"
       "--starred lists the starred items, whatever their age.\n"},
      {"search",
       1,
       kManyArguments,
       {"window", "channel", "limit", "format"},
       {},
       "search TEXT... [--window 0-4] [--channel URL|NAME] [--limit N] [--format tsv|json]",
       "find news by its title and text: read flag, title, channel path, time, url, snippet",
       "Every word must be in the item's title or text; Chinese is matched within words, and quotes\n"
       "and operators are plain text. The best matches come first (newer ones on ties), at most\n"
       "--limit of them (default 100). --window as for 'list' (default: news of any age). The first\n"
       "search after the index was lost or damaged rebuilds it first.\n"},
      {"reindex",
       0,
       0,
       {},
       {},
       "reindex",
       "rebuild the full-text index of the stored news",
       "The index (search.db in the data folder) is derived from the store; its progress goes to\n"
       "standard error on a terminal (or with --verbose).\n"},
      {"show", 1, 1, {}, {}, "show URL", "write the composed page of an item and mark it read", {}},
      {"mark-read",
       0,
       kManyArguments,
       {"channel", "dir"},
       {"all"},
       "mark-read [URL...] [--channel URL|NAME] [--dir ID] [--all]",
       "mark items read: these, a channel's, a directory's or all; prints how many changed",
       "Give item addresses, or one of --channel (every item of the channel), --dir (every item of\n"
       "every channel in the directory and its subdirectories; 0 is the top level) or --all.\n"},
      {"mark-unread",
       0,
       kManyArguments,
       {"channel", "dir"},
       {"all"},
       "mark-unread [URL...] [--channel URL|NAME] [--dir ID] [--all]",
       "mark items unread, as mark-read marks them read",
       {}},
      {"star", 1, 1, {}, {}, "star URL", "star a stored item: kept by clear and cleanup", {}},
      {"unstar", 1, 1, {}, {}, "unstar URL", "take the star off an item", {}},
      {"cleanup",
       0,
       0,
       {"older-than"},
       {"dry-run"},
       "cleanup --older-than DAYS [--dry-run]",
       "delete the read, unstarred news published more than DAYS days ago",
       "--dry-run only says how many items would be deleted. Pages fetched before are still not\n"
       "fetched again. The setting KeepReadDays does the same at every start and refresh.\n"},
      {"account",
       1,
       1,
       {"kind", "url", "user"},
       {"password-stdin"},
       "account add|remove|show [--kind greader|ttrss --url URL --user NAME] [--password-stdin]",
       "set up, remove or show the feed server account that sync uses",
       "add needs --kind (greader: FreshRSS, Miniflux, Inoreader and other Google Reader API servers;\n"
       "ttrss: Tiny Tiny RSS), --url (the API address) and --user. The password is read from\n"
       "standard input with --password-stdin, else asked on the terminal, and kept in the desktop's\n"
       "secret service; where none answers, sync asks for it each run. show never shows it. remove\n"
       "forgets the account and its password; its channels and news stay as local ones.\n"},
      {"sync",
       0,
       0,
       {"timeout"},
       {"password-stdin"},
       "sync [--password-stdin] [--timeout SECONDS]",
       "send the marks and stars made here to the feed server, then take its feeds, news and states",
       "Prints the feeds, the new items, the items whose state changed and the changes sent. The\n"
       "password comes from standard input with --password-stdin, else from the secret service, else\n"
       "it is asked on the terminal. Exit status: 0 done, 3 wrong or missing user name or password,\n"
       "4 the server is down or cannot be reached, 5 the server's answer cannot be read, 1 any other\n"
       "failure. The channels keep their states when a sync fails.\n"},
      {"import-opml", 1, 1, {}, {}, "import-opml FILE|URL", "subscribe to every channel of an OPML file", {}},
      {"export-opml", 1, 1, {}, {}, "export-opml FILE", "write every channel into an OPML file", {}},
      {"clear", 0, 0, {}, {}, "clear", "delete all stored news but the starred items", {}},
      {"settings",
       0,
       2,
       {},
       {},
       "settings [NAME [VALUE]]",
       "show or change the settings",
       "VALUE is a whole number within the setting's limits; for ConvertTraditional one of off, t2s,\n"
       "tw2s, tw2sp and hk2s.\n"},
      {"inspect",
       1,
       1,
       {"title"},
       {},
       "inspect FILE|URL [--title TEXT]",
       "show how a document is read, without storing anything",
       "A page that is no feed is also judged as an article: its date, its main text against the\n"
       "threshold, whether the headline TEXT is found in it, and whether it was fetched before.\n"},
  };
  return table;
}

// The match is exact and case-sensitive. The pointer leads into the static table, so callers may
// keep it; null means that no command has the name.
const CommandInfo* FindCommand(std::string_view name) {
  for (const CommandInfo& command : CommandTable()) {
    if (command.name == name) return &command;
  }
  return nullptr;
}

// A linear scan is enough for lists of a few names, and an empty list simply gives false.
bool Contains(const std::vector<std::string_view>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Decides how the parser goes on after an option: kValue takes the text after '=' or the next
// argument, kFlag takes nothing, and kNone is kept to be reported later.
enum class OptionKind { kNone, kValue, kFlag };

// What an option is to the command, or before the command is known to any command: so
// "--unread" takes no value wherever it stands, and an option no command has takes none either.
OptionKind KindOf(const CommandInfo* command, std::string_view name) {
  // The value list is asked first, so a name standing in both lists of a command would count as
  // taking a value.
  const auto kindIn = [name](const CommandInfo& info) {
    if (Contains(info.options, name)) return OptionKind::kValue;
    return Contains(info.flags, name) ? OptionKind::kFlag : OptionKind::kNone;
  };
  // Once the command is known only its own lists count: after "refresh", "--unread" is kNone
  // although "list" has that flag.
  if (command != nullptr) return kindIn(*command);
  // Before the command is known, the first table entry that has the name decides. This gives one
  // answer for the whole table only while no name is a value option in one command and a flag in
  // another; keep that so when adding options.
  for (const CommandInfo& info : CommandTable()) {
    if (const OptionKind kind = kindIn(info); kind != OptionKind::kNone) return kind;
  }
  return OptionKind::kNone;
}

// Whether text is well-formed UTF-8 (no overlong forms, surrogates or code points past U+10FFFF).
bool IsValidUtf8(std::string_view text) {
  // The loop header has no step: an ASCII byte moves i by one, a longer sequence by its whole
  // length once it has been checked. Empty text is valid.
  for (size_t i = 0; i < text.size();) {
    // Plain char may be signed, and a byte such as 0xC3 would then be negative and miss every
    // range below.
    const auto byte = [&](size_t at) { return static_cast<unsigned char>(text[at]); };
    const unsigned char lead = byte(i);
    size_t length = 0;
    uint32_t point = 0;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      // Lead bytes 0xC0 and 0xC1 are left out of this range because they could only begin overlong
      // forms. Example: C3 A9 gives 0x03 from the lead, then (0x03 << 6) | 0x29 = 0xE9.
      length = 2;
      point = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      point = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      // Leads from 0xF5 up would always pass U+10FFFF. 0xF4 still can, with a high second byte, so
      // the finished code point is checked again below.
      length = 4;
      point = lead & 0x07u;
    } else {
      // Reached by a continuation byte (0x80 to 0xBF) with no lead before it, and by the leads
      // that no valid sequence has.
      return false;
    }
    // A sequence cut off by the end of the text is refused here, before the loop below would read
    // past it.
    if (i + length > text.size()) return false;
    for (size_t k = 1; k < length; ++k) {
      // Every byte after the lead must have the form 10xxxxxx; its low six bits are then appended
      // to the code point.
      if ((byte(i + k) & 0xC0u) != 0x80u) return false;
      point = (point << 6) | (byte(i + k) & 0x3Fu);
    }
    // The smallest code point that needs this many bytes; anything lower is an overlong form.
    // Example: E0 80 AF decodes to 0x2F, below 0x800, and is refused.
    const uint32_t smallest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    // The surrogate range needs its own test, since its three-byte forms pass all the others: ED
    // A0 80 decodes to 0xD800.
    if (point < smallest || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

}  // namespace

// The span views the static table, so it stays valid after the call.
std::span<const CommandInfo> Commands() { return CommandTable(); }

// Works in three steps: check the encoding of all arguments, read them once from left to right,
// then check what was collected against the command. Each return without a value sets error first;
// on success error is left as it was.
std::optional<Arguments> ParseArguments(std::span<const std::string> args, std::string& error) {
  // This comes before any reading because the messages below quote arguments. It also means that
  // one badly encoded argument fails the whole line, even beside --help.
  for (const std::string& arg : args) {
    if (!IsValidUtf8(arg)) {
      error = "an argument is not valid UTF-8";
      return std::nullopt;
    }
  }
  Arguments parsed;
  // Null until the first plain argument has been read; KindOf goes by the whole table as long as
  // it is null.
  const CommandInfo* command = nullptr;
  // Options the command does not have, said once the command is known.
  std::vector<std::string> unknown;
  // An index rather than a range loop, because an option that takes a value also consumes the
  // argument after it.
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // These switches work before and after the command, but not where an option takes its value:
    // in "--name --help" the second word becomes the name. Only the exact spelling counts, so
    // "--help=x" ends up among the unknown options.
    if (arg == "--help" || arg == "-h") {
      parsed.help = true;
    } else if (arg == "--version") {
      parsed.version = true;
    } else if (arg == "--verbose") {
      parsed.verbose = true;
    } else if (arg.starts_with("--") && arg.size() > 2) {
      // A bare "--" and words with a single dash, "-h" apart, do not get here; they are read as
      // the command or as positional arguments.
      std::string name = arg.substr(2);
      std::optional<std::string> value;
      // Only the first '=' splits: "--name=a=b" gives the name "name" and the value "a=b".
      // "--name=" gives an empty value, which is not the same as none and does not take the next
      // argument. The value must be copied out before name is cut short.
      if (const size_t equals = name.find('='); equals != std::string::npos) {
        value = name.substr(equals + 1);
        name.resize(equals);
      }
      // data-dir belongs to no command and stands in no list of the table, so its kind is given
      // here.
      const OptionKind kind = name == "data-dir" ? OptionKind::kValue : KindOf(command, name);
      if (kind == OptionKind::kNone) {
        // Whatever follows an unknown option stays an argument of its own: the option is the
        // fault, not a missing value.
        unknown.push_back(name);
        continue;
      }
      if (kind == OptionKind::kFlag) {
        // Only the '=' form can give a flag a value; in "--unread 5" the 5 is read as an argument
        // of its own.
        if (value) {
          error = "option --" + name + " takes no value";
          return std::nullopt;
        }
        parsed.flags.push_back(name);
        continue;
      }
      // The next argument is taken whatever it looks like, even with leading dashes, so values
      // such as "-5" or "--x" can be given. Only an option at the very end of the line is left
      // without a value.
      if (!value && i + 1 < args.size()) value = args[++i];
      if (!value) {
        error = "option --" + name + " needs a value";
        return std::nullopt;
      }
      if (name != "data-dir") {
        // A repeated option overwrites the earlier value: the last one counts.
        parsed.options[name] = std::move(*value);
      } else if (value->empty()) {
        error = "--data-dir needs a folder";
        return std::nullopt;
      } else {
        parsed.dataDir = std::move(*value);
      }
    } else if (parsed.command.empty()) {
      parsed.command = arg;
      // From here on, options are judged by this command's lists alone. An unknown command ends
      // the parse at once, even when --help was given.
      command = FindCommand(arg);
      if (command == nullptr) {
        error = "unknown command '" + arg + "'";
        return std::nullopt;
      }
    } else {
      parsed.positional.push_back(arg);
    }
  }
  // Without a command only --help or --version makes a valid line, and an unknown option spoils
  // even that.
  if (command == nullptr) {
    if (unknown.empty() && (parsed.help || parsed.version)) return parsed;
    error = unknown.empty() ? "no command given" : "unknown option --" + unknown.front();
    return std::nullopt;
  }
  // Options given before the command were read by the kinds of every command's options.
  for (const std::string& name : parsed.flags) {
    // In "--unread refresh" the flag was accepted because "list" has it; here it is found foreign
    // to "refresh".
    if (!Contains(command->flags, name)) unknown.push_back(name);
  }
  for (const auto& [name, value] : parsed.options) {
    // The map runs in name order, so among several misplaced value options the alphabetically
    // first is added first, not the first one typed.
    if (!Contains(command->options, name)) unknown.push_back(name);
  }
  // Tested before the argument count, so the option gets the blame: "list --bogus 5" leaves 5 as a
  // positional argument that "list" does not take, yet the message names --bogus.
  if (!unknown.empty()) {
    error = "'" + parsed.command + "' has no option --" + unknown.front();
    return std::nullopt;
  }
  const int count = static_cast<int>(parsed.positional.size());
  // --help lifts the count check, so "subscribe --help" passes without a URL; --version does not.
  // Rules beyond the count, such as the --dir that "move" needs, are left to the command itself.
  if (!parsed.help && (count < command->minPositional || count > command->maxPositional)) {
    error = "usage: quorlane-cli " + std::string(command->usage);
    return std::nullopt;
  }
  return parsed;
}

std::string HelpText() {
  std::string text =
      "Usage: quorlane-cli COMMAND [ARGUMENTS] [--data-dir DIR] [--verbose]\n\n"
      "Reads and writes the same data folder and settings as the desktop program.\n"
      "--data-dir DIR (or QUORLANE_DATA_DIR) chooses the data folder; its settings file is Quorlane.ini.\n"
      "--verbose writes the status lines of a refresh also when standard error is no terminal.\n"
      "A channel is named by its address or by its name. 'quorlane-cli COMMAND --help' tells more.\n\n"
      "Commands:\n";
  for (const CommandInfo& command : CommandTable()) {
    std::string usage(command.usage);
    // Pads the usage so that the summaries line up, with at least two spaces between: "clear" is
    // widened from 5 to 56 characters, while a usage of 70 grows to 72 and pushes its summary to
    // the right. max needs its type spelled out because 56 is an int.
    usage.resize(std::max<size_t>(usage.size() + 2, 56), ' ');
    text += "  " + usage + std::string(command.summary) + "\n";
  }
  return text;
}

std::string CommandHelpText(std::string_view name) {
  const CommandInfo* command = FindCommand(name);
  // An empty or unknown name gets the general help, so a caller may pass the command of a bare
  // --help as it is.
  if (command == nullptr) return HelpText();
  // The full stop is added here, so a summary in the table goes without one. The details follow on
  // a line of their own and bring their own line breaks.
  std::string text = "Usage: quorlane-cli " + std::string(command->usage) + "\n\n" +
                     std::string(command->summary) + ".\n" + std::string(command->details);
  // Goes by the option list, so each command that takes --format gets this paragraph without
  // repeating it in its details.
  if (Contains(command->options, "format")) {
    text +=
        "--format tsv (the default) writes each record as a line of tab-separated fields; json\n"
        "writes all of them as one JSON array of objects.\n";
  }
  return text;
}

}  // namespace quorlane::cli
