// SPDX-License-Identifier: GPL-3.0-or-later
#include "newsproc/boilerplate.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>

#include "base/ascii.h"
#include "base/codepage.h"
#include "newsproc/markup_scan.h"
#include "newsproc/page_furniture.h"

namespace quorlane {
namespace {

constexpr size_t kShortestFiltered = 256;

struct BlockPair {
  std::string_view open;
  std::string_view close;
  // Scripts, styles and comments end as HTML parsers end them: nothing inside opens, quotes or
  // closes anything, and the first close marker after the opening ends the block, at the next
  // ">" when the marker has none.
  bool rawText = false;
};

constexpr std::array<BlockPair, 10> kBlockPairs = {{
    {"<script", "</script", true},
    {"<style", "</style", true},
    {"<iframe", "</iframe>"},
    {"<object", "</object>"},
    {"<!--", "-->", true},
    {"<img", ">"},
    {"<input", ">"},
    {"<textarea", ">"},
    {"<link", ">"},
    {"<select", "</select>"},
}};

constexpr std::array<std::string_view, 31> kPortalNoticesUtf8 = {
    "遵守国家有关法律、法规，尊重网上道德，承担一切因您的行为而直接或间接引起的法律责任。",
    "新华网拥有管理笔名和留言的一切权利。",
    "凡本网注明“来源：新华网”的所有作品，版权均属于新华社，未经本网授权不得转载、摘编或利用其它方式使用上述作"
    "品。"
    "已经本网授权使用作品的，应在授权范围内使用，并注明“来源：新华网”。违反上述声明者，本网将追究其相关法律责"
    "任。",
    "凡本网注明“来源：XXX（非新华网）”的作品，均转载自其它媒体，转载目的在于传递更多信息，并不代表本网赞同其"
    "观点和对其真实性负责。",
    "如因作品内容、版权和其它问题需要同本网联系的",
    "联系方式：新华网管理协调部",
    "请用户发送",
    "遵守中华人民共和国有关法律、法规，尊重网上道德，承担一切因您的行为而直接或间接引起的法律责任。",
    "人民网拥有管理笔名和留言的一切权力。",
    "您在人民网留言板发表的言论，人民网有权在网站内转载或引用。",
    "如您对管理有意见请向留言板管理员或人民日报网络中心反映。",
    "人民头条",
    "第一手的新闻资讯，让您立刻掌握天下大事！",
    "人民资讯MINI站",
    "人民网手机门户",
    "相关链接",
    "在参加新浪网中文论坛之前您必须仔细阅读并同意下列条款：",
    "自觉遵守：爱国、守法、自律、真实、文明的原则：《全国青少年网络文明公约》",
    "《北京地区互联网站电子公告服务倡议书》",
    "尊重网上道德，遵守《全国人大常委会关于维护互联网安全的决定》及中华人民共和国其他各项有关法律法规；",
    "严禁发表危害国家安全、破坏民族团结、破坏国家宗教政策、破坏社会稳定、侮辱、诽谤、教唆、淫秽等内容的作品",
    "承担一切因您的行为而直接或间接导致的民事或刑事法律责任",
    "新浪网中文论坛各栏目的版主有权保留或删除其管辖论坛中的任意内容",
    "您在新浪论坛发表的作品，新浪网有权在网站内免费转载或引用",
    "请各位遵纪守法并注意语言文明。",
    "我来说两句",
    "锦上添花是哥们，雪中送炭是朋友，有福同享有难同当是兄弟，心有灵犀一点通的是知己，一生知己不多，你就是我的"
    "知己。",
    "匿名发出",
    "出口商机,一网打尽",
    "关注十大致富行业之首",
    "怎样成为中国富豪",
};

using NoticeSearcher = std::boyer_moore_horspool_searcher<std::string::const_iterator>;

// One searcher per notice, built once; the notices are long, so skipping search pays off.
const std::vector<NoticeSearcher>& NoticeSearchers() {
  static const std::vector<NoticeSearcher> searchers = [] {
    std::vector<NoticeSearcher> made;
    made.reserve(PortalNotices().size());
    for (const std::string& notice : PortalNotices()) made.emplace_back(notice.begin(), notice.end());
    return made;
  }();
  return searchers;
}

bool HoldsPortalNotice(std::string_view table) {
  return std::any_of(NoticeSearchers().begin(), NoticeSearchers().end(), [&](const NoticeSearcher& searcher) {
    return std::search(table.begin(), table.end(), searcher) != table.end();
  });
}

bool IsSpaceTabOrLineFeed(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// Bytes at which a walk of the pair table has something to decide: quotes and the first
// byte, in either case, of the pair's markers.
std::array<bool, 256> DecisionBytes(const BlockPair& pair) {
  std::array<bool, 256> decides{};
  decides['"'] = true;
  for (const std::string_view marker : {pair.open, pair.close}) {
    const char first = marker.front();
    decides[static_cast<unsigned char>(first)] = true;
    decides[static_cast<unsigned char>(AsciiLower(first))] = true;
    decides[static_cast<unsigned char>(AsciiUpper(first))] = true;
  }
  return decides;
}

// Keeps count bytes of a string that is compacted while it is walked: the kept bytes are
// s[0, w), the walk reads s[r, n).
void KeepBytes(std::string& s, size_t& w, size_t& r, size_t count) {
  if (w != r) std::memmove(&s[w], &s[r], count);
  w += count;
  r += count;
}

// Pass 1 for one block pair: one walk, removing every closed block; true when it removed any.
bool RemoveBlocksOnce(std::string& s, const BlockPair& pair) {
  // Written bytes are s[0, w); the walk reads s[r, n). Every look-ahead is at r, so it reads
  // the shortened string as the walk sees it.
  const std::array<bool, 256> decides = DecisionBytes(pair);
  const size_t n = s.size();
  size_t w = 0;
  size_t r = 0;
  bool inQuotes = false;
  bool pending = false;
  size_t start = 0;
  bool removed = false;
  auto copy = [&](size_t count) { KeepBytes(s, w, r, count); };
  const std::string_view rest(s);
  while (r < n) {
    size_t plain = r;
    while (plain < n && !decides[static_cast<unsigned char>(s[plain])]) ++plain;
    copy(plain - r);
    if (r == n) break;
    if (s[r] == '"') {
      inQuotes = !inQuotes;
    } else if (!inQuotes && pair.rawText && MatchesNoCase(rest, r, pair.open)) {
      // Looked for from the opening's third byte, so that "<!-->" and "<!--->" close themselves.
      const size_t close = FindNoCase(rest, pair.close, r + 2);
      const size_t end =
          close == std::string_view::npos ? close : rest.find('>', close + pair.close.size() - 1);
      if (end == std::string_view::npos) {
        copy(n - r);  // left open: it stays, as a block without its closing marker does
        break;
      }
      if (w == 0) {
        copy(end + 1 - r);
      } else {
        r = end + 1;
        removed = true;
      }
      continue;
    } else if (!inQuotes && MatchesNoCase(rest, r, pair.open)) {
      // The walk goes on at the marker's next byte, so "-->" may close "<!-->" itself.
      pending = true;
      start = w;
    } else if (!inQuotes && pending && start > 0 && MatchesNoCase(rest, r, pair.close)) {
      r += pair.close.size();
      w = start;
      pending = false;
      removed = true;
      continue;
    }
    copy(1);
  }
  s.resize(w);
  return removed;
}

// State of the table and cell walks.
struct WalkState {
  int64_t start = -1;  // position of the pending opening tag, -1 for none
  bool inBlock = false;
  bool inLink = false;
  bool outsideTag = false;
  int64_t visible = 0;
  int64_t linked = 0;  // visible bytes inside links
};

struct WalkRules {
  std::string_view open;
  std::string_view close;
  int64_t ratio;  // a block whose visible count times this is below its length goes
  bool tables;    // notices and the title marker count only for tables, and only their links hide text
  // A block of text, not of links (a table of results, a cell of it), is no boilerplate however
  // much markup it has: it holds at least this many visible bytes outside links, more than in them.
  int64_t shortestText;
};

bool HoldsText(const WalkState& block, const WalkRules& rules) {
  return block.visible >= rules.shortestText && block.visible > block.linked;
}

// A walk state remembered at the position where it held.
struct Checkpoint {
  size_t position = 0;
  WalkState state;
};

// Checkpoints over the walked part of the string, oldest first: one where each block opened
// (the nearest visited position far enough before it), and others spread so that a fixed
// number covers the whole string. A resumed walk so re-reads a few bytes when a block has
// just opened, at most one spacing otherwise.
class CheckpointStack {
 public:
  static constexpr size_t kCapacity = 1024;
  explicit CheckpointStack(size_t length) : spacing_(length / (kCapacity / 2) + 1) {}
  // Remembers the walk at position when it lies a spacing past the newest checkpoint.
  void Offer(const Checkpoint& point) {
    if (count_ == 0 || point.position >= points_[count_ - 1].position + spacing_) Add(point);
  }
  void Add(const Checkpoint& point) {
    if (count_ > 0 && point.position <= points_[count_ - 1].position) return;
    if (count_ == kCapacity) Thin();
    points_[count_++] = point;
  }
  // The newest checkpoint at or before position, with everything after it dropped; null when
  // none is left (the walk then starts from the first byte).
  const Checkpoint* RewindTo(int64_t position) {
    while (count_ > 0 && static_cast<int64_t>(points_[count_ - 1].position) > position) --count_;
    return count_ > 0 ? &points_[count_ - 1] : nullptr;
  }

 private:
  // Keeps every other checkpoint, the newest among them, to make room.
  void Thin() {
    size_t kept = 0;
    for (size_t i = count_ % 2 == 0 ? 1 : 0; i < count_; i += 2) points_[kept++] = points_[i];
    count_ = kept;
  }

  size_t spacing_;
  std::array<Checkpoint, kCapacity> points_{};
  size_t count_ = 0;
};

// The last few positions the walk stood at, enough to find one a marker's length back.
class RecentPositions {
 public:
  static constexpr size_t kSize = 8;
  void Push(const Checkpoint& point) { ring_[next_++ % kSize] = point; }
  // The newest remembered checkpoint at or before position, if any.
  const Checkpoint* AtOrBefore(int64_t position) const {
    for (size_t i = 1; i <= std::min(next_, kSize); ++i) {
      const Checkpoint& point = ring_[(next_ - i) % kSize];
      if (static_cast<int64_t>(point.position) <= position) return &point;
    }
    return nullptr;
  }
  void Clear() { next_ = 0; }

 private:
  std::array<Checkpoint, kSize> ring_{};
  size_t next_ = 0;
};

// The table or cell pass. Its defining walk starts again from the first byte after every
// removal. A walk reaches each position in a state that depends only on the bytes it has
// looked at, and no look-ahead reaches further than the longest marker; so a fresh walk
// would reach any position at least that far before the removed block's start in the state
// the last walk had there. This walk resumes from such a checkpoint instead, which keeps the
// pass near linear in the string's length for pages of many small tables.
void RemoveBlocksWithRestarts(std::string& s, const WalkRules& rules) {
  constexpr std::string_view kLinkOpen = "<a";
  constexpr std::string_view kLinkClose = "</a>";
  const size_t longest = std::max({rules.open.size(), rules.close.size(), kLinkClose.size()});
  // Logical string: s[0, w) followed by s[r, n); the walk stands at logical position w.
  const size_t n = s.size();
  size_t w = 0;
  size_t r = 0;
  auto advance = [&](size_t count) { KeepBytes(s, w, r, count); };
  const std::string_view whole(s);
  WalkState state;
  CheckpointStack checkpoints(n);
  RecentPositions recent;
  auto farEnoughBefore = [&](size_t position) {
    return static_cast<int64_t>(position + 1) - static_cast<int64_t>(longest);
  };
  while (r < n) {
    recent.Push({w, state});
    checkpoints.Offer({w, state});
    if (MatchesNoCase(whole, r, rules.open)) {
      if (const Checkpoint* before = recent.AtOrBefore(farEnoughBefore(w))) checkpoints.Add(*before);
      state.start = static_cast<int64_t>(w);
      state.inBlock = true;
      state.visible = 0;
      state.linked = 0;
      state.outsideTag = false;
      advance(rules.open.size());
      continue;
    }
    if (state.inBlock && state.start > 0 && MatchesNoCase(whole, r, rules.close)) {
      advance(rules.close.size());
      const auto start = static_cast<size_t>(state.start);
      const std::string_view block(s.data() + start, w - start);
      const int64_t counted = rules.tables ? state.visible : state.visible + state.linked;
      const bool mostlyMarkup =
          counted * rules.ratio < static_cast<int64_t>(block.size()) && !HoldsText(state, rules);
      const bool remove = rules.tables
                              ? (mostlyMarkup && block.find(kTitleMarker) == std::string_view::npos) ||
                                    HoldsPortalNotice(block)
                              : mostlyMarkup;
      if (!remove) {
        state.start = -1;
        state.inBlock = false;
        state.visible = 0;
        state.linked = 0;
        state.outsideTag = false;
        continue;
      }
      w = start;
      // Resume where no look-ahead of the earlier walk reached the removed bytes.
      const Checkpoint* resume = checkpoints.RewindTo(farEnoughBefore(start));
      const size_t back = resume ? resume->position : 0;
      state = resume ? resume->state : WalkState{};
      recent.Clear();
      // Move the bytes from the checkpoint on back behind the gap, so the walk reads them again.
      r -= w - back;
      std::memmove(&s[r], &s[back], w - back);
      w = back;
      continue;
    }
    if (LinkStartsAt(whole, r)) {
      state.inLink = true;
      state.outsideTag = false;
      advance(kLinkOpen.size());
      continue;
    }
    if (MatchesNoCase(whole, r, kLinkClose)) {
      // The end tag's ">" closes it: text right after a link is visible.
      state.inLink = false;
      state.outsideTag = true;
      advance(kLinkClose.size());
      continue;
    }
    const char c = s[r];
    if (c == '<') {
      state.outsideTag = false;
    } else if (c == '>') {
      state.outsideTag = true;
    } else if (state.outsideTag && !IsSpaceTabOrLineFeed(c)) {
      ++(state.inLink ? state.linked : state.visible);
    }
    advance(1);
  }
  s.resize(w);
}

bool IsLineBreak(char c) { return c == '\r' || c == '\n'; }

// Text written with spaces between its words (in ASCII, as English is) keeps a break or a blank
// that parts two of them; between Chinese characters and between tags they are only layout.
bool PartsWords(char before, char after) {
  auto word = [](char c) {
    return static_cast<unsigned char>(c) < 0x80 && !IsSpaceTabOrLineFeed(c) && c != '\r';
  };
  return word(before) && word(after) && !(before == '>' && after == '<');
}

// Each run of line breaks goes, or becomes one space where it parts two words.
void RemoveLineBreaks(std::string& s) {
  size_t w = 0;
  for (size_t r = 0; r < s.size();) {
    if (!IsLineBreak(s[r])) {
      s[w++] = s[r++];
      continue;
    }
    const size_t end =
        std::find_if_not(s.begin() + static_cast<std::ptrdiff_t>(r), s.end(), IsLineBreak) - s.begin();
    if (w > 0 && end < s.size() && PartsWords(s[w - 1], s[end])) s[w++] = ' ';
    r = end;
  }
  s.resize(w);
}

// Spaces after a tag go unless they part the tag's text from a following word ("</a> and").
void RemoveBlanksAfterTags(std::string& s) {
  size_t w = 0;
  for (size_t r = 0; r < s.size();) {
    if (r == 0 || s[r] != ' ' || s[w - 1] != '>') {
      s[w++] = s[r++];
      continue;
    }
    const size_t end = s.find_first_not_of(' ', r);
    if (end != std::string::npos && PartsWords(s[w - 1], s[end]) && s[end] != '<') {
      s[w++] = ' ';
    }
    r = end == std::string::npos ? s.size() : end;
  }
  s.resize(w);
}

}  // namespace

void RemoveLeadingLinkList(std::string& s) {
  constexpr int64_t kLongestGap = 10;
  constexpr int64_t kFewestLinks = 6;
  constexpr std::string_view kLinkOpen = "<a";
  constexpr std::string_view kLinkClose = "</a>";
  // The defining walk starts again from the first byte after each removal. Before its first
  // link it only tracks the tag state and the last link end, and a removal starts at that
  // first link; so the fresh walk would reach any position a marker's length before it as the
  // last walk did, and this walk resumes there. Logical string: s[0, w) then s[r, n).
  struct BeforeFirstLink {
    size_t position = 0;
    bool outsideTag = false;
    int64_t lastLinkEnd = -1;
  };
  const size_t n = s.size();
  const std::string_view whole(s);
  size_t w = 0;
  size_t r = 0;
  auto advance = [&](size_t count) { KeepBytes(s, w, r, count); };
  BeforeFirstLink resume;
  while (true) {
    std::array<BeforeFirstLink, kLinkClose.size() + 1> recent{};
    size_t visited = 0;
    std::optional<BeforeFirstLink> resumeNext;
    int64_t firstLink = -1;
    int64_t lastLinkEnd = resume.lastLinkEnd;
    int64_t links = 0;
    bool inLink = false;
    bool outsideTag = resume.outsideTag;
    int64_t gap = 0;
    while (r < n) {
      if (firstLink < 0) recent[visited++ % recent.size()] = {w, outsideTag, lastLinkEnd};
      if (LinkStartsAt(whole, r)) {
        if (firstLink < 0) {
          firstLink = static_cast<int64_t>(w);
          for (size_t i = 1; i <= std::min(visited, recent.size()) && !resumeNext; ++i) {
            const BeforeFirstLink& point = recent[(visited - i) % recent.size()];
            if (point.position + kLinkClose.size() <= w + 1) resumeNext = point;
          }
        }
        ++links;
        inLink = true;
        gap = 0;
        outsideTag = false;
        advance(kLinkOpen.size());
        continue;
      }
      if (MatchesNoCase(whole, r, kLinkClose)) {
        advance(kLinkClose.size());
        lastLinkEnd = static_cast<int64_t>(w);
        inLink = false;
        outsideTag = true;  // past the end tag's ">": text after a link counts as a gap
        continue;
      }
      const char c = s[r];
      if (c == '<') {
        outsideTag = false;
      } else if (c == '>') {
        outsideTag = true;
      } else if (outsideTag && !inLink && !IsSpaceTabOrLineFeed(c) && firstLink >= 0 && ++gap > kLongestGap) {
        break;
      }
      advance(1);
    }
    if (firstLink <= 0 || lastLinkEnd <= firstLink || links < kFewestLinks) break;
    // Drop the run of links from the written part, then hand the bytes from the resume point
    // on back to the unread part.
    const auto first = static_cast<size_t>(firstLink);
    const auto end = static_cast<size_t>(lastLinkEnd);
    std::memmove(&s[first], &s[end], w - end);
    w -= end - first;
    resume = resumeNext.value_or(BeforeFirstLink{});
    r -= w - resume.position;
    std::memmove(&s[r], &s[resume.position], w - resume.position);
    w = resume.position;
  }
  std::memmove(&s[w], &s[r], n - r);
  s.resize(w + (n - r));
}

namespace {

void RemoveBodyAttributes(std::string& s) {
  constexpr std::string_view kBody = "<body";
  if (s.empty()) return;
  size_t w = 1;
  for (size_t r = 1; r < s.size();) {
    if (MatchesNoCase(s, r, kBody)) {
      const size_t close = s.find('>', r + kBody.size());
      if (close != std::string::npos) {
        std::memmove(&s[w], &s[r], kBody.size());
        w += kBody.size();
        r = close;
        continue;
      }
    }
    s[w++] = s[r++];
  }
  s.resize(w);
}

}  // namespace

const std::vector<std::string>& PortalNotices() {
  static const std::vector<std::string> notices = [] {
    std::vector<std::string> converted;
    converted.reserve(kPortalNoticesUtf8.size());
    for (const std::string_view notice : kPortalNoticesUtf8) converted.push_back(Utf8ToGb(notice));
    return converted;
  }();
  return notices;
}

void RemoveBoilerplateTables(std::string& html) {
  RemoveBlocksWithRestarts(html, {"<table", "</table>", 10, true, 100});
}

void RemoveMarkupCells(std::string& html) { RemoveBlocksWithRestarts(html, {"<td", "</td>", 20, false, 1}); }

void FilterBoilerplate(std::string& html) {
  if (html.size() < kShortestFiltered) return;
  for (const BlockPair& pair : kBlockPairs) {
    while (RemoveBlocksOnce(html, pair)) {
    }
  }
  RemoveBoilerplateTables(html);
  RemoveMarkupCells(html);
  RemoveLineBreaks(html);
  RemoveBlanksAfterTags(html);
  // Before the leading-link pass, which cuts elements apart where a run of links crosses them.
  RemovePageFurniture(html);
  RemoveLeadingLinkList(html);
  RemoveBodyAttributes(html);
}

}  // namespace quorlane
