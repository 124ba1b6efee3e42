// SPDX-License-Identifier: GPL-3.0-or-later
#include "newsproc/page_furniture.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "base/ascii.h"
#include "newsproc/boilerplate.h"
#include "newsproc/markup_scan.h"
#include "newsproc/markup_tree.h"

namespace quorlane {
namespace {

// A line of text outside links this long (about 30 Chinese characters or a dozen English words)
// is a paragraph of the article rather than a caption, a byline or a button.
constexpr int64_t kShortestParagraph = 60;

// A page's marked article holds at least this share of its paragraphs, or it is not trusted.
constexpr double kMarkedShare = 0.3;

// What a comma adds to the weight of a paragraph: prose has commas, captions and menus few.
constexpr double kCommaBonus = 20.0;

using Range = std::pair<size_t, size_t>;

// Words in a class or id that name what sits beside an article: comments and the like.
constexpr std::array<std::string_view, 4> kFurnitureNames = {"comment", "disqus", "caption", "credit"};

bool NamedAsFurniture(const MarkupElement& e) {
  for (const std::string_view attribute : {std::string_view("class"), std::string_view("id")}) {
    const std::string_view value = AttributeValue(e.attributes, attribute);
    for (const std::string_view word : kFurnitureNames) {
      if (FindNoCase(value, word) != std::string_view::npos) return true;
    }
  }
  return false;
}

class FurnitureJudge {
 public:
  explicit FurnitureJudge(const std::string& html) : elements_(ReadElements(html)) {
    beside_.assign(elements_.size(), false);
    for (size_t i = 0; i < elements_.size(); ++i) {
      const MarkupElement& e = elements_[i];
      beside_[i] = (e.parent >= 0 && beside_[static_cast<size_t>(e.parent)]) || StandsBeside(e);
    }
    prose_.assign(elements_.size(), 0);
    weight_.assign(elements_.size(), 0.0);
    weights_.assign(elements_.size(), 0.0);
    for (size_t i = elements_.size(); i-- > 0;) {
      const MarkupElement& e = elements_[i];
      if (!beside_[i]) prose_[i] += Paragraph(e);
      weight_[i] = beside_[i] ? 0.0 : Weight(e);
      weights_[i] += weight_[i];
      if (e.parent >= 0) {
        prose_[static_cast<size_t>(e.parent)] += prose_[i];
        weights_[static_cast<size_t>(e.parent)] += weights_[i];
      }
      if (e.tag == Tag::kBody) body_ = static_cast<int32_t>(i);
    }
    const size_t marker = html.find(kTitleMarker);
    for (size_t i = 0; i < elements_.size() && marker != std::string::npos; ++i) {
      if (elements_[i].start != marker) continue;
      headline_ = static_cast<int32_t>(i);
      // With the line break the item store writes after it.
      headlineEnd_ = elements_[i].end + (MatchesNoCase(html, elements_[i].end, "<BR>") ? 4 : 0);
    }
  }

  // The byte ranges to remove, in order, none inside another.
  std::vector<Range> Removals() {
    std::vector<Range> removals;
    if (body_ < 0) return removals;
    const MarkupElement& body = elements_[static_cast<size_t>(body_)];
    std::vector<int32_t> kept = KeptRegions();
    if (kept.empty()) kept.push_back(body_);
    size_t from = body.contentStart;
    for (const int32_t region : kept) {
      const MarkupElement& e = elements_[static_cast<size_t>(region)];
      if (region != body_) {
        removals.emplace_back(from, e.start);
        from = region == headline_ ? headlineEnd_ : e.end;
      }
      FurnitureWithin(region, removals);
    }
    if (kept.front() != body_) removals.emplace_back(from, body.contentEnd);
    std::sort(removals.begin(), removals.end());
    return removals;
  }

 private:
  // What an element's own lines give to the article's text.
  static int64_t Paragraph(const MarkupElement& e) {
    const int64_t prose = e.ownText - e.ownLinkText;
    return IsBlock(e.tag) && prose >= kShortestParagraph ? prose : 0;
  }

  // Page parts that hold no article, whatever text they carry.
  static bool StandsBeside(const MarkupElement& e) {
    switch (e.tag) {
      case Tag::kNav:
      case Tag::kAside:
      case Tag::kForm:
      case Tag::kMenu:
      case Tag::kFooter:
        return true;
      default:
        return NamedAsFurniture(e);
    }
  }

