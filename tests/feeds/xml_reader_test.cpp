// SPDX-License-Identifier: GPL-3.0-or-later
#include "feeds/xml_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorlane {
namespace {

// Every token of a document as "name flags text", then "end".
std::vector<std::string> Tokens(std::string_view document) {
  CXmlSource source(document);
  CXmlReader reader(source);
  std::vector<std::string> out;
  while (reader.NextToken()) {
    out.push_back(std::string(reader.GetName()) + " " + std::to_string(reader.GetFlags()) + " " +
                  reader.GetText());
  }
  out.push_back("end");
  return out;
}

using Stream = std::vector<std::string>;

TEST(XmlReaderTest, TokenStreams) {
  struct Case {
    const char* document;
    Stream tokens;
  };
  const Case cases[] = {
      {"only text, no tag", {"end"}},
      {"<a><b>x</b><c/></a>", {"a 4 ", "b 0 x", "c 0 ", "a 256 ", "end"}},
      {"<title>x</other>", {"title 0 x", "end"}},
      {"<a><b><c>x</c></a>", {"a 4 ", "b 4 ", "c 0 x", "end"}},
      {"<a-b><c>x</c></a-b>", {"a 4 ", "c 0 x", "end"}},
      {"<title>  Hello </title>", {"title 0   Hello ", "end"}},
      {"<title type=\"t\">  Hello </title>", {"title 0 Hello ", "end"}},
      {"<d>a &amp;lt; b &#38; c</d>", {"d 0 a &lt; b & c", "end"}},
      {"<d> <![CDATA[<p>x]]> </d>", {"d 4096  <p>x ", "end"}},
      {"<d><![CDATA[a]b]]]>&amp;<![CDATA[&amp;]]></d>", {"d 4096 a]b]&amp;&amp;", "end"}},
      // Brackets of the text before a section are none of the "]]>" that ends it.
      {"<d>x]]<![CDATA[>y]]></d>", {"d 4096 x]]>y", "end"}},
      {"<rss><?pi x?><channel><t>x</t></channel></rss>",
       {"rss 4 ", "?pi 4 ", "channel 4 ", "t 0 x", "channel 256 ", "end"}},
      // Comments, declarations and a stray CDATA section never yield a token.
      {"<!DOCTYPE x><!-- <a> -- --><r><!-- c --><e>t</e></r>", {"r 4 ", "e 0 t", "r 256 ", "end"}},
      {"<![CDATA[<b>y</b>]]>", {"b 0 y", "end"}},
      {"<a><!-->--><b>x</b></a>", {"a 4 ", "b 0 x", "a 256 ", "end"}},
      // White space after '<' and '/'; a leaf's end tag is stepped over whatever it holds.
      {"< a >< b >t< / x y >< / a >", {"a 4 ", "b 0 t", "a 256 ", "end"}},
      {"<a x=\"/\">t</a>", {"a 0 t", "end"}},
      {"<r><a x=\">\"/></r>", {"r 4 ", "a 0 ", "r 256 ", "end"}},  // a self-closing tag has no text
      // A '>' inside a quoted value neither ends the tag nor closes it after a '/'.
      {"<a t=\"NYT > Arts\">  text</a>", {"a 0 text", "end"}},
      {"<r><a x=\"/>\">t</a></r>", {"r 4 ", "a 0 t", "r 256 ", "end"}},
      {"<a x=\"1>t</a>", {"a 0 ", "end"}},  // a '<' inside the value cuts the tag: no text
      {"<a x=1/ >t</a>", {"a 0 ", "end"}},
      // After every copied '>' white space waits for the first other byte.
      {"<a>x>  y</a>", {"a 0 x>y", "end"}},
      // The document ends inside a tag, right after '<', or inside a text.
      {"<a><b>x", {"a 4 ", "end"}},
      {"<a><b", {"a 4 ", "end"}},
      {"<a><b>x<", {"a 4 ", "end"}},
      {"<a><b>x</b", {"a 4 ", "end"}},
      {"<a><b/></a", {"a 4 ", "b 0 ", "end"}},
      {"<a></a></b>", {"a 0 ", "end"}},
      {"</a>", {"end"}},
      {"<a><![CDATA[x]]", {"end"}},
      {"<a><!-- x -", {"a 4 ", "end"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Tokens(c.document), c.tokens) << c.document;
}

TEST(XmlReaderTest, NulEndsTheDocument) {
  EXPECT_EQ(Tokens(std::string_view("<a>x</a>\0<b>y</b>", 17)), (Stream{"a 0 x", "end"}));
}

TEST(XmlReaderTest, TokenTextLayout) {
  CXmlSource source("<item rdf:about=\"u\"><title>Hello</title><c /></item>");
  CXmlReader reader(source);
  ASSERT_TRUE(reader.NextToken());
  EXPECT_EQ(reader.Token(), "item  rdf:about=\"u\">");
  ASSERT_TRUE(reader.NextToken());
  EXPECT_EQ(reader.Token(), "title >Hello");
  ASSERT_TRUE(reader.NextToken());
  EXPECT_EQ(reader.Token(), "c  />");
  ASSERT_TRUE(reader.NextToken());
  EXPECT_EQ(reader.Token(), "item");
  EXPECT_EQ(reader.GetFlags(), XML_END_TAG);
}

TEST(XmlReaderTest, Attributes) {
  struct Case {
    const char* tag;
    std::vector<std::pair<std::string, std::string>> attributes;
  };
  const Case cases[] = {
      {"<a x=\"1\" y='2'>", {{"x", "1"}, {"y", "2"}}},
      {"<a a = \"1\" b=\"2\">", {{"", "1"}, {"b", "2"}}},
      {"<a t=\"&lt;&quot;&amp;amp;&#39;\">", {{"t", "<\"&amp;'"}}},
      // A value ends at the quote that opened it; a '>' inside it is one of its bytes.
      {"<a t=\"it's\" u=\"v\">", {{"t", "it's"}, {"u", "v"}}},
      {"<a t='say \"hi\"' u=\"NYT > Arts\" v='x'>", {{"t", "say \"hi\""}, {"u", "NYT > Arts"}, {"v", "x"}}},
      {"<a x=\"1\">\"text\" after</a>", {{"x", "1"}}},
      {"<a x=\"1\"y=\"2\">", {{"x", "1"}, {"y", "2"}}},
      // Only a quote after '=' opens a value.
      {"<a \"q\">", {}},
      {"<a alt=don't x=\"1\">", {{"x", "1"}}},
      {"<a x=\"1>", {}},
      {"<a>", {}},
  };
  for (const Case& c : cases) {
    CXmlSource source(std::string(c.tag) + "t</a>");
    CXmlReader reader(source);
    ASSERT_TRUE(reader.NextToken()) << c.tag;
    ASSERT_EQ(reader.GetAttrCount(), c.attributes.size()) << c.tag;
    for (uint32_t i = 0; i < c.attributes.size(); ++i) {
      EXPECT_EQ(reader.GetAttrName(i), c.attributes[i].first) << c.tag;
      EXPECT_EQ(reader.GetAttrValue(i), c.attributes[i].second) << c.tag;
    }
  }
}

TEST(XmlReaderTest, DecodesTheFourEntitiesAndCharacterReferences) {
  EXPECT_EQ(DecodeXmlEntities("&gt;&lt;&amp;&quot;&apos;&nbsp;&&amp;&GT;&"), "><&\"&apos;&nbsp;&&&GT;&");
  EXPECT_EQ(DecodeXmlEntities("ab\"cd", '"'), "ab");
  struct Case {
    const char* text;
    std::string utf8;
    std::string gb;
  };
  const Case cases[] = {
      {"&#x65B0;&#x534E;", "\xE6\x96\xB0\xE5\x8D\x8E", "\xD0\xC2\xBB\xAA"},  // 新华
      {"&#8220;x&#8221;", "\xE2\x80\x9Cx\xE2\x80\x9D", "\xA1\xB0x\xA1\xB1"},
      {"&#65;&#x41;&#x0041;&#9;", "AAA\t", "AAA\t"},
      // One level: what a reference or an entity gives is not read again.
      {"&#38;lt; &amp;#38;", "&lt; &#38;", "&lt; &#38;"},
      // Outside code page 936: a decimal reference again; no character at all: dropped.
      {"a&#x1F600;&#xE9;b",
       "a\xF0\x9F\x98\x80\xC3\xA9"
       "b",
       "a&#128512;\xA8\xA6"
       "b"},
      {"&#0;&#20;&#xD800;&#xFFFE;&#1114112;&#99999999999999999999;", "", ""},
      // No reference: copied as written.
      {"&#;&#x;&#12a;&#X41;&#65", "&#;&#x;&#12a;&#X41;&#65", "&#;&#x;&#12a;&#X41;&#65"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DecodeXmlEntities(c.text, '\0', XmlEncoding::kUtf8), c.utf8) << c.text;
    EXPECT_EQ(DecodeXmlEntities(c.text, '\0', XmlEncoding::kGb2312), c.gb) << c.text;
  }
}

TEST(XmlReaderTest, ReferencesInTextsAndValuesFollowTheReadersEncoding) {
  CXmlSource source("<a t=\"&#x4E2D;\">&#x4E2D;</a>");
  CXmlReader reader(source);
  reader.SetEncoding(XmlEncoding::kGb2312);
  ASSERT_TRUE(reader.NextToken());
  EXPECT_EQ(reader.GetText(), "\xD6\xD0");
  EXPECT_EQ(reader.GetAttrValue(0), "\xD6\xD0");
  reader.Restart();
  reader.SetEncoding(XmlEncoding::kUtf8);
  ASSERT_TRUE(reader.NextToken());
  EXPECT_EQ(reader.GetText(), "\xE4\xB8\xAD");
}

TEST(XmlReaderTest, DocumentTextKeepsWhatCodePage936LacksAsReferences) {
  struct Case {
    const char* what;
    std::string text;
    XmlEncoding encoding;
    std::string gb;
  };
  const Case cases[] = {
      {"an emoji", "a\xF0\x9F\x98\x80z", XmlEncoding::kUtf8, "a&#128512;z"},
      {"a letter of the basic plane (Thai)", "\xE0\xB8\x81", XmlEncoding::kUtf8, "&#3585;"},
      {"beside characters the code page has", "\xE4\xB8\xAD\xF0\xA0\x80\x80\xE2\x82\xAC", XmlEncoding::kUtf8,
       "\xD6\xD0&#131072;\x80"},
      // No character: a surrogate written as UTF-8, and U+0080, stay dropped.
      {"no character", "a\xED\xA0\x80\xC2\x80z", XmlEncoding::kUtf8, "az"},
      {"an invalid sequence still ends the text",
       "a\xF0\x9F\x98\x80\xFF"
       "b",
       XmlEncoding::kUtf8, "a&#128512;"},
      // GB18030's four bytes of U+1F600; those of the basic plane (U+0080 here) have no such order.
      {"a four-byte emoji", "\xD6\xD0\x94\x39\xFC\x36!", XmlEncoding::kGb2312, "\xD6\xD0&#128512;!"},
      {"a four-byte character of the basic plane", "a\x81\x30\x81\x30z", XmlEncoding::kGb2312, "az"},
      {"past U+10FFFF", "a\xFE\x39\xFE\x39z", XmlEncoding::kGb2312, "az"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DocumentText(c.text, c.encoding), c.gb) << c.what;
    std::string appended = "x";
    AppendDocumentText(appended, c.text, c.encoding);
    EXPECT_EQ(appended, "x" + c.gb) << c.what;
  }
}

XmlEncoding Detect(std::string_view document) {
  CXmlSource source(document);
  CXmlReader reader(source);
  return DetectXmlEncoding(reader);
}

TEST(XmlReaderTest, DetectsTheDeclaredEncoding) {
  EXPECT_EQ(Detect("<?xml version=\"1.0\" encoding=\"UTF-8\"?><a/>"), XmlEncoding::kUtf8);
  EXPECT_EQ(Detect("<?xml version='1.0' encoding='utf-8'?><a/>"), XmlEncoding::kUtf8);
  EXPECT_EQ(Detect("<?xml version=\"1.0\" encoding=\"GB2312\"?><a/>"), XmlEncoding::kGb2312);
  EXPECT_EQ(Detect("<?XML ENCODING=\"gb2312\"?><a/>"), XmlEncoding::kGb2312);
  // Every name of code page 936 and of the encodings it reads, in any case.
  for (const char* name : {"gbk", "GBK", "cp936", "x-gbk", "GB18030", "euc-cn"}) {
    EXPECT_EQ(Detect(std::string("<?xml version=\"1.0\" encoding=\"") + name + "\"?><a/>"),
              XmlEncoding::kGb2312)
        << name;
  }
  EXPECT_EQ(Detect("<?xml version=\"1.0\" encoding=\"big5\"?><a/>"), XmlEncoding::kUtf8);
  EXPECT_EQ(Detect("<a>no declaration</a>"), XmlEncoding::kUtf8);
  // The last declaration that names a known encoding wins.
  EXPECT_EQ(Detect("<?xml encoding=\"gb2312\"?><r><?xml encoding=\"utf-8\"?><a/></r>"), XmlEncoding::kUtf8);
}

TEST(XmlReaderTest, RestartReadsFromTheFirstByteAndKeepsTheOpenElements) {
  CXmlSource source("<r><a>1</a></x><b>2</b></r>");
  CXmlReader reader(source);
  Stream first;
  while (reader.NextToken()) first.push_back(reader.GetText());
  EXPECT_EQ(first, (Stream{"", "1"}));
  reader.Restart();
  // r is still open from the first pass; the second r stays open above it.
  Stream second;
  while (reader.NextToken()) second.push_back(std::string(reader.GetName()) + reader.GetText());
  EXPECT_EQ(second, (Stream{"r", "a1"}));
}

// Places each byte of fragment in turn at the end of the first window and checks that the
// tokens read are those of the fragment read with no boundary near it.
void ExpectSameAcrossRefill(const std::string& fragment) {
  const std::string head = "<r><p>";
  const std::string tail = "</p>" + fragment + "</r>";
  const auto document = [&](size_t fill) { return head + std::string(fill, 'x') + tail; };
  Stream reference = Tokens(document(10));
  ASSERT_GE(reference.size(), 3u) << fragment;
  reference.erase(reference.begin() + 1);
  for (size_t j = 0; j <= fragment.size() + 4; ++j) {
    const size_t fill = CXmlReader::kWindowSize - head.size() - 4 - j + 1;
    Stream tokens = Tokens(document(fill));
    ASSERT_GE(tokens.size(), 2u);
    EXPECT_EQ(tokens[1], "p 0 " + std::string(fill, 'x'));
    tokens.erase(tokens.begin() + 1);
    EXPECT_EQ(tokens, reference) << fragment << " split after byte " << j;
  }
}

TEST(XmlReaderTest, EveryConstructStraddlesTheRefill) {
  const char* fragments[] = {
      "<!-- a -- b <c> --><c>x</c>",
      "<!DOCTYPE d [ x ]><c>x</c>",
      "<d> <![CDATA[<p>]x]]]]> y</d>",
      "<d><![CDATA]>x</d>",
      "<item rdf:about=\"u&amp;v\"><title>T</title></item>",
      "<a>t<   /   a  ></a>",
      "<c   / ><e>u</e>",
      "<t a=\"1\">     Hello  </t>",
      "<t a=\"1\">x>     y</t>",
      "<t a = 'x>\"' b=\"/\" /><u>v</u>",
      "<o><   p>z</p></o>",
  };
  for (const char* fragment : fragments) ExpectSameAcrossRefill(fragment);
}

TEST(XmlReaderTest, ReadsTokensLongerThanTheWindow) {
  const std::string text(3 * CXmlReader::kWindowSize + 17, 'y');
  const std::string cdata(2 * CXmlReader::kWindowSize, ']');
  EXPECT_EQ(Tokens("<a><b>" + text + "</b><c><![CDATA[" + cdata + "]]></c></a>"),
            (Stream{"a 4 ", "b 0 " + text, "c 4096 " + cdata, "a 256 ", "end"}));
  const std::string comment = "<!--" + std::string(3 * CXmlReader::kWindowSize, '-') + "><a>k</a>";
  EXPECT_EQ(Tokens(comment), (Stream{"a 0 k", "end"}));
}

}  // namespace
}  // namespace quorlane