  // How much an element's own lines speak for it holding the article: their paragraph text with
  // a bonus for each comma, less their share of links. List items give nothing, as they are as
  // often teasers of other stories as lines of the article.
  static double Weight(const MarkupElement& e) {
    const int64_t paragraph = e.tag == Tag::kLi ? 0 : Paragraph(e);
    if (paragraph == 0) return 0;
    const double linked = static_cast<double>(e.ownLinkText) / static_cast<double>(e.ownText);
    return (static_cast<double>(paragraph) + kCommaBonus * e.ownCommas) * (1 - linked);
  }

  bool Inside(int32_t inner, int32_t outer) const {
    const MarkupElement& a = elements_[static_cast<size_t>(inner)];
    const MarkupElement& b = elements_[static_cast<size_t>(outer)];
    return a.start >= b.start && a.end <= b.end;
  }

  // itemprop="articleBody", or a class of that name.
  static bool MarkedArticleBody(const MarkupElement& e) {
    return FindNoCase(AttributeValue(e.attributes, "itemprop"), "articlebody") != std::string_view::npos ||
           FindNoCase(AttributeValue(e.attributes, "class"), "articlebody") != std::string_view::npos;
  }

  // The element of the article and the headline when it stands outside it, in page order;
  // empty when the page shows no article.
  std::vector<int32_t> KeptRegions() const {
    int32_t article = MarkedArticle();
    if (article < 0) article = WidenedToItsParts(DensestParagraphs());
    if (article < 0) return {};
    std::vector<int32_t> kept{article};
    if (headline_ >= 0 && !Inside(headline_, article)) kept.push_back(headline_);
    std::sort(kept.begin(), kept.end(), [&](int32_t a, int32_t b) {
      return elements_[static_cast<size_t>(a)].start < elements_[static_cast<size_t>(b)].start;
    });
    return kept;
  }

  // The element that itemprop="articleBody" marks, else the article element with the most
  // paragraphs; -1 when none holds enough of the page's paragraphs to be trusted.
  int32_t MarkedArticle() const {
    const int64_t all = prose_[static_cast<size_t>(body_)];
    int32_t best = -1;
    for (const bool byItemprop : {true, false}) {
      for (size_t i = 0; i < elements_.size(); ++i) {
        const MarkupElement& e = elements_[i];
        const bool marked = byItemprop ? MarkedArticleBody(e) : e.tag == Tag::kArticle;
        if (marked && (best < 0 || prose_[i] > prose_[static_cast<size_t>(best)]))
          best = static_cast<int32_t>(i);
      }
      if (best >= 0 &&
          static_cast<double>(prose_[static_cast<size_t>(best)]) >= kMarkedShare * static_cast<double>(all) &&
          all > 0) {
        return best;
      }
      best = -1;
    }
    return -1;
  }

  // The element whose children hold the most paragraph text, their children counting half,
  // less its share of link text; -1 when the page has no paragraph.
  int32_t DensestParagraphs() const {
    std::vector<double> score(elements_.size(), 0.0);
    for (size_t i = 0; i < elements_.size(); ++i) {
      const MarkupElement& e = elements_[i];
      const double weight = weight_[i];
      if (weight == 0) continue;
      score[i] += weight;
      if (e.parent < 0) continue;
      score[static_cast<size_t>(e.parent)] += weight;
      const int32_t grandparent = elements_[static_cast<size_t>(e.parent)].parent;
      if (grandparent >= 0) score[static_cast<size_t>(grandparent)] += weight / 2;
    }
    int32_t best = -1;
    double bestScore = 0;
    for (size_t i = 0; i < elements_.size(); ++i) {
      const MarkupElement& e = elements_[i];
      if (!Inside(static_cast<int32_t>(i), body_) || static_cast<int32_t>(i) == body_ || beside_[i]) continue;
      const double links = e.text > 0 ? static_cast<double>(e.linkText) / static_cast<double>(e.text) : 0;
      const double value = score[i] * (1 - links);
      if (value > bestScore) {
        bestScore = value;
        best = static_cast<int32_t>(i);
      }
    }
    return best;
  }

  // An article cut into parts (by pictures, quotes, advertisements) has its paragraphs in several
  // elements made alike: the densest part widens to an element around it whose child that holds
  // it has a sibling of the same tag and class that carries paragraphs too.
  int32_t WidenedToItsParts(int32_t part) const {
    if (part < 0) return part;
    // Parts lie a few levels apart; the bound keeps deep nesting from making this quadratic.
    constexpr int kHighestLevel = 16;
    int32_t widest = part;
    int32_t inner = part;
    int level = 0;
    for (int32_t outer = elements_[static_cast<size_t>(part)].parent;
         outer >= 0 && outer != body_ && level < kHighestLevel;
         inner = outer, outer = elements_[static_cast<size_t>(outer)].parent, ++level) {
      const MarkupElement& held = elements_[static_cast<size_t>(inner)];
      const std::string_view kind = AttributeValue(held.attributes, "class");
      const size_t end = elements_[static_cast<size_t>(outer)].end;
      for (size_t i = static_cast<size_t>(outer) + 1; i < elements_.size() && elements_[i].start < end; ++i) {
        const MarkupElement& e = elements_[i];
        if (e.parent != outer || static_cast<int32_t>(i) == inner || e.tag != held.tag || weights_[i] == 0 ||
            AttributeValue(e.attributes, "class") != kind) {
          continue;
        }
        widest = outer;
        break;
      }
    }
    return widest;
  }

  bool IsFurniture(const MarkupElement& e, bool inArticle) const {
    if (NamedAsFurniture(e)) return true;
    switch (e.tag) {
      case Tag::kNav:
      case Tag::kAside:
      case Tag::kForm:
      case Tag::kMenu:
      case Tag::kButton:
        return true;
      case Tag::kHeader:
      case Tag::kFooter:
        return !inArticle;
      case Tag::kInline:
      case Tag::kA:
      case Tag::kBody:
      case Tag::kHtml:
        return false;
      default:
        // Mostly link text: menus, share bars, lists of related articles.
        return e.text > 0 && e.linkText * 2 > e.text;
    }
  }

  // Adds the furniture inside region to removals; the headline never goes.
  void FurnitureWithin(int32_t region, std::vector<Range>& removals) const {
    const MarkupElement& outer = elements_[static_cast<size_t>(region)];
    const bool inArticle = region != body_;
    // The article's text runs from its first paragraph to its last. What stands before or after
    // them in other elements than theirs is its deck, byline, dates, share bars and sign-up
    // boxes; lines beside them (a caption, a subheading) belong to the text.
    int32_t first = -1;
    int32_t last = -1;
    for (size_t i = static_cast<size_t>(region);
         inArticle && i < elements_.size() && elements_[i].start < outer.end; ++i) {
      if (beside_[i] || Paragraph(elements_[i]) == 0) continue;
      if (first < 0) first = static_cast<int32_t>(i);
      if (last < 0 || elements_[i].start >= elements_[static_cast<size_t>(last)].end)
        last = static_cast<int32_t>(i);
    }
    // An element on the way down to the first (or last) paragraph, not beside it.
    auto outside = [&](const MarkupElement& e, int32_t paragraph) {
      const int32_t around = elements_[static_cast<size_t>(paragraph)].parent;
      return e.parent != around && e.parent >= 0 && Inside(paragraph, e.parent);
    };
    auto edge = [&](const MarkupElement& e) {
      if (!inArticle || first < 0 || e.text == 0) return false;
      return (e.end <= elements_[static_cast<size_t>(first)].start && outside(e, first)) ||
             (e.start >= elements_[static_cast<size_t>(last)].end && outside(e, last));
    };
    size_t skipUntil = 0;
    for (size_t i = static_cast<size_t>(region) + 1; i < elements_.size(); ++i) {
      const MarkupElement& e = elements_[i];
      if (e.start >= outer.end) break;
      if (e.start < skipUntil) continue;
      if (static_cast<int32_t>(i) == headline_) {
        skipUntil = e.end;
        continue;
      }
      if (headline_ >= 0 && Inside(headline_, static_cast<int32_t>(i))) continue;
      if (!edge(e) && !IsFurniture(e, inArticle)) continue;
      removals.emplace_back(e.start, e.end);
      skipUntil = e.end;
    }
  }

  std::vector<MarkupElement> elements_;
  std::vector<bool> beside_;     // whether an element is or stands in a part beside the article
  std::vector<double> weight_;   // of each element's own lines
  std::vector<double> weights_;  // the same, its descendants' included
  std::vector<int64_t>
      prose_;  // paragraph text of each element outside those parts, its descendants' included
  int32_t body_ = -1;
  int32_t headline_ = -1;  // the element the title marker opens
  size_t headlineEnd_ = 0;
};

}  // namespace

void RemovePageFurniture(std::string& html) {
  std::vector<Range> removals = FurnitureJudge(html).Removals();
  size_t w = 0;
  size_t r = 0;
  for (const auto& [start, end] : removals) {
    if (end <= r || start >= end) continue;
    const size_t from = std::max(start, r);
    std::memmove(&html[w], &html[r], from - r);
    w += from - r;
    r = end;
  }
  std::memmove(&html[w], &html[r], html.size() - r);
  html.resize(w + html.size() - r);
}

}  // namespace quorlane
